// The test drivers' question about the story scene: the registered message "marovel_4 scene state"
// makes the game write one log line of what a player would notice of the scene now (the backlog's
// place, the skip switches, the page counter, the voices started, the live effects, the curtain,
// the capture refresh, the pointer where the scene reads it with its shape, whether the message
// window is ready and what the page waits on, which of the window menu's File items are greyed),
// so a driver checks what its keys did without
// reading pixels. Only a run started with "--test-start" answers it. Main thread only.
#pragma once

constexpr wchar_t kSceneStateMessage[] = L"marovel_4 scene state";

// Writes the line "Scene state: ..." to the debug log and answers 1.
int LogSceneState();

// The same question with a button of the message window's bar (1 skip, 2 auto, 3 backlog, 4 menu,
// 5 save, 6 quick save, 7 load, 8 quick load) or 9 for the backlog's scroll-bar thumb: the centre
// of its rectangle in client pixels, x in the low word and y in the high word; 0 while it is not
// laid out (the bar hidden or sliding, the backlog closed).
unsigned long SceneTargetCentre(int target);
