// What an action costs: the MP, satiety and gauge costs of its record charged to the player, a
// companion's satiety (the party's one value), the satiety events that a charge raises, and the
// consumption of the used bag item.
//
// Costs may drive a stored party value below 0; every reader clamps it. Game thread only.
#pragma once

#include <cstdint>

#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

struct action_context_t;

// The MP and satiety costs come from the record's cost codes (action_mp_cost and
// action_satiety_cost, rule_records.h): c >= 0 costs c; c < 0 the whole current value, but at
// least -c.
// 34 when satiety runs out (old > 0, new <= 0); 33 when it stays above 0 and falls to 20 or
// to 10 or below from above; else 0.
int32_t satiety_event(int32_t before, int32_t after);

// A companion's satiety cost, charged to the party (never waived). True when charged.
bool charge_companion_satiety(act::action_t& order, unit::valet_unit_t& companion, const info::skillinf_t& record);
// The player's MP, gauge and satiety costs, one sub-order for all; waivers are the battle's
// (system_t::cost_waivers). True when any was charged.
bool charge_player_costs(act::action_t& order, unit::player_unit_t& player, const info::skillinf_t& record,
                         uint8_t waivers);

// Takes one of the used bag item, searching from its index to the end, then from the start;
// equipment locked to a unit is never taken. The id joins the order's consumed list.
bool consume_bag_item(act::action_t& order, int32_t item_id, int32_t index);

} // namespace tovel::battle::logic
