// The appraisal and item theft effects: appraise_t (kind 36) appraises the party's unappraised
// bag items, all of them or one drawn at random; steal_t (kind 37) takes one item from the target
// (the party's bag, or an enemy's held items, or an item made for a thief that robs an enemy with
// nothing to take) and hands it to the thief. The player never steals.
//
// Nothing is lost: a theft checks that the thief can take the item before it leaves the target,
// and a hand-over that still fails puts the item back where it was. Draws: the dungeon run's
// appraisal stream for the one-item pick, its stealing stream for every theft draw. Objects live
// for one action. Game thread only.
#pragma once

#include <vector>

#include "battle/logic/effect.h"

namespace tovel::battle::unit {
class enemy_unit_t;
}

namespace tovel::battle::logic {

class appraise_t : public action_t, public has_is_hit_t {
public:
    using action_t::action_t;
    bool is_hit(unit_snapshot_t& target) override;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

class steal_t : public action_t, public has_is_hit_t {
public:
    using action_t::action_t;
    bool is_hit(unit_snapshot_t& target) override;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;

    bool steal_from_party(unit_snapshot_t& target);
    bool steal_from_enemy(unit_snapshot_t& target, unit::enemy_unit_t& enemy);
    // Hands the item to the thief; false (nothing changed) when the thief cannot take it.
    bool give_stolen_item(unit_snapshot_t& target, const data::item_t& item, uint32_t text_id);
};

// An item counts as unappraised: id 0, state 0x08, or state 0x00 without a record that marks
// its kind as known (byte 68 bit 0).
bool item_unappraised(const data::item_t& item);
// Equipment that somebody wears, and the same when cursed.
bool item_worn(const data::item_t& item);
bool item_cursed_and_worn(const data::item_t& item);
// The weight of a bag item's category for a thief that is not picky (0: never stolen).
double steal_category_weight(int32_t category);

bool steal_possible(unit::unit_t& thief, unit::unit_t& target);
bool has_stealable_item(unit::unit_t& target, const info::skillinf_t& effect, const info::unitinf_t* thief_record);
// The deciders' test of kind 37: 0 worth trying, 2 not (a boss-side user asked with flag 1), else 1.
int32_t ai_test_steal(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t& effect, int32_t flag);

// Items of the drop tables that a theft may make: {weight, record} of every item of unit kind 6 to
// 11 whose category is c1 or c2 and whose weight on the floor is above 0.
struct drop_candidate_t {
    double weight = 0.0;
    const info::unitinf_t* record = nullptr;
};
double collect_drop_candidates(int32_t difficulty, int32_t floor, int32_t c1, int32_t c2,
                               std::vector<drop_candidate_t>& out);

} // namespace tovel::battle::logic
