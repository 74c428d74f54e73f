// The attack effect (effect kind 2): per hit target the damage of its attack row, from the user
// or, for cooperative rows, summed over the target's adjacent allied targets; turned back onto
// the user when the target reflects it; then the HP change with the protection of units fixed
// at 1 HP, the log lines and trigger types, and the follow-ups of an attack: satiety and HP
// drain, cures by damage, counter-strikes, low-HP conditions and conditions after repeated
// damage. Its before-compute hook plays the attack effects of the user's passives.
//
// An attack object lives for one action; its miss memo keeps each target's hit answer for the
// action. Game thread only.
#pragma once

#include <cstdint>

#include "battle/logic/attack_damage.h"
#include "battle/logic/effect.h"

namespace tovel::battle::act {
struct action_t;
struct unit_t;
} // namespace tovel::battle::act

namespace tovel::battle::logic {

class attack_t : public action_t, public has_is_hit_t, public has_global_before_compute_t {
public:
    attack_t(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared, action_context_t& data,
             const info::skillinf_t* effect, const info::skillinf_t* lead_effect);

    bool perform(act::subject_t& subject, unit_snapshot_t& target, snapshot_list_t& targets) override;
    bool is_hit(unit_snapshot_t& target) override;
    // Plays the attack effects of the user's kind-58 and kind-59 passives.
    bool compute(snapshot_list_t& targets) override;
    bool affects_outcome() const override { return false; }
    // Whether the hit is critical (draws from the critical stream).
    bool critical_test(unit_snapshot_t& defender, bool special);

    // What one hit does to its victim V (subject S, source snapshot Q, V's HP h, damage d).
    struct hit_t {
        act::unit_t* subject = nullptr;
        unit_snapshot_t* victim = nullptr;
        unit_snapshot_t* source = nullptr;
        passive_query_t* query = nullptr;
        double hp = 0.0;
        double damage = 0.0;
        bool special = false;
        bool kill = false;
        bool critical = false;
        bool order_flag = false;
        bool reflected = false;
    };
    bool apply_attack_damage(const hit_t& hit);

private:
    bool physical() const;
    void drain_satiety(const hit_t& hit);
    void drain_hp(const hit_t& hit);
    void cure_by_damage(const hit_t& hit);
    void counter_strike(const hit_t& hit);
    void low_hp_conditions(const hit_t& hit);
    void repeated_damage_conditions(const hit_t& hit);
    void log_line(const tovel::shared_wstring& text);
};

// Damage cures of a damaged unit: its kind-55 passives may end the conditions it carries (the
// sleep condition 0x24000002 stays with keep_sleep), and its hug partner's kind-73 passives may
// release the hug. The condition lines take default_timing; with a snapshot its conditions are
// marked changed. True when something changed.
bool cure_by_damage(act::action_t& order, unit::unit_t& victim, unit_snapshot_t* snapshot, bool keep_sleep,
                    int32_t default_timing);

// The deciders' test of attack rows: 1 when the attack is to be marked for the target, else 0.
int32_t ai_test_attack(unit::unit_t& a, unit::unit_t& b, const info::skillinf_t& effect);

// A battle text with "<unit>" the unit's coloured name and "<num>" the number.
tovel::shared_wstring unit_number_text(uint32_t text_id, const unit::unit_t& unit, int64_t number);

} // namespace tovel::battle::logic
