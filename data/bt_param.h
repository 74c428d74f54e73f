// "btParam": parameter objects of battle effects (summons, added traps) keyed by decimal id,
// with numbers and weighted id lists read by member name. Loaded on first use and released by
// the reset of all game data; objects and lists refer into the loaded table, so callers keep
// nothing across that reset. A missing or malformed file gives an empty table: every lookup
// then answers the empty object and every read its default. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "data/info_records.h"
#include "data/weighted.h"
#include "foundation/tlib/value_reader.h"

namespace tovel::data {

struct weighted_unit_t {
    double weight;
    const info::unitinf_t* unit;
};
struct weighted_unit_list_t {
    std::vector<weighted_unit_t> entries;
    double total = 0.0;
};

// The entry of id, or the empty object.
const packed_value_t& find_bt_param(int32_t id);
void release_bt_param();

double param_number(const packed_value_t& object, const char* name, double def);
double param_number_at(const packed_value_t& object, const char* name, double def, uint32_t index);
weighted_id_list_t deliverable_list(const packed_value_t& object, uint32_t index, bool split);
weighted_unit_list_t resolve_unit_entries(const packed_value_t& object, uint32_t index);

} // namespace tovel::data
