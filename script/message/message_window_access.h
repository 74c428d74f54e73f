// What the script process reads and changes of the message window records: the state of a window
// (0 hidden, 1 shown but inactive, 2 active), its line count (-1: the next text starts a new page)
// and whether its layout is made. Main thread only.
#pragma once

#include <cstdint>

// Index 0 the lower window, 1 the upper window; the current window is CurrentMessageWindowIndex.
int32_t& MessageLineCountAt(int index);
int32_t CurrentMessageWindowState();
int32_t& CurrentMessageLineCount();
// The current window has its layout (its text origin is placed).
bool CurrentMessageWindowLaidOut();
// Speaker name of the current window emptied.
void ClearCurrentSpeakerName();
// The base text size (the message font size, 25 at 1280 x 720).
int MessageBaseTextSize();
