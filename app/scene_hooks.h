// What the shell asks of the script engine: starting the first script ("trial" at "top"), whether
// a script frame runs (the top process draws only then), the restart of window command 41036, and
// the scene reset with the engine's shutdown (at exit: the characters' last voices are written).
#pragma once

namespace shell {
bool StartFirstScript();
bool ScriptFramesRunning();
void RestartFirstScript();
void ResetSceneAndCloseScripts();
} // namespace shell
