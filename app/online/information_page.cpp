// The information page's address and browser choice.
#include "app/online/information_page.h"

#include "app/online/screenshot_upload.h"
#include "foundation/settings/registry_settings.h"

#include <windows.h>
#include <objbase.h>

#include <cstring>

namespace {

constexpr const char* kProductTitle = "marovel_4";

std::wstring program_folder()
{
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    std::wstring folder(path, n);
    const std::size_t slash = folder.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
}

std::wstring widen_ascii(const std::string& s) { return std::wstring(s.begin(), s.end()); }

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

std::wstring GetInformationPageUrl(bool escape_local_path)
{
    const std::wstring query = L"?product=marovel_4&type=trial";
    std::uint32_t connect = 1;
    RegReadDword(L"main", L"ConnectNetwork", &connect);
    if (connect)
        return GetInformationServerUrl() + query;
    std::wstring path = program_folder() + L"\\doc\\index.html";
    for (wchar_t& c : path)
        if (c == L'\\')
            c = L'/';
    std::wstring url = L"file:///" + (escape_local_path ? widen_ascii(EscapeInformationText(path)) : path);
    const std::wstring full = url + query + L"&title=" + widen_ascii(EscapeInformationText(widen_ascii(kProductTitle)));
    // An address too long for the browser is cut back to the file alone.
    return full.size() < 32768 ? full : url;
}

InformationHost ChooseInformationHost()
{
    // The loader ships next to the program; it is never looked for on the search path.
    const std::wstring loader_path = program_folder() + L"\\WebView2Loader.dll";
    HMODULE loader = LoadLibraryExW(loader_path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!loader)
        return InformationHost::internet_explorer;
    using VersionFn = HRESULT(STDAPICALLTYPE*)(const wchar_t*, wchar_t**);
    auto version = reinterpret_cast<VersionFn>(
        reinterpret_cast<void*>(GetProcAddress(loader, "GetAvailableCoreWebView2BrowserVersionString")));
    wchar_t* text = nullptr;
    const bool available = version && SUCCEEDED(version(nullptr, &text)) && text && *text;
    if (text)
        CoTaskMemFree(text);
    // The loader stays loaded for the environment the start-up dialog creates.
    if (!available)
        FreeLibrary(loader);
    return available ? InformationHost::webview2 : InformationHost::internet_explorer;
}
