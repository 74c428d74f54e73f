// Loading the motion table from the "btMotion" data file, and the factory that turns one part
// array of the file into a part object with its parameters in file order.
#pragma once

#include <cstdint>

#include "battle/act/motion.h"
#include "foundation/tlib/value_reader.h"

namespace tovel::battle::act {

// A cursor over the parameters of one part array, with the part's condition bits.
struct parameter_range {
    const packed_value_t* next = nullptr;
    const packed_value_t* end = nullptr;
    uint32_t conditions = 0;

    // Each reader takes the next element; at the end, or for an element that does not read, the
    // default (the cursor stays at the end).
    int32_t read_int(int32_t def);
    float read_float(float def);
    double read_double(double def);
    bool read_bool(bool def);
    tovel::shared_u8string read_text();
    double read_double_from_float(float def);
};

// The table, built from the data file on the first call.
motion_table_t& load_bt_motion();
// Builds a table from a decoded document (the data file's walk); a root that is not an object
// gives an empty table.
motion_table_t build_motion_table(const packed_value_t& root);
// Drops the loaded table (the reset of the game data on a load or a restart): the next lookup
// reads the data file again.
void reset_motion_table();
// Whether a table is loaded (or was tried) since the last drop.
bool motion_table_loaded();

// Builds a part of `kind` with its parameters and appends it at (group, time) of `target`; sets
// the record's flags from it. An unknown kind builds nothing; false then.
bool make_part(part_map& target, int32_t kind, int32_t group, parameter_range parameters, motion_t& record_flags,
               double time);

} // namespace tovel::battle::act
