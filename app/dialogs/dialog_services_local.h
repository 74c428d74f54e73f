// What the settings pages and the shell's information dialogs need from the shell's dialog
// utilities and the language texts, behind one narrow seam: the localisation of a dialog with its
// DPI-scaled font, the localised texts, tooltips, the dialog-box mode around a modal dialog, the
// keep-alive timer of modal dialogs and the reset confirmation.
#pragma once

#include "app/dialog_utils.h"

#include <windows.h>

#include <cstdint>
#include <functional>

namespace dialogs_local {

// (control id, localised text index of the "system" table), as the shell's dialogs use them.
using TooltipEntry = ::TooltipEntry;

// LocalizeDialog under the resource number as its name, then the dialog's own font (made from the
// localised description, scaled for the monitor) for the dialog and all its controls.
void localize_dialog(HWND dialog, const char* name);
// A second font of a dialog for one control (a fixed-pitch list), released with the dialog's.
void set_control_font(HWND control, const LOGFONTW& logfont);
// The fixed-pitch font at the current language's console size, for texts kept in columns.
void set_console_font(HWND control);
// Re-applies every font of the dialog at a new DPI (WM_DPICHANGED, or WM_USER+25 from a parent);
// true when a font was made again.
bool reapply_dialog_fonts(HWND dialog, WPARAM dpi_word, bool force);
// Detaches and deletes the fonts of the dialog and of its controls.
void release_dialog_fonts(HWND dialog);

// The localised text of the "system" table, or the English text given.
const wchar_t* text(int index, const wchar_t* english);
void attach_tooltips(HWND page, const TooltipEntry* table, int count);
void enable_dialog_box(bool enable);
// The 100 ms timer that refreshes the work buffers while a modal dialog runs its own loop.
void register_keep_alive(HWND dialog);
void unregister_keep_alive(HWND dialog);
// What a modal dialog does on WM_DESTROY: its keep-alive timer and its fonts go.
void release_modal_dialog(HWND dialog);

// A DWORD of section "main" left at its default is not created, but once stored it is updated.
void store_setting(const wchar_t* name, std::uint32_t value, std::uint32_t default_value);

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
