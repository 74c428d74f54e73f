// Saving and restoring battle objects: what a unit writes, the init record read back from a
// saved value, and the hooks through which the battle rules' controllers and the battle system's
// object map take part.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/unit/unit.h"

class packed_value_t;

namespace tovel::battle::unit {

// The controllers' own writers (the battle rules install them); a missing writer saves nothing.
struct controller_writers_t {
    void (*pc)(const unit_t& unit, encoder_t& array) = nullptr;
    void (*ai)(const unit_t& unit, encoder_t& array) = nullptr;
};
controller_writers_t& controller_writers();

// Finds a battle object by serial in the battle system's object map (installed by the battle
// system; tests install their own).
using object_finder_t = std::shared_ptr<object_t> (*)(system_t* owner, int32_t serial);
object_finder_t& object_finder();

// The init record of a restored unit: a fresh serial from the counter; missing keys take their
// defaults (x, z 0; dir 4; the default generator state; no link).
unit_init_t read_unit_init(system_t* owner, uint32_t& counter, const info::unitinf_t* record,
                           const packed_value_t& saved, uint32_t type);
int32_t read_saved_race(const packed_value_t& saved, int32_t def);
int32_t read_saved_serial(const packed_value_t& saved, int32_t def);

} // namespace tovel::battle::unit
