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
void HandleButtonBarInput(const ScriptPointer& pointer);
void MoveCursorOffButtons();

void SetScriptReleaseLatch();
void ResetScriptProcessState();
void InstallScriptProcess();

// A layer picture's path under the bitmap folder: "..\\" reaches the folder's root, anything else
// lies under "visual".
std::wstring LayerPictureSource(const std::wstring& file);
