// Resets the scene: message windows, pictures, voices and the script engine itself, so a restart
// or a load starts from a fresh Lua state.
//
// The full reset belongs to the scene (app/scene_reset.cpp), which installs it at start-up; without it
// (tools and the engine's own tests) the reset returns the game data to a new game, drops the
// restart request and shuts the script engine down.
#pragma once

void ResetScene();
void SetSceneResetHandler(void (*reset)());
