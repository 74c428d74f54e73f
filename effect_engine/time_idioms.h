// The time idioms every effect class times its stages with, on the effect's own clock (the
// engine adds the step to m_elapsed before it calls Update, so the previous time is
// elapsed - dt):
//   once at time T    the step whose interval (elapsed - dt, elapsed] holds T; never fires for
//                     T = 0, since the first update has dt = 0;
//   every P seconds   trunc(elapsed / P) - trunc((elapsed - dt) / P) times in this step, both
//                     quotients truncated as unsigned 64-bit counts: a long step runs the
//                     action several times at once, a paused or delayed effect not at all.
// Quotients that are negative or not finite count as 0, so no truncation is ever undefined.
//
// Also here: counts and directions from request values that may be anything.
#pragma once

#include <cstdint>

bool OnceAt(double time, double elapsed, double dt);
// trunc(q) as an unsigned count; 0 for a negative or non-finite q, capped at 2^63.
std::uint64_t TruncatedCount(double quotient);
// EveryCount for any quotients (below).
std::uint64_t EveryCountOutside(double period, double elapsed, double dt);
// Whole periods of `period` seconds in (elapsed - dt, elapsed]; 0 for a period that is not above 0.
// Inline: an emitting effect asks it every step, mostly to hear 0. The quotients of an effect's
// clock lie in [0, 2^31), where a 32-bit truncation is TruncatedCount's and both builds make it in
// one step; any others go out of line.
inline std::uint64_t EveryCount(double period, double elapsed, double dt)
{
    if (period > 0.0) {
        const double now = elapsed / period, before = (elapsed - dt) / period;
        if (now >= 0.0 && now < 2147483648.0 && before >= 0.0 && before < 2147483648.0) {
            const std::int32_t n = static_cast<std::int32_t>(now), b = static_cast<std::int32_t>(before);
            return n > b ? static_cast<std::uint64_t>(n - b) : 0;
        }
    }
    return EveryCountOutside(period, elapsed, dt);
}

// A count from a request float: `fallback` when it is not finite, else truncated and held to
// 0..cap.
int RequestCount(float value, int fallback, int cap);
// v normalised, or the fallback axis when v is shorter than 1e-6 or not finite. out may be v.
float* NormalizeOrAxis(float out[3], const float v[3], const float fallback[3]);
// The same with the up axis (0, 1, 0) as the fallback.
float* NormalizeOrUp(float out[3], const float v[3]);
