// What the settings pages need from the shell's dialog services and the language texts, behind
// one narrow seam: the localisation of a dialog, the localised texts, tooltips and the dialog-box
// mode around a modal dialog, and the reset confirmation.
#pragma once

#include <windows.h>

#include <functional>

namespace dialogs_local {

struct TooltipEntry {
    int control;
    int text;  // localised text index of the "system" table
};

void localize_dialog(HWND dialog, const char* name);
// The localised text of the "system" table, or the English text given.
const wchar_t* text(int index, const wchar_t* english);
void attach_tooltips(HWND page, const TooltipEntry* table, int count);
void enable_dialog_box(bool enable);

// "Reset This Page to Default Settings" asks first; only Yes resets.
bool confirm_reset(HWND page);
// Tests answer the confirmation themselves instead of a message box.
void set_confirm_reset_override(std::function<bool(HWND)> answer);

// Common steps of every page's WM_INITDIALOG and WM_DESTROY.
void init_page(HWND page, const char* name);
void destroy_page(HWND page);

bool is_checked(HWND page, int id);
void set_checked(HWND page, int id, bool checked);

} // namespace dialogs_local
