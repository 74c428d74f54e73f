// Small services of the shell other parts query: the shader switches, the texture filter levels
// and how to set them, the colour hardware cursor, desktop composition, the script engine's
// text-input request, and the captions of the shell's message boxes.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "script/engine_functions.h"

bool IsVertexShaderEnabled();
bool IsPixelShaderEnabled();
// Copies the player's 3D options (shaders, shadows, glare, bump, reflection level, field texture
// reduction) into the field renderer's options; at start-up and whenever the pages store them.
void SyncFieldOptions();
bool IsHardwareColorCursorUsable();
// Best minification level the device supports: 0 point, 1 linear, 2..5 anisotropic 2^(n-1).
int GetBestTextureFilter();
int BestTextureFilterFromCaps(DWORD texture_filter_caps, DWORD max_anisotropy);
void ApplyTextureFilter(int min_level, int mag_level, int last_sampler);
// The renderer draws with the player's texture filters ("TextureFilterMin"/"TextureFilterMag" as
// the shell's settings hold them): at start-up and whenever the Other page changes them.
void UseTextureFilters();
// A frame whose drawing and present took longer than this with anisotropic filtering has met a
// renderer whose anisotropic sampling cannot keep up (a software renderer that walks every texel
// of a large footprint has held one frame for minutes, the game answering nothing).
constexpr double kAnisotropicFrameLimit = 2.0;
// From the frame step, with the seconds the frame's drawing and present took: past the limit
// with an anisotropic filter in use, the renderer draws with linear filters in its place for the
// rest of the session (the stored setting stays the player's; a new choice on the Other page is
// used again), and the log says so once.
void CheckAnisotropicFrame(double draw_seconds);
bool CanDisableComposition();

// A text-input request of the script engine (prompt and initial text), filled in by its dialog.
using TextInputRequest = INPUTTEXTINFO;
std::shared_ptr<TextInputRequest> RequestTextInput(const wchar_t* prompt, const wchar_t* text);
// The live request posted with that address, or null (a stale or foreign pointer).
std::shared_ptr<TextInputRequest> FindTextInputRequest(LPARAM address);
// The dialog procedure of the text-input dialog (the script engine installs its own).
using TextInputDialogFn = INT_PTR (*)(HWND owner, TextInputRequest& request);
void SetTextInputDialog(TextInputDialogFn fn);
INT_PTR RunTextInputDialog(HWND owner, TextInputRequest& request);

// A message box some subsystem asks the main window to show (WM_USER+17).
struct MessageBoxRequest {
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT flags = MB_OK;
    int quit_answer = 0;
};
// Takes the registered request posted with that address out of the table; null when unknown.
std::unique_ptr<MessageBoxRequest> TakeMessageBoxRequest(LPARAM address);
void ResetShellRequests();

