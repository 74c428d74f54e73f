// What the shell asks of the script engine: starting the first script, whether a script frame
// runs (the top process draws only then), the scene reset and the engine's shutdown.
#pragma once

namespace shell {
bool StartFirstScript();
bool ScriptFramesRunning();
void ResetSceneAndCloseScripts();
} // namespace shell
