// The steps that every page of the settings dialog shares.
#include "app/dialogs/dialog_services_local.h"

#include "app/dialog_utils.h"
#include "locale/language/localized_texts.h"

namespace dialogs_local {
namespace {
std::function<bool(HWND)> g_confirm_override;
}

bool confirm_reset(HWND page)
{
    if (g_confirm_override)
        return g_confirm_override(page);
    const wchar_t* question = text(146, L"Do you want to reset all settings on this page to their defaults?");
    const wchar_t* caption = GetConfirmationCaption();
    return MessageBoxW(page, question, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void set_confirm_reset_override(std::function<bool(HWND)> answer) { g_confirm_override = std::move(answer); }

void init_page(HWND page, const char* name)
{
    localize_dialog(page, name);
    // The page is made inside the tab control and moves up to the dialog that holds it, so that
    // its controls notify the page and the dialog manager tabs into it; it is painted with the
    // tab's background.
    PreparePageWindow(page);
    SetWindowLongPtrW(page, GWL_EXSTYLE, GetWindowLongPtrW(page, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
}

void destroy_page(HWND page) { release_dialog_fonts(page); }

bool is_checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

void set_checked(HWND page, int id, bool checked)
{
    CheckDlgButton(page, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

} // namespace dialogs_local
