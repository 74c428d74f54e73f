// The waits of a shown page that the message windows, the reading modes and the script process
// share: the click wait, the automatic countdown, the strict wait and the wait counter.
// Main thread only.
#pragma once

#include <cstdint>

struct PageWaits {
    double click_wait = 0, saved_click_wait = 0;
    double auto_countdown = 0, saved_countdown = 0;
    int32_t strict_mode = 0;  // -1: a strict wait was cut short
    double strict_deadline = 0;
    int32_t wait_counter = 0;
    bool pending_advance = false;
    // Milliseconds the automatic mode waits after the page (MsgAutoUnit per unit, or 1 when no
    // voice was started and MsgAutoNoVoiceToSkip is on).
    int32_t auto_wait = 0;
    // Seconds the automatic mode still waits for the page's voice.
    double voice_wait = 0;
    // Seconds the wait commands hold the script step back (run down by the script process; 0 at
    // once while skipping). The scene reset sets it to 0 with the capture refresh.
    double script_wait = 0;
};

PageWaits& GetPageWaits();
// The scene reset's values of the click wait, the countdowns, the strict wait, the wait counter and
// the pending advance (the script wait timer is left to its own step).
void ResetPageWaits();
