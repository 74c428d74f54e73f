/*
 * Keeps the one shared PageWaits record and clears it for a scene reset, leaving auto_wait,
 * voice_wait and script_wait as they are.
 */
#include "script_scene/message/page_waits.h"

namespace {
PageWaits g_waits;
}

PageWaits& GetPageWaits() { return g_waits; }

void ResetPageWaits()
{
    PageWaits& w = g_waits;
    w.click_wait = w.saved_click_wait = 0;
    w.auto_countdown = w.saved_countdown = 0;
    if (w.strict_mode != 0)
        w.strict_mode = -1;
    w.strict_deadline = 0;
    w.wait_counter = 0;
    w.pending_advance = false;
}
