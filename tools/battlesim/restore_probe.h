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

} // namespace battlesim
