// The screenshot upload dialog (template 142).
#include "app/online/screenshot_upload.h"

#include "app/dialogs/dialog_services_local.h"
#include "app/dialogs/settings_dialog.h"
#include "app/online/http_client.h"
#include "app/online/info_server.h"
#include "foundation/settings/registry_settings.h"
#include "locale/language/localized_texts.h"
#include "locale/resource_ids.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// 32u << 20 is 33,554,432 bytes. upload() refuses only larger files, so one of exactly this size
// still goes out.
constexpr std::uintmax_t kMaximumScreenshot = 32u << 20;

std::function<int(HWND, const wchar_t*, const wchar_t*, UINT)> g_message_handler;
// The dialog's input. OpenScreenshotUploadDialog sets it before the modal dialog starts, and
// upload() reads it from here because the dialog is created with a zero parameter.
std::wstring g_path;

int message_box(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style)
{
    if (g_message_handler)
        return g_message_handler(owner, text, caption, style);
    return MessageBoxW(owner, text, caption, style);
}

const wchar_t* text(int index, const wchar_t* english) { return dialogs_local::text(index, english); }

// Converts in two passes: the first call only measures, the second fills a string of that length.
// The length is passed explicitly, so no terminator is counted, and a failed measurement gives an
// empty string.
std::wstring from_code_page(const std::string& s, UINT code_page)
{
    if (s.empty())
        return {};
    int n = MultiByteToWideChar(code_page, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(n > 0 ? n : 0, L'\0');
    if (n > 0)
        MultiByteToWideChar(code_page, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::string to_code_page(const std::wstring& w, UINT code_page)
{
    // The Windows conversion calls treat a source length of zero as an error, so empty text is
    // answered before them.
    if (w.empty())
        return {};
    int n = WideCharToMultiByte(code_page, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(code_page, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// The posting rules, beside the product's folder on the information server.
bool request_rules(std::string& answer)
{
    // The buffer starts zeroed and is read back as a C string, so the answer ends at the first
    // zero byte. On failure the caller's string is left as it was.
    std::vector<char> response(kInfoResponseBytes, '\0');
    if (!request_info_server("../ss_regulation.php", nullptr, response.data()))
        return false;
    answer = response.data();
    return true;
}

// The screenshot goes by its narrow path; a file too large for the server is not sent at all.
std::string upload(const std::string& comment, bool spoiler)
{
    // With an error_code, file_size reports a missing or unreadable file instead of throwing. Each
    // failure here returns an empty string, which ParseUploadAnswer turns into code -1.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(g_path), error);
    if (error || size > kMaximumScreenshot)
        return {};
    // The form keeps pointers to the texts, so the narrow path needs a named variable that lives
    // until the upload call is over.
    const std::string path = to_code_page(g_path, CP_ACP);
    const http_form form = ScreenshotForm(path.c_str(), comment.c_str(), spoiler);
    std::vector<char> response(kUploadResponseBytes, '\0');
    if (!upload_to_info_server(form, response.data()))
        return {};
    return response.data();
}

// EndDialog only marks the dialog for closing, and the window exists until its procedure returns.
// GetParent therefore still works afterwards, and the box belongs to the owner window rather than
// to the closing dialog.
void end_with_box(HWND dialog, const std::wstring& message, const wchar_t* caption, UINT style)
{
    EndDialog(dialog, -1);
    message_box(GetParent(dialog), message.c_str(), caption, style);
}

void on_upload(HWND dialog)
{
    // Room for 140 characters and the terminator, matching the EM_LIMITTEXT set in WM_INITDIALOG.
    wchar_t title[141] = L"";
    GetDlgItemTextW(dialog, IDC_UPLOAD_TITLE, title, 141);
    if (!title[0]) {
        message_box(dialog, text(176, L"Please enter a title."), GetInformationCaption(), MB_ICONINFORMATION);
        return;
    }
    const bool spoiler = IsDlgButtonChecked(dialog, IDC_UPLOAD_SPOILER) == BST_CHECKED;
    const std::wstring confirmation = std::wstring(title) + L"\r\n" +
                                      text(177, L"Is it okay to upload this content?") + L"\r\n" +
                                      (spoiler ? text(179, L"Contains Spoilers: Yes") : text(178, L"Contains Spoilers: No"));
    // No is the default button, so pressing Enter does not upload. Any answer but Yes leaves the
    // dialog open with its title unchanged.
    if (message_box(dialog, confirmation.c_str(), GetConfirmationCaption(),
                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    EnableWindow(GetDlgItem(dialog, IDC_UPLOAD_TITLE_LABEL), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_UPLOAD_TITLE), FALSE);
    // The upload runs inside this same call, before control returns to the dialog's message loop,
    // so the notice has to be set and painted first.
    SetDlgItemTextW(dialog, IDC_UPLOAD_RULES, (std::wstring(L"\r\n") + text(175, L"Uploading data...")).c_str());
    UpdateWindow(dialog);
    const UploadAnswer answer = ParseUploadAnswer(upload(to_code_page(title, CP_ACP), spoiler));
    const std::wstring message = from_code_page(answer.message, 932);
    // Each outcome closes the dialog. A code of -1 shows a fixed text, 100 shows the server's
    // message as information, and higher codes show it as an error; 0 to 99 count as a failed
    // connection. "100 Done" thus ends in an information box saying "Done".
    if (answer.code < 0)
        end_with_box(dialog, L"Error", GetErrorCaption(), MB_ICONERROR);
    else if (answer.code == 100)
        end_with_box(dialog, message, GetInformationCaption(), MB_ICONINFORMATION);
    else if (answer.code > 100)
        end_with_box(dialog, message, GetErrorCaption(), MB_ICONERROR);
    else
        end_with_box(dialog, text(167, L"Could not connect to the server."), GetErrorCaption(), MB_ICONERROR);
}

} // namespace

void SetUploadMessageHandler(std::function<int(HWND, const wchar_t*, const wchar_t*, UINT)> handler)
{
    g_message_handler = std::move(handler);
}

http_form ScreenshotForm(const char* path, const char* comment, bool spoiler)
{
    http_form form;
    form.fields = {{"comment", comment}, {"secret", spoiler ? "1" : "0"}};
    form.files = {{"ss", path, 0}};
    return form;
}

// "100 OK\r\nmore" gives code 100 and message "OK", "101" gives code 101 and an empty message, and
// "failed" keeps the default code -1.
UploadAnswer ParseUploadAnswer(const std::string& text)
{
    UploadAnswer answer;
    const std::size_t space = text.find(' ');
    const std::string first = text.substr(0, space);
    // strtol would accept a sign or leading blanks and return 0 for plain words, so the first
    // character must be a digit before it is called.
    if (first.empty() || !std::isdigit(static_cast<unsigned char>(first[0])))
        return answer;
    answer.code = static_cast<int>(std::strtol(first.c_str(), nullptr, 10));
    if (space != std::string::npos) {
        // The count leaves out the code, the space and the line end: in "100 OK\r\n" the space is
        // at 3 and the end at 6, so two characters are taken.
        const std::size_t end = text.find("\r\n", space + 1);
        answer.message = text.substr(space + 1, end == std::string::npos ? std::string::npos : end - space - 1);
    }
    return answer;
}

INT_PTR CALLBACK UploadScreenshotDialogProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp)
{
    switch (message) {
    case WM_INITDIALOG: {
        dialogs_local::localize_dialog(dialog, "142");
        std::string rules;
        // The rules are fetched while the dialog is being initialised, so without them it closes
        // before the player can enter anything.
        if (!request_rules(rules)) {
            end_with_box(dialog, text(167, L"Could not connect to the server."), GetErrorCaption(), MB_ICONERROR);
            return TRUE;
        }
        // A leading '*' marks real rules. Other text is taken as the server's error message and
        // shown in a box as the dialog closes.
        if (rules.empty() || rules[0] != '*') {
            end_with_box(dialog, from_code_page(rules, 932), GetErrorCaption(), MB_ICONERROR);
            return TRUE;
        }
        SetDlgItemTextW(dialog, IDC_UPLOAD_RULES, from_code_page(rules, CP_ACP).c_str());
        SendDlgItemMessageW(dialog, IDC_UPLOAD_TITLE, EM_LIMITTEXT, 140, 0);
        SetFocus(GetDlgItem(dialog, IDC_UPLOAD_TITLE));
        dialogs_local::register_keep_alive(dialog);
        // FALSE tells the dialog manager to keep the focus just given to the title field; TRUE
        // would move it to the default control.
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDC_UPLOAD_SEND || LOWORD(wp) == IDOK)
            on_upload(dialog);
        else if (LOWORD(wp) == IDCANCEL)
            EndDialog(dialog, -1);
        return TRUE;
    case WM_DPICHANGED:
        dialogs_local::reapply_dialog_fonts(dialog, wp, false);
        return TRUE;
    case WM_DESTROY:
        dialogs_local::release_modal_dialog(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

void OpenScreenshotUploadDialog(HWND owner, const std::wstring& screenshot_path)
{
    std::uint32_t connect = 0;
    // A missing setting counts the same as zero: the function returns without a message.
    if (!RegReadDword(L"main", L"ConnectNetwork", &connect) || !connect)
        return;
    g_path = screenshot_path;
    dialogs_local::enable_dialog_box(true);
    // This call returns only after EndDialog, so the two enable_dialog_box calls bracket the
    // dialog's whole life.
    DialogBoxParamW(GetDialogResourceModule(), MAKEINTRESOURCEW(IDD_UPLOAD), owner, UploadScreenshotDialogProc, 0);
    dialogs_local::enable_dialog_box(false);
}
