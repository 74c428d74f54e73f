// Deaths inside an action: the death handler that the pipeline runs for every target and for the
// user decides why a unit left (its entry's doa and dead_reason), takes it off the floor and
// queues what its leaving shows and hands out (the player's defeat record, a companion's fall,
// an enemy's defeat sub-orders). When the last living commander falls, every hostile unit still
// on the floor leaves with it and the floor objects of kind 4 go too.
//
// Game thread only. The defeat context lives for one run of the pipeline.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/act/order.h"
#include "battle/logic/rules_forward.h"

namespace tovel::battle::logic {

struct action_context_t;

// doa of an entry: 0 alive, INT_MIN taken off the floor without a death, anything else dead.
constexpr int32_t doa_alive = 0;
constexpr int32_t doa_taken_off = INT_MIN;

// Dead reasons.
enum dead_reason_t : int32_t {
    dead_ordinary = 0,
    dead_by_killer = 2, // the handler was given a unit reference
    dead_forced = 5,
    dead_taken_off = 6,
};

struct defeat_context_t {
    std::vector<std::shared_ptr<unit::unit_t>> fallen;
    std::set<int32_t> fallen_commanders;
    bool companion_fell = false;
    system_t* battle = nullptr;
    // Serials already handled, per order.
    std::map<const act::action_t*, std::set<int32_t>> handled;
    const info::skillinf_t* display_record = nullptr;
};

// The handler's signature: order, the unit's entry, its doa and dead_reason, the killer (may be
// null), the victim, the forced flag and a unit reference; true when the unit died.
using death_handler_t = std::function<bool(act::action_t&, act::unit_t&, int32_t& doa, int32_t& dead_reason,
                                           unit::unit_t* killer, unit::unit_t& victim, bool forced,
                                           const std::shared_ptr<unit::unit_t>& reference)>;

// Some unit of the battle is present, has hostile bit 1, lacks base byte 75 bit 2 and has at
// least 1 HP.
bool living_commander_remains(system_t& battle);
// The reason a dead entry gets: 6 taken off, 5 forced, 2 with a unit reference (when allowed),
// else 0.
int32_t death_reason(int32_t doa, bool forced, const unit::unit_t* killer, const info::skillinf_t* action_record,
                     bool has_reference);
bool decide_death(const action_context_t& context, defeat_context_t& defeats, act::action_t& order,
                  act::unit_t& entry, int32_t& doa, int32_t& dead_reason, unit::unit_t* killer, unit::unit_t& victim,
                  bool forced, const std::shared_ptr<unit::unit_t>& reference);
void handle_defeated_unit(defeat_context_t& defeats, act::action_t& order, unit::unit_t* killer, unit::unit_t& victim,
                          int32_t reason);
// The handler around decide_death for one run.
death_handler_t make_death_handler(const action_context_t& context, defeat_context_t& defeats);
// A chained entry whose unit is still on the floor and whose doa is not 0 is handled again.
void recheck_entry_death(defeat_context_t& defeats, const action_context_t& context, act::action_t& order,
                         unit::unit_t* killer, bool forced, act::unit_t* entry);
// The ids an enemy carries leave with it when it leaves the battle: each is dropped next to it and
// a discard sub-order of the action holds the drop's token.
void drop_carried_ids(act::action_t& order, unit::unit_t& u);
// After the targets: the reserved effects of the fallen commanders, or, when none is left, every
// hostile unit and kind-4 object leaves the floor.
void resolve_commander_defeats(act::action_t& order, unit::unit_t& user, const std::set<int32_t>& fallen,
                               const death_handler_t& handler);
// The same in the turn flow, for a dying commander: stand-alone orders; the first hostile unit
// holding the marker passive 0x24000028 carries the darkness, and every later unit's order
// names it too.
void resolve_commander_death_in_turn(act::order_list_t& orders, unit::unit_t& dying, double presentation);

} // namespace tovel::battle::logic
