/*
 * Masks the main window and silences the program while a disguise is on, then puts back what it
 * changed. ToggleDisguise() picks a kind from the settings, builds the object and publishes it in
 * g_current; the next toggle asks for confirmation and calls End(), whose delete runs the
 * destructor that restores title, icon and sound. The tray kind receives its clicks through
 * MsgProc() and answers by posting messages to the window. Questions go through a modal dialog,
 * with a message box as the fallback.
 */
#include "app/disguise.h"

#include "app/dialog_utils.h"
#include "app/main_window.h"
#include "app/screen_config.h"
#include "app/shell_globals.h"
#include "app/shell_text.h"
#include "graphics/d3d_app.h"
#include "input_audio/music/music_stream.h"
#include "input_audio/sound/dsound_device.h"
#include "locale/resource_ids.h"

#include <shellapi.h>

namespace {

// Owns the active disguise, which is freed through End().
TDISGUISE* g_current = nullptr;
// Set by the base constructor and cleared once the object is published in g_current or destroyed.
TDISGUISE* g_under_construction = nullptr;

const wchar_t* kReturnQuestion = L"Would you like to return it?";
const wchar_t* kExitQuestion = L"Are you sure you want to exit?";

} // namespace

TDISGUISE* CurrentDisguise() { return g_current; }
// Replaces the pointer only; a disguise that was current before is not deleted.
void SetCurrentDisguise(TDISGUISE* disguise) { g_current = disguise; }
TDISGUISE* DisguiseUnderConstruction() { return g_under_construction; }
bool IsDisguiseActive() { return g_current != nullptr; }

// A null title leaves the window text alone, and icon id 0 selects icon 102. Without a main window
// only the sound is changed.
TDISGUISE::TDISGUISE(const wchar_t* title, int icon_id)
{
    g_under_construction = this;
    HWND w = shell::state().main_window;
    if (title && w) {
        wchar_t buffer[4097]{};
        GetWindowTextW(w, buffer, 4097);
        saved_title_ = buffer;
        has_title_ = true;
        SetWindowTextW(w, title);
    }
    if (w) {
        HICON icon = LoadIconW(shell::state().instance, MAKEINTRESOURCEW(icon_id ? icon_id : 102));
        // SetClassLongPtrW returns the previous value, so one call both installs the new icon and
        // saves the old one.
        saved_icon_ = reinterpret_cast<HICON>(
            SetClassLongPtrW(w, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon)));
    }
    // Silence: every sound is capped at -10000 and the music goes inaudible and pauses.
    saved_cap_ = GetMasterVolume();
    // Both old limits are read before either is overwritten; otherwise the destructor would
    // restore silence.
    saved_music_ceiling_ = music::GetMusicLevelCeiling();
    SetMasterVolume(-10000);
    music::SetMusicLevelCeiling(0);
    music::PauseBgm(1);
}

TDISGUISE::~TDISGUISE()
{
    // The limits go back up before the music resumes, so it does not restart inaudibly.
    music::SetMusicLevelCeiling(saved_music_ceiling_);
    SetMasterVolume(saved_cap_);
    music::PauseBgm(0);
    HWND w = shell::state().main_window;
    if (w) {
        SetClassLongPtrW(w, GCLP_HICON, reinterpret_cast<LONG_PTR>(saved_icon_));
        if (has_title_)
            SetWindowTextW(w, saved_title_.c_str());
    }
    if (g_under_construction == this)
        g_under_construction = nullptr;
}

// Works only on an object made with new, and the caller must not touch it afterwards. g_current is
// cleared first, so CurrentDisguise() never returns an object that is being destroyed.
bool TDISGUISE::End()
{
    if (g_current == this)
        g_current = nullptr;
    delete this;
    return true;
}

// Returns 0 to go ahead and 1 to stay disguised. A disguise that asks no questions goes ahead at
// once.
int TDISGUISE::ConfirmReturn(HWND owner, const wchar_t* caption, int icon_id, bool app_window)
{
    if (!AsksQuestions())
        return 0;
    return AskDisguiseQuestion(kReturnQuestion, owner, caption, icon_id, app_window) == IDYES ? 0 : 1;
}

int TDISGUISE::ConfirmExit(HWND owner, const wchar_t* caption, int icon_id, bool app_window)
{
    if (!AsksQuestions())
        return 0;
    return AskDisguiseQuestion(kExitQuestion, owner, caption, icon_id, app_window) == IDYES ? 0 : 1;
}

bool TDISGUISE::Draw()
{
    if (IDirect3DDevice9Ex* device = D3D_GetDevice())
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    return true;
}

LRESULT TDISGUISE::MsgProc(HWND, UINT, WPARAM, LPARAM) { return 1; }

TDISGUISE_HIDE::TDISGUISE_HIDE(bool started_fullscreen) : TDISGUISE(nullptr, 0), fullscreen_(started_fullscreen) {}

TDISGUISE_HIDE::~TDISGUISE_HIDE()
{
    HWND w = shell::state().main_window;
    // The derived destructor runs before the base one, so the window reappears before its icon and
    // sound are restored. A minimised window needs SW_RESTORE, as SW_SHOW would leave it
    // minimised.
    if (hidden_ && w)
        ShowWindow(w, IsIconic(w) ? SW_RESTORE : SW_SHOW);
    if (icon_added_) {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = w;
        // The shell finds the icon by window and id, so both must match those used in AddIcon().
        data.uID = 1;
        Shell_NotifyIconW(NIM_DELETE, &data);
    }
}

bool TDISGUISE_HIDE::AddIcon()
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = shell::state().main_window;
    data.uID = 1;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = shell::kMsgTrayNotify;
    data.hIcon = LoadIconW(shell::state().instance, MAKEINTRESOURCEW(IDI_DISGUISE));
    // szTip holds 128 characters including the terminator, so a longer title is cut to 127.
    lstrcpynW(data.szTip, shell::product_title().c_str(), 128);
    icon_added_ = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    return icon_added_;
}

// Returns 1 for messages it leaves alone and 0 for clicks it has handled.
LRESULT TDISGUISE_HIDE::MsgProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message != shell::kMsgTrayNotify)
        return 1;
    // The popup menu and the exit question run their own message loops, so another tray click can
    // arrive in the middle. It raises depth_ from 1 to 2, is turned away, and depth_ drops back to
    // 1.
    if (++depth_ != 1) {
        --depth_;
        return 1;
    }
    LRESULT result = 1;
    if (LOWORD(lparam) == WM_LBUTTONUP) {
        // Posting lets this method finish, including its last use of depth_, before the command is
        // handled.
        PostMessageW(window, WM_COMMAND, IDM_DISGUISE, 0);
        result = 0;
    } else if (LOWORD(lparam) == WM_RBUTTONUP) {
        HMENU menu = LoadMenuW(shell::state().instance, MAKEINTRESOURCEW(IDR_TRAY_MENU));
        HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
        int command = 0;
        if (popup) {
            shell::localize_menu(menu, "153");
            // A popup menu opened from a tray icon closes on a click elsewhere only if its owner
            // window is in the foreground.
            if (shell::state().windowed_style)
                SetForegroundWindow(window);
            POINT p{};
            GetCursorPos(&p);
            command = TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, 0, window, nullptr);
        }
        if (menu)
            DestroyMenu(menu);
        if (command == IDM_TRAY_RESTORE) {
            PostMessageW(window, WM_COMMAND, IDM_DISGUISE, 0);
        } else if (command == IDM_TRAY_EXIT) {
            if (IsWindowVisible(window)) {
                PostMessageW(window, WM_CLOSE, 0, 0);
            } else if (!ConfirmExit(nullptr, nullptr, 0, false)) {
                // Keeps the destructor from showing the window again while the program quits.
                hidden_ = false;
                PostMessageW(window, shell::kMsgQuit, 0, 0);
            }
        }
        result = 0;
    }
    --depth_;
    return result;
}

int ConfiguredDisguiseKind()
{
    const auto& s = shell::settings();
    return int(PresentParameters().Windowed ? s.WindowDisguiseType : s.FullScreenDisguiseType);
}

// An active disguise can be ended even if the configured kind is 0 by then.
bool CanToggleDisguise() { return g_current || ConfiguredDisguiseKind() != 0; }

// Returns true when a disguise was started or ended, and false when the user declined or kind 0 is
// configured. Kind 2 returns the notepad routine's own result; any kind other than 0, 2 and 3
// gives the black screen.
bool ToggleDisguise()
{
    if (g_current) {
        if (g_current->ConfirmReturn(nullptr, nullptr, 0, false) == 0) {
            g_current->End();
            return true;
        }
        return false;
    }
    int kind = ConfiguredDisguiseKind();
    if (kind == 0)
        return false;
    if (kind == 2)
        return RunNotepadDisguise(!PresentParameters().Windowed);
    if (kind == 3) {
        auto* hide = new TDISGUISE_HIDE(!shell::state().windowed_style);
        ShowWindow(shell::state().main_window, SW_HIDE);
        // Without a tray icon there would be nothing to click to bring the hidden window back, so
        // a failure falls through to the black screen.
        if (hide->AddIcon()) {
            g_current = hide;
            g_under_construction = nullptr;
            return true;
        }
        // Must come before the black disguise is built, whose constructor would otherwise save the
        // silenced levels as the ones to restore.
        delete hide;
    }
    g_current = new TDISGUISE_BLACK();
    g_under_construction = nullptr;
    return true;
}

// Ends the disguise without asking.
void EndDisguise()
{
    if (g_current)
        g_current->End();
    g_current = nullptr;
    g_under_construction = nullptr;
}

namespace {

// Lives on the stack of AskDisguiseQuestion(), which outlasts the modal dialog that reads it.
struct QuestionParameters {
    const wchar_t* question;
    const wchar_t* caption;
    bool app_window;
};

INT_PTR CALLBACK DisguiseQuestionProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    static DialogFontRecord font;
    switch (message) {
    case WM_INITDIALOG: {
        auto* p = reinterpret_cast<QuestionParameters*>(lparam);
        shell::localize_dialog(dialog, "138");
        SetDefaultDialogFont(font, dialog);
        if (p->caption)
            SetWindowTextW(dialog, p->caption);
        SetDlgItemTextW(dialog, IDC_DISGUISE_QUESTION, p->question);
        SetFocus(GetDlgItem(dialog, 7));
        if (p->app_window)
            SetWindowLongW(dialog, GWL_EXSTYLE, GetWindowLongW(dialog, GWL_EXSTYLE) | WS_EX_APPWINDOW);
        // FALSE keeps the focus set above; TRUE would let the dialog manager choose the control.
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wparam) == IDYES || LOWORD(wparam) == IDNO || LOWORD(wparam) == IDCANCEL)
            EndDialog(dialog, LOWORD(wparam) == IDYES ? IDYES : IDNO);
        return TRUE;
    case WM_CTLCOLORSTATIC:
        if (GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) == IDC_DISGUISE_QUESTION || GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) == IDC_DISGUISE_BACK) {
            SetBkColor(reinterpret_cast<HDC>(wparam), RGB(255, 255, 255));
            return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
        }
        return FALSE;
    case WM_DPICHANGED:
        ApplyDialogFontToChildren(font, wparam, true, false);
        return TRUE;
    case WM_DESTROY:
        ReleaseDialogFont(font);
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

int AskDisguiseQuestion(const wchar_t* question, HWND owner, const wchar_t* caption, int, bool app_window)
{
    if (!owner)
        owner = shell::state().main_window;
    QuestionParameters p{question, caption ? caption : shell::product_title().c_str(), app_window};
    EnableDialogBox(true);
    INT_PTR answer = DialogBoxParamW(shell::state().instance, MAKEINTRESOURCEW(IDD_DISGUISE_QUESTION), owner, DisguiseQuestionProc,
                                     reinterpret_cast<LPARAM>(&p));
    // IDYES and IDNO are positive, so 0 or -1 means the dialog could not be shown. The message box
    // then asks instead, with No as its default button.
    if (answer <= 0)
        answer = MessageBoxW(owner, question, p.caption, MB_YESNO | MB_DEFBUTTON2);
    EnableDialogBox(false);
    // Everything except a clear Yes becomes No, including a message box that failed.
    return answer == IDYES ? IDYES : IDNO;
}
