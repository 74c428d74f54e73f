// The battle-wide states that effects set: darkness per side (kind 72), time stop (76) and loss
// (56) in one step each; the alert and anacoustic states and the effects that switch them: an "on" effect
// starts the state (or lengthens a running one) with its log line, an "off" effect ends it; each
// change shows the state's sub-order. While the anacoustic state runs every unit receives the
// shared passives, so its effects rebuild every unit's passive caches afterwards. The turn end
// counts the states down.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "battle/logic/effect.h"
#include "battle/system/battle_state.h"

namespace tovel::battle::logic {

// What tells the two states apart.
struct alert_like_traits_t {
    int32_t on_kind;
    int32_t off_kind;
    uint32_t started_text;
    uint32_t renewed_text;
    uint32_t ended_text;
    std::optional<battle_state_t::alert_t>& (*state_holder)(system_t& battle);
    void (*push_show)(act::action_t& order, bool on);
};
const alert_like_traits_t& alert_traits();
const alert_like_traits_t& anacoustic_traits();

// Whether the user's effect reaches the candidate as a floor-wide state: never for a friendly user
// or an inert or hostile candidate; always for a commander; else when the two stand adjacent.
bool state_effect_reaches(const unit::unit_t& user, const unit::unit_t& candidate);
// The deciders' tests of the four kinds (0 applies, marked; 2 applies). Switching on: applies
// while the state runs, or when exactly one of the two stands in a refuge; else marked when the
// effect reaches the candidate. Switching off: applies for a user of no friendly side; else
// marked while the state runs.
int32_t alert_applies(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record, int32_t option);
int32_t anacoustic_applies(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                           int32_t option);
int32_t dealert_applies(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record, int32_t option);
int32_t deanacoustic_applies(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                             int32_t option);

// Drops every unit's passive caches and shows each unit's passives again.
void refresh_all_passives(system_t& battle, act::action_t& order);

class global_bad_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
};

class alert_like_t : public global_bad_t {
public:
    alert_like_t(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared, action_context_t& data,
                 const info::skillinf_t* effect, const info::skillinf_t* lead_effect, const alert_like_traits_t& traits)
        : global_bad_t(order, user, shared, data, effect, lead_effect), traits(&traits)
    {
    }
    bool compute(snapshot_list_t& targets) override;
    const alert_like_traits_t* traits;
};

class dealert_like_t : public action_t, public has_global_before_compute_t {
public:
    dealert_like_t(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared, action_context_t& data,
                   const info::skillinf_t* effect, const info::skillinf_t* lead_effect,
                   const alert_like_traits_t& traits)
        : action_t(order, user, shared, data, effect, lead_effect), traits(&traits)
    {
    }
    bool compute(snapshot_list_t& targets) override;
    const alert_like_traits_t* traits;
};

// Kind 72: the user's side's darkness level, the larger level shown.
class dark_kfh_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};
// Kind 76: time stops (or stands still longer), the user named.
class the_world_t : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;
};
// Kind 56: the loss state starts (or lasts longer), the user named.
class loss_t : public global_bad_t {
public:
    using global_bad_t::global_bad_t;
    bool compute(snapshot_list_t& targets) override;
};
// The deciders' test of kind 56: applies while the loss lasts; else marked when it reaches.
int32_t loss_applies(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record, int32_t option);

// Kinds 31 and 52 (alert), 81 and 82 (anacoustic).
class alert_t : public alert_like_t {
public:
    alert_t(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared, action_context_t& data,
            const info::skillinf_t* effect, const info::skillinf_t* lead_effect)
        : alert_like_t(order, user, shared, data, effect, lead_effect, alert_traits())
    {
    }
};
class anacoustic_t : public alert_like_t {
public:
    anacoustic_t(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared, action_context_t& data,
                 const info::skillinf_t* effect, const info::skillinf_t* lead_effect)
        : alert_like_t(order, user, shared, data, effect, lead_effect, anacoustic_traits())
    {
    }
    bool compute(snapshot_list_t& targets) override;
};
class dealert_t : public dealert_like_t {
public:
    dealert_t(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared, action_context_t& data,
              const info::skillinf_t* effect, const info::skillinf_t* lead_effect)
        : dealert_like_t(order, user, shared, data, effect, lead_effect, alert_traits())
    {
    }
};
class deanacoustic_t : public dealert_like_t {
public:
    deanacoustic_t(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared, action_context_t& data,
                   const info::skillinf_t* effect, const info::skillinf_t* lead_effect)
        : dealert_like_t(order, user, shared, data, effect, lead_effect, anacoustic_traits())
    {
    }
    bool compute(snapshot_list_t& targets) override;
};

} // namespace tovel::battle::logic
