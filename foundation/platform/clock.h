// The program's single time source: monotonic seconds since the first call. Frame lengths,
// animations, time-outs and waits all read it; nothing else reads a wall clock for them.
// Any thread may call; the value never goes back, even when the counter does.
#pragma once

double GetClockSeconds();
