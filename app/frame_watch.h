// A watch over the message loop. The loop beats once a turn; when it has not come round for
// a while outside its wait for messages (a frame, a message or a box that does not end), the log
// says so once, with where the main thread stands and the program's code addresses on its stack,
// and says again when the loop comes round. A stopped game then leaves in its log where it stopped.
#pragma once

#include <string>

// How long the loop may stay away before the log says so, in milliseconds.
constexpr unsigned kFrameWatchStill = 15000;
// A turn of the loop longer than this (or than the still time, when that is shorter) is logged
// when it ends, with its length and where the main thread stood at this mark.
constexpr unsigned kFrameWatchSlow = 3000;

// From the main thread, before its message loop; the watch ends with StopFrameWatch, on the main
// thread too, which still tells what the game waits on when a stop was logged after the last beat.
void StartFrameWatch(unsigned still_ms = kFrameWatchStill, unsigned slow_ms = kFrameWatchSlow);
void StopFrameWatch();
// The loop's beat; `waiting` is true while the loop is about to wait for the next message (a
// paused game waits there for as long as it likes). The first beat after a logged stop logs, from
// the main thread, what the game waits on (the report; nothing when it says nothing).
void FrameWatchBeat(bool waiting);
// The report of what the game waits on: by default the running battle's presentation steps,
// core steps and live effects. Tests set their own.
using FrameWatchReport = std::string (*)();
// The longest while in milliseconds that the loop stayed away between two beats outside its wait
// for messages (a frame, or a message that took long) since the last call; main thread only.
unsigned long long TakeLongestFrameMs();
void SetFrameWatchReport(FrameWatchReport report);
