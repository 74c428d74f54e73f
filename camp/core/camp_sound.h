// The camp's sound effects ("se001" accepted, "se002" back, "se003" refused), played at volume 1.0,
// and an observer that headless drivers (camptool, tests) use to see which sounds a menu played.
// Main thread only.
#pragma once

#include <functional>

namespace tovel::camp {

void play_camp_sound(const wchar_t* name);
// The observer sees every sound before it plays; an empty one removes it.
void set_camp_sound_observer(std::function<void(const wchar_t*)> observer);
// Releases every effect the camp's effect players spawned (the system's teardown).
void release_camp_effects();

} // namespace tovel::camp
