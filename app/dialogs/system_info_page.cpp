// The system information page: the machine summary made at start-up, the drives, and on request
// the log file, which it can also copy to the clipboard for support requests.
#include "app/dialogs/settings_dialog.h"
#include "app/dialogs/system_info_text.h"
#include "locale/resource_ids.h"

#include "app/dialog_utils.h"
#include "app/dialogs/dialog_services_local.h"
#include "locale/fonts/font_desc.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/modules.h"
#include "foundation/platform/program_facts.h"
#include "foundation/platform/system_information.h"
#include "graphics/d3d_app.h"
#include "input_audio/sound/dsound_device.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The three channels of both colours are equal, so the blue-green-red order of COLORREF makes no
// difference here.
constexpr COLORREF kLogText = 0xC8C8C8;
constexpr COLORREF kLogBack = 0x1E1E1E;
// The controls that give way to the log view. A summary control missing from this list would stay
// visible on top of the log.
constexpr int kSummaryControls[] = {IDC_SYS_CPU, IDC_SYS_OS, IDC_SYS_CLOCK, IDC_SYS_MEMORY, IDC_SYS_DRIVE, IDC_SYS_DRIVE_NAME, IDC_SYS_DRIVE_FREE, IDC_SYS_DRIVE_TOTAL, IDC_SYS_GRAPHICS, IDC_SYS_GRAPHICS_VERSION, IDC_SYS_SOUND, IDC_SYS_SOUND_VERSION};
static_assert(sizeof kSummaryControls / sizeof kSummaryControls[0] == 12);
constexpr dialogs_local::TooltipEntry kTooltips[] = {{IDC_SYS_DETAILED_VIEW, 30}, {IDC_SYS_COPY, 31}, {2, 14}};
static_assert(sizeof kTooltips / sizeof kTooltips[0] == 3);

// Created in WM_INITDIALOG and deleted in WM_DESTROY. The colour messages lend it to the system,
// which does not take ownership.
HBRUSH g_log_brush = nullptr;

// The log file's bytes; the log is UTF-16.
std::vector<char> read_log()
{
    // An empty result stands for a missing path, a file that can't be opened, an empty file and a
    // failed read alike; the callers treat them the same.
    std::vector<char> bytes;
    const wchar_t* path = GetLogFilePath();
    if (!path || !*path)
        return bytes;
    // Sharing for writing and deleting lets the open succeed while another handle is still writing
    // to the log; without it the call would fail with a sharing violation.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    LARGE_INTEGER size{};
    // The log is small; a file beyond 64 MiB is not shown whole.
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
        // The limit is 67,108,864 bytes, counted from the start of the file, so the end of a
        // larger log is cut off. It also keeps the size within the DWORD that ReadFile takes.
        bytes.resize(static_cast<std::size_t>(std::min<LONGLONG>(size.QuadPart, 64ll << 20)));
        DWORD read = 0;
        if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
            read = 0;
        // Fewer bytes than asked for may arrive; the buffer shrinks to what was really read, and
        // to nothing after a failure.
        bytes.resize(read);
    }
    CloseHandle(file);
    return bytes;
}

std::wstring log_text(const std::vector<char>& bytes)
{
    // An odd last byte is dropped: 7 bytes give 3 characters.
    std::wstring text(bytes.size() / 2, L'\0');
    if (!text.empty())
        std::memcpy(text.data(), bytes.data(), text.size() * 2);
    return text;
}

// Reads the file again instead of taking the edit control's text, so the copy includes what was
// logged after the page opened. With nothing to copy, the clipboard keeps its contents.
void copy_log(HWND page)
{
    std::vector<char> bytes = read_log();
    if (bytes.empty())
        return;
    const std::size_t chars = bytes.size() / 2;
    // The clipboard requires movable memory. One extra character holds the terminator that
    // CF_UNICODETEXT needs: 7 bytes of log give 3 characters and a block of 8 bytes.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (chars + 1) * sizeof(wchar_t));
    if (!block)
        return;
    if (auto* data = static_cast<wchar_t*>(GlobalLock(block))) {
        std::memcpy(data, bytes.data(), chars * 2);
        data[chars] = 0;
        GlobalUnlock(block);
    }
    // The block is filled before the clipboard is opened, so other programs are locked out
    // briefly. Up to here the block belongs to this function, which must free it on failure.
    if (!OpenClipboard(page)) {
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    // After a successful call the system owns the block and it must not be freed here; after a
    // failed one it is still ours.
    if (!SetClipboardData(CF_UNICODETEXT, block))
        GlobalFree(block);
    CloseClipboard();
}

void show_drive(HWND page)
{
    // The list leaves out some drives, so an item's position is not its drive number. With C: and
    // E: listed, item 1 carries the item data 4. No selection gives a negative index, which clears
    // the three fields.
    const int selected = static_cast<int>(SendDlgItemMessageW(page, IDC_SYS_DRIVE, CB_GETCURSEL, 0, 0));
    const int drive = selected < 0 ? -1 : static_cast<int>(SendDlgItemMessageW(page, IDC_SYS_DRIVE, CB_GETITEMDATA, selected, 0));
    if (drive < 0 || drive >= 26) {
        for (int id : {IDC_SYS_DRIVE_NAME, IDC_SYS_DRIVE_FREE, IDC_SYS_DRIVE_TOTAL})
            SetDlgItemTextW(page, id, L"");
        return;
    }
    // Made anew for each selection instead of taken from the start-up summary, which supplies just
    // the list of drives.
    DriveInfo info(drive);
    SetDlgItemTextA(page, IDC_SYS_DRIVE_NAME, info.volume_name.c_str());
    SetDlgItemTextA(page, IDC_SYS_DRIVE_FREE, FormatByteSizeU(info.total_free_bytes));
    SetDlgItemTextA(page, IDC_SYS_DRIVE_TOTAL, FormatByteSizeU(info.total_bytes));
}

// "%d.%02d.%02d.%04d" of four 16-bit parts, highest first.
std::wstring version_text(std::uint32_t high, std::uint32_t low)
{
    // The parts 6, 5, 4 and 3 give "6.05.04.0003". Four parts of five digits and three dots take
    // 23 characters, so 32 are enough.
    wchar_t text[32];
    wsprintfW(text, L"%d.%02d.%02d.%04d", int(HIWORD(high)), int(LOWORD(high)), int(HIWORD(low)), int(LOWORD(low)));
    return text;
}

// The display adapter and the first sound device with their driver versions.
void fill_devices(HWND page)
{
    // Without a graphics application the two graphics fields keep the texts they already have, and
    // the sound fields are still filled.
    if (const D3DApplication* app = D3D_GetApplication()) {
        const LARGE_INTEGER& v = app->identifier.DriverVersion;
        SetDlgItemTextA(page, IDC_SYS_GRAPHICS, app->identifier.Description);
        SetDlgItemTextW(page, IDC_SYS_GRAPHICS_VERSION, version_text(std::uint32_t(v.HighPart), v.LowPart).c_str());
    }
    const auto& sound = GetSoundDriverInfo();
    if (sound.empty()) {
        SetDlgItemTextW(page, IDC_SYS_SOUND, L"");
        // The same form that version_text gives for four zero parts.
        SetDlgItemTextW(page, IDC_SYS_SOUND_VERSION, L"0.00.00.0000");
        return;
    }
    SetDlgItemTextW(page, IDC_SYS_SOUND, sound.front().name.c_str());
    SetDlgItemTextW(page, IDC_SYS_SOUND_VERSION, version_text(std::uint32_t(sound.front().versionHigh),
                                             std::uint32_t(sound.front().versionLow)).c_str());
}

// Without the start-up summary the function returns early, so the drive list and the device fields
// stay unfilled too.
void fill_summary(HWND page)
{
    const SystemInformation* info = GetSystemInformation();
    if (!info)
        return;
    SetDlgItemTextA(page, IDC_SYS_CPU, info->cpu_name);
    SetDlgItemTextW(page, IDC_SYS_CLOCK, FormatClockSpeed(info->cpu_frequency).c_str());
    SetDlgItemTextW(page, IDC_SYS_OS, info->os_name);
    SetDlgItemTextA(page, IDC_SYS_MEMORY, FormatByteSizeU(info->memory.ullTotalPhys));
    int select = 0;
    for (int letter = 0; letter < 26; ++letter) {
        // A drive is listed if it is fixed or if it holds Windows or the temporary folder,
        // whatever its type.
        if ((info->drives[letter] & (kDriveFixed | kDriveHoldsWindows | kDriveHoldsTemp)) == 0)
            continue;
        wchar_t item[8];
        wsprintfW(item, L" %c: ", L'A' + letter);
        auto index = SendDlgItemMessageW(page, IDC_SYS_DRIVE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        // The returned position is needed for the item data; a negative value reports that the
        // item was not added. The drive with the temporary folder becomes the selection, and
        // without one the first item stays selected.
        if (index >= 0) {
            SendDlgItemMessageW(page, IDC_SYS_DRIVE, CB_SETITEMDATA, index, letter);
            if (info->drives[letter] & kDriveHoldsTemp)
                select = static_cast<int>(index);
        }
    }
    SendDlgItemMessageW(page, IDC_SYS_DRIVE, CB_SETCURSEL, select, 0);
    FitComboDropWidth(GetDlgItem(page, IDC_SYS_DRIVE));
    // Setting the selection from code raises no CBN_SELCHANGE, so the drive's fields are filled by
    // a direct call, which must come after the selection.
    show_drive(page);
    fill_devices(page);
}

void show_log_view(HWND page, bool detailed)
{
    for (int id : kSummaryControls) {
        EnableWindow(GetDlgItem(page, id), !detailed);
        ShowWindow(GetDlgItem(page, id), detailed ? SW_HIDE : SW_SHOW);
    }
    HWND log_view = GetDlgItem(page, IDC_SYS_DETAILS);
    EnableWindow(log_view, detailed);
    ShowWindow(log_view, detailed ? SW_SHOW : SW_HIDE);
    // Leaving the log view passes no window: the repaint stays installed once it is.
    SetRepaintSubclass(detailed ? log_view : nullptr);
}

} // namespace

// Stands in front of the edit control's own procedure, which SetRepaintSubclass keeps in the
// window's user data. The window is invalidated before the message is passed on, because the
// update region is fixed once the original procedure begins painting.
LRESULT CALLBACK RepaintEditProc(HWND window, UINT message, WPARAM wp, LPARAM lp)
{
    // A scrolled edit paints only the strip that moved in; the opaque log colours need it all.
    if (message == WM_PAINT)
        InvalidateRect(window, nullptr, TRUE);
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // CallWindowProcW is required here: the stored value may be a handle that only this function
    // can resolve, not a callable address.
    return previous ? CallWindowProcW(previous, window, message, wp, lp) : DefWindowProcW(window, message, wp, lp);
}

// May be called repeatedly. Without the second test, a repeated call would store RepaintEditProc
// as its own predecessor, and the next message would recurse without end.
void SetRepaintSubclass(HWND window)
{
    if (!window || GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(RepaintEditProc))
        return;
    const LONG_PTR previous = GetWindowLongPtrW(window, GWLP_WNDPROC);
    // The old procedure is stored before the new one takes over, so that the first message
    // RepaintEditProc receives can already be passed on.
    SetWindowLongPtrW(window, GWLP_USERDATA, previous);
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RepaintEditProc));
}

INT_PTR CALLBACK SystemInfoPageProc(HWND page, UINT message, WPARAM wp, LPARAM lp)
{
    switch (message) {
    case WM_INITDIALOG: {
        dialogs_local::init_page(page, "135");
        // The log keeps its columns in a fixed-pitch font at the language's console size.
        dialogs_local::set_console_font(GetDlgItem(page, IDC_SYS_DETAILS));
        g_log_brush = CreateSolidBrush(kLogBack);
        // The page opens in the summary view, and the repaint subclass is first installed when the
        // log view is switched on.
        dialogs_local::set_checked(page, IDC_SYS_DETAILED_VIEW, false);
        ShowWindow(GetDlgItem(page, IDC_SYS_DETAILS), SW_HIDE);
        // The edit control gets the log once, as it is when the page opens; switching views does
        // not reload it.
        std::wstring log = log_text(read_log());
        if (!log.empty())
            SetDlgItemTextW(page, IDC_SYS_DETAILS, log.c_str());
        fill_summary(page);
        dialogs_local::attach_tooltips(page, kTooltips, static_cast<int>(std::size(kTooltips)));
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wp), code = HIWORD(wp);
        if (id == IDC_SYS_DETAILED_VIEW) {
            show_log_view(page, dialogs_local::is_checked(page, IDC_SYS_DETAILED_VIEW));
            return TRUE;
        }
        if (id == IDC_SYS_COPY) {
            copy_log(page);
            return TRUE;
        }
        if (id == IDC_SYS_DRIVE && code == CBN_SELCHANGE) {
            show_drive(page);
            return TRUE;
        }
        return FALSE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
        // A read-only or disabled edit control asks for its colours with WM_CTLCOLORSTATIC, an
        // ordinary one with WM_CTLCOLOREDIT, so both messages lead here. The background colour
        // fills the cells behind the characters and the brush the rest, hence the same colour for
        // both.
        if (reinterpret_cast<HWND>(lp) == GetDlgItem(page, IDC_SYS_DETAILS) && g_log_brush) {
            HDC dc = reinterpret_cast<HDC>(wp);
            SetBkMode(dc, OPAQUE);
            SetTextColor(dc, kLogText);
            SetBkColor(dc, kLogBack);
            return reinterpret_cast<INT_PTR>(g_log_brush);
        }
        return FALSE;
    case kDialogFontMessage:
        dialogs_local::reapply_dialog_fonts(page, wp, lp != 0);
        return TRUE;
    case WM_DESTROY:
        // The null pointer makes later colour messages fall back to the default colours instead of
        // using a deleted brush.
        if (g_log_brush) {
            DeleteObject(g_log_brush);
            g_log_brush = nullptr;
        }
        dialogs_local::destroy_page(page);
        return TRUE;
    default:
        return FALSE;
    }
}
