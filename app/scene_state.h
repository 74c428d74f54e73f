// The test drivers' question about the story scene: the registered message "marovel_4 scene state"
// makes the game write one log line of what a player would notice of the scene now (the backlog's
// place, the skip switches, the page counter, the voices started, the live effects, the curtain,
// the capture refresh, the pointer where the scene reads it with its shape, whether the message
// window is ready and what the page waits on, which of the window menu's File items are greyed,
// the active list menu's rows and selection with the row its last drawing lit and how brightly),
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

// The test drivers' question about the window menu's save and load items: the registered message
// "marovel_4 window menu" makes the game open the File popup's Load and Save popups and every
// popup under them as the window procedure meets them (WM_INITMENUPOPUP) and write one log line
// per item, "Window menu: PATH > TEXT [STATES]", the popups' texts as the menu holds them (an
// ampersand before a mnemonic letter) and the states "grey" and "default". Only a run started
// with "--test-start" answers it; the answer is the number of lines, 0 without the menu.
constexpr wchar_t kWindowMenuMessage[] = L"marovel_4 window menu";
int LogWindowMenuLabels();
