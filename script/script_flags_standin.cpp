// STAND-IN until the message window and its reading modes exist: the flags keep their start
// values except the two reading-mode switches, which only toggle; re-reading has no backlog to
// read. Replace with the reading modes of the message window.
#include "script/script_flags.h"

namespace {
ScriptFlagSet g_flags;
}

ScriptFlagSet& ScriptFlags() { return g_flags; }
void ToggleFastForward() { g_flags.fast_forward = !g_flags.fast_forward; }
void ToggleAutoFeed() { g_flags.auto_feed = !g_flags.auto_feed; }
void StartReReading() {}
void ResetScriptFlags() { g_flags = ScriptFlagSet{}; }
