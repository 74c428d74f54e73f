// Links and touch areas of the script process, the button bar under the pointer and the window
// messages the process takes.
#include "script/process/scene.h"
#include "script/process/script_process_local.h"

namespace {
bool g_links_active = false;
} // namespace

bool LinksActive() { return g_links_active; }
void StepTouchAreas(double) {}
void StepLinkPadKeys(double) {}
void ResetLinks() { g_links_active = false; }

void HandleButtonBarInput(const ScriptPointer&) {}
void MoveCursorOffButtons() {}

int HandleScriptProcessMessage(HWND__*, unsigned, std::uintptr_t, std::intptr_t) { return 1; }
