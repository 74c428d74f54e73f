/*
 * Decides whether and with which skills a following unit may act, and supplies the warping for it.
 * The constructors fix the start and goal edges from the units and the battle record;
 * link_allows_action and link_allows_skill then test unit and skill, and warp_object makes the
 * warping on demand. The edges are not refreshed afterwards, so a link describes the moment it was
 * built. The battle record is shared state that is only read here.
 */
#include "battle/logic/warp_link.h"

#include <climits>
#include <cstdlib>

#include "battle/logic/range_floor.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/controllers.h"
#include "battle/logic/unit_walks.h"
#include "battle/system/system.h"
#include "battle/unit/npc.h"
#include "battle/unit/unit.h"
#include "data/battle_record.h"
#include "data/level.h"

namespace tovel::battle::logic {

namespace {

warp_edge_t current_edge(const unit::unit_t& unit)
{
    return {unit.x, unit.z, unit.dir};
}

// Companions of the party order that exist with at least 1 HP.
int32_t living_companion_count(system_t* battle)
{
    // Without a battle the count is 0, which lets link_allows_action pass only at distance 0.
    if (!battle)
        return 0;
    int32_t n = 0;
    walk_units(battle->ordered_units, battle->walk_depth, [&](uint32_t, unit::unit_t& u) {
        if (u.hp() >= 1.0)
            ++n;
        return false;
    });
    return n;
}

} // namespace

// Cells are numbered row by row: on a floor 40 wide, cell 85 is x = 85 % 40 = 5 and y = 85 / 40 =
// 2. The count is formed in 64 bits so that the product cannot overflow.
stratum::grid_point_t planned_cell_point(const unit::unit_t& unit, int32_t cell)
{
    const floor_cells_t& floor = unit_floor(unit);
    const int64_t count = int64_t(floor.width()) * floor.height();
    if (cell < 0 || cell >= count || floor.width() <= 0)
        return {INT_MIN, INT_MIN};
    return {cell % floor.width(), cell / floor.width()};
}

warpable_t::warpable_t() : session(&data::battle_record()) {}

warpable_t::warpable_t(const std::shared_ptr<unit::unit_t>& followed_unit, const std::shared_ptr<unit::unit_t>& moving)
    : session(&data::battle_record()), followed(followed_unit), mover(moving), any_skill(false),
      warp_follow(true)
{
    if (moving)
        first = current_edge(*moving);
    if (!followed_unit)
        return;
    // A unit without a record looks up its plan under id 0. With no plan the goal is the edge
    // where the unit stands now.
    const int32_t id = followed_unit->data ? followed_unit->data->id : 0;
    const data::choice_pair_t* plan = data::find_choice_entry(session->choices, id);
    if (!plan) {
        second = current_edge(*followed_unit);
        return;
    }
    const stratum::grid_point_t p = planned_cell_point(*followed_unit, int32_t(plan->first));
    second = {p.x, p.y, plan->second};
}

// The tag only tells this constructor from the one above, which takes the same two pointers.
warpable_t::warpable_t(player_plan_tag, const std::shared_ptr<unit::unit_t>& player,
                       const std::shared_ptr<unit::unit_t>& moving)
    : session(&data::battle_record()), followed(player), mover(moving), any_skill(false), warp_follow(true)
{
    if (moving)
        first = current_edge(*moving);
    // The mover stands in for a missing player just to find the floor; the goal itself comes from
    // the battle record.
    const unit::unit_t* on_floor = player ? player.get() : moving.get();
    if (!on_floor)
        return;
    const stratum::grid_point_t p = planned_cell_point(*on_floor, int32_t(session->last_id));
    second = {p.x, p.y, session->last_value};
}

warpable_t::~warpable_t() = default;

bool is_warp_follow(const warpable_t& link)
{
    return link.warp_follow;
}

unit::unit_t* link_mover_is(const warpable_t& link, const unit::unit_t& unit)
{
    const std::shared_ptr<unit::unit_t> m = link.mover.lock();
    return m && m.get() == &unit ? m.get() : nullptr;
}

// The checks run from the link to the plan, the distance and the mover's conditions, and the first
// failure refuses. The stamps are compared here but not written.
bool link_allows_action(const warpable_t& link, unit::unit_t& unit)
{
    if (!link_mover_is(link, unit))
        return false;
    const std::shared_ptr<unit::unit_t> followed = link.followed.lock();
    if (!followed)
        return false;
    const data::battle_record_t& session = link.session ? *link.session : data::battle_record();
    auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit);
    const ai_t* ai = npc ? npc->ai.get() : nullptr;
    if (followed->is_player()) {
        if (!session.recorded)
            return false;
        // A stamp equal to the counter means that this plan is not new to the mover. A unit
        // without an ai skips the test.
        if (ai && session.step_counter == ai->session_stamp_a)
            return false;
    } else {
        const int32_t id = followed->data ? followed->data->id : 0;
        if (!session.choices.count(id))
            return false;
        if (ai && session.action_counter == ai->session_stamp_b)
            return false;
    }
    // The reach equals the number of living companions: with two of them a distance of 2 passes
    // and 3 is refused. Diagonal steps count as one.
    const int32_t distance = std::max(std::abs(followed->x - unit.x), std::abs(followed->z - unit.z));
    if (distance > living_companion_count(unit.owner))
        return false;
    // Held back by what the unit carries, or bound to another.
    if (const data::condition_map_t* own = unit.condition_map())
        for (const auto& [key, entry] : *own)
            if (entry.id == 0x24000003 || entry.id == 0x24000006)
                return false;
    return !unit.has_passive_id(0x24000007);
}

bool follow_link_skill(const info::skillinf_t& skill)
{
    return skill.aims_at_foes() && !skill.stops_link();
}

bool link_allows_skill(const warpable_t& link, const info::skillinf_t& skill)
{
    return link.any_skill || follow_link_skill(skill);
}

void filter_link_skills(std::vector<data::skill_list_element_t>& list)
{
    // The null test must come first, since the table lookup reads the entry's skill id.
    std::erase_if(list, [](const data::skill_list_element_t& e) {
        if (!e.entry)
            return true;
        const info::skillinf_t* skill = tables::btSkill.find(e.entry->skill_id);
        return !skill || !follow_link_skill(*skill);
    });
}

std::shared_ptr<warping_t> warp_object(warpable_t& link)
{
    if (!link.warp_follow)
        return nullptr;
    // The cache is weak, so repeated requests share one warping only while somebody holds it;
    // after that a new one is made from the same edges.
    if (std::shared_ptr<warping_t> held = link.warp_cache.lock())
        return held;
    const std::shared_ptr<unit::unit_t> mover = link.mover.lock();
    auto made = std::make_shared<warping_t>(link.first, link.second, link.followed.lock(), mover);
    link.warp_cache = made;
    if (mover) {
        std::vector<std::weak_ptr<warping_t>>& list = mover->warpings;
        // Only expired warpings at the end are removed, so the new one follows the last that is
        // still held; an expired one further in stays until it becomes the last.
        while (!list.empty() && list.back().expired())
            list.pop_back();
        list.push_back(made);
    }
    return made;
}

} // namespace tovel::battle::logic
