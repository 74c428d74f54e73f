// STAND-IN: the script engine is started here once its start-up lands on main; until then no
// script runs and the frame step clears the screen.
#include "app/scene_hooks.h"

namespace shell {
bool StartFirstScript() { return false; }
bool ScriptFramesRunning() { return false; }
void ResetSceneAndCloseScripts() {}
} // namespace shell
