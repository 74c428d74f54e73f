// The deciders' candidate lists and how they are thinned: filters over a unit's skill list (by
// the btSkill rows behind each skill and by the unit's passive abilities), the first-match
// searches the deciders pick their first choice with, the candidate filter by unit identifiers
// over a unit's real controller, walks over the battle's units that collect or test units, and
// the collection of the cells units cover. Filters keep the order of what they keep (apart from
// partition_usable). Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/logic/grid_geometry.h"
#include "battle/logic/relations.h"
#include "battle/logic/rules_forward.h"
#include "battle/logic/targeting.h"
#include "battle/logic/unit_walks.h"
#include "data/level.h"

namespace tovel::battle::logic {

class action_t;

using skill_entry_list_t = std::vector<data::skill_list_element_t>;

// The skill id of an entry (0 for an entry without a master entry) and its first btSkill row
// (null when there is no entry or the table has no row of the id).
int32_t entry_skill_id(const data::skill_list_element_t& e);
const info::skillinf_t* entry_skill_row(const data::skill_list_element_t& e);
// Some btSkill row of the id has the effect kind.
bool skill_has_row_of_kind(int32_t skill_id, int32_t kind);

void keep_rows_with_flags(skill_entry_list_t& list);
void keep_non_attacks(skill_entry_list_t& list);
void keep_known_skills(skill_entry_list_t& list);
// Usage rate at least 100 and byte 84 bit 7 clear first (both ends swapped inward; the order
// inside each part is not kept).
void partition_usable(skill_entry_list_t& list);
void drop_skill_id(skill_entry_list_t& list, int32_t skill_id);
// Removes every entry whose skill id is in the set.
void remove_listed_skills(skill_entry_list_t& list, const std::set<int32_t>& ids);

using entry_iterator = skill_entry_list_t::iterator;
entry_iterator find_first_row_bit0_78(skill_entry_list_t& list);
entry_iterator find_first_plain_attack(skill_entry_list_t& list);
entry_iterator find_first_flag4(skill_entry_list_t& list);
entry_iterator find_first_flag5(skill_entry_list_t& list);
entry_iterator find_first_flag5_special(skill_entry_list_t& list);
// The first entry whose row's condition id (word 12; 0x22FFFFFF resolved from the unit's kind-94
// record) is not the neutral 0x22000001.
entry_iterator find_first_non_neutral(skill_entry_list_t& list, const unit::unit_t& unit);
entry_iterator find_skill_id(skill_entry_list_t& list, int32_t skill_id);

// The skill-id sets the unit's passives ban: the first set always goes; the second goes for a
// computer-controlled unit only when its controller has used the skill (the controller starts
// tracking its used skills).
struct passive_bans_t {
    std::set<int32_t> always;
    std::set<int32_t> used;
};
passive_bans_t gather_passive_bans(unit::unit_t& unit);
void filter_candidates_by_passives(unit::unit_t& unit, skill_entry_list_t& list);

// The candidate filter of grid_geometry.h over the acting unit's own controller: with a mode
// and a computer-controlled unit its controller tracks its used skills from now on, and listed
// identifiers go only when the controller has (mode > 0) or has not (mode < 0) used them.
void filter_candidates_by_unit_ids(std::vector<unit_candidate_t>& candidates, unit::unit_t& acting,
                                   const std::set<int32_t>& ids, int mode);

// ---- unit searches over the battle's units, in serial order ----
// Every unit but the given one.
void collect_other_units(system_t& battle, const unit::unit_t& unit, std::vector<std::shared_ptr<unit::unit_t>>& out);
// Every live unit but the viewer that the viewer sees as a foe (its view cells, the foe relation
// and a refined view test); true when it sees any.
bool collect_units_in_view(system_t& battle, const unit::unit_t& viewer,
                           std::vector<std::shared_ptr<unit::unit_t>>& out);
// The data id of every unit with at least 1 HP.
void collect_living_unit_ids(system_t& battle, std::vector<int32_t>& out);
// Units by the room of their cell (room_index_at).
using units_by_room_t = std::multimap<int32_t, std::shared_ptr<unit::unit_t>>;
// One walk over the units (the walk protocol of unit_walks.h): every unit that accept admits and
// that the viewer has in range or in its room (in_range_or_same_room with room and range) goes
// into out under the room of its cell.
void group_units_by_room(unit_map_t<unit::unit_t>& units, int32_t& depth, const unit::unit_t& viewer, int32_t room,
                         room_range_t range, const std::function<bool(const unit::unit_t&)>& accept,
                         units_by_room_t& out);
// True at the first unit of the walk that accept admits and whose area meets the reference's area
// grown by r on every side (exclusive upper edges: a.x0 < b.x1 + r, b.x0 - r < a.x1, the same in y).
bool any_unit_near(unit_map_t<unit::unit_t>& units, int32_t& depth, const stratum::grid_rect_t& reference, int64_t r,
                   const std::function<bool(const unit::unit_t&)>& accept);
// The same walk as a test: true at the first unit that accept admits and that the viewer has in
// range or in its room.
bool any_unit_in_range(unit_map_t<unit::unit_t>& units, int32_t& depth, const unit::unit_t& viewer, int32_t room,
                       room_range_t range, const std::function<bool(const unit::unit_t&)>& accept);

// ---- searches over the pipeline's target areas ----
// A listed unit counts as live when it is there and its record does not mark it inert
// (byte 70 bit 1).
bool area_unit_live(const std::shared_ptr<unit::unit_t>& u);
// The first area whose unit list is longest; end when there is none.
std::vector<target_area_t>::const_iterator largest_target_area(const std::vector<target_area_t>& areas);
std::vector<target_area_t>::const_iterator first_area_without_live_unit(const std::vector<target_area_t>& areas);
std::vector<target_area_t>::const_iterator first_area_with_live_unit(const std::vector<target_area_t>& areas);
void keep_areas_with_live_unit(std::vector<target_area_t>& areas);
// The first effect object whose record a source that cannot affect a target does not stop;
// end when every one is stopped.
std::vector<std::unique_ptr<action_t>>::const_iterator
first_effect_reaching_any_source(const std::vector<std::unique_ptr<action_t>>& effects);

// Removes from the list the first unit that passes the test and every later one that passes,
// inserting for each every cell (x, y) with x0 <= x <= x1 and y0 <= y <= y1 of its area: the
// column right of the area and the row below it are included.
template <typename Test>
void collect_cells_of_matching_units(std::vector<std::shared_ptr<unit::unit_t>>& units, cell_set_t& cells,
                                     Test test, stratum::grid_rect_t (*area_of)(const unit::unit_t&))
{
    std::erase_if(units, [&](const std::shared_ptr<unit::unit_t>& u) {
        if (!u || !test(*u))
            return false;
        const stratum::grid_rect_t a = area_of(*u);
        for (int64_t y = a.y0; y <= a.y1; ++y)
            for (int64_t x = a.x0; x <= a.x1; ++x)
                cell_set_insert(cells, {int32_t(x), int32_t(y)});
        return true;
    });
}

} // namespace tovel::battle::logic
