// The answers both sides of the data interface give alike: the level record, the status
// figures, the bag, storage and refinement operations and the equip tests read only the
// persistent game data, so the camp and the battle share one body of each. The status figures
// reach the unit's base stats and passive bonus through the virtual operations, so in a battle
// they see the battle's player unit.
//
// Both implementations derive from `tovel::data::io_t` and keep these bodies. Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "camp_io/io.h"

namespace tovel::data {

class io_t : public camp::io_t {
public:
    camp::level_info_t get_level_info() override;
    camp::unit_status_t get_unit_status(std::int32_t unit_id, const item_t* entry, bool flag,
                                        std::uint32_t difference_colour) override;
    camp::unit_status_t get_player_status(const item_t* entry, bool flag, std::uint32_t difference_colour) override;
    bool can_add_to_bag(const item_t* entry) override;
    result_id add_to_bag(const item_t* entry) override;
    camp::counted_result_t take_from(item_container_t* container, std::int32_t index, std::int32_t count) override;
    bool can_refine(item_container_t* container, std::int32_t index, std::int32_t delta) override;
    camp::counted_result_t refine(item_container_t* container, std::int32_t index, std::int32_t delta) override;
    bool can_transfer(item_container_t* to, item_container_t* from, std::int32_t index) override;
    result_id transfer(item_container_t* to, item_container_t* from, std::int32_t index, std::int32_t count) override;
    bool can_equip(const std::int32_t& bag_index, bool lenient) override;
    bool can_unequip(const std::int32_t& bag_index, bool lenient) override;

protected:
    // The camp's answers of the unit base stats and passive bonus (no battle unit consulted).
    static camp::stats_t stored_unit_base_stats(std::int32_t unit_id);
    static camp::stats_t stored_passive_bonus(std::int32_t unit_id, const camp::stats_t* base);
};

// The active player id (persistent integer 0; 0 when absent).
std::int32_t active_player_unit_id();
// The decoded bag.
item_container_t& decoded_bag();
// The entry at index of the container, or null (a null container or an index outside it).
item_t* entry_at(item_container_t* container, std::int32_t index);
// Marks the stored copy of whichever persistent container this is stale.
void touch_container(const item_container_t* container);

// Moves the first payload word of an equipment entry by the step, within 0 and the refining
// limit: {2, change}; {-1, 0} for a step of 0 or an entry that is not equipment.
camp::counted_result_t adjust_value(item_container_t* container, std::int32_t index, std::int32_t step);

// Equips bag entry index on unit 10 (the player), the bag's cached total reset first; an entry
// that locks when worn stays free while lock_guard answers true. The equip result; -1 for an
// index outside the bag.
std::int32_t equip_bag_entry(std::int32_t index, bool with_effects, const std::function<bool()>& lock_guard);

} // namespace tovel::data
