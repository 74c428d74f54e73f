/*
 * Sweeps kind-4 objects off the floor, appraises items, picks the state an area range's generator
 * starts from, and defeats every enemy on a debug command. The sweep and the command report what
 * they did as orders appended to the caller's list. An item's appraisal is a two-bit state in its
 * flags, set in the bag first and then on a picked item's own entry. Range records start from a
 * fixed state, except for two skills whose state comes from a generator kept in their user's
 * controller and so moves on from call to call.
 */
#include "battle/logic/pipeline_support.h"

#include "battle/act/order_makers.h"
#include "battle/act/orders.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/controllers.h"
#include "battle/logic/defeat.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "data/item.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/info_records.h"

namespace tovel::battle::logic {

namespace {

bool made_as_kind4(const std::shared_ptr<unit::object_t>& o)
{
    return o && o->base_data && o->base_data->kind == 4;
}

} // namespace

int32_t count_kind4_objects(const system_t& battle)
{
    int32_t n = 0;
    for (const unit::cell_index_t::entry_t& e : battle.cell_index.entries())
        n += made_as_kind4(e.object) ? 1 : 0;
    return n;
}

std::vector<uint32_t> take_kind4_objects(system_t& battle)
{
    const unit::cell_index_t::objects_t taken = battle.cell_index.take_if(made_as_kind4);
    std::vector<uint32_t> serials;
    serials.reserve(taken.size());
    for (const auto& o : taken)
        serials.push_back(uint32_t(o->serial));
    // The object cells are dropped only when the sweep really took something.
    if (!taken.empty())
        battle.drop_object_cells();
    return serials;
}

void sweep_kind4_objects(system_t& battle, act::order_list_t& orders)
{
    for (uint32_t serial : take_kind4_objects(battle))
        orders.push_back(std::shared_ptr<act::del_unit_actor_t>(act::make_del_unit_actor_order(serial)));
}

void appraise_items_by_id(int32_t item_id)
{
    if (item_id == 0)
        return;
    data::item_container_t& bag = data::bag().edit();
    for (data::item_t& item : bag.entries) {
        // Bits 3 and 4 hold the appraisal state; it becomes 2 and the other bits stay, so 0x0D
        // (state 1) turns into 0x15.
        if (item.id == item_id)
            item.flags = (item.flags & ~0x18u) | 0x10u;
    }
}

bool appraise_and_check_kind(int32_t item_id)
{
    if (item_id == 0)
        return false;
    appraise_items_by_id(item_id);
    return data::dungeon_kind_allows(item_id);
}

bool needs_appraisal(const data::item_t& item)
{
    // States 2 and 3 count as known. State 0 is left to the record, and an item without one needs
    // appraisal.
    const uint32_t state = (item.flags & data::item_appraisal_mask) >> 3;
    return state == 1 || (state == 0 && (!item.info || !item.info->identified_by_default()));
}

bool identify_on_pickup(const unit::unit_t& unit, data::item_t& picked)
{
    if (picked.id == 0 || !needs_appraisal(picked) || !unit.has_passive(info::passive::appraise_on_pickup))
        return false;
    appraise_and_check_kind(picked.id);
    // The call above reaches bag entries only, so an entry outside the bag has to be marked here.
    picked.flags = (picked.flags & ~data::item_appraisal_mask) | 0x10u;
    return true;
}

seeded_range_t seeded_range_init(uint32_t range_id)
{
    seeded_range_t r;
    r.id = range_id;
    r.rng.set_state(range_id != 0 ? xorshift64_t::default_state : 0);
    return r;
}

uint64_t xorshift64_draw(xorshift64_t& engine)
{
    // Two statements fix which output comes first; in one expression the order would be
    // unspecified. Outputs 2 and then 1 give 0x100000002.
    const uint64_t lo = engine();
    const uint64_t hi = engine();
    return (hi << 32) | lo;
}

seeded_range_t seeded_range_for_skill(uint32_t skill_id, unit::unit_t& unit)
{
    seeded_range_t r;
    r.id = skill_id;
    if (skill_id == 0) {
        r.rng.set_state(0);
    } else if (skill_id == 0x220000F6u || skill_id == 0x220000F7u) {
        log_t& controller = get_controller(unit);
        // Seeding from the unit and skipping four outputs happen once; later calls carry on from
        // where the generator stood.
        if (!controller.range_rng) {
            controller.range_rng = std::make_shared<xorshift64_t>(unit.seeds);
            controller.range_rng->discard(4);
        }
        r.rng.set_state(xorshift64_draw(*controller.range_rng));
    } else {
        r.rng.set_state(xorshift64_t::default_state);
    }
    return r;
}

void debug_defeat_all_enemies(act::order_list_t& orders, system_t& battle)
{
    act::order_list_t local;
    sweep_kind4_objects(battle, local);
    const std::shared_ptr<unit::player_unit_t> player = battle.get_player();
    // A removal changes the unit map, so each round searches from the start, and the loop ends
    // when no unit has a non-zero flag byte.
    for (;;) {
        std::shared_ptr<unit::unit_t> taken;
        for (const bool boss : {false, true}) {
            for (const auto& [serial, u] : battle.units) {
                if (!u || second_flag_byte(*u) == 0)
                    continue;
                if (((second_flag_byte(*u) & 0x02) != 0) == boss) {
                    // This pointer keeps the unit alive for the orders built after it has left the
                    // map.
                    taken = u;
                    break;
                }
            }
            if (taken)
                break;
        }
        if (!taken)
            break;
        const bool boss = (second_flag_byte(*taken) & 0x02) != 0;
        const int32_t reason = boss ? 0 : defeat_removed;
        battle.remove_unit(uint32_t(taken->serial));
        auto dead = std::make_shared<act::dead_anime_t>();
        dead->target = uint32_t(taken->serial);
        dead->delay = 0.0;
        local.push_back(dead);
        collect_unit_and_partner_then_step(local, *taken, player);
        emit_defeat_orders(local, battle, *taken, player.get(), nullptr, reason, 0);
    }
    orders.insert(orders.end(), local.begin(), local.end());
}

} // namespace tovel::battle::logic
