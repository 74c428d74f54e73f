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
// Whole periods of `period` seconds in (elapsed - dt, elapsed]; 0 for a period that is not above 0.
std::uint64_t EveryCount(double period, double elapsed, double dt);
// trunc(q) as an unsigned count; 0 for a negative or non-finite q, capped at 2^63.
std::uint64_t TruncatedCount(double quotient);

// A count from a request float: `fallback` when it is not finite, else truncated and held to
// 0..cap.
int RequestCount(float value, int fallback, int cap);
// v normalised, or the fallback axis when v is shorter than 1e-6 or not finite. out may be v.
float* NormalizeOrAxis(float out[3], const float v[3], const float fallback[3]);
// The same with the up axis (0, 1, 0) as the fallback.
float* NormalizeOrUp(float out[3], const float v[3]);
