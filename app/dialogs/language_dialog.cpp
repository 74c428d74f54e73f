/*
 * Fills a list box with the installed languages, preselects the current one and writes the chosen
 * id to the registry. On OK the dialog procedure passes the id kept as the selected item's data to
 * StoreLanguageSetting, whose non-zero result becomes the dialog result. A zero result, or a list
 * that is missing or empty, beeps and ends the dialog with -2. The init parameter is kept in
 * g_first_start, which sets the caption and forces the write even when the stored id already
 * matches.
 */
#include "app/dialogs/language_dialog.h"

#include "app/dialog_utils.h"
#include "app/shell_text.h"
#include "foundation/settings/registry_settings.h"
#include "locale/resource_ids.h"

namespace {

bool g_first_start = false;
DialogFontRecord g_font;

const TooltipEntry kTooltips[] = {{1, 249}, {2, 248}, {IDC_LANGUAGE_LIST, 247}};
static_assert(sizeof kTooltips / sizeof kTooltips[0] == 3);

INT_PTR fail(HWND dialog)
{
    MessageBeep(MB_ICONERROR);
    EndDialog(dialog, -2);
    return TRUE;
}

} // namespace

int StoreLanguageSetting(std::uint32_t language_id, bool forced)
{
    // Only the low 16 bits count: 0x10409 is stored as 0x0409, while 0x10000 becomes 0 and is
    // refused.
    std::uint32_t id = language_id & 0xFFFF;
    if (id == 0)
        return 0;
    std::uint32_t stored = 0;
    // When the read reports failure the id is written; a match skips the write and gives 2, the
    // same result the dialog has for Cancel.
    if (!forced && RegReadDword(L"main", L"Language", &stored) && stored == id)
        return 2;
    return RegWriteDword(L"main", L"Language", id) ? 1 : 0;
}

INT_PTR CALLBACK LanguageDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG: {
        shell::localize_dialog(dialog, "235");
        SetDefaultDialogFont(g_font, dialog);
        g_first_start = lparam != 0;
        HWND list = GetDlgItem(dialog, IDC_LANGUAGE_LIST);
        int count = shell::language_count();
        if (!list || count <= 0)
            return fail(dialog);
        LRESULT selected = 0;
        for (int i = 0; i < count; ++i) {
            LRESULT item = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shell::language_caption(i).c_str()));
            if (item < 0)
                continue;
            // The id is attached at the index the list returned, not at i, because a failed
            // addition leaves the two apart.
            SendMessageW(list, LB_SETITEMDATA, WPARAM(item), shell::language_id(i));
            if (shell::language_id(i) == shell::current_language_id())
                selected = item;
        }
        if (SendMessageW(list, LB_GETCOUNT, 0, 0) <= 0)
            return fail(dialog);
        SendMessageW(list, LB_SETCURSEL, WPARAM(selected), 0);
        AttachTooltips(dialog, kTooltips, sizeof kTooltips / sizeof kTooltips[0]);
        if (g_first_start) {
            SetWindowTextW(dialog, shell::product_title().c_str());
        } else {
            SetDlgItemTextW(dialog, IDOK, shell::text_or_empty(130));
            SetDlgItemTextW(dialog, IDCANCEL, shell::text_or_empty(129));
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            HWND list = GetDlgItem(dialog, IDC_LANGUAGE_LIST);
            LRESULT item = list ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
            if (item == LB_ERR)
                return fail(dialog);
            LRESULT data = SendMessageW(list, LB_GETITEMDATA, WPARAM(item), 0);
            if (data == -1)
                return fail(dialog);
            int result = StoreLanguageSetting(std::uint32_t(data), g_first_start);
            if (result == 0)
                return fail(dialog);
            EndDialog(dialog, result);
            return TRUE;
        }
        if (LOWORD(wparam) == IDCANCEL) {
            EndDialog(dialog, 2);
            return TRUE;
        }
        return FALSE;
    case WM_DPICHANGED:
        ApplyDialogFontToChildren(g_font, wparam, true, false);
        return TRUE;
    case WM_DESTROY:
        ReleaseDialogFont(g_font);
        return FALSE;
    default:
        return FALSE;
    }
}
