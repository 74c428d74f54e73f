// Companion units (valets): npc units of the player's party whose HP, carried conditions and level
// live in the game data (the valet list and the party condition record's valet map), so they
// carry over between battles. A companion is made for each battle, writes through to those
// records as it changes and leaves them behind when it ends. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/unit/npc.h"
#include "battle/unit/player.h"

namespace tovel::battle::unit {

// What a companion is made from besides the unit init record (its saved "valet" array).
struct valet_init_t {
    int32_t party_slot = -2;
    bool slot_flag = false;
    uint32_t state = 0;
};

class valet_unit_t : public npc_unit_t, public has_unit_chain_t {
public:
    valet_unit_t(const unit_init_t& init, const valet_init_t& valet);
    ~valet_unit_t() override;

    unit_class_t unit_class() const override { return unit_class_t::valet; }

    // The unit keys, then "valet": [party slot, slot flag, state].
    void save(encoder_t& out) const override;
    void post_to_actor() override;

    int32_t level() const override;
    int32_t best_level() const override;
    int32_t max_level() const override;
    level_change_t set_level(int32_t level) override;
    level_change_t gain_exp(int32_t amount) override;
    int32_t clamp_exp(bool reset) override;
    int32_t reference_level() const override { return best_level(); }
    int32_t youriki_rank() const override;

    // 0 while down; else the stored HP (at least 0).
    double hp() const override;
    bool set_hp_raw(double value, bool cap, double maximum) override;
    range_limit_t range_limit() const override;
    bool set_data(const info::unitinf_t* record, bool form, bool hidden_flag, int32_t extra) override;

    data::passive_map_ptr passive_map() const override;
    const data::passive_map_t* passive_map_in_place(data::passive_map_ptr&) const override
    {
        return passive_holder_ ? passive_holder_.get() : made_passives().get();
    }
    data::condition_map_t& condition_map_mut() override;
    const data::condition_map_t* condition_map() const override;
    void invalidate_cache() override;

    int32_t decide(int32_t argument) override;
    double decision_weight() override;

    std::shared_ptr<unit_t> previous_in_chain(int32_t key, int32_t flags) override;
    std::shared_ptr<void> chain_lookup(int32_t key) override;
    chain_segment_t chain_segment() override;

    int32_t valet_id;
    int32_t state;
    int32_t party_slot;
    uint8_t slot_flag;
    uint8_t refresh_pending = 0;
    uint8_t down = 0;
    std::weak_ptr<unit_t> target;
    // How it joined during the battle: called back by a recall, the id of the effect that brought
    // it, and the token that ties it to the orders announcing it (expired once they have played).
    uint8_t called = 0;
    int32_t source_id = 0;
    std::weak_ptr<int32_t> token;

private:
    mutable data::passive_map_ptr passive_holder_;
    const data::passive_map_ptr& made_passives() const;
    mutable int32_t range_cache_ = 0;
};

// Settles the companion's down state: drops its form conditions, takes it out of the active
// valets when it is down, and keeps the stored HP of a fallen companion from staying below 1.
void refresh_down_state(valet_unit_t& unit);
// The companion's level record in the valet list; {1, 1, 0} when it is not listed.
const data::level_record_t& valet_record(const valet_unit_t& unit);
// Stores the companion's HP (0 is stored as the smallest normal double, so a stored zero never
// occurs; below 1 becomes 1 while the difficulty's HP floor is on).
void set_valet_hp(valet_unit_t& unit, double value);
// A companion's actions are charged to the party.
void set_valet_satiety(valet_unit_t& unit, int32_t value);
// Advanced whenever a companion is made or ends and whenever one falls or gets up again.
int32_t valet_generation();
// Marks the companion in the party's set of active companions, or takes it out, by the companion
// id it joined with (a change of form leaves that id alone; a unit that is no companion goes by
// its record's id).
void set_companion_active(bool active, unit_t& companion);

} // namespace tovel::battle::unit
