/*
 * Turns a bag entry into an item unit ready to be thrown. The preparation resolves the throw
 * skill, the player, the entry and the effect skill before it changes anything, then places a copy
 * on the battle floor and finally takes the original out of the bag. The request is filled along
 * the way, so after a false return some of its fields may be set and only a true return makes it
 * usable.
 */
#include "battle/system/bag_throw.h"

#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/player.h"
#include "data/game_state.h"
#include "data/item_container.h"

namespace tovel::battle {

namespace {

constexpr int32_t default_throw_effect = 0x10000030;

const info::skillinf_t* exact_skill(int32_t id)
{
    const info::skillinf_t* s = tables::btSkill.find(id);
    // The id is compared again so that a row with another id is never taken for the one asked for.
    return s && s->id == id ? s : nullptr;
}

bool throwable(const info::unitinf_t& record)
{
    return record.throwable();
}

} // namespace

const info::skillinf_t* throw_skill_for_mode(int32_t use_mode)
{
    switch (use_mode) {
    case -1:
        return exact_skill(0x1000002B);
    case 0:
        return exact_skill(0x10000020);
    case 1:
        return exact_skill(0x10000029);
    case 2:
        return exact_skill(0x1000002A);
    default:
        return nullptr;
    }
}

const info::skillinf_t* throw_effect_skill(int32_t item_id, const unit::player_unit_t* player)
{
    int32_t chosen = default_throw_effect;
    if (const info::unitinf_t* row = tables::btUnit.find(item_id); row && row->id == item_id) {
        switch (row->kind) {
        case 6:
            chosen = 0x10000034;
            break;
        case 7:
            chosen = 0x10000031;
            break;
        case 8:
            chosen = 0x10000032;
            break;
        case 9:
            chosen = 0x10000033;
            break;
        case 10: {
            const uint32_t sub = uint32_t(row->base_id);
            if (sub == 0x21000060u || sub == 0x21000061u || sub == 0x21000064u || sub == 0x21000065u) {
                if (const info::skillinf_t* own = exact_skill(item_id))
                    return own;
            } else if (sub == 0x21000062u) {
                chosen = 0x10000035;
            } else if (sub == 0x21000063u) {
                // The low 16 bits of the item id, with bit 0x40 forced on, select the record: an
                // id ending in 0x0105 gives 0x10000145.
                chosen = int32_t(0x10000040u | (uint32_t(item_id) & 0xFFBFu));
            }
            break;
        }
        default:
            break;
        }
    }
    // The strong form lies 0x30 above the plain one, so 0x10000034 becomes 0x10000064. If that
    // record is missing, the plain one is tried next and then the default.
    if (player && player->has_passive(info::passive::strong_throw))
        if (const info::skillinf_t* strong = exact_skill(chosen + 0x30))
            return strong;
    if (const info::skillinf_t* s = exact_skill(chosen))
        return s;
    return exact_skill(default_throw_effect);
}

bool prepare_throw(system_t& battle, int32_t index, int32_t use_mode, throw_request_t& request)
{
    request.throw_skill = throw_skill_for_mode(use_mode);
    if (!request.throw_skill)
        return false;
    request.player = battle.get_player();
    if (!request.player)
        return false;
    data::item_container_t& bag = data::bag().ensure_decoded();
    if (index < 0 || size_t(index) >= bag.size())
        return false;
    data::item_t* entry = bag.begin() + index;
    // Here 0 from can_erase means the entry may go; any other value refuses the throw.
    if (bag.can_erase(entry) != 0 || !entry->info || !throwable(*entry->info))
        return false;
    request.effect_skill = throw_effect_skill(entry->id, request.player.get());
    if (!request.effect_skill)
        return false;
    data::item_container_t& edit = data::bag().edit();
    // The entry is looked up again by index so that the changes below act on the container
    // returned by edit().
    entry = edit.begin() + index;
    // This is a copy, so setting its count and owner leaves the bag entry alone. From a stack of
    // 5, one item flies and last is false.
    data::item_t one = *entry;
    if (!one.is_equipment())
        one.count = 1;
    const bool last = entry->stack_count() <= 1;
    const bool unequip = edit.can_unequip(entry) == 0;
    if (unequip)
        one.owner = 0;
    const stratum::grid_rect_t r = request.player->rect();
    request.item = battle.add_item(*entry->info, {r.x0, r.y0}, 6, one);
    if (!request.item)
        return false;
    // The bag changes only once the item is on the floor.
    // Equipment taken off for the throw: the player's sight and HP panel follow.
    if (unequip) {
        edit.unequip(entry);
        if (battle.view_hooks.refresh_player_gauges)
            battle.view_hooks.refresh_player_gauges();
    }
    // Removal comes after unequip, which still needs the entry in the bag.
    edit.remove_one(entry, last);
    request.counter = std::make_shared<int32_t>(0);
    return true;
}

} // namespace tovel::battle
