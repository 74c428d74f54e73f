// The answer to the test drivers' question about the live effects, kEffectsMessage of
// app/main_window.h: a driver sees a battle's effects come, show and go without reading every
// pixel. Only a run started with "--test-start" asks it. Main thread only. By WPARAM:
//   0  writes one log line an effect (class, draw group, screen point); answers the count
//   1  hides the effect passes (the effects go on advancing; a paused game draws its frame again
//      without a step); answers the count
//   2  shows them again, as 1 does; answers the count
//   3  watches the next effect that spawns and pauses the game, as the Pause key does, once it
//      has been drawn in five frames; with LPARAM not 0, only an effect standing at a point of the
//      field counts (a damage number); answers 1
//   4  while paused, runs the game one frame on (one presented frame) and pauses again; answers 1
//      (0 when not paused)
//   5  ends the pause; answers 1
//   6  answers how many effect textures and models were loaded from their files since the start
#pragma once

#include <cstdint>

std::uintptr_t AnswerEffectsQuestion(std::uintptr_t question, bool placed_only = false);

// Once a presented frame: pauses the game when the watched effect has been drawn long enough.
void EffectsQuestionFrame();
