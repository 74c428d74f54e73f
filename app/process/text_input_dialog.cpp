// The text entry a scenario script asks for: _input_text posts a request to the main window,
// whose procedure runs this dialog modally (dialog-box mode around it); the script reads the
// answer with _inputed_text on a later step. OK copies the edit text into the request and marks it
// accepted; Cancel leaves the request as it was.
#include "app/process/scene.h"

#include "app/dialog_utils.h"
#include "app/dialogs/settings_dialog.h"
#include "app/graphics_switches.h"
#include "app/shell_globals.h"
#include "app/shell_text.h"
#include "input_audio/input/input_state.h"
#include "locale/resource_ids.h"

#include <windows.h>

#include <vector>

namespace {

// Allocated in WM_INITDIALOG and deleted in WM_DESTROY. The request is only borrowed: it belongs
// to the caller of run_text_input_dialog and must outlive the modal call.
struct TextInputDialog {
    TextInputRequest* request = nullptr;
    DialogFontRecord font;
};

void centre_over_owner(HWND dialog)
{
    HWND owner = GetWindow(dialog, GW_OWNER);
    RECT client{}, own{};
    if (!owner || !GetClientRect(owner, &client) || !GetWindowRect(dialog, &own))
        return;
    // GetClientRect puts left and top at 0, so right and bottom are the client's size. A client
    // 1280 wide and a dialog 400 wide give x = 440, which ClientToScreen then turns into a screen
    // position. A dialog larger than the client gets a negative offset and stays centred.
    POINT at{(client.right - (own.right - own.left)) / 2, (client.bottom - (own.bottom - own.top)) / 2};
    ClientToScreen(owner, &at);
    SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The dialog's own record lives in the window's user word from WM_INITDIALOG to WM_DESTROY.
TextInputDialog* dialog_record(HWND dialog)
{
    // Null for messages that arrive before WM_INITDIALOG stores the record and after WM_DESTROY
    // clears it, so callers test the result.
    return reinterpret_cast<TextInputDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Fails only without a request or an edit control; an empty entry is a valid answer.
bool accept(HWND dialog, TextInputRequest* request)
{
    HWND edit = GetDlgItem(dialog, IDC_TEXT_INPUT_EDIT);
    if (!request || !edit)
        return false;
    const int length = GetWindowTextLengthW(edit);
    // One element more than the length, for the terminator: "abc" needs 4, an empty edit 1.
    // GetWindowTextW counts the terminator in the size it is given.
    std::vector<wchar_t> text(size_t(length > 0 ? length : 0) + 1, L'\0');
    GetWindowTextW(edit, text.data(), int(text.size()));
    request->text = text.data();
    request->accepted = 1;
    return true;
}

} // namespace

INT_PTR CALLBACK TextInputDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto* record = new TextInputDialog;
        record->request = reinterpret_cast<TextInputRequest*>(lparam);
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
        shell::localize_dialog(dialog, "136");
        SetDefaultDialogFont(record->font, dialog);
        if (TextInputRequest* request = record->request) {
            SetWindowTextW(dialog, shell::product_title().c_str());
            SetDlgItemTextW(dialog, IDC_TEXT_INPUT_PROMPT, request->prompt.c_str());
            SetDlgItemTextW(dialog, IDC_TEXT_INPUT_EDIT, request->text.c_str());
            // With 0 the edit control keeps its own default limit. The limit holds for what the
            // user enters; a longer starting text set above is not cut.
            if (request->max_length != 0)
                SendDlgItemMessageW(dialog, IDC_TEXT_INPUT_EDIT, EM_LIMITTEXT, WPARAM(request->max_length), 0);
            // Cleared here so that closing with Cancel reads as not accepted, even if the request
            // came in with the mark set.
            request->accepted = 0;
            request->state = 2;
        }
        centre_over_owner(dialog);
        return TRUE;
    }
    case WM_COMMAND: {
        TextInputDialog* record = dialog_record(dialog);
        if (LOWORD(wparam) == IDOK) {
            // The answer is stored before the dialog ends; if that fails, the dialog stays open
            // and beeps.
            if (record && accept(dialog, record->request))
                EndDialog(dialog, IDOK);
            else
                MessageBeep(MB_ICONHAND);
            return TRUE;
        }
        if (LOWORD(wparam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    case WM_DPICHANGED:
        if (TextInputDialog* record = dialog_record(dialog))
            ApplyDialogFontToChildren(record->font, wparam, true, false);
        return FALSE;
    case WM_DESTROY:
        if (TextInputDialog* record = dialog_record(dialog)) {
            // Cleared before the delete, so a later message finds null instead of a freed record.
            SetWindowLongPtrW(dialog, DWLP_USER, 0);
            ReleaseDialogFont(record->font);
            delete record;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

namespace {

INT_PTR run_text_input_dialog(HWND owner, TextInputRequest& request)
{
    // Returns once the dialog has ended, with IDOK or IDCANCEL from EndDialog.
    return DialogBoxParamW(GetDialogResourceModule(), MAKEINTRESOURCEW(IDD_TEXT_INPUT), owner, TextInputDialogProc,
                           reinterpret_cast<LPARAM>(&request));
}

std::shared_ptr<INPUTTEXTINFO> post_text_input(const std::wstring& prompt, const std::wstring& text)
{
    if (DIApplication::Get())
        DIApplication::SyncKeyState(shell::state().dialog_box_mode != 0);
    return RequestTextInput(prompt.c_str(), text.c_str());
}

} // namespace

void InstallTextInputDialog(EngineFunctionHooks& hooks)
{
    SetTextInputDialog(run_text_input_dialog);
    hooks.request_input_text = post_text_input;
}
