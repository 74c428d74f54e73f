// actortool play: a command script run on the battle view and real actors at a fixed step.
#pragma once

#include <string>

namespace actortool {

struct play_options_t {
    std::wstring script;
    std::wstring demo_folder;
    // Every this many frames each actor's state is printed (0: never).
    int every = 0;
    // Where the frames listed under "shots" are drawn (empty: no drawing, no device).
    std::wstring shot_folder;
};

int play(const play_options_t& options);

} // namespace actortool
