// The parts of the clock that tests drive without waiting for real time.
#pragma once

#include <atomic>
#include <cstdint>

// Raises last to elapsed when elapsed is greater; returns the (possibly unchanged) last value.
double clock_hold_monotonic(std::atomic<double>& last, double elapsed);
// Seconds of the millisecond timer since start, in wrapping 32-bit arithmetic.
double clock_seconds_from_ms(std::uint32_t now, std::uint32_t start);
