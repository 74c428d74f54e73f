// What can appear on a floor: the drop tables by dungeon kind and depth and by difficulty, their
// weighted candidate lists and fixed lists for a floor level, and the capture table. A
// difficulty-table row that is enabled for the current dungeon selection overrides the kind
// table's row of the same id. Lists are built on demand and depend on the dungeon globals at the
// moment of the call. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "data/info_records.h"
#include "data/weighted.h"
#include "foundation/strings/shared_string.h"

namespace tovel::data {

using drop_candidates_t = weighted_id_list_t;

// The kind table chosen by the dungeon globals and the difficulty table chosen by a difficulty.
tables::drop_table_t& kind_drop_table();
tables::drop_table_t& difficulty_drop_table(int32_t difficulty);
bool difficulty_row_enabled(const info::droppedinf_t& row);
// The difficulty row of id when enabled, else the kind row, else null.
const info::droppedinf_t* drop_row(int32_t id, int32_t difficulty);
// The weight (rate / 100, not below 0) of a row at a level; 0 outside both ranges.
double drop_weight(const info::droppedinf_t& row, int32_t level);
// The drop table of an append kind: kinds 1-9 and the mark's 19 as they are for a weapon (`flag`
// set), plus 20 for armour; 0 for any other kind.
std::int32_t dropped_table_kind(std::int32_t kind, bool flag);

drop_candidates_t collect_drop_entries(int32_t level, int32_t difficulty);
drop_candidates_t collect_trap_candidates(int32_t level, int32_t difficulty);
drop_candidates_t collect_extra_candidates(int32_t level, int32_t difficulty);
drop_candidates_t collect_stopper_candidates(int32_t level, int32_t selector, int32_t difficulty);
std::vector<int32_t> list_fixed_items(int32_t level, int32_t difficulty);
std::vector<int32_t> list_fixed_traps(int32_t level, int32_t difficulty);
std::vector<int32_t> list_fixed_extras(int32_t level, int32_t difficulty);
std::vector<int32_t> list_fixed_stoppers(int32_t level, int32_t selector, int32_t difficulty);
// The stop tables' selector: the dungeon's rank in a dungeon of a kind, else 0.
int32_t stop_selector();

const info::captureinf_t* capture_find(int32_t id);

// Debug texts of drop ids and restriction codes.
tovel::shared_wstring drop_id_text(int32_t id);
tovel::shared_wstring restriction_text(int32_t code);

} // namespace tovel::data
