// The damage of one attack row: the base the row's flags choose, the instant-kill roll, the
// critical test, the passive abilities of either side, elemental affinity, the difficulty's
// factors, truncation, and the rules that spare a unit or make a kill show as a row of nines.
//
// Arithmetic is in doubles; a passive's count times one of its float fields is a float product,
// then widened. The computation keeps nothing between calls; it draws from the dungeon run
// record's kill and critical streams and may write the subject's kill byte and result level,
// the attacker query's table (item attacks) and the defender snapshot's pending messages. The
// turn-side rules call it to foresee damage as well. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/logic/action_context.h"
#include "battle/logic/effect_quantities.h"
#include "data/passives.h"

namespace tovel::battle::act {
struct subject_t;
}

namespace tovel::battle::logic {

class attack_t;

// Reads of a passive record by byte position (positions past the record read 0).
int32_t passive_int(const info::passiveinf_t& record, size_t offset);
// Count times a float value of a passive record: a float product, widened.
double count_times(int32_t count, float value);

// The damage as an integer part with its sign; 2^31 and more (or NaN) come out as 2147483648.
double truncate_damage(double damage);
// The largest double below 10^(digits of v), so that a kill shows one more row of nines than v.
double row_of_nines(double v);

// The race of a unit's record (word at byte 28); 0x28000001 under a kind-30 passive.
int32_t unit_race(const unit::unit_t& unit, bool with_override);
// The effect's element: 0, 1 or 2, -2 the attacker unit's own, anything else none.
int32_t effect_element(const info::skillinf_t& effect, const unit::unit_t* attacker);

struct attack_inputs_t {
    bool order_flag = false;
    unit_snapshot_t* attacker = nullptr;
    passive_query_t* attacker_query = nullptr;
    unit_snapshot_t* defender = nullptr;
    const info::skillinf_t* effect = nullptr;
    const info::skillinf_t* lead = nullptr;
    const data::item_t* item = nullptr;
    const info::unitinf_t* source = nullptr;
    attack_t* effect_object = nullptr;
    act::subject_t* subject = nullptr;
    bool reflected = false;
    double hp = 0.0;
};

struct attack_outcome_t {
    double damage = 0.0;
    bool special = false;
    bool kill = false;
    // Keeps an item attack's passive table alive for the query that points at it.
    std::shared_ptr<data::passive_map_t> item_passives;
};

attack_outcome_t compute_attack_damage(const attack_inputs_t& in);

// The three modifier steps by name: damage x (A - R + 1) for the element; the attacker's and
// the defender's category modifiers (damage + damage x b + a of the last applying record).
double apply_element_affinity(double damage, int32_t element, const unit_snapshot_t& defender,
                              const passive_query_t* attacker, bool with_attacker);
double apply_attacker_modifier(double damage, info::passive kind, const passive_query_t& attacker,
                               const info::skillinf_t& effect);
double apply_defender_modifier(double damage, info::passive kind, const unit::unit_t& defender);

// The critical chance of a row against a defender (before the kind-83 cap): the row's percent,
// else the user's kind-21 passives for physical rows.
double critical_chance(const info::skillinf_t& effect, const unit::unit_t& user, const unit_snapshot_t& defender,
                       bool special);

} // namespace tovel::battle::logic
