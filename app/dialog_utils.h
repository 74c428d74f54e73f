// What the shell's Win32 dialogs share: dialog-box mode around a modal dialog shown over the
// game, balloon tooltips, settings-page preparation, control helpers, DPI-scaled dialog fonts
// and the 100 ms keep-alive timers that refresh the work buffers while a modal loop runs.
#pragma once
#include <windows.h>

#include <cstdint>


HRESULT EnableDialogBox(bool enable);
void AttachTooltip(HWND control, const wchar_t* text);
LRESULT CALLBACK TooltipSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
HRESULT PreparePageWindow(HWND page);
LRESULT FitComboDropWidth(HWND combo);
void MoveDialogControl(HWND dialog, int id, int dy);
bool SyncSliderAndEdit(HWND dialog, int trackbar_id, int edit_id, std::int32_t* target, std::int32_t value,
                       std::int32_t maximum);
// Tooltips from a table of (control id, text index) pairs.
struct TooltipEntry { int control; std::uint32_t text; };
void AttachTooltips(HWND dialog, const TooltipEntry* entries, std::size_t count);

// A dialog's GDI font, scaled for its monitor.
struct DialogFontRecord {
    LOGFONTW logfont{};
    float desc_scale = 0;
    HFONT font = nullptr;
    float scale = 1.0f;
    HWND window = nullptr;
    bool children = false;
};
// The dialog font: the message-box font of the system at the given point size (9 by default).
void SetDialogFont(DialogFontRecord& record, HWND window, const LOGFONTW& logfont, float desc_scale, bool redraw,
                   bool children);
void SetDefaultDialogFont(DialogFontRecord& record, HWND window);
bool ApplyDialogFontToChildren(DialogFontRecord& record, WPARAM dpi_word, bool redraw, bool force);
bool CreateDialogGdiFont(DialogFontRecord& record, float dpi_scale);
void ReleaseDialogFont(DialogFontRecord& record);
bool FitCheckBoxToText(HWND control);

UINT_PTR RegisterDialogKeepAlive(HWND dialog);
void UnregisterDialogKeepAlive(HWND dialog);
// Number of dialogs registered (tests).
std::size_t DialogKeepAliveCount();
