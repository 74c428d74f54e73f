// The test drivers' question about the story scene: the registered message "marovel_4 scene state"
// makes the game write one log line of what a player would notice of the scene now (the backlog's
// place, the skip switches, the page counter, the voices started, the live effects, the curtain
// and the capture refresh), so a driver checks what its keys did without reading pixels. Only a
// run started with "--test-start" answers it. Main thread only.
#pragma once

constexpr wchar_t kSceneStateMessage[] = L"marovel_4 scene state";

// Writes the line "Scene state: ..." to the debug log and answers 1.
int LogSceneState();
