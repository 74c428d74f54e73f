// The dialogs' localisation and texts come from the language data; tooltips and the dialog-box
// mode around a modal dialog are not wired yet (stand-ins until the shell's dialog utilities
// exist): no tooltips are attached and the dialog-box mode is not entered.
#include "app/dialogs/dialog_services_local.h"

#include "locale/dialogs/localize_dialog.h"
#include "locale/language/localized_texts.h"

namespace dialogs_local {

void localize_dialog(HWND dialog, const char* name)
{
    D3DFontDesc desc{};
    LocalizeDialog(desc, dialog, name);
}

const wchar_t* text(int index, const wchar_t* english)
{
    const wchar_t* localized = index >= 0 ? get_localized_text(LocalizedTextSystem, static_cast<std::uint32_t>(index)) : nullptr;
    return localized && *localized ? localized : english;
}

void attach_tooltips(HWND, const TooltipEntry*, int) {}

void enable_dialog_box(bool) {}

} // namespace dialogs_local
