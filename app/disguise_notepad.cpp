// The text-editor imitation of the window disguise: a plain editor window over (or instead of)
// the game that shows and keeps a memo, with its own message loop until it closes.
#include "app/disguise.h"
#include "locale/resource_ids.h"

#include "app/dialog_utils.h"
#include "app/online/shell_utils.h"
#include "app/shell_globals.h"
#include "app/shell_text.h"
#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"
#include "foundation/files/safe_save.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/dpi.h"

#include <regex>
#include <string>

namespace {

// The memo that could not be written waits here for the next editor.
std::wstring g_memo;
// SaveMemo sets this and a successful WriteMemoFile clears it. While it is true, g_memo is newer
// than the file, so LoadMemo takes its text from g_memo.
bool g_memo_pending = false;

std::wstring normalise_line_ends(const std::wstring& text)
{
    // The pair must stand first in the pattern. With a lone \r tried before it, "a\r\nb" would
    // match twice and come out with two line breaks instead of one.
    static const std::wregex ends(L"\r\n|\r|\n");
    return std::regex_replace(text, ends, L"\r\n");
}

const wchar_t* memo_path() { return CreateWriteFileName(WriteFolderTable, kWriteUser, L"memo.txt"); }

} // namespace

TDISGUISE_NOTEPAD::TDISGUISE_NOTEPAD(bool fullscreen) : TDISGUISE(shell::text_or_empty(138), 101), fullscreen_(fullscreen) {}

// DestroyWindow sends WM_DESTROY before it returns, so SaveMemo still runs on a whole object here.
// The window can outlive the loop when GetMessageW ends it with WM_QUIT or an error.
TDISGUISE_NOTEPAD::~TDISGUISE_NOTEPAD()
{
    if (editor_ && IsWindow(editor_))
        DestroyWindow(editor_);
}

bool TDISGUISE_NOTEPAD::End()
{
    if (editor_ && IsWindow(editor_))
        DestroyWindow(editor_);
    // WM_DESTROY has set this already if there was a window. Setting it here also ends the loop
    // when there was none. The object itself stays alive until RunNotepadDisguise deletes it.
    ended_ = true;
    return true;
}

bool WriteMemoFile()
{
    const wchar_t* path = memo_path();
    if (!path)
        return false;
    // The size is in bytes: a mark and "hi" are 3 wide characters, so 6 bytes. On failure g_memo
    // and its flag stay as they are, and a later call can try again.
    if (!SaveFileBuffer(path, g_memo.data(), std::uint32_t(g_memo.size() * sizeof(wchar_t)), true))
        return false;
    g_memo.clear();
    g_memo_pending = false;
    return true;
}

// Fills the edit control once per editor. The flag it sets also permits SaveMemo to run, so a memo
// is written back only after one was put into the control.
void TDISGUISE_NOTEPAD::LoadMemo()
{
    if (memo_loaded_)
        return;
    memo_loaded_ = true;
    std::wstring text;
    if (g_memo_pending) {
        // SaveMemo put the byte order mark in front for the file; the edit control must not get it
        // as a character. The line ends were normalised then too, so only text from the file needs
        // that step.
        text = g_memo.size() && g_memo[0] == 0xFEFF ? g_memo.substr(1) : g_memo;
    } else if (const wchar_t* path = memo_path()) {
        text = LoadLocalizedTextFile(path, CP_UTF8, nullptr);
        if (!text.empty() && text[0] == 0xFEFF)
            text.erase(0, 1);
        text = normalise_line_ends(text);
    }
    SetDlgItemTextW(editor_, 1300, text.c_str());
}

void TDISGUISE_NOTEPAD::SaveMemo()
{
    // Without this test, an editor destroyed before it got its text would replace the kept memo
    // with an empty one.
    if (!memo_loaded_)
        return;
    HWND edit = GetDlgItem(editor_, 1300);
    int length = GetWindowTextLengthW(edit);
    // The length leaves out the closing null, which GetWindowTextW writes as well. For "abc" it is
    // 3, the buffer holds 4, and the resize below cuts it back to 3.
    std::wstring text(size_t(length) + 1, L'\0');
    GetWindowTextW(edit, text.data(), length + 1);
    text.resize(size_t(length));
    g_memo = L"\xFEFF" + normalise_line_ends(text);
    // Marked before the write, so that a failed write leaves the text waiting for the next editor.
    g_memo_pending = true;
    if (!WriteMemoFile())
        debug_printf("Error: TDISGUISE_NOTEPAD: %s", "The memo cannot be written.");
}

namespace {

// While the editor shows, questions are asked over it (with the editor's icon) and the hidden game
// window stays disabled meanwhile.
template <typename Ask>
int ask_over_editor(HWND editor, HWND owner, int icon_id, Ask ask)
{
    if (!editor)
        return ask(owner, icon_id);
    HWND main = shell::state().main_window;
    // The earlier state is put back afterwards instead of plainly enabling the window: one that
    // was already disabled must stay so.
    BOOL was_enabled = IsWindowEnabled(main);
    EnableWindow(main, FALSE);
    int r = ask(editor, icon_id ? icon_id : 101);
    EnableWindow(main, was_enabled);
    return r;
}

} // namespace

int TDISGUISE_NOTEPAD::ConfirmReturn(HWND owner, const wchar_t* caption, int icon_id, bool app_window)
{
    return ask_over_editor(editor_, owner, icon_id, [&](HWND over, int icon) {
        return TDISGUISE::ConfirmReturn(over, caption, icon, app_window);
    });
}

int TDISGUISE_NOTEPAD::ConfirmExit(HWND owner, const wchar_t* caption, int icon_id, bool app_window)
{
    return ask_over_editor(editor_, owner, icon_id, [&](HWND over, int icon) {
        return TDISGUISE::ConfirmExit(over, caption, icon, app_window);
    });
}

// Gets the game window's messages, not the editor's. Activating the game window hands the
// activation to the editor, and the 0 keeps the game from handling it. Deactivation passes
// through.
LRESULT TDISGUISE_NOTEPAD::MsgProc(HWND, UINT message, WPARAM wparam, LPARAM)
{
    // Null before WM_INITDIALOG and again after WM_DESTROY; the game window then handles its
    // messages as usual.
    if (!editor_)
        return 1;
    if (message == WM_ACTIVATE && LOWORD(wparam) != WA_INACTIVE) {
        SetActiveWindow(editor_);
        return 0;
    }
    if (message == WM_ACTIVATEAPP && wparam)
        return 0;
    return 1;
}

INT_PTR CALLBACK NotepadDisguiseProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    // One font record serves the procedure, which works because RunNotepadDisguise refuses a
    // second editor while one is active.
    static DialogFontRecord font;
    // Null for messages that arrive before WM_INITDIALOG has stored the pointer, hence the tests
    // of self below.
    auto* self = reinterpret_cast<TDISGUISE_NOTEPAD*>(GetWindowLongPtrW(dialog, DWLP_USER));
    auto& st = shell::state();
    switch (message) {
    case WM_INITDIALOG: {
        self = reinterpret_cast<TDISGUISE_NOTEPAD*>(lparam);
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        self->editor_ = dialog;
        LOGFONTW lf{};
        lf.lfHeight = PointsToLogicalHeight(12);
        lf.lfCharSet = DEFAULT_CHARSET;
        wcscpy(lf.lfFaceName, L"Consolas");
        SetDialogFont(font, dialog, lf, 0, false, true);
        SendMessageW(dialog, WM_SETICON, ICON_BIG,
                     reinterpret_cast<LPARAM>(LoadIconW(st.instance, MAKEINTRESOURCEW(IDI_EDITOR))));
        shell::localize_menu(GetMenu(dialog), "152");
        SetWindowTextW(dialog, shell::text_or_empty(138));
        RECT r{};
        GetWindowRect(st.main_window, &r);
        self->rect_ = r;
        if (self->fullscreen_) {
            HMENU system = GetSystemMenu(dialog, FALSE);
            for (UINT command : {SC_SIZE, SC_MAXIMIZE, SC_MINIMIZE, SC_MOVE}) {
                wchar_t text[4097]{};
                // ModifyMenuW replaces the whole item, so its text is read first and given back.
                // The new id 0 also detaches the item from its command.
                GetMenuStringW(system, command, text, 4096, MF_BYCOMMAND);
                ModifyMenuW(system, command, MF_BYCOMMAND | MF_GRAYED | MF_STRING, 0, text);
            }
        } else {
            SetWindowLongW(dialog, GWL_STYLE, (GetWindowLongW(dialog, GWL_STYLE) & ~WS_POPUP) | WS_THICKFRAME);
            SetWindowLongW(dialog, GWL_EXSTYLE, GetWindowLongW(dialog, GWL_EXSTYLE) | WS_EX_APPWINDOW);
        }
        // SWP_FRAMECHANGED makes the style changes above take effect. The client area is measured
        // only after this call, since the new frame and size decide it.
        SetWindowPos(dialog, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_FRAMECHANGED | SWP_HIDEWINDOW);
        RECT client{};
        GetClientRect(dialog, &client);
        MoveWindow(GetDlgItem(dialog, 1300), 0, 0, client.right, client.bottom, TRUE);
        self->LoadMemo();
        // Posted, not sent, so the caret is scrolled into view only after the dialog has been set
        // up and shown.
        PostMessageW(dialog, WM_USER + 15, 0, 0);
        if (!AnimateWindow(dialog, 1, AW_ACTIVATE | AW_CENTER))
            ShowWindow(dialog, SW_SHOW);
        if (!self->fullscreen_ && !self->main_hidden_) {
            ShowWindow(st.main_window, SW_HIDE);
            self->main_hidden_ = true;
        }
        return FALSE;
    }
    case WM_USER + 15:
        SendDlgItemMessageW(dialog, 1300, EM_SETSEL, WPARAM(-1), -1);
        SendDlgItemMessageW(dialog, 1300, EM_SCROLLCARET, 0, 0);
        return TRUE;
    case WM_SIZE:
        // A minimised window reports no usable size, so the edit control keeps the one it had.
        if (wparam != SIZE_MINIMIZED)
            MoveWindow(GetDlgItem(dialog, 1300), 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
        return TRUE;
    case WM_COMMAND:
        if (!self)
            return FALSE;
        switch (LOWORD(wparam)) {
        case IDCANCEL:
        case 41003:
            PostMessageW(dialog, WM_CLOSE, 0, 0);
            return TRUE;
        case 41027:
        case 41032:
            // Leaving for the game destroys the editor without a quit message; WM_CLOSE below is
            // the way that also ends the game.
            if (self->ConfirmReturn(dialog, shell::text_or_empty(139), 101, false) == 0) {
                ShowWindow(dialog, SW_HIDE);
                DestroyWindow(dialog);
            }
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CLOSE:
        if (self && self->ConfirmExit(dialog, shell::text_or_empty(139), 101, false) == 0) {
            ShowWindow(dialog, SW_HIDE);
            DestroyWindow(dialog);
            // Destroying the editor has set ended_, so the editor's loop stops before it fetches
            // this message. It stays queued for the game's own loop.
            PostMessageW(st.main_window, shell::kMsgQuit, 0, 0);
        }
        return TRUE;
    case WM_SYSCOMMAND:
        if (self && self->fullscreen_) {
            // Windows uses the low four bits itself: dragging the caption can send 0xF012, which
            // masks to 0xF010, SC_MOVE.
            UINT command = UINT(wparam & 0xFFF0);
            if (command == SC_SIZE || command == SC_MOVE || command == SC_MINIMIZE || command == SC_MAXIMIZE) {
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
                return TRUE;
            }
        }
        return FALSE;
    case WM_MOVING:
        if (self && self->fullscreen_) {
            // The rectangle is read and written by the system during the drag. Either the game
            // window follows it, or it is set back to the starting place and the editor does not
            // move.
            auto* moving = reinterpret_cast<RECT*>(lparam);
            if (st.windowed_style)
                SetWindowPos(st.main_window, nullptr, moving->left, moving->top, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
            else
                *moving = self->rect_;
        }
        return TRUE;
    case WM_DPICHANGED:
        ApplyDialogFontToChildren(font, wparam, true, false);
        return TRUE;
    case WM_DESTROY:
        if (self) {
            // Must come before editor_ is cleared, because SaveMemo reaches the edit control
            // through it. Child windows still exist while their parent handles WM_DESTROY.
            self->SaveMemo();
            self->ended_ = true;
            self->editor_ = nullptr;
            if (self->main_hidden_) {
                self->main_hidden_ = false;
                ShowWindow(st.main_window, SW_SHOW);
            }
        }
        ReleaseDialogFont(font);
        return FALSE;
    default:
        return FALSE;
    }
}

bool RunNotepadDisguise(bool fullscreen)
{
    if (CurrentDisguise())
        return false;
    auto& st = shell::state();
    auto* disguise = new TDISGUISE_NOTEPAD(fullscreen);
    // Set before the dialog is created, since creating it already shows the editor and may hide
    // the game window, and those messages should meet the disguise.
    SetCurrentDisguise(disguise);
    EnableDialogBox(true);
    HWND editor = CreateDialogParamW(st.instance, MAKEINTRESOURCEW(IDD_NOTEPAD), st.main_window, NotepadDisguiseProc,
                                     reinterpret_cast<LPARAM>(disguise));
    if (editor) {
        HMENU system = GetSystemMenu(st.main_window, FALSE);
        EnableMenuItem(system, SC_MOVE, MF_BYCOMMAND | MF_GRAYED);
        HACCEL accelerators = LoadAcceleratorsW(st.instance, MAKEINTRESOURCEW(IDR_NOTEPAD_ACCELERATORS));
        MSG msg;
        // ended_ is tested first; otherwise the loop would wait for one more message after the
        // editor had closed.
        while (!disguise->ended_ && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (disguise->editor_ && accelerators && TranslateAcceleratorW(disguise->editor_, accelerators, &msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // TRUE restores the default system menu, which undoes the greyed move command.
        GetSystemMenu(st.main_window, TRUE);
    }
    EnableDialogBox(false);
    // Cleared before the delete, so messages sent while the object is destroyed do not reach it
    // through CurrentDisguise.
    SetCurrentDisguise(nullptr);
    delete disguise;
    SetActiveWindow(st.main_window);
    return true;
}
