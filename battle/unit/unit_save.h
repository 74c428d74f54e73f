// Saving and restoring battle objects: what a unit writes, the init record read back from a
// saved value, and the hooks through which the battle rules' controllers and the battle system's
// object map take part.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/unit/unit.h"
#include "battle/unit/unit_host.h"

class packed_value_t;

namespace tovel::battle::unit {

// The init record of a restored unit: a fresh serial from the counter; missing keys take their
// defaults (x, z 0; dir 4; the default generator state; no link).
unit_init_t read_unit_init(system_t* owner, uint32_t& counter, const info::unitinf_t* record,
                           const packed_value_t& saved, uint32_t type);
int32_t read_saved_race(const packed_value_t& saved, int32_t def);
int32_t read_saved_serial(const packed_value_t& saved, int32_t def);

} // namespace tovel::battle::unit
