// The rewards after a boss: equipment of the player's weapon types, armour, accessories and
// tools around a cell from the difficulty's drop tables at the reward depth, bonus items by
// chance, then the boss's kotodama or a youkon amount; and the reward chances of defeated units.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <set>

#include "battle/logic/grid_geometry.h"
#include "battle/logic/random.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/step_tests.h"
#include "battle/system/fill_fields.h"
#include "battle/system/fill_items.h"
#include "battle/system/landing.h"
#include "battle/system/system.h"
#include "data/btText.h"
#include "data/drops.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/item.h"
#include "data/item_names.h"
#include "data/item_rolls.h"
#include "data/tuning.h"
#include "data/valets.h"

namespace tovel::battle {

namespace {

// Percentages indexed by the variant after it is clamped to 0 or 1. Multiplied by 0.01 they give
// 1.0, which youkon_chance takes as a hit without drawing a number.
constexpr double boss_chances[2] = {100.0, 100.0};

struct reward_slot_t {
    // Equal new entries of one row count once: a slot fills up with different items.
    std::set<data::item_t, data::item_entry_less> items;
    // Refreshed between rounds, not on insertion, so a slot can gather more entries than its quota
    // within one round.
    bool wants_more = true;
    int32_t quota = 0;
};

struct reward_context_t {
    system_t* battle = nullptr;
    // Their weapon types define slots 0 to 2. A null row is skipped and its slot stays empty.
    const info::unitinf_t* weapon_rows[3] = {nullptr, nullptr, nullptr};
    int32_t weapons = 1;
    bool exclude = false;
    reward_slot_t slots[8];
};

// The slot of an item row: weapons by the reward rows' type, armour 3, accessories 4, tools by
// their group.
int32_t reward_slot_of(const reward_context_t& c, const info::unitinf_t& row)
{
    switch (row.kind) {
    case 7:
        // Only the first c.weapons rows are compared, and the first match wins. A weapon of a type
        // the player does not use gets -1 and is never offered.
        for (int32_t i = 0; i < c.weapons; ++i)
            if (c.weapon_rows[i] && c.weapon_rows[i]->unit.weapon_types == row.weapon_type())
                return i;
        return -1;
    case 8:
        return 3;
    case 9:
        return 4;
    case 10:
        switch (uint32_t(row.base_id)) {
        case 0x21000060u:
        case 0x21000064u:
            return 5;
        case 0x21000061u:
        case 0x21000065u:
            return 6;
        case 0x21000062u:
            return 7;
        default:
            return -1;
        }
    default:
        return -1;
    }
}

// One chance for one drop row. The roll comes before the row lookup and the filters, so neither
// exclude nor a full slot changes how many rolls a pass makes.
void offer_reward_row(reward_context_t& c, const info::droppedinf_t& drop, int32_t depth)
{
    // The top byte of the id selects the accepted classes: 0x03000010 >> 24 is 3 and goes on,
    // while 0x05000010 gives 5 and leaves before a roll is made.
    const uint32_t top = uint32_t(drop.id) >> 24;
    if (top != 2 && top != 3 && top != 4 && top != 6)
        return;
    if (!logic::bernoulli_xorshift64(c.battle->generators.ritem, data::drop_weight(drop, depth)))
        return;
    const info::unitinf_t* row = tables::btUnit.find(drop.id);
    if (!row || (c.exclude && row->not_transferable()) || row->never_a_reward())
        return;
    const int32_t slot = reward_slot_of(c, *row);
    if (slot < 0 || !c.slots[slot].wants_more)
        return;
    c.slots[slot].items.insert(data::item_t(row, 0));
}

// One pass over both drop tables. An enabled row of the difficulty's table replaces shared rows
// with the same id, even when its own roll fails; a disabled row is not recorded as seen, so the
// shared row still gets its chance.
void fill_reward_slots(reward_context_t& c)
{
    const info::floorinf_t* item_row = c.battle->item_floor_record();
    const int32_t depth = item_row ? item_row->floor_level : c.battle->floor_info.depth;
    const int32_t difficulty = c.battle->difficulty ? c.battle->difficulty->id : 0;
    std::set<int32_t> seen;
    tables::drop_table_t& own = data::difficulty_drop_table(difficulty);
    for (const info::droppedinf_t* d = own.begin(); d != own.end(); ++d)
        if (data::difficulty_row_enabled(*d)) {
            offer_reward_row(c, *d, depth);
            seen.insert(d->id);
        }
    tables::drop_table_t& shared = data::kind_drop_table();
    for (const info::droppedinf_t* d = shared.begin(); d != shared.end(); ++d)
        if (!seen.count(d->id))
            offer_reward_row(c, *d, depth);
}

// The middle cell of the floor's first room (x0 + (x1 - x0 - 1) / 2, a cell of the room);
// 0 on a floor without rooms.
stratum::grid_point_t first_room_middle(const logic::floor_cells_t* floor)
{
    if (!floor || floor->room_count() < 1)
        return {0, 0};
    // The bounds start inverted so that the first cell of room 1 sets all four. x1 and y1 lie one
    // past the last cell, and x0 still at INT_MAX after the scan means no cell belonged to the
    // room.
    int32_t x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    const int32_t w = floor->width();
    for (int32_t i = 0; i < w * floor->height(); ++i)
        if (floor->cell_at_index(i).room == 1) {
            x0 = std::min(x0, i % w);
            y0 = std::min(y0, i / w);
            x1 = std::max(x1, i % w + 1);
            y1 = std::max(y1, i / w + 1);
        }
    if (x0 == INT_MAX)
        return {0, 0};
    // Columns 4 to 8 give x0 = 4 and x1 = 9, so the middle is 4 + 4 / 2 = 6. With columns 4 to 7
    // the division rounds down and gives 5.
    return {x0 + (x1 - x0 - 1) / 2, y0 + (y1 - y0 - 1) / 2};
}

} // namespace

// Completes an item already added to the battle: rolls its properties, settles its position and
// queues its name as footer text. False comes back only for a null item, which lets the caller try
// another one.
bool system_t::finish_reward_item(const std::shared_ptr<unit::litem_t>& item, const info::floorinf_t* floor_row,
                                  data::item_generators_t& props)
{
    if (!item)
        return false;
    data::item_t& entry = item->item;
    const int32_t stack = entry.info ? entry.info->item.stack_init : 1;
    data::setup_new_item(entry, floor_row, props, difficulty ? difficulty->id : 0, stack, -1, 2);
    relocate_unit(*this, item, nullptr, 0.0);
    // An item without a name keeps the footer its actor was made with.
    const tovel::shared_wstring name = data::compose_text(entry, 0, 3, 8, 3, 8, false, false, false);
    const wchar_t* text = name.c_str();
    if (!text || !*text)
        return true;
    fill_command_t footer;
    footer.name = "footer_text";
    footer.values = {double(item->serial)};
    footer.text = text;
    footer.container = 1;
    footer.after_queued = true;
    push_fill_command(std::move(footer));
    return true;
}

int32_t system_t::add_reward_items(int32_t x, int32_t y, int32_t direction, int32_t kotodama, bool exclude, float bonus)
{
    // These generators are copied here and put back at the end, so the number of rewards rolled
    // does not shift later draws from them.
    const Xorshift::xorshift_t<64> saved_item = generators.ritem;
    Xorshift::xorshift_t<64> saved_props[4];
    std::copy(std::begin(generators.racqs), std::end(generators.racqs), saved_props);

    const stratum::grid_point_t middle = first_room_middle(floor_view.cells);
    // INT_MIN in either coordinate asks for the room's middle on that axis alone; the other
    // coordinate is still used as given.
    const stratum::grid_point_t position{x == INT_MIN ? middle.x : x, y == INT_MIN ? middle.y : y};
    if (direction < 0 || direction > 7)
        direction = 4;

    reward_context_t c;
    c.battle = this;
    c.exclude = exclude;
    c.weapon_rows[0] = tables::btUnit.find(10);
    c.weapon_rows[1] = tables::btUnit.find(20);
    c.weapon_rows[2] = tables::btUnit.find(30);
    c.weapons = std::clamp(data::signed_value_at(data::weapon_count), 1, 3);
    // Both tables are picked by weapons - 1, hence the clamp to 1..3. An order names each slot as
    // often as its quota: with one weapon type, slot 0 has quota 3 and appears three times. Change
    // the two together.
    static const int32_t quotas[3][8] = {{3, 0, 0, 2, 1, 1, 1, 1}, {3, 3, 0, 2, 1, 0, 0, 0}, {2, 2, 2, 2, 1, 0, 0, 0}};
    static const int32_t orders[3][9] = {
        {4, 5, 6, 0, 0, 0, 7, 3, 3}, {4, 1, 1, 0, 0, 0, 1, 3, 3}, {4, 1, 1, 0, 0, 2, 2, 3, 3}};
    for (int32_t s = 0; s < 8; ++s) {
        c.slots[s].quota = quotas[c.weapons - 1][s];
        c.slots[s].wants_more = true;
    }
    // Each round rolls the tables again for slots still short of their quota. The cap of 100 ends
    // the loop when a slot cannot be filled, for example because too few different items exist;
    // that slot then yields fewer rewards.
    for (int32_t round = 0; round < 100; ++round) {
        fill_reward_slots(c);
        bool more = false;
        for (reward_slot_t& slot : c.slots) {
            slot.wants_more = int32_t(slot.items.size()) < slot.quota;
            more = more || slot.wants_more;
        }
        if (!more)
            break;
    }

    const info::floorinf_t* item_row = item_floor_record();
    data::item_generators_t props = battle_item_generators(*this);
    // Searches outwards from the origin, beginning at the start direction, for a cell this item
    // can enter. False means that no cell was found or the item could not be added.
    auto place_around = [&](const data::item_t& entry, stratum::grid_point_t origin, int32_t start) {
        if (!entry.info)
            return false;
        const info::unitinf_t& record = *entry.info;
        auto enterable = [&](stratum::grid_point_t p) {
            return logic::cell_enterable(*this, p, record.id, std::max(1, record.size), record.kind, false, nullptr);
        };
        const logic::cell_search_t found = logic::find_free_cell_spiral(origin, start, logic::spiral_offset, enterable);
        if (!found.found)
            return false;
        return finish_reward_item(add_item(record, found.point, 3, entry), item_row, props);
    };
    for (int32_t index : orders[c.weapons - 1]) {
        if (index < 0 || index >= 8)
            continue;
        auto& items = c.slots[index].items;
        // One entry of the order places at most one item. An item that cannot be placed is
        // discarded and the slot's next one is tried. The entry is copied first because erase
        // destroys the element in the set.
        while (!items.empty()) {
            const data::item_t entry = *items.begin();
            items.erase(items.begin());
            if (place_around(entry, position, direction))
                break;
        }
    }

    const info::floorinf_t* floor_row = current_floor_row();
    // The bonus argument only opens this step; the chance itself comes from the difficulty record,
    // at index 124 for variant 0 and 128 for variant 1.
    if (double(bonus) >= double(FLT_EPSILON) && floor_row) {
        double chance = difficulty_float(difficulty, 124 + size_t(floor_variant(floor_row)) * 4);
        auto add_bonus = [&] {
            const info::unitinf_t* record = tables::btUnit.find(bonus_a_ids[logic::xorshift64_below(generators.ritem, 8)]);
            if (record)
                place_around(data::item_t(record, 2), position, direction);
        };
        if (chance > 0.0) {
            if (chance > 0.9999) {
                // The whole part gives certain items and the rest is rolled: 2.3 places two and
                // leaves 0.3. The small addition absorbs rounding, so 0.99995 counts as 1 and
                // leaves 0 after the max.
                const int32_t k = int32_t(std::floor(chance + 0.00015));
                for (int32_t i = 0; i < k; ++i)
                    add_bonus();
                chance = std::max(0.0, chance - double(k));
            }
            if (chance > 0.0) {
                if (logic::bernoulli_xorshift64(generators.ritem, chance))
                    add_bonus();
            } else {
                generators.ritem();
            }
        }
    }

    int32_t result = 0;
    // The result carries two kinds of reward: a positive value is taken from bits 20 to 23 of the
    // text id, so 0x00300000 gives 3, and a negative one is a youkon amount. A kotodama text rules
    // out the youkon.
    const uint32_t text_id = kotodama != 0 ? kotodama_reward(kotodama, true) : 0;
    if (text_id != 0) {
        result = int32_t((text_id >> 20) & 0xF);
    } else if (youkon_chance(true, 0) != 0) {
        if (const info::floorinf_t* reward_row = reward_floor_record()) {
            const int32_t amount = floor_sbyte(*reward_row, 85);
            if (amount > 0)
                result = -amount;
        } else {
            result = -1;
        }
    }
    generators.ritem = saved_item;
    std::copy(std::begin(saved_props), std::end(saved_props), generators.racqs);
    return result;
}

uint32_t system_t::kotodama_reward(int32_t value, bool boss)
{
    // Integer division clears the last decimal digit, so 1234 belongs to group 1230. A missing
    // query, an empty answer or a nonzero answer ends without a reward.
    const int32_t group = value / 10 * 10;
    const std::optional<int32_t> opened =
        script_queries.opened_kotodama ? script_queries.opened_kotodama(group) : std::optional<int32_t>();
    if (!opened || *opened != 0)
        return 0;
    const uint32_t id = data::battle_text_id(uint32_t(group), 1);
    if (id == 0 || data::battle_text_wide(data::get_battle_text(1, id)).length() == 0)
        return 0;
    // A boss needs no roll: its switch alone decides, and the drop stream is left untouched.
    if (boss)
        return reward_switches[1] ? id : 0;
    if (!reward_switches[0])
        return 0;
    xorshift32_t engine = logic::load_rule_engine(logic::rule_stream::drop_items);
    // Two outcomes keep the advanced engine, a failed roll and a success. A unit marked
    // no_kotodama gets the state from before the roll back, so it leaves no trace in the stream.
    const xorshift32_t before = engine;
    if (!logic::bernoulli_xorshift32(engine, tuning::kotodama_chance())) {
        logic::store_rule_engine(logic::rule_stream::drop_items, engine);
        return 0;
    }
    const info::unitinf_t* row = tables::btUnit.find(group);
    if (!row)
        row = tables::btUnit.find(value);
    if (row && row->no_kotodama()) {
        logic::store_rule_engine(logic::rule_stream::drop_items, before);
        return 0;
    }
    logic::store_rule_engine(logic::rule_stream::drop_items, engine);
    return id;
}

// Returns 0 for nothing, 1 for a normal hit and 2 for a boss hit, the kinds youkon_amount accepts.
// The limit, the switch and the floor row are checked before the engine is loaded.
int32_t system_t::youkon_chance(bool boss, int32_t variant)
{
    const info::floorinf_t* row = reward_floor_record();
    if (data::signed_value_at(4) >= data::youkon_limit() || !reward_switches[boss ? 3 : 2] || !row)
        return 0;
    const int32_t b = std::clamp(variant, 0, 1);
    const double chance = (boss ? boss_chances[b] : double(floor_float(*row, 76 + size_t(b) * 4))) * 0.01;
    xorshift32_t engine = logic::load_rule_engine(logic::rule_stream::drop_items);
    // A number is drawn only for a chance strictly between 0 and 1. A floor value of 25 becomes
    // 0.25 and hits when the drawn number is below it.
    bool hit = chance >= 1.0;
    if (!hit && chance > 0.0) {
        hit = chance > logic::xorshift32_canonical(engine);
        logic::store_rule_engine(logic::rule_stream::drop_items, engine);
    }
    return hit ? (boss ? 2 : 1) : 0;
}

int32_t system_t::youkon_amount(int32_t kind)
{
    if (kind == 0)
        return 0;
    const info::floorinf_t* row = reward_floor_record();
    if (!row)
        return 1;
    return floor_sbyte(*row, kind == 2 ? 85 : 84);
}

// Tells whether this unit counts as a boss capture. For units captured by group the answer is true
// once, for the last member standing, and that call records the group, so asking again gives
// false.
bool system_t::capture_group_check(const unit::unit_t& unit)
{
    if (!(second_flag_byte(unit) & 0x02))
        return false;
    if (!unit.data || !unit.data->captured_by_group())
        return true;
    const int32_t group = unit.data->id / 10 * 10;
    if (captured_groups.count(group))
        return false;
    // Another living member of the same group, with no bit set in its first flag byte, postpones
    // the capture. The group is not recorded in that case.
    for (const auto& [serial, other] : units)
        if (other && other.get() != &unit && first_flag_byte(*other) == 0 && is_alive(*other) && other->data &&
            other->data->id / 10 * 10 == group)
            return false;
    captured_groups.insert(group);
    return true;
}

int32_t system_t::youriki_chance(int32_t id, const unit::unit_t& unit, int32_t variant)
{
    const info::unitinf_t* row = id != 0 ? tables::btUnit.find(id) : nullptr;
    if (!row || row->earns_no_youriki())
        return 0;
    if (data::valet_youriki(id) >= data::youriki_limit())
        return 0;
    // The early exits above come first, so a unit that can earn nothing does not use up its group.
    // Special units skip the group check through the short circuit.
    const bool boss = is_special_unit(unit) || capture_group_check(unit);
    if (!reward_switches[boss ? 5 : 4])
        return 0;
    const info::floorinf_t* capture = capture_floor_record();
    if (!capture)
        return 0;
    const int32_t b = std::clamp(variant, 0, 1);
    const double chance = (boss ? boss_chances[b] : double(floor_float(*capture, 76 + size_t(b) * 4))) * 0.01;
    // The roll uses the capture stream, separate from the drop_items stream of the kotodama and
    // youkon rolls.
    if (!logic::rule_roll_pair(logic::rule_stream::capture, chance, false))
        return 0;
    return boss ? 2 : 1;
}

} // namespace tovel::battle
