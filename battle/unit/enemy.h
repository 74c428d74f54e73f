// Enemy units: the floor's monsters and other hostile computer-controlled units. An enemy keeps
// its level, HP, carried conditions, carried items and "take" stock in one state record, built on
// first use and saved with the unit under the key "npc". The encoded form is reused for every
// save until the state changes. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "battle/unit/npc.h"
#include "data/item.h"

namespace tovel::data {
struct count_rule_t;
}

namespace tovel::battle::unit {

struct enemy_state_t {
    int32_t level = 1;
    int32_t best_level = 1;
    int32_t exp = 0;
    int32_t start_level = 0;
    double hp = 1.7976931348623157e308; // the largest finite double: full
    data::condition_map_t conditions;
    std::deque<data::item_t> items;
    int32_t stock = 0;
    uint8_t stock_set = 0;
    int32_t data_id = 0; // the current record's id after a change of form (0: the first form)
    uint8_t built = 0;
};

// The new-game record: level 1 (through the level rule, cap 32767), full HP, nothing carried.
enemy_state_t default_enemy_state();
// The saved form of a state ("npc"): one array.
std::vector<uint8_t> encode_enemy_state(const enemy_state_t& state);
// Reads a saved form into the state, which holds the defaults; false (the defaults kept) when
// the bytes are not a saved state.
bool decode_enemy_state(enemy_state_t& state, const uint8_t* first, const uint8_t* last);

// What an enemy is made from besides the unit init record.
struct enemy_init_t {
    bool is_new = true;          // placed on a floor now, not restored
    int32_t start_level = 1;     // new enemies
    std::vector<uint8_t> saved;  // restored enemies: the "npc" bytes
};

// Effect records of the "take" effect: kind 62 with its count rule.
struct take_effect_t {
    int32_t kind = 0;
    const data::count_rule_t* rule = nullptr;
};

class enemy_unit_t : public npc_unit_t {
public:
    enemy_unit_t(const unit_init_t& init, const enemy_init_t& enemy);
    ~enemy_unit_t() override;

    unit_class_t unit_class() const override { return unit_class_t::enemy; }

    // The unit keys, then "npc" with the encoded state.
    void save(encoder_t& out) const override;
    bool is_present() override;
    void stir() override;

    int32_t level() const override;
    int32_t best_level() const override;
    int32_t max_level() const override { return 0x7FFF; }
    level_change_t set_level(int32_t level) override;
    level_change_t gain_exp(int32_t) override { return {}; }
    int32_t clamp_exp(bool) override { return 0; }

    double hp() const override;
    // The larger of the computed maximum and the HP (1 for units fixed at 1 HP).
    double max_hp() const override;
    double max_hp_again() const override;
    // 99999 or more means the maximum; with cap an increase stops at the maximum (false).
    // Without, the value is stored as given; true when it exceeds the maximum.
    bool set_hp_raw(double value, bool cap, double maximum) override;
    bool is_hp_low() const override;

    range_limit_t range_limit() const override;
    bool set_data(const info::unitinf_t* record, bool form, bool hidden_flag, int32_t extra) override;
    bool foe_exempt() const override;
    bool condition_exempt() const override;
    bool cannot_act() const override { return foe_exempt(); }
    bool is_blocked() const override;
    bool friend_exempt() const override;

    data::passive_map_ptr passive_map() const override;
    const data::passive_map_t* passive_map_in_place(data::passive_map_ptr&) const override
    {
        return passives_cache_ ? passives_cache_.get() : made_passives().get();
    }
    data::condition_map_t& condition_map_mut() override;
    const data::condition_map_t* condition_map() const override;
    void invalidate_cache() override;

    // The state, built on first use (a turn reads it many times a unit).
    enemy_state_t& state_record() const { return state_.built ? state_ : build_state_record(); }

    // Carried items.
    data::item_t add_item(const data::item_t& item);
    bool any_state_id(const std::function<bool(const data::item_t&)>& predicate) const;
    bool any_item_mut(const std::function<bool(data::item_t&)>& predicate);
    data::item_t take_item_if(const std::function<bool(const data::item_t&)>& predicate);
    void clear_state_ids(std::deque<data::item_t>& out);

    // The take stock.
    int32_t take_stock(const take_effect_t& effect) const;
    int32_t add_take_stock(int32_t amount);
    int32_t take_from_stock(const take_effect_t& effect, int32_t amount);
    int32_t take_all_stock();

private:
    void changed() const { encoded_valid_ = 0; }
    bool carries(int32_t condition_id) const;
    enemy_state_t& build_state_record() const;

    mutable enemy_state_t state_;
    mutable std::vector<uint8_t> encoded_;
    mutable int32_t encoded_valid_ = 0;
    mutable data::passive_map_ptr passives_cache_;
    const data::passive_map_ptr& made_passives() const;
    mutable int32_t range_cache_ = 0;
};

} // namespace tovel::battle::unit
