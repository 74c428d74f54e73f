// The update check and download. The download runs on a worker thread while dialog 147 shows
// its progress; the updater starts only when its Authenticode signature is valid and names the
// maker as its signer.
#include "app/online/update_check.h"

#include "app/dialogs/dialog_services_local.h"
#include "app/dialogs/settings_dialog.h"
#include "app/online/http_client.h"
#include "app/online/update_answer.h"
#include "foundation/strings/checked_format.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/modules.h"
#include "foundation/settings/registry_settings.h"
#include "locale/language/localized_texts.h"
#include "locale/resource_ids.h"

#include <commctrl.h>
#include <mmsystem.h>
#include <shellapi.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wininet.h>
#include <wintrust.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The maker's update server, and the signer every updater must carry.
constexpr const wchar_t* kUpdateServerUrl = L"https://update.quillaneworks.jp/marovel_4/";
constexpr const wchar_t* kDefaultUpdatePublisher = L"QuillaneWorks";
constexpr std::size_t kAnswerCapacity = 2084;

std::wstring g_server_url = kUpdateServerUrl;
std::wstring g_cache_folder;
std::function<int(HWND, const wchar_t*, const wchar_t*, UINT)> g_message_handler;

std::mutex g_answer_lock;
UpdateAnswer g_answer;

struct DownloadState {
    std::atomic<int> cancel{0};
    HANDLE thread = nullptr;
};
DownloadState g_download;

int message_box(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style)
{
    if (g_message_handler)
        return g_message_handler(owner, text, caption, style);
    return MessageBoxW(owner, text, caption, style);
}

const wchar_t* text(int index, const wchar_t* english) { return dialogs_local::text(index, english); }

std::wstring widen(const std::string& s)
{
    if (s.empty())
        return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(n > 0 ? n : 0, L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// A text of the program's own, formatted (the Windows formats: %s and %c wide).
template <typename... Args>
std::wstring format(const wchar_t* pattern, Args... args)
{
    return FormatTranslation(nullptr, pattern, {FormatArg(args)...});
}

// A language text used as a format: the translation holds only when it fits its English original.
template <typename... Args>
std::wstring format_text(int index, const wchar_t* english, Args... args)
{
    return FormatTranslation(text(index, english), english, {FormatArg(args)...});
}

bool network_allowed()
{
    std::uint32_t connect = 1;
    RegReadDword(L"main", L"ConnectNetwork", &connect);
    return connect != 0;
}


std::wstring query_url()
{
    return g_server_url + L"?" +
           format(L"product=%ls&type=%ls&major=%d&minor=%d&revision=%d", L"marovel_4", L"trial", 1, 0, 0);
}

bool query_answer(http_client& session, std::string& answer)
{
    const std::wstring url = query_url();
    if (!session.online() || !session.get(url) || !session.read_all(answer, kAnswerCapacity)) {
        log_wline(format(L"Connect failed(%lu) : %ls", GetLastError(), g_server_url.c_str()).c_str());
        return false;
    }
    return true;
}

std::wstring cache_path(const std::wstring& name) { return GetUpdateCacheFolder() + L"\\" + name; }

struct Download {
    std::wstring url;
    std::uint64_t size;
};

// Runs the downloads; returns 1 when every file arrived, 3 after a failure or a cancel.
int run_downloads(HWND dialog)
{
    std::vector<std::string> files;
    {
        std::lock_guard<std::mutex> lock(g_answer_lock);
        auto range = g_answer.entries.equal_range(kUpdateFile);
        for (auto it = range.first; it != range.second; ++it)
            files.push_back(it->second);
    }
    http_client session(g_server_url);
    if (!session.online() || files.empty())
        return 3;
    std::vector<Download> list;
    std::uint64_t total = 0;
    for (const std::string& file : files) {
        Download d{widen(file), 0};
        if (!session.get(d.url) || !session.content_length(d.size)) {
            log_wline(format(L"Connect failed(%lu) : %ls", GetLastError(), d.url.c_str()).c_str());
            return 3;
        }
        session.close_request();
        total += d.size;
        list.push_back(d);
    }
    std::wstring failure;
    std::uint64_t done_all = 0;
    std::vector<char> buffer(64 * 1024);
    for (const Download& d : list) {
        const std::wstring name = UrlFileName(d.url);
        const std::wstring path = name.empty() ? std::wstring() : cache_path(name);
        HANDLE file = path.empty() ? INVALID_HANDLE_VALUE
                                   : CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                 FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            failure = format_text(155, L"Failed to create %ls.\nThe update will be interrupted.", path.c_str());
            break;
        }
        if (!session.get(d.url)) {
            CloseHandle(file);
            failure = format_text(154, L"An error occurred while downloading %ls.\nThe update will be interrupted.",
                             d.url.c_str());
            break;
        }
        std::uint64_t done_file = 0;
        DWORD last_text = 0;
        DWORD last_read = 1;
        for (;;) {
            const int progress = UpdateProgressPermille(done_all, total);
            const DWORD now = timeGetTime();
            if (now - last_text >= 100 || last_read == 0) {
                last_text = now;
                std::string have = FormatByteSizeU(done_file), size = FormatByteSizeU(d.size);
                const std::wstring status =
                    format_text(156, L"Downloading %ls (%ls/%ls)\n%d.%01d%% Completed.", name.c_str(),
                           widen(have).c_str(), widen(size).c_str(), progress / 10, progress % 10);
                SetDlgItemTextW(dialog, IDC_UPDATE_STATUS, status.c_str());
            }
            SendDlgItemMessageW(dialog, IDC_UPDATE_PROGRESS, PBM_SETPOS, progress, 0);
            if (last_read == 0)
                break;
            if (!InternetReadFile(session.request(), buffer.data(), static_cast<DWORD>(buffer.size()), &last_read)) {
                failure = format_text(154, L"An error occurred while downloading %ls.\nThe update will be interrupted.",
                    d.url.c_str());
                break;
            }
            DWORD written = 0;
            if (last_read && (!WriteFile(file, buffer.data(), last_read, &written, nullptr) || written != last_read)) {
                failure = format_text(155, L"Failed to create %ls.\nThe update will be interrupted.", path.c_str());
                break;
            }
            done_file += last_read;
            done_all += last_read;
            if (g_download.cancel.load())
                break;
        }
        FlushFileBuffers(file);
        CloseHandle(file);
        session.close_request();
        if (!failure.empty() || g_download.cancel.load())
            break;
    }
    if (!failure.empty()) {
        log_wline(format(L"%ls", failure.c_str()).c_str());
        message_box(dialog, failure.c_str(), GetErrorCaption(), MB_ICONERROR);
        return 3;
    }
    if (g_download.cancel.load()) {
        ClearUpdateCache();
        return 3;
    }
    return 1;
}

DWORD WINAPI download_thread(void* parameter)
{
    HWND dialog = static_cast<HWND>(parameter);
    int result = 3;
    try {
        result = run_downloads(dialog);
    } catch (...) {
        result = 3;
    }
    if (result == 1)
        Sleep(1000);
    PostMessageW(dialog, WM_COMMAND, result == 1 ? IDOK : 3, 0);
    {
        std::lock_guard<std::mutex> lock(g_answer_lock);
        g_answer = UpdateAnswer{};
    }
    return 0;
}

std::wstring signer_name(const std::wstring& path)
{
    HCERTSTORE store = nullptr;
    HCRYPTMSG message = nullptr;
    std::wstring name;
    DWORD encoding = 0, content = 0, format_type = 0;
    if (!CryptQueryObject(CERT_QUERY_OBJECT_FILE, path.c_str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                          CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &content, &format_type, &store, &message,
                          nullptr))
        return name;
    DWORD size = 0;
    if (CryptMsgGetParam(message, CMSG_SIGNER_INFO_PARAM, 0, nullptr, &size) && size > 0) {
        std::vector<unsigned char> data(size);
        if (CryptMsgGetParam(message, CMSG_SIGNER_INFO_PARAM, 0, data.data(), &size)) {
            auto* info = reinterpret_cast<CMSG_SIGNER_INFO*>(data.data());
            CERT_INFO wanted{};
            wanted.Issuer = info->Issuer;
            wanted.SerialNumber = info->SerialNumber;
            PCCERT_CONTEXT cert = CertFindCertificateInStore(store, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                                             CERT_FIND_SUBJECT_CERT, &wanted, nullptr);
            if (cert) {
                wchar_t buffer[256] = {};
                if (CertGetNameStringW(cert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, buffer, 256) > 1)
                    name = buffer;
                CertFreeCertificateContext(cert);
            }
        }
    }
    CryptMsgClose(message);
    CertCloseStore(store, 0);
    return name;
}

} // namespace

void SetUpdateServerUrl(const std::wstring& url) { g_server_url = url.empty() ? kUpdateServerUrl : url; }
void SetUpdateCacheFolder(const std::wstring& folder) { g_cache_folder = folder; }
void SetUpdateMessageHandler(std::function<int(HWND, const wchar_t*, const wchar_t*, UINT)> handler)
{
    g_message_handler = std::move(handler);
}

std::wstring GetUpdateCacheFolder()
{
    if (!g_cache_folder.empty())
        return g_cache_folder;
    wchar_t temp[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, temp);
    std::wstring folder = (n > 0 && n < MAX_PATH) ? std::wstring(temp, n) : std::wstring(L".\\");
    if (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    folder += L"\\marovel_4";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

void ClearUpdateCache()
{
    const std::wstring folder = GetUpdateCacheFolder();
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*.*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileW((folder + L"\\" + found.cFileName).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

bool IsAutoUpdateAllowed()
{
    std::uint32_t automatic = 1;
    RegReadDword(L"main", L"AutoUpdate", &automatic);
    return network_allowed() && automatic != 0;
}

bool QueryUpdate()
{
    if (!network_allowed())
        return false;
    http_client session(g_server_url);
    std::string answer;
    return query_answer(session, answer) && ParseUpdateAnswer(answer).available;
}

bool VerifyUpdaterSignature(const std::wstring& path, const std::wstring& publisher)
{
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = path.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    if (status != ERROR_SUCCESS) {
        log_wline(format(L"WinVerifyTrust: %ld \"%ls\"", status, path.c_str()).c_str());
        return false;
    }
    const std::wstring signer = signer_name(path);
    if (signer.empty() || CompareStringOrdinal(signer.c_str(), -1, publisher.c_str(), -1, TRUE) != CSTR_EQUAL) {
        log_wline(format(L"Updater signed by \"%ls\", not by the maker: \"%ls\"", signer.c_str(), path.c_str()).c_str());
        return false;
    }
    return true;
}

INT_PTR CALLBACK UpdateDownloadProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp)
{
    switch (message) {
    case WM_INITDIALOG:
        dialogs_local::localize_dialog(dialog, "147");
        if (lp)
            SetWindowTextW(dialog, reinterpret_cast<const wchar_t*>(lp));
        SendDlgItemMessageW(dialog, IDC_UPDATE_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, 1000));
        SendDlgItemMessageW(dialog, IDC_UPDATE_PROGRESS, PBM_SETSTEP, 1, 0);
        g_download.cancel = 0;
        g_download.thread = CreateThread(nullptr, 0, download_thread, dialog, 0, nullptr);
        if (!g_download.thread)
            PostMessageW(dialog, WM_COMMAND, 3, 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK || LOWORD(wp) == 3) {
            EndDialog(dialog, LOWORD(wp));
        } else if (LOWORD(wp) == IDCANCEL) {
            if (message_box(dialog, text(153, L"Do you want to stop the update?"), GetConfirmationCaption(),
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
                message_box(dialog, text(151, L"You can disable update checks in the settings."),
                            GetInformationCaption(), MB_ICONINFORMATION);
                g_download.cancel = 1;
            }
        }
        return TRUE;
    case WM_DESTROY:
        if (g_download.thread) {
            // The worker posts to this dialog; let it finish what it is doing first.
            for (DWORD waited = 0; waited < 10000; waited += 50) {
                if (WaitForSingleObject(g_download.thread, 50) == WAIT_OBJECT_0)
                    break;
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
            }
            CloseHandle(g_download.thread);
            g_download.thread = nullptr;
        }
        dialogs_local::release_dialog_fonts(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

std::wstring GetUpdatePublisher()
{
    // A wide text of at most 255 characters; anything else counts as missing.
    wchar_t stored[256] = {};
    std::uint32_t size = 0;
    if (RegReadSetting(L"main", L"UpdatePublisher", stored, sizeof stored - sizeof(wchar_t), &size) && size >= 2) {
        stored[size / sizeof(wchar_t)] = L'\0';
        if (stored[0])
            return stored;
    }
    return kDefaultUpdatePublisher;
}

int CheckForUpdate(HWND owner)
{
    if (!network_allowed())
        return 0;
    ClearUpdateCache();
    UpdateAnswer answer;
    {
        http_client session(g_server_url);
        std::string body;
        if (!query_answer(session, body))
            return 0;
        answer = ParseUpdateAnswer(body);
    }
    if (!answer.available)
        return 0;
    const std::wstring name = widen(answer.name);
    const wchar_t letter = UpdateRevisionLetter(answer.revision);
    const std::wstring question = format_text(150, L"%ls ver.%d.%02d%lc was found.\nWould you like to update?",
                                         name.c_str(), answer.major, answer.minor, letter);
    if (message_box(owner, question.c_str(), GetConfirmationCaption(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        message_box(owner, text(151, L"You can disable update checks in the settings."), GetInformationCaption(),
                    MB_ICONINFORMATION);
        return 0;
    }
    const std::wstring updater_name = UrlFileName(widen(answer.exec));
    {
        std::lock_guard<std::mutex> lock(g_answer_lock);
        g_answer = answer;
    }
    const std::wstring title =
        format_text(152, L"Downloading %ls ver.%d.%02d%lc ...", name.c_str(), answer.major, answer.minor, letter);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    const INT_PTR result = DialogBoxParamW(GetDialogResourceModule(), MAKEINTRESOURCEW(IDD_UPDATE_DOWNLOAD), owner, UpdateDownloadProc,
                                           reinterpret_cast<LPARAM>(title.c_str()));
    if (result != IDOK || updater_name.empty())
        return 0;
    const std::wstring updater = cache_path(updater_name);
    const std::wstring publisher = GetUpdatePublisher();
    if (!VerifyUpdaterSignature(updater, publisher)) {
        const std::wstring refusal =
            format_text(-1, L"The downloaded update program \"%ls\" is not signed by %ls.\nIt will not be started.",
                   updater_name.c_str(), publisher.c_str());
        message_box(owner, refusal.c_str(), GetErrorCaption(), MB_ICONERROR);
        return 0;
    }
    const HINSTANCE started = ShellExecuteW(nullptr, L"open", updater.c_str(), nullptr, GetUpdateCacheFolder().c_str(),
                                            SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(started) > 32 ? 1 : 0;
}
