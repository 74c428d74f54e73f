/*
 * Turns unidentified items into identified ones by rewriting the appraisal bits in their flags.
 * One walk does the work: it goes over the floor items first, handing each accepted one to a
 * callback, and then silently over the items enemies carry. The entry points for an action wrap
 * that walk with a callback that queues footers on the order, so the order only has to outlive the
 * call.
 */
#include "battle/logic/identify_items.h"

#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/suborders.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/lower.h"
#include "data/game_state.h"
#include "data/item.h"
#include "data/item_container.h"
#include "data/item_names.h"

namespace tovel::battle::logic {

namespace {

uint32_t appraisal_state(const data::item_t& item)
{
    return item.flags & data::item_appraisal_mask;
}

// The old state is cleared before the new one is set, so no earlier mark is left beside it.
void mark_identified(data::item_t& item)
{
    item.flags = (item.flags & ~data::item_appraisal_mask) | data::item_identified;
}

} // namespace

bool item_unidentified(const data::item_t& item)
{
    if (item.id == 0)
        return true;
    const uint32_t state = appraisal_state(item);
    if (state == data::item_unidentified)
        return true;
    // With no mark set the record decides; an item without a record counts as unidentified because
    // nothing says its kind is known.
    if (state == 0)
        return !item.info || !item.info->identified_by_default();
    return false;
}

void identify_floor_items(system_t& battle, act::action_t& order, const item_id_test_t& accept)
{
    identify_floor_items_to(
        battle,
        [&order](unit::litem_t& item, const info::unitinf_t*) {
            auto footer = std::make_unique<act::footer_so>();
            footer->unit = uint32_t(item.serial);
            footer->text = identified_item_label(item);
            order.suborders.push_back(std::move(footer));
        },
        accept);
}

void identify_floor_items_to(system_t& battle, const identified_item_notify_t& notify, const item_id_test_t& accept)
{
    // The entries are copied first: nothing here changes the index, but a footer's name is
    // composed from the item as it stands after marking.
    std::vector<std::shared_ptr<unit::litem_t>> items;
    for (const unit::cell_index_t::entry_t& e : battle.cell_index.entries())
        if (auto item = std::dynamic_pointer_cast<unit::litem_t>(e.object))
            items.push_back(item);
    // The shared pointers keep each item alive through notify, even if the callback drops it from
    // the index.
    for (const auto& item : items) {
        if (!item_unidentified(item->item) || !accept(item->item.id))
            continue;
        if (item->item.id != 0)
            mark_identified(item->item);
        notify(*item, item->item.info);
    }
    std::vector<std::shared_ptr<unit::unit_t>> units;
    for (const auto& [serial, u] : battle.units)
        if (u)
            units.push_back(u);
    for (const auto& u : units) {
        auto* enemy = dynamic_cast<unit::enemy_unit_t*>(u.get());
        if (!enemy)
            continue;
        // Enemy items are marked without a notify call, and the callback returns false even after
        // marking so that the walk goes on to the enemy's other items.
        enemy->any_item_mut([&](data::item_t& item) {
            if (!item_unidentified(item) || !accept(item.id) || item.id == 0)
                return false;
            mark_identified(item);
            return false;
        });
    }
}

tovel::shared_wstring identified_item_label(const unit::litem_t& item)
{
    return data::compose_text(item.item, 0, 3, 8, 3, 8, false, false, false);
}

bool bag_holds_item(int32_t item_id)
{
    for (const data::item_t& entry : data::bag().ensure_decoded().entries)
        if (entry.id == item_id)
            return true;
    return false;
}

void appraise_ids_now(system_t& battle, act::action_t& order, const std::set<int32_t>& ids)
{
    identify_floor_items(battle, order, [&ids](int32_t id) { return ids.count(id) != 0; });
}

} // namespace tovel::battle::logic
