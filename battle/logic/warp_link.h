// The warp link: how a computer-controlled unit may act while it follows another unit. A
// decider hands one to the shared skill action of its unit. The plain link allows every skill
// and moves nobody. The follow link answers the planned move of the followed unit: the mover
// may act only when the plan is new to it and it stays close enough, only with skills made for
// it, and it acts from the followed unit's planned position (a warping that puts it back when
// the action ends).
//
// A link lives on its decider's stack for one skill action. It holds its units and its warping
// by weak reference only, so it keeps nothing alive; a unit that went away counts as absent.
// Game thread only.
#pragma once

#include <memory>
#include <vector>

#include "battle/floor/grid_types.h"
#include "battle/logic/warping.h"

namespace tovel::info {
struct skillinf_t;
}
namespace tovel::data {
struct battle_record_t;
struct skill_list_element_t;
}

namespace tovel::battle::logic {


class _warpable_t {
public:
    virtual ~_warpable_t() = default;
};

// first: the mover's edge when the link was built; second: the goal edge (where the followed
// unit will stand after its planned move).
class warpable_t : public _warpable_t, public warp_locate_t {
public:
    // The plain link: every skill, no positions.
    warpable_t();
    // Follows a unit: the goal is its planned move (by its data id), else where it stands now.
    warpable_t(const std::shared_ptr<unit::unit_t>& followed, const std::shared_ptr<unit::unit_t>& mover);
    // Follows the player: the goal is the player's planned move.
    struct player_plan_tag {};
    warpable_t(player_plan_tag, const std::shared_ptr<unit::unit_t>& player, const std::shared_ptr<unit::unit_t>& mover);
    ~warpable_t() override;
    warpable_t(const warpable_t&) = default;
    warpable_t& operator=(const warpable_t&) = default;

    data::battle_record_t* session = nullptr;
    std::weak_ptr<unit::unit_t> followed;
    std::weak_ptr<unit::unit_t> mover;
    std::weak_ptr<warping_t> warp_cache;
    bool any_skill = true;
    bool warp_follow = false;
};

// The grid point of a cell index on the unit's floor; (INT_MIN, INT_MIN) for an index that is
// negative or not below the floor's cell count.
stratum::grid_point_t planned_cell_point(const unit::unit_t& unit, int32_t cell);

bool is_warp_follow(const warpable_t& link);
// The unit when the link's mover is alive and is that unit; else null.
unit::unit_t* link_mover_is(const warpable_t& link, const unit::unit_t& unit);
// Whether the mover may act now: the followed unit's plan is new to it, the followed unit is
// near enough and the mover is not held back by its conditions.
bool link_allows_action(const warpable_t& link, unit::unit_t& unit);
// Whether a skill serves the link: always on a plain link; on a follow link only skills aimed at
// others (byte 84 bit 5) that do not need the user's own cell (byte 81 bit 1 clear).
bool link_allows_skill(const warpable_t& link, const info::skillinf_t& skill);
bool follow_link_skill(const info::skillinf_t& skill);
// Drops the entries that are no skill or that a follow link refuses; the rest keep their order.
void filter_link_skills(std::vector<data::skill_list_element_t>& list);
// The warping of a follow link, made (and placing the mover at the goal) on the first request
// while no holder keeps the previous one; empty for a plain link.
std::shared_ptr<warping_t> warp_object(warpable_t& link);

} // namespace tovel::battle::logic
