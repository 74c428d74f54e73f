// A unit's cell coordinate, and the program's count of the changes of every unit's cell.
//
// A coordinate reads as its number; every write that changes it moves the count on, so a walk
// that wants to know whether any unit stands elsewhere than when it last looked (the turn's record
// of where every unit stood) compares two numbers instead of walking every unit. Every writer of a
// unit's place (its steps, knockbacks, warps, a unit parked off the floor and put back) goes
// through here; a unit that comes or goes changes the battle's unit set instead. The count only
// grows: a unit put back where it stood has moved twice. Game thread only, as the units.
#pragma once

#include <cstdint>

namespace tovel::battle::unit {

// How many times any unit's cell coordinate changed since the program started.
inline uint64_t unit_cell_changes = 0;

class cell_coord_t {
public:
    constexpr cell_coord_t(int32_t value = 0) : value_(value) {}
    constexpr cell_coord_t(const cell_coord_t&) = default;
    cell_coord_t& operator=(const cell_coord_t& other) { return *this = other.value_; }
    cell_coord_t& operator=(int32_t value)
    {
        if (value != value_) {
            value_ = value;
            ++unit_cell_changes;
        }
        return *this;
    }
    cell_coord_t& operator+=(int32_t d) { return *this = value_ + d; }
    cell_coord_t& operator-=(int32_t d) { return *this = value_ - d; }
    cell_coord_t& operator++() { return *this = value_ + 1; }
    cell_coord_t& operator--() { return *this = value_ - 1; }
    constexpr operator int32_t() const { return value_; }
    constexpr int32_t value() const { return value_; }

private:
    int32_t value_;
};

} // namespace tovel::battle::unit
