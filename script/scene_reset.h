// Resets the scene: message windows, pictures, voices and the script engine itself, so a restart
// or a load starts from a fresh Lua state.
#pragma once

void ResetScene();
