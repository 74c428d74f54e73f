// The battle's data interface, the floor under the player: what lies there, picking it up, swapping
// it with a bag entry, using it or the object on the cell.
#include "battle_view/system/battle_io.h"
#include "battle_view/system/battle_io_local.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "battle/act/action.h"
#include "battle/act/suborders.h"
#include "battle_view/actor/creators.h"
#include "battle_view/hud/interface.h"
#include "battle/act/orders.h"
#include "battle_view/act/execute.h"
#include "battle/logic/action_context.h"
#include "battle/logic/cell_entry.h"
#include "battle/logic/controllers.h"
#include "battle/logic/permissions.h"
#include "battle/logic/pipeline_support.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/step_tests.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/identify_items.h"
#include "battle/logic/message_effect.h"
#include "battle/logic/targeting.h"
#include "battle_view/system/battle_preview.h"
#include "battle/system/bag_throw.h"
#include "battle_view/system/main_object.h"
#include "battle/system/landing.h"
#include "battle/system/system.h"
#include "battle/unit/cell_index.h"
#include "battle/unit/lower.h"
#include "battle/unit/player.h"
#include "data/battle_message.h"
#include "data/tuning.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/item_container.h"
#include "data/item_names.h"
#include "data/passives.h"

namespace tovel::battle {

using namespace io_local;
using result_id = camp::io_t::result_id;

// An entry without info skips the kind test and is judged by its skill alone; with info its kind
// must be 6 to 10. The skill record must carry exactly the entry's id, and the player must be able
// to use it now.
bool io_t::can_use_skill_record(const data::item_t* entry)
{
    if (!entry || (entry->info && !usable_kind(*entry)))
        return false;
    const info::skillinf_t* skill = exact_skill(entry->id);
    auto player = system->get_player();
    return skill && player && logic::unit_can_use_skill(*player, *skill);
}

// Answers whether the player could throw the entry: its info must be throwable and no seal passive
// may hold the player back. It does not look at where the item lies.
bool io_t::is_marked_unit(const data::item_t* entry)
{
    auto player = system->get_player();
    return entry && entry->info && entry->info->throwable() && player && may_throw(*player);
}

// The item on the floor is what gets tested, not the caller's copy: find_item_underfoot prefers an
// equal item and falls back to the first with the same id. Equipment that still has an owner is
// refused, and can_add answers 0 when the bag can take the item.
bool io_t::can_pick_up(const data::item_t* entry)
{
    auto floor_item = entry ? find_item_underfoot(*entry) : nullptr;
    if (!floor_item || (floor_item->item.is_equipment() && floor_item->item.owner != 0))
        return false;
    return data::decoded_bag().can_add(floor_item->item) == 0;
}

bool io_t::can_pick_equip(const data::item_t* entry)
{
    if (!can_pick_up(entry))
        return false;
    // No null test is needed here, since can_pick_up returned true only after the same lookup
    // found an item.
    const data::item_t& item = find_item_underfoot(*entry)->item;
    return data::decoded_bag().can_equip(item, nullptr, 10) == 0;
}

bool io_t::is_free_entry(std::int32_t bag_index) { return movable_entry(bag_index) != nullptr; }

bool io_t::is_equippable_kind(const data::item_t* entry)
{
    if (!entry || entry->id == 0)
        return false;
    if (entry->info) {
        const std::int32_t kind = entry->info->kind;
        // Equipment must be of kind 7, 8 or 9; other items go by the kinds
        // logic::unit_kind_is_6_10_11 accepts. An entry without info skips this test and the id
        // match.
        const bool carriable =
            entry->is_equipment() ? (kind >= 7 && kind <= 9) : logic::unit_kind_is_6_10_11(*entry->info);
        if (entry->info->id != entry->id || !carriable)
            return false;
    }
    return !data::decoded_bag().entries.empty() && has_player();
}

// Only traps are found by this lookup, so an object of kind 3 or 5 that get_underfoot lists does
// not count by itself.
bool io_t::has_target_of(const camp::floor_object_t& object) { return find_trap_underfoot(object.id) != nullptr; }

// An empty result is the refusal: no player, no such item underfoot, or no skill with the item's
// id that the player can use. The context is tied to the floor object itself, not to a bag index.
std::optional<logic::action_context_t> io_t::floor_use(const data::item_t* entry, std::int32_t value)
{
    auto player = system->get_player();
    auto floor_item = entry ? find_item_underfoot(*entry) : nullptr;
    const info::skillinf_t* skill = entry ? exact_skill(entry->id) : nullptr;
    if (!player || !floor_item || !skill || !logic::unit_can_use_skill(*player, *skill))
        return std::nullopt;
    return logic::action_context_init_held(floor_item, floor_item->item.id, skill, value);
}

result_id io_t::use_underfoot_item(const data::item_t* entry, const callback_t&, std::int32_t first, std::int32_t second)
{
    auto player = system->get_player();
    auto main_object = main.lock();
    std::optional<logic::action_context_t> use = floor_use(entry, 0);
    if (!player || !main_object || !use)
        return refused;
    logic::action_context_t& context = *use;
    // Only use codes 3 and 4 name a target here. The second index wins when it points at a bag
    // entry, otherwise the first is tried: with first 2 and second pointing at nothing, entry 2 is
    // named.
    name_tool_target(context, *entry, first, second);
    data::item_container_t& bag = data::decoded_bag();
    // The two bag entries are read before the action starts, and the messages afterwards work from
    // copies, so the action may change the bag in between.
    launch_item_action(player, *main_object, *entry, context, data::entry_at(&bag, first), data::entry_at(&bag, second));
    return close_all;
}

result_id io_t::use_underfoot_item_as(const camp::underfoot_t& underfoot, bool*, const callback_t&, std::int32_t mode)
{
    const info::skillinf_t* throw_skill = throw_skill_for_mode(mode);
    auto player = system->get_player();
    auto main_object = main.lock();
    auto floor_item = find_item_underfoot(underfoot.item);
    if (!throw_skill || !player || !main_object || !floor_item || floor_item->item.id != underfoot.item.id ||
        !floor_item->item.info || !floor_item->item.info->throwable())
        return refused;
    // The effect is looked up before the stack is touched, so a refusal here leaves the floor
    // unchanged.
    const info::skillinf_t* effect = throw_effect_skill(floor_item->item.id, player.get());
    if (!effect)
        return refused;
    // A single item or a piece of equipment flies as the floor object itself, with no counter.
    std::shared_ptr<unit::litem_t> flying = floor_item;
    std::shared_ptr<std::int32_t> counter;
    if (!floor_item->item.is_equipment() && floor_item->item.count > 1) {
        // One item leaves the stack; the rest stays where it lies.
        data::item_t one = floor_item->item;
        one.count = 1;
        // The new object is made before the stack is reduced, so a failed add loses nothing. With
        // a stack of 5, one object with count 1 flies and 4 stay behind.
        flying = system->add_item(*one.info, {floor_item->x, floor_item->z}, 1, one);
        if (!flying)
            return refused;
        --floor_item->item.count;
        counter = std::make_shared<std::int32_t>(0);
    }
    logic::action_context_t context = logic::action_context_init_item(flying, throw_skill, effect, counter);
    inputter::state_t record{};
    main_object->start_player_action(player, record, context);
    return close_all;
}

// Shared by the plain pick-up, pick-up with equip, and the swap. An early refusal leaves bag_index
// unwritten, so callers should set it beforehand if they read it.
std::int32_t io_t::pick_up(const data::item_t& item, bool quiet, std::int32_t* bag_index)
{
    auto player = system->get_player();
    auto main_object = main.lock();
    auto floor_item = find_item_underfoot(item);
    if (!player || !main_object || !floor_item)
        return refused;
    main_t::message_batch_t batch(*system);
    batch.serial = logic::rules_state().order_serial;
    const main_t::step_result_t step = main_object->pick_up_item(floor_item, *player, batch);
    if (bag_index)
        *bag_index = step.index;
    // A negative index from the step means that nothing entered the bag.
    const std::int32_t rc = step.index >= 0 ? close : refused;
    // Quiet drops the lines only on success, because the caller then tells its own; a failed
    // pick-up keeps whatever lines it gathered.
    if (quiet && rc == close)
        batch.lines.clear();
    batch.close_with_wait(batch.flush(step.sequence));
    return rc;
}

result_id io_t::pick_up_underfoot(const data::item_t* entry, bool* stay_open)
{
    const std::int32_t rc = entry ? pick_up(*entry, false, nullptr) : refused;
    // On a refusal the flag keeps the caller's value.
    if (rc != refused && stay_open)
        *stay_open = false;
    return result_id(rc);
}

result_id io_t::pick_up_and_equip(data::item_t entry, bool*, const callback_t&)
{
    auto main_object = main.lock();
    if (!main_object)
        return refused;
    // Read before the equipment changes, so that present_equip can tell a newly arrived notice
    // from one that already applied.
    const std::int32_t notice = equip_notice_text();
    std::int32_t index = -1;
    const std::int32_t rc = pick_up(entry, true, &index);
    if (rc < 0)
        return result_id(rc);
    present_equip(*main_object, entry, equip_from_bag(index), notice);
    return close_all;
}

result_id io_t::swap_with_underfoot(const camp::underfoot_t& underfoot, bool* stay_open, std::int32_t bag_index)
{
    data::item_container_t& bag = data::bag().edit();
    data::item_t* entry = data::entry_at(&bag, bag_index);
    auto floor_item = find_item_underfoot(underfoot.item);
    // Every refusal up to here comes before the first change to the bag.
    if (!entry || !entry->info || entry->is_locked_on_owner() || !floor_item || main.expired())
        return refused;
    const stratum::grid_point_t where{floor_item->x, floor_item->z};
    // A copy is needed because the erase below invalidates the entry pointer, while the item is
    // still to be laid down and named.
    data::item_t laid = *entry;
    // Taken before the unequip, so restoring it also brings back the worn state.
    const data::item_container_t backup = bag;
    // Equipment laid down comes off its wearer first; his sight and panel follow at once.
    if (bag.can_unequip(entry) == 0) {
        bag.unequip(entry);
        laid.owner = 0;
        refresh_player_gauges(*system, main.lock().get());
    }
    // The whole entry leaves first, stack included, to make room: a bag of 8 entries holds 7 while
    // the floor item is taken up.
    bag.entries.erase(bag.entries.begin() + bag_index);
    if (pick_up(underfoot.item, true, nullptr) != close) {
        // The pick-up failed: the bag is exactly as it was.
        data::bag().edit() = backup;
        return refused;
    }
    // The caller's copy gets the pick-up's identification too, so the message names the item as
    // the player now knows it.
    data::item_t picked = underfoot.item;
    if (auto player = system->get_player())
        logic::identify_on_pickup(*player, picked);
    // The old entry is laid down only after the pick-up succeeded, on the cell noted earlier.
    system->add_item(*laid.info, where, 6, laid);
    // One line names both: the item laid down, then the one taken up.
    data::battle_message_t line = data::expand_text_tags(135, 0);
    data::replace_item_tag(line, laid);
    data::replace_item_tag(line, picked);
    main_t::message_batch_t batch(*system);
    batch.serial = logic::rules_state().order_serial;
    batch.lines.push_back({line.text, false});
    batch.flush(nullptr);
    if (stay_open)
        *stay_open = false;
    return close_to_command;
}

result_id io_t::use_floor_object(const camp::floor_object_t& object)
{
    auto player = system->get_player();
    auto main_object = main.lock();
    auto trap = find_trap_underfoot(object.id);
    if (!player || !main_object || !trap)
        return refused;
    main_t::message_batch_t batch(*system);
    batch.serial = logic::rules_state().order_serial;
    // The object's own lines enter the batch before the trap is triggered with that same batch.
    batch.add_object_lines(*trap);
    const main_t::step_result_t step = main_object->trigger_trap(trap, player, batch, false);
    batch.close_with_wait(batch.flush(step.sequence));
    return close_all;
}

// The configuration menu's manual command: the battle shows its operation manual, and every menu
// closes so that the player sees it.
result_id io_t::hand_to_battle(const state_t& state, std::int32_t)
{
    auto main_object = main.lock();
    if (!main_object)
        return refused;
    // The menu's state is const, so the manual gets a copy of it to work on.
    inputter::state_t record = frame_of(state);
    main_object->open_manual(record);
    return close_all;
}

} // namespace tovel::battle
