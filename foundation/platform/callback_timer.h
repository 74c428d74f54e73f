// Callbacks every 10 ms without a window: a thread timer that fires on the thread that started
// it, while that thread pumps messages. A callback may stop its own timer.
#pragma once

#include <cstdint>

using callback_timer_id = std::uintptr_t;
using callback_timer_fn = void (*)(callback_timer_id id, std::uintptr_t context);

// The timer's id, or 0 on failure (a null callback fails with ERROR_INVALID_PARAMETER).
callback_timer_id StartCallbackTimer(callback_timer_fn callback, std::uintptr_t context);
void StopCallbackTimer(callback_timer_id id);
