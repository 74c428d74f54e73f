// The reading modes' question to the legacy list menus. The menus live above the scenario side of
// the program, so the shell hands over the question when the menu toolkit starts.
#include "script_scene/message/reading_modes.h"

namespace {
bool (*g_any_shown)() = nullptr;
} // namespace

void SetListMenuQuery(bool (*any_shown)()) { g_any_shown = any_shown; }

// Before the toolkit starts no list menu can exist.
bool AnyListMenuShown() { return g_any_shown && g_any_shown(); }
