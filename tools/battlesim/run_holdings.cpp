// The battle simulator's accounting of a decision's items and money (run_holdings.h).
#include "tools/battlesim/run_holdings.h"

#include <algorithm>
#include <set>

#include "battle/act/action.h"
#include "battle/act/suborders.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/lower.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "data/game_state.h"

namespace battlesim {

namespace act = tovel::battle::act;

holdings_t holdings(tovel::battle::system_t& battle)
{
    holdings_t h;
    for (const tovel::data::item_t& e : tovel::data::bag().ensure_decoded().entries)
        if (e.id != 0)
            h.items += e.stack_count();
    for (const auto& entry : battle.cell_index.entries())
        if (auto* item = dynamic_cast<const tovel::battle::unit::litem_t*>(entry.object.get()); item && item->item.id != 0)
            h.items += item->item.stack_count();
    for (const auto& [serial, u] : battle.units)
        if (auto* enemy = dynamic_cast<tovel::battle::unit::enemy_unit_t*>(u.get())) {
            enemy->any_state_id([&](const tovel::data::item_t& e) {
                h.items += e.id != 0 ? std::max(e.stack_count(), 1) : 0;
                return false;
            });
            const tovel::battle::unit::enemy_state_t& st = enemy->state_record();
            if (st.stock_set)
                h.money += std::max(st.stock, 0);
        }
    h.money += tovel::data::signed_value_at(3);
    return h;
}

item_places_t item_places(tovel::battle::system_t& battle)
{
    item_places_t p;
    for (const tovel::data::item_t& e : tovel::data::bag().ensure_decoded().entries)
        if (e.id != 0)
            p.held[{0u, e.id}] += e.stack_count();
    for (const auto& entry : battle.cell_index.entries())
        if (auto* item = dynamic_cast<const tovel::battle::unit::litem_t*>(entry.object.get()); item && item->item.id != 0)
            p.floor[uint32_t(item->serial)] += item->item.stack_count();
    for (const auto& [serial, u] : battle.units)
        if (auto* enemy = dynamic_cast<tovel::battle::unit::enemy_unit_t*>(u.get()))
            enemy->any_state_id([&, serial = serial](const tovel::data::item_t& e) {
                if (e.id != 0)
                    p.held[{serial, e.id}] += std::max(e.stack_count(), 1);
                return false;
            });
    return p;
}

namespace {

// The items the orders report gone: the items an action used or threw from the bag (its consumed
// ids), a thrown item that did not come to rest, floor items whose actors were erased, and the stacks of the ids shown burning, taken from
// the victim (the player burns from the bag).
int64_t items_reported_gone(const act::order_list_t& orders, const item_places_t& before, const item_places_t& after,
                            uint32_t player_serial)
{
    int64_t gone = 0;
    std::set<std::pair<uint32_t, int32_t>> burnt;
    for (const auto& o : orders) {
        auto* a = dynamic_cast<act::action_t*>(o.get());
        if (!a)
            continue;
        auto left_floor = [&](uint32_t serial) {
            if (auto it = before.floor.find(serial); it != before.floor.end() && !after.floor.count(serial))
                gone += it->second;
        };
        if (a->consumed_items)
            gone += int64_t(a->consumed_items->size());
        // A thrown item that hit, found no cell or broke leaves the floor with its flight.
        if (a->throw_record && a->throw_record->code != 0)
            left_floor(a->throw_record->item);
        for (const auto& so : a->suborders) {
            if (auto* e = dynamic_cast<act::erase_actors_t*>(so.get()))
                for (uint32_t serial : e->units)
                    left_floor(serial);
            uint32_t victim = 0;
            int32_t id = 0;
            if (auto* b = dynamic_cast<act::burn_item_t<3>*>(so.get()))
                victim = uint32_t(b->flag), id = int32_t(b->item_kind);
            else if (auto* b6 = dynamic_cast<act::burn_item_t<6>*>(so.get()))
                victim = uint32_t(b6->flag), id = int32_t(b6->item_kind);
            if (id != 0)
                burnt.insert({victim == player_serial ? 0u : victim, id});
        }
    }
    for (const auto& key : burnt) {
        const auto had = before.held.find(key);
        const auto has = after.held.find(key);
        const int64_t lost = (had != before.held.end() ? had->second : 0) - (has != after.held.end() ? has->second : 0);
        gone += std::max<int64_t>(lost, 0);
    }
    return gone;
}

} // namespace

holdings_before_t holdings_before(tovel::battle::system_t& battle)
{
    return {holdings(battle), item_places(battle)};
}

namespace {

// The items new on the floor that the orders report placed (a defeated unit's drops, each shown
// by an item-placed sub-order), less those that only left the units holding them: all of them
// when there are at least as many reports, else none.
int64_t items_reported_made(const act::order_list_t& orders, const item_places_t& before, const item_places_t& after)
{
    int64_t moved = 0;
    for (const auto& [key, count] : before.held) {
        if (key.first == 0)
            continue;
        const auto it = after.held.find(key);
        moved += std::max<int64_t>(0, count - (it != after.held.end() ? it->second : 0));
    }
    size_t reports = 0;
    for (const auto& o : orders)
        if (auto* a = dynamic_cast<act::action_t*>(o.get()))
            for (const auto& so : a->suborders)
                if (dynamic_cast<act::discard_object_t<7>*>(so.get()))
                    ++reports;
    int64_t made = 0;
    size_t placed = 0;
    for (const auto& [serial, count] : after.floor)
        if (!before.floor.count(serial)) {
            made += count;
            ++placed;
        }
    return placed <= reports ? std::max<int64_t>(0, made - moved) : 0;
}

} // namespace

// The decision made and lost no item beyond what its orders report gone or placed, and no money:
// empty while that holds, else the invariant it broke.
std::string holdings_invariant(const holdings_before_t& before, tovel::battle::system_t& battle,
                               const act::order_list_t& orders)
{
    const holdings_t has = holdings(battle);
    const auto player = battle.get_player();
    const item_places_t now = item_places(battle);
    const int64_t gone = items_reported_gone(orders, before.places, now, player ? uint32_t(player->serial) : 0u);
    const int64_t made = items_reported_made(orders, before.places, now);
    if (has.items + gone != before.totals.items + made)
        return "items are conserved";
    if (has.money != before.totals.money)
        return "money is conserved";
    return {};
}

} // namespace battlesim
