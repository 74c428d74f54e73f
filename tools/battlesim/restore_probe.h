// The print of a restored battle: the floor it made again, its seeds and generators, turn
// counters, floor conditions and id lists, every unit and floor object under its new serial, and
// the restore's id map; saved ids appear as the restore translated them. A battle restored from
// a snapshot and one restored from the save taken right after that restore print the same text.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>

namespace tovel::battle {
class system_t;
}

namespace battlesim {

void print_restored(tovel::battle::system_t& battle, const std::map<int32_t, int32_t>& old_to_new, std::ostream& out);

// The battle's view after a restore onto it: its command containers stepped at 1/60 s until they
// are idle (at most `most_frames`) and a second more, then every unit's and floor object's actor (where it stands,
// whether it shows, which actor holds it), the actor the camera follows, and the HUD's panels.
void print_restored_view(tovel::battle::system_t& battle, std::ostream& out, int most_frames = 600);

} // namespace battlesim
