// The effect factory: one effect object per effect record, chosen by the record's kind (byte 28),
// and the constructors of the effect objects that the action pipeline builds on its own over its
// fixed records (kinds 60 and 64). A kind without a class (kinds below 2 or above 93, the gaps of
// the kind table, and kinds whose class is not built yet) gives an empty owner and takes no
// serial. The factory keeps nothing.
#pragma once

#include "battle/logic/effect.h"

namespace tovel::battle::logic {

// The sole owner of the new effect object, or an empty owner.
effect_ptr make_action(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared,
                       action_context_t& context, const info::skillinf_t& effect, const info::skillinf_t* lead_effect);

// Whether the factory has a class for the kind.
bool effect_kind_has_class(int32_t kind);

// The pipeline's fixed record of a kind (28, 60, 64, 74): zero except the kind, byte 84 = 0x20,
// four int parameters INT_MIN and four float parameters NaN; made once, kept for the program.
const info::skillinf_t& synthetic_effect_record(int32_t kind);

// The pipeline's own effects over its fixed records of kinds 60 and 64.
effect_ptr make_bad_condition(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared,
                              action_context_t& context, const info::skillinf_t& effect,
                              const info::skillinf_t* lead_effect);
effect_ptr make_hug_condition(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared,
                              action_context_t& context, const info::skillinf_t& effect,
                              const info::skillinf_t* lead_effect);
// The automatic capture of the party's actions; flag: a unit killed outright is captured
// without a roll.
effect_ptr make_auto_capture(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared,
                             action_context_t& context, const info::skillinf_t& effect,
                             const info::skillinf_t* lead_effect, uint8_t flag);

} // namespace tovel::battle::logic
