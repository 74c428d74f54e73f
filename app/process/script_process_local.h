// What the files of the script process share: the frame step's parts, the pointer it reads and
// the link and button-bar input it calls. Main thread only.
#pragma once

#include <cstdint>
#include <string>

class CProcess;
struct HWND__;

// The pointer in client coordinates; (0x80000000, 0x80000000) and outside while the main window
// is not active.
struct ScriptPointer {
    int32_t x = int32_t(0x80000000u), y = int32_t(0x80000000u);
    bool inside = false;
};
ScriptPointer ReadScriptPointer();
// Tests: the pointer ReadScriptPointer answers instead of the system cursor; null: the real one.
void OverrideScriptPointer(const ScriptPointer* pointer);

int StepScriptProcess(CProcess& process, double dt);
// The script gate of the frame step: automatic countdown, strict waits, click waits, then
// RunScript.
void RunScriptGate(bool skipping, uint32_t dt_ms);
// The window messages the script process takes (links, pad keys). 0 ends the message.
int HandleScriptProcessMessage(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

// Links and touch areas.
bool LinksActive();
void StepTouchAreas(double dt);
void StepLinkPadKeys(double dt);
void ResetLinks();

// The button bar under the pointer.
// The button bar's input of a frame. handled: in, another handler used the frame's input; out,
// the bar used it. inside: out, where the pointer is for the rest of the frame (false after a
// press on a button, so the press does not also end the page). dt: the frame's seconds, for the
// repeat of a held arrow.
void HandleButtonBarInput(const ScriptPointer& pointer, double dt, bool& handled, bool& inside);
// The wheel's advance moves the pointer off a button it stands on; inside: out, where it is now.
bool MoveCursorOffButtons(const ScriptPointer& pointer, bool& inside);

void ResetScriptProcessState();
void InstallScriptProcess();

// A layer picture's path under the bitmap folder: "..\\" reaches the folder's root, anything else
// lies under "visual".
std::wstring LayerPictureSource(const std::wstring& file);
