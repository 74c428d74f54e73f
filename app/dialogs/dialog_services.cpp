// The dialogs' localisation, fonts, tooltips, dialog-box mode and keep-alive timers, through the
// shell's dialog utilities and the language data.
#include "app/dialogs/dialog_services_local.h"

#include "app/dialog_utils.h"
#include "foundation/platform/dpi.h"
#include "foundation/settings/registry_settings.h"
#include "locale/fonts/font_desc.h"
#include "locale/language/localize_info.h"
#include "locale/dialogs/localize_dialog.h"
#include "locale/language/localized_texts.h"

#include <map>
#include <memory>
#include <vector>

namespace dialogs_local {
namespace {

// The fonts a dialog owns: its own (for it and all its controls) and those of single controls.
// Main thread only, like the dialogs themselves.
struct DialogFonts {
    DialogFontRecord dialog;
    std::vector<std::unique_ptr<DialogFontRecord>> controls;
};
std::map<HWND, DialogFonts>& fonts()
{
    static std::map<HWND, DialogFonts> table;
    return table;
}

} // namespace

void localize_dialog(HWND dialog, const char* name)
{
    D3DFontDesc desc{};
    LocalizeDialog(desc, dialog, name);
    if (!dialog)
        return;
    DialogFonts& record = fonts()[dialog];
    SetDialogFont(record.dialog, dialog, desc.logfont, desc.scale, false, true);
}

void set_control_font(HWND control, const LOGFONTW& logfont)
{
    HWND dialog = control ? GetParent(control) : nullptr;
    if (!dialog)
        return;
    auto record = std::make_unique<DialogFontRecord>();
    SetDialogFont(*record, control, logfont, 0, false, false);
    fonts()[dialog].controls.push_back(std::move(record));
}

void set_console_font(HWND control)
{
    const D3DFontDesc* fixed = GetFixedFontDesc();
    if (!fixed)
        return;
    LOGFONTW logfont = fixed->logfont;
    logfont.lfHeight = PointsToLogicalHeight(localize_info_instance().consolesize);
    set_control_font(control, logfont);
}

bool reapply_dialog_fonts(HWND dialog, WPARAM dpi_word, bool force)
{
    auto it = fonts().find(dialog);
    if (it == fonts().end())
        return false;
    bool changed = ApplyDialogFontToChildren(it->second.dialog, dpi_word, true, force);
    // The dialog's font has just gone to every child: the single controls get theirs back.
    for (auto& control : it->second.controls)
        changed = ApplyDialogFontToChildren(*control, dpi_word, true, force || changed) || changed;
    return changed;
}

void release_dialog_fonts(HWND dialog)
{
    auto it = fonts().find(dialog);
    if (it == fonts().end())
        return;
    for (auto& control : it->second.controls)
        ReleaseDialogFont(*control);
    ReleaseDialogFont(it->second.dialog);
    fonts().erase(it);
}

const wchar_t* text(int index, const wchar_t* english)
{
    const wchar_t* localized = index >= 0 ? get_localized_text(LocalizedTextSystem, static_cast<std::uint32_t>(index)) : nullptr;
    return localized && *localized ? localized : english;
}

void attach_tooltips(HWND page, const TooltipEntry* table, int count)
{
    for (int i = 0; i < count; ++i) {
        const wchar_t* tip = text(static_cast<int>(table[i].text), L"");
        if (*tip)
            AttachTooltip(GetDlgItem(page, table[i].control), tip);
    }
}

void enable_dialog_box(bool enable) { EnableDialogBox(enable); }

void register_keep_alive(HWND dialog) { RegisterDialogKeepAlive(dialog); }

void unregister_keep_alive(HWND dialog) { UnregisterDialogKeepAlive(dialog); }

void release_modal_dialog(HWND dialog)
{
    unregister_keep_alive(dialog);
    release_dialog_fonts(dialog);
}

void store_setting(const wchar_t* name, std::uint32_t value, std::uint32_t default_value)
{
    RegWriteDwordIfChanged(L"main", name, value, default_value);
}

} // namespace dialogs_local
