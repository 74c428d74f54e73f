// The information page's address, background size, browser choice and link rule.
#include "app/online/information_page.h"

#include "app/online/activex_host.h"
#include "app/online/info_server.h"
#include "app/online/information_page_hosts.h"
#include "app/online/information_page_local.h"
#include "app/online/webview2_api.h"
#include "app/shell_globals.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/settings/registry_settings.h"
#include "locale/language/product_texts.h"

#include <commctrl.h>
#include <d3dx9.h>
#include <objbase.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <vector>

namespace {

constexpr std::size_t kOnlineUrlBytes = 2084;
constexpr std::size_t kLocalUrlChars = 32768;
constexpr std::size_t kQueryBytes = 512;

struct BackgroundState {
    int state = 0; // 0 not measured, 1 known, 2 unavailable
    InformationBackgroundSize size;
};
// Kept for the whole run; GetInformationBackgroundSize hands out a pointer into it, so a reset
// also changes what earlier callers still point to.
BackgroundState g_background;

bool network_allowed()
{
    std::uint32_t connect = 0;
    return RegReadDword(L"main", L"ConnectNetwork", &connect) && connect != 0;
}

// The first call only measures, the second converts. The explicit length keeps a terminator out of
// the count, so the result holds exactly the text; empty or unconvertible input gives an empty
// string.
std::wstring widen(UINT code_page, const std::string& text)
{
    if (text.empty())
        return {};
    const int n = MultiByteToWideChar(code_page, 0, text.data(), int(text.size()), nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring out(std::size_t(n), L'\0');
    MultiByteToWideChar(code_page, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

std::wstring lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(c));
    return text;
}

bool starts_with(const std::wstring& text, const std::wstring& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// "scheme://host" of an http or https address, lower case; empty for other addresses.
std::wstring web_host(const std::wstring& url)
{
    const std::wstring low = lower(url);
    std::size_t start = 0;
    if (starts_with(low, L"http://"))
        start = 7;
    else if (starts_with(low, L"https://"))
        start = 8;
    else
        return {};
    std::size_t end = low.find_first_of(L"/?#", start);
    // The authority ends at the first slash, question mark or hash, or at the end of the address.
    // From "me@Host:81" the steps below leave "host": the part up to the last "@" goes first, then
    // the port, so a colon inside the user information is not taken for the port's.
    std::wstring authority = low.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    // User information before an "@" must not pass for the host.
    const std::size_t at = authority.rfind(L'@');
    if (at != std::wstring::npos)
        authority = authority.substr(at + 1);
    const std::size_t colon = authority.find(L':');
    if (colon != std::wstring::npos)
        authority = authority.substr(0, colon);
    return authority;
}

// Prefers the current language's variant of a doc file and falls back to the plain path when none
// is resolved. Empty when no path could be built.
std::wstring local_page_path(const wchar_t* name)
{
    const wchar_t* path = CreateFileName(ReadFolderTable, kReadDoc, name);
    if (!path || !*path)
        return {};
    LocalizedPath resolved = ResolveLocalizedName(path, nullptr);
    return resolved.text ? std::wstring(resolved.text) : std::wstring(path);
}

// The local path a file address names, with "/" separators, percent escapes decoded (UTF-8) and
// lower case, so that escaped and plain spellings of one file compare equal; empty when the
// address is not a file address or a drive path.
std::wstring file_path_of(const std::wstring& url)
{
    std::wstring rest;
    const std::wstring low = lower(url);
    if (starts_with(low, L"file:"))
        rest = url.substr(5);
    else if (url.size() > 2 && std::iswalpha(url[0]) && url[1] == L':' && (url[2] == L'\\' || url[2] == L'/'))
        rest = url;
    else
        return {};
    std::string bytes;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const wchar_t c = rest[i];
        // Escapes are gathered as raw bytes and decoded together after the loop, because one
        // character may span several: "%c3%a9" is a single letter. A "%" without two hex digits
        // after it is kept as it stands.
        if (c == L'%' && i + 2 < rest.size() && std::iswxdigit(rest[i + 1]) && std::iswxdigit(rest[i + 2])) {
            bytes += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (c == L'?' || c == L'#') {
            // A query or fragment does not belong to the file name, so the comparison stops before
            // it.
            break;
        } else {
            char utf8[8];
            const int n = WideCharToMultiByte(CP_UTF8, 0, &c, 1, utf8, sizeof utf8, nullptr, nullptr);
            bytes.append(utf8, n > 0 ? std::size_t(n) : 0);
        }
    }
    // Lowering and slash conversion come after decoding, so that an escaped capital or an escaped
    // backslash is normalised too.
    std::wstring path = lower(widen(CP_UTF8, bytes));
    for (wchar_t& c : path)
        if (c == L'\\')
            c = L'/';
    const std::size_t start = path.find_first_not_of(L'/');
    return start == std::wstring::npos ? std::wstring() : path.substr(start);
}

// The doc folder of the offline page (see file_path_of), ending with a slash.
std::wstring local_page_folder()
{
    std::wstring folder = file_path_of(local_page_path(L"index.html"));
    // The language variant sits one folder deeper than the plain page; the whole doc folder is
    // the page's own.
    const std::size_t doc = folder.rfind(L"/doc/");
    if (doc == std::wstring::npos)
        return {};
    // The 5 is the length of "/doc/", so the slash stays: "c:/game/doc/xx/index.html" gives
    // "c:/game/doc/". Without that slash, a sibling folder such as "c:/game/doc2" would pass the
    // prefix test of the link rule.
    folder.resize(doc + 5);
    return folder;
}

} // namespace

std::string EscapeInformationText(const std::wstring& text)
{
    std::string utf8;
    if (!text.empty()) {
        int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
        utf8.resize(n > 0 ? n : 0);
        if (n > 0)
            WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), n, nullptr, nullptr);
    }
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    // The bytes are read as unsigned so that the shift below gives 0 to 15 for values from 0x80
    // too; byte 0xe9 becomes "%e9".
    for (unsigned char c : utf8) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           (c != 0 && std::strchr("!%'()*-./:_~", c) != nullptr);
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The network setting decides between the two addresses; both carry the same identifying query.
// The result is empty only when no address could be formed, for instance when the offline page has
// no path.
std::wstring GetInformationPageUrl(bool escape_local_path)
{
    char query_buffer[kQueryBytes];
    const std::string query = std::string("?") + build_server_query(query_buffer);
    if (network_allowed()) {
        std::string url = std::string(InfoServerBaseUrl()) + query;
        // Cuts the address to 2083 bytes, leaving room for a terminator within the 2084.
        if (url.size() >= kOnlineUrlBytes)
            url.resize(kOnlineUrlBytes - 1);
        return widen(CP_THREAD_ACP, url);
    }
    const std::wstring page = local_page_path(L"index.html");
    std::vector<wchar_t> buffer(kLocalUrlChars);
    const std::size_t written = page.empty() ? 0 : MakeFileUrl(buffer.data(), buffer.size(), page.c_str(), -1,
                                                               escape_local_path);
    if (written == 0)
        return {};
    // The query already opened with "?", so the title is joined with "&". Its escaping turns an
    // "&" in the product name into "%26", which keeps it from starting another parameter.
    const std::wstring file_url(buffer.data(), written);
    const std::wstring full = file_url + widen(CP_THREAD_ACP, query) + L"&title=" +
                              widen(CP_ACP, EscapeInformationText(GetProductInfo()));
    // An address too long for the buffer is cut back to the file alone.
    return full.size() < kLocalUrlChars ? full : file_url;
}

const InformationBackgroundSize* GetInformationBackgroundSize()
{
    if (g_background.state == 0) {
        // Marked unavailable before the attempt, so each failing way out leaves that result and
        // the file is not tried again until ResetInformationBackgroundSize.
        g_background.state = 2;
        const std::wstring path = local_page_path(L"back.jpg");
        D3DXIMAGE_INFO info{};
        // An image reporting a zero width or height counts as unreadable, so callers never receive
        // a zero dimension.
        if (!path.empty() && SUCCEEDED(D3DXGetImageInfoFromFileW(path.c_str(), &info)) && info.Width && info.Height) {
            g_background.size = {info.Width, info.Height};
            g_background.state = 1;
        }
    }
    return g_background.state == 1 ? &g_background.size : nullptr;
}

void ResetInformationBackgroundSize() { g_background = BackgroundState{}; }

// Answers from the runtime alone. CreateInformationPage goes by the environment instead, so it can
// still make the Internet Explorer page when this says WebView2.
InformationHost ChooseInformationHost()
{
    return information_page_local::webview2_runtime_available() ? InformationHost::webview2
                                                                : InformationHost::internet_explorer;
}

// The tests run from the browser's own pages to web addresses to local files, and what matches
// none is refused. A web address is settled by its host alone and never reaches the file test.
InformationLink ClassifyInformationLink(const std::wstring& url)
{
    const std::wstring low = lower(url);
    // The browsers' own blank and error pages.
    if (low == L"about:blank" || starts_with(low, L"res://") || starts_with(low, L"about:neterror"))
        return InformationLink::stay;
    const std::wstring host = web_host(url);
    if (!host.empty()) {
        const std::wstring own = web_host(widen(CP_ACP, InfoServerBaseUrl()));
        // An own address without a recognisable host matches nothing, so web links then go to the
        // default browser.
        return !own.empty() && host == own ? InformationLink::stay : InformationLink::default_browser;
    }
    const std::wstring path = file_path_of(url);
    if (!path.empty()) {
        const std::wstring folder = local_page_folder();
        // ".." could climb out of the doc folder.
        if (!folder.empty() && starts_with(path, folder) && path.find(L"/..") == std::wstring::npos)
            return InformationLink::stay;
    }
    return InformationLink::refuse;
}

bool OpenInDefaultBrowser(HWND owner, const std::wstring& url)
{
    // The shell would also open files and start programs; requiring a web host limits it to http
    // and https addresses.
    if (web_host(url).empty())
        return false;
    return shell::shell_open(owner, url.c_str(), SW_SHOWNORMAL);
}

HWND CreateInformationPage(HINSTANCE resources, HWND tabs)
{
    HWND page = nullptr;
    if (ICoreWebView2Environment* environment = AcquireWebView2Environment()) {
        // The parameter lives on this stack frame, which suffices because the dialog receives it
        // in WM_INITDIALOG, before CreateDialogParamW returns. A page that keeps the environment
        // needs its own reference, since the acquired one is released just below.
        WebView2PageParam param{0, environment};
        page = CreateDialogParamW(resources, MAKEINTRESOURCEW(kWebView2PageTemplate), tabs, WebView2PageProc,
                                  reinterpret_cast<LPARAM>(&param));
        environment->Release();
    } else {
        // A failed registration is only logged; the dialog is still attempted, and its result
        // decides.
        if (!RegisterActiveXHostClass())
            debug_printf("Information page: the ActiveX host class could not be registered (%lu).",
                         static_cast<unsigned long>(GetLastError()));
        page = CreateDialogParamW(resources, MAKEINTRESOURCEW(kInformationPageTemplate), tabs, InformationPageProc, 0);
    }
    if (!page) {
        debug_printf("Information page: the page could not be created (%lu).", static_cast<unsigned long>(GetLastError()));
        return nullptr;
    }
    // The page has moved from the tab control to the tab control's parent; it covers the tabs'
    // display area there.
    RECT area{};
    GetClientRect(tabs, &area);
    // FALSE turns the control's whole client area into the part below its tabs. This must come
    // before the mapping, while the rectangle is still in the control's own coordinates.
    TabCtrl_AdjustRect(tabs, FALSE, &area);
    // The two points are the rectangle's corners, converted to the coordinates of the page's
    // actual parent, which SetWindowPos expects.
    MapWindowPoints(tabs, GetParent(page), reinterpret_cast<POINT*>(&area), 2);
    SetWindowPos(page, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top, 0);
    ShowWindow(page, SW_SHOW);
    return page;
}
