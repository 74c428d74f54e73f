#include "app/support_mail.h"

#include "app/dialog_utils.h"
#include "app/shell_globals.h"
#include "app/shell_text.h"
#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/settings/registry_settings.h"
#include "locale/resource_ids.h"

#include <cstring>
#include <vector>

namespace {

bool write_clipboard(HWND owner, const std::wstring& text)
{
    if (!OpenClipboard(owner))
        return false;
    EmptyClipboard();
    bool placed = false;
    std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* p = GlobalLock(block)) {
            std::memcpy(p, text.c_str(), bytes);
            GlobalUnlock(block);
            placed = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        }
        if (!placed)
            GlobalFree(block);
    }
    CloseClipboard();
    return placed;
}

struct LocalBlock {
    void* p = nullptr;
    std::uint32_t size = 0;
    ~LocalBlock() { if (p) LocalFree(p); }
};

} // namespace

std::wstring BuildSupportClipboardText(const void* log, std::size_t log_size, const void* support,
                                       std::size_t support_size)
{
    // The blocks are UTF-16 text; an odd byte left over is dropped so the text stays aligned
    // and always ends in its terminating zero.
    std::vector<char> bytes;
    if (log)
        bytes.insert(bytes.end(), static_cast<const char*>(log), static_cast<const char*>(log) + log_size);
    if (support)
        bytes.insert(bytes.end(), static_cast<const char*>(support),
                     static_cast<const char*>(support) + support_size);
    std::wstring text(bytes.size() / 2, L'\0');
    if (!text.empty())
        std::memcpy(text.data(), bytes.data(), text.size() * 2);
    // A terminating zero inside the data would cut the text short; keep what comes before it.
    auto end = text.find(L'\0');
    if (end != std::wstring::npos)
        text.resize(end);
    return text;
}

int PercentEncode(wchar_t* out, int capacity, const wchar_t* text)
{
    if (!out || !text || capacity <= 0)
        return -1;
    static const wchar_t kReserved[] = L"\"#%&/;<=>?[]`{}";
    int at = 0;
    for (const wchar_t* c = text; *c; ++c) {
        bool encode = (*c >= 0x01 && *c <= 0x20) || (*c < 0x80 && wcschr(kReserved, *c));
        if (encode) {
            if (at + 3 > capacity - 1)
                return -1;
            swprintf(out + at, 4, L"%%%02x", unsigned(*c));
            at += 3;
        } else {
            if (at >= capacity - 1)
                return -1;
            out[at++] = *c;
        }
    }
    out[at] = 0;
    return at;
}

void SendSupportMail(HWND owner)
{
    LocalBlock log, support;
    if (const wchar_t* log_path = GetLogFilePath())
        log.p = LoadFileToMemory(log_path, &log.size, 0);
    if (const wchar_t* path = CreateFileName(ReadFolderTable, kReadDoc, L"support.txt"))
        support.p = load_localized_file(path, &support.size);
    write_clipboard(owner, BuildSupportClipboardText(log.p, log.size, support.p, support.size));

    std::wstring subject = shell::product_title() + L":" + shell::text_or_empty(159);
    std::vector<wchar_t> subject_encoded(1024);
    if (PercentEncode(subject_encoded.data(), 1024, subject.c_str()) < 0)
        wcsncpy(subject_encoded.data(), subject.c_str(), 1023);
    std::vector<wchar_t> body(4096);
    if (PercentEncode(body.data(), 4096, shell::text_or_empty(149)) < 0)
        body[0] = 0;
    std::vector<wchar_t> link(32768);
    swprintf(link.data(), link.size(), L"mailto:%ls?subject=%ls&body=%ls", shell::support_address().c_str(),
             subject_encoded.data(), body.data());
    shell::shell_open(owner, link.data(), SW_SHOWDEFAULT);
}

INT_PTR CALLBACK NoticeDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    static DialogFontRecord font;
    switch (message) {
    case WM_INITDIALOG: {
        shell::localize_dialog(dialog, "134");
        SetDefaultDialogFont(font, dialog);
        SetClassLongPtrW(dialog, GCLP_HICON,
                         reinterpret_cast<LONG_PTR>(LoadIconW(shell::state().instance, MAKEINTRESOURCEW(IDI_GAME))));
        SetWindowTextW(dialog, shell::product_title().c_str());
        if (const wchar_t* path = CreateFileName(ReadFolderTable, kReadDoc, L"emergency.txt")) {
            LocalBlock text;
            text.p = load_localized_file(path, &text.size);
            if (text.p) {
                std::wstring shown(static_cast<const wchar_t*>(text.p), text.size / 2);
                if (!shown.empty() && shown[0] == 0xFEFF)
                    shown.erase(0, 1);
                SetDlgItemTextW(dialog, 1267, shown.c_str());
            }
        }
        ShowWindow(GetDlgItem(dialog, 41028), SW_HIDE);
        EnableWindow(GetDlgItem(dialog, 1266), !shell::support_address().empty());
        RegisterDialogKeepAlive(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case 1430:
        case IDOK:
            RegWriteDword(L"main", L"SafetyQuit", 0);
            EndDialog(dialog, 1);
            return TRUE;
        case 1431:
        case IDCANCEL:
            EndDialog(dialog, 2);
            return TRUE;
        case 1266:
            SendSupportMail(dialog);
            return TRUE;
        case 41028: {
            const wchar_t* path = CreateFileName(ReadFolderTable, kReadDoc, L"manual.pdf");
            if (path) {
                auto resolved = ResolveLocalizedName(path, nullptr);
                shell::shell_open(dialog, resolved.text ? resolved.text : path, SW_SHOWNORMAL);
            }
            return TRUE;
        }
        default:
            return FALSE;
        }
    case WM_DPICHANGED:
        ApplyDialogFontToChildren(font, wparam, true, false);
        return TRUE;
    case WM_DESTROY:
        UnregisterDialogKeepAlive(dialog);
        ReleaseDialogFont(font);
        return FALSE;
    default:
        return FALSE;
    }
}
