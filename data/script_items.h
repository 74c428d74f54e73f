// The scripts' item operations: one current item selection (an entry of the bag, the storage or
// the delivery box, or an item of its own made by the script) and what the scripts do with it
// (compare, add, move, erase, set flags, roll again), the bulk move of the bag into the storage,
// the equipment name and effect texts and the static flags of an item record. Every change
// marks its container stale. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "data/game_state.h"
#include "foundation/strings/shared_string.h"

namespace tovel::data {

void clear_item_selection();
// -1 the own item, 1 bag, 2 storage, 3 delivery box, 0 nothing.
int32_t selection_group();
// Positions count from 1; negative ones from the back; 0 or outside clears the selection.
bool select_entry_at(container_part_t& container, int32_t position);
bool select_same_kind(container_part_t& container);
int32_t can_add_selection(container_part_t& container);
bool add_selection(container_part_t& container);
bool erase_items_by_id(int32_t id, int32_t count);
int32_t can_store_all(int32_t mode);
bool store_all(int32_t mode);
// A new item of its own for the selection (id 0 or no record: false), its appraisal state that
// of a new item of the run.
bool make_selection_item(int32_t id);
bool set_selection_flags(uint32_t flags);
// The selected equipment rolled again as if found on the floor, at the scenario's "Difficulty",
// with the running battle's generators when a battle runs.
bool reroll_selection(int32_t floor_id);
int32_t record_stack_init(const info::unitinf_t& record);
int32_t record_stack_limit(const info::unitinf_t& record);

// The equipment texts.
tovel::shared_wstring item_effect_lines(const item_t& item, int32_t unit_id);
void append_effect_line(std::wstring& list, const tovel::shared_wstring& line);
// The UTF-8 name (and with details the level and effects) of what the unit wears of a kind.
std::string equipment_name_text(int32_t unit_id, int32_t kind, bool short_name, bool details);
int32_t record_static_flags(const info::unitinf_t& record);

} // namespace tovel::data
