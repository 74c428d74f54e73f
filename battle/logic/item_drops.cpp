/*
 * Moves items out of the party's bag onto floor cells, or just clears who wears them, and writes
 * the result into the running order. The dropping effects share one path: choose a bag entry, find
 * a cell its record can enter, place a floor object, and only then erase the entry and keep a note
 * of the object. After the loop the notes become entries of the order's drop list, followed by the
 * log lines. Bag indexes shift as entries go, so each loop has its own way to keep them right.
 */
#include "battle/logic/item_drops.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/logic/action_entry.h"
#include "battle/logic/controllers.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/hit_tests.h"
#include "battle/logic/random.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/step_tests.h"
#include "battle/logic/target_sets.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc.h"
#include "data/battle_message.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/passives.h"
#include "foundation/platform/random.h"

namespace tovel::battle::logic {

namespace {

// A note of one placed object: its state after breakage (0 whole, -s part broke, +s all broke).
struct drop_note_t {
    int32_t state = 0;
    // Keeps the object reachable after breakage has taken it out of the cell index, since its
    // serial and id are still needed for the drop entry.
    std::shared_ptr<unit::litem_t> object;
    std::shared_ptr<int32_t> counter;
    stratum::grid_point_t cell;
};

// For i = 1 .. n-1: a uniform j in 0 .. i by rejection on the 31-bit outputs; swap when different.
template <typename T>
void shuffle31(xorshift32_t& engine, std::vector<T>& v)
{
    const uint32_t m = 0x7FFFFFFFu;
    for (size_t i = 1; i < v.size(); ++i) {
        const uint32_t k = uint32_t(i + 1);
        uint32_t r = 0;
        // Outputs from the last incomplete block of k are drawn again, or small remainders would
        // come up too often. For k = 3, m / k is 715827882, so 2147483646 and 2147483647 are
        // rejected; for k = 2 the block is complete and every output is accepted.
        do {
            r = engine();
        } while (!(r / k < m / k || m % k == k - 1));
        const size_t j = r % k;
        if (j != i)
            std::swap(v[i], v[j]);
    }
}

bool object_enterable(system_t& battle, const info::unitinf_t& record, stratum::grid_point_t cell)
{
    return cell_enterable(battle, cell, record.id, std::max(1, record.size), record.kind, false, nullptr);
}

// Has an effect once per order: the first struck unit fixes the origin, and later calls keep the
// existing list so that further drops are appended to it.
void ensure_drops(act::action_t& order, const unit::unit_t& struck)
{
    if (order.drops)
        return;
    order.drops = std::make_unique<act::action_t::item_drop_list_t>();
    const auto centre = stratum::grid_cell_centre(struck.rect());
    order.drops->origin[0] = centre.x;
    order.drops->origin[1] = centre.y;
    order.drops->origin_area = struck.rect();
}

void push_line(act::action_t& order, const shared_wstring& text)
{
    act::push_show_log_copy<4>(order, text);
}

// The name of a thing put into the message by its id class.
void put_name(data::battle_message_t& m, int32_t id)
{
    // The top byte selects the kind of tag: 0x02000005 gives 2 and goes to the item branch. An id
    // with a top byte above 8 leaves the message as it was.
    const uint32_t cls = uint32_t(id) >> 24;
    if (cls == 0)
        data::replace_unit_tag_by_side(m, uint32_t(id));
    else if (cls == 1)
        data::replace_object_tag(m, uint32_t(id));
    else if (cls >= 2 && cls <= 8) {
        const info::unitinf_t* r = tables::btUnit.find(id);
        data::item_t item(r && r->id == id ? r : nullptr, 2);
        item.id = id;
        data::replace_item_tag(m, item);
    }
}

} // namespace

// Works in three stages: place items picked in shuffled bag order, break some of the placed units,
// then report both in the order. It returns true once the unit has passed the opening tests and
// the guard, even if nothing could be dropped.
bool drop_items_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    if (subject.hit_state < 2 || !target.unit || !system)
        return false;
    unit::unit_t& struck = *target.unit;
    if (struck.hp() < 1.0 || !struck.data || struck.data->inert() || !struck.is_player())
        return false;
    const int32_t keep_hit = effect->drop_keep_hit();
    // The guard stops the loss in either case; with keep_hit at 0 the hit itself is also lowered
    // to state 1, below the 2 that apply asks for.
    if (struck.has_passive(info::passive::belongings_guard)) {
        if (keep_hit == 0)
            subject.hit_state = 1;
        return false;
    }
    system_t& battle = *system;
    data::item_container_t& bag = data::bag().edit();
    std::vector<size_t> order_of(bag.entries.size());
    for (size_t i = 0; i < order_of.size(); ++i)
        order_of[i] = i;
    {
        xorshift32_t engine = load_rule_engine(rule_stream::drop_items);
        shuffle31(engine, order_of);
        store_rule_engine(rule_stream::drop_items, engine);
    }
    const int32_t lo = effect->drop_min();
    const int32_t hi = effect->drop_max();
    // The width is computed in 64 bits so that a wide range cannot overflow. With 2 and 4 the draw
    // is over 3 values and 2 is added back; when the minimum is not below the maximum it is taken
    // as is and no random number is used.
    int32_t left = lo < hi ? int32_t(xorshift128_below(uint32_t(int64_t(hi) - lo + 1)) + uint32_t(lo)) : lo;
    // A number of 0 or less drops without a limit.
    if (left <= 0)
        left = INT32_MAX;
    std::vector<drop_note_t> notes;
    for (size_t n = 0; n < order_of.size() && left > 0; ++n) {
        const size_t index = order_of[n];
        data::item_container_t& now = data::bag().edit();
        if (index >= now.entries.size())
            continue;
        const data::item_t e = now.entries[index];
        // Worn equipment and entries without a record are passed over without using up the number
        // to drop.
        if ((e.is_equipment() && e.owner != 0) || !e.info)
            continue;
        const cell_search_t found = nearest_passable_neighbour(
            {struck.x, struck.z}, struck.dir, [](int i, int d) { return spiral_offset(i, d); },
            [&](stratum::grid_point_t c) { return object_enterable(battle, *e.info, c); }, 1, nullptr);
        if (!found.found)
            continue; // no landing cell: it stays in the bag
        const std::shared_ptr<unit::litem_t> placed = battle.add_item(*e.info, found.point, 6, e);
        if (!placed)
            continue; // refused by the battle: it stays in the bag
        notes.push_back({0, placed, std::make_shared<int32_t>(0), found.point});
        now.entries.erase(now.entries.begin() + std::ptrdiff_t(index));
        // Closes the gap the erase left: after entry 2 goes, a pending index 5 must become 4,
        // while 0 and 1 still hold.
        for (size_t& later : order_of)
            if (later > index)
                --later;
        --left;
    }
    if ((keep_hit == 0 || data->source_serial != 0) && struck.data->voiced() && (order->run_flags & 1))
        subject.trigger_types.push_back(13);
    if (notes.empty())
        return true;

    std::vector<size_t> breakable;
    for (size_t i = 0; i < notes.size(); ++i) {
        const info::unitinf_t* r = notes[i].object->data;
        if (!r || !category_is_61_or_65(*r))
            continue;
        // Each unit of a stack gets its own entry, so a stack of 3 is hit more readily than a
        // single item and can lose several units. Equipment counts as one.
        const int32_t units = notes[i].object->item.is_equipment() ? 1 : std::max(notes[i].object->item.count, 1);
        for (int32_t k = 0; k < units; ++k)
            breakable.push_back(i);
    }
    const int32_t broken = breakable.empty() ? 0 : broken_item_count(int32_t(breakable.size()));
    if (broken > 0) {
        xorshift32_t copy = load_rule_engine(rule_stream::forget_map_drop);
        // The stored stream moves on by exactly one step while the shuffle runs on a copy, so the
        // number of draws made here does not affect later users of the stream.
        xorshift32_t stored = copy;
        stored();
        store_rule_engine(rule_stream::forget_map_drop, stored);
        shuffle31(copy, breakable);
        for (int32_t k = 0; k < broken && size_t(k) < breakable.size(); ++k) {
            drop_note_t& note = notes[breakable[size_t(k)]];
            if (note.state > 0)
                continue;
            data::item_t& item = note.object->item;
            // Traced for a stack of 3 that is hit three times: the count goes to 2 and then 1 with
            // state -1 and -2, and the third hit removes the object from the index and turns the
            // state into 3.
            if (!item.is_equipment() && item.count > 1) {
                item.count -= 1;
                note.state -= 1;
            } else {
                battle.cell_index.erase_serial(note.object->serial);
                battle.drop_object_cells();
                note.state = std::abs(note.state) + 1;
            }
        }
    }
    ensure_drops(*order, struck);
    for (const drop_note_t& note : notes) {
        act::action_t::item_drop_t d;
        d.object = uint32_t(note.object->serial);
        d.floor_object = note.object;
        d.counter = note.counter;
        d.cell = note.cell;
        // The magnitude picks the text, which carries a number only above 1, and the sign picks
        // the result: 1 when nothing is left of the object, 2 when a reduced stack remains.
        if (note.state != 0) {
            const int32_t s = std::abs(note.state);
            data::battle_message_t m = data::expand_text_tags(s > 1 ? 251 : 250, 0);
            put_name(m, note.object->item.id);
            if (s > 1)
                data::replace_num_tag(m, s);
            d.result = note.state > 0 ? 1 : 2;
            d.text = make_shared_wstring(m.text);
        }
        order->drops->items.push_back(std::move(d));
    }
    struck.invalidate_cache();
    push_line(*order, make_shared_wstring(data::expand_text_tags(109, 0).text));
    return true;
}

bool drop_or_unequip_t::is_hit(unit_snapshot_t& target)
{
    return target.unit && unequip_miss_test(*this, *this, target) == 0;
}

// Only the first player target counts: if it is missed, no later target is tried. The result is
// true on each path, so the caller cannot tell from it whether a piece fell.
bool drop_equip_t::compute(snapshot_list_t& targets)
{
    snapshot_ptr first;
    for (const snapshot_ptr& t : targets)
        if (t && t->unit && t->unit->is_player()) {
            first = t;
            break;
        }
    if (!first || !is_hit(*first) || !system)
        return true;
    unit::unit_t& struck = *first->unit;
    system_t& battle = *system;
    const int32_t mask = effect->equipment_slots();
    auto* npc = dynamic_cast<unit::npc_unit_t*>(user->unit);
    const bool scatter = effect->scatters_equipment() && npc;
    std::vector<stratum::grid_point_t> candidates;
    std::vector<drop_note_t> notes;
    std::vector<shared_wstring> lines;
    data::item_container_t& bag = data::bag().edit();
    // Walking from the end keeps the remaining indexes valid, as an erase moves only entries
    // already visited.
    for (size_t back = bag.entries.size(); back-- > 0;) {
        data::item_container_t& now = data::bag().edit();
        if (back >= now.entries.size())
            continue;
        const data::item_t e = now.entries[back];
        const int32_t k = e.record_kind();
        // Kinds 7 to 9 map to mask bits 0 to 2, so kind 8 needs mask value 2.
        if (!e.is_equipment() || e.owner != struck.data_id() || !e.info || k < 7 || k > 9 || e.is_locked_on_owner() ||
            !(mask & (1 << (k - 7))))
            continue;
        stratum::grid_point_t cell;
        bool found = false;
        if (!scatter) {
            const cell_search_t c = find_free_cell_spiral(
                {struck.x, struck.z}, user->unit ? user->unit->dir : 0, [](int i, int d) { return spiral_offset(i, d); },
                [&](stratum::grid_point_t p) { return object_enterable(battle, *e.info, p); });
            found = c.found;
            cell = c.point;
        } else {
            if (candidates.empty() && battle.floor_view.cells) {
                const int32_t w = battle.floor_view.cells->width();
                const int32_t h = battle.floor_view.cells->height();
                std::vector<int> weighted;
                std::vector<stratum::grid_point_t> cells;
                for (int32_t y = 1; y < h; ++y)
                    for (int32_t x = 1; x < w; ++x)
                        cells.push_back({x, y});
                std::vector<int> index(cells.size());
                for (size_t i = 0; i < index.size(); ++i)
                    index[i] = int(i);
                // A copy, so the controller's own generator does not advance.
                xorshift64_t copy = get_ai(*npc).rng[2];
                shuffle_ints_xorshift64(copy, index);
                // Distances 1 to 3 rank by themselves, the struck unit's own cell comes after them
                // and farther cells last: distances 0, 2 and 7 give 4, 2 and 5. The stable sort
                // keeps the shuffled order among equals.
                auto weight = [&](const stratum::grid_point_t& p) {
                    const int32_t d = point_distance(p, {struck.x, struck.z});
                    return d == 0 ? 4 : d <= 3 ? d : 5;
                };
                std::stable_sort(index.begin(), index.end(),
                                 [&](int a, int b) { return weight(cells[size_t(a)]) < weight(cells[size_t(b)]); });
                for (int i : index)
                    candidates.push_back(cells[size_t(i)]);
            }
            for (auto it = candidates.begin(); it != candidates.end(); ++it)
                if (cell_enterable(battle, *it, e.id, std::max(1, e.info->size), e.info->kind, false, nullptr)) {
                    cell = *it;
                    found = true;
                    candidates.erase(it);
                    break;
                }
        }
        if (!found)
            continue;
        data::item_t& worn = data::bag().edit().entries[back];
        if (worn.owner != 0) {
            worn.owner = 0;
            data::on_items_changed();
        }
        // Copied after the owner is cleared, so the floor object is created from an unworn item.
        const data::item_t off = worn;
        const std::shared_ptr<unit::litem_t> placed = battle.add_item(*off.info, cell, 6, off);
        if (!placed)
            continue;
        notes.push_back({0, placed, std::make_shared<int32_t>(0), cell});
        data::battle_message_t m = data::expand_text_tags(226, 0);
        data::replace_item_tag(m, off);
        if (!m.text.empty())
            lines.push_back(make_shared_wstring(m.text));
        data::item_container_t& after = data::bag().edit();
        after.entries.erase(after.entries.begin() + std::ptrdiff_t(back));
    }
    if (notes.empty())
        return true;
    ensure_drops(*order, struck);
    for (const drop_note_t& note : notes) {
        act::action_t::item_drop_t d;
        d.object = uint32_t(note.object->serial);
        d.flag_a = 1;
        d.flag_b = 1;
        d.floor_object = note.object;
        d.counter = note.counter;
        d.cell = note.cell;
        order->drops->items.push_back(std::move(d));
    }
    struck.invalidate_cache();
    for (const shared_wstring& line : lines)
        push_line(*order, line);
    data::set_signed_value(40, 1);
    return true;
}

// Entries are neither moved nor erased here, so the pointer found for a slot stays usable while
// that slot is processed. Unlike the dropping effects, it returns false when nothing came off.
bool unequip_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    if (subject.hit_state < 2 || !target.unit || !is_hit(target) || !target.unit->is_player())
        return false;
    unit::unit_t& struck = *target.unit;
    const int32_t mask = effect->equipment_slots();
    data::item_container_t& bag = data::bag().edit();
    std::vector<shared_wstring> lines;
    bool taken_off = false;
    for (int32_t i = 0; i < 3; ++i) {
        if (!(mask & (1 << i)))
            continue;
        data::item_t* e = nullptr;
        for (data::item_t& item : bag.entries)
            if (item.is_equipment() && item.owner == struck.data_id() && item.record_kind() == 7 + i) {
                e = &item;
                break;
            }
        if (!e || bag.can_unequip(e) != 0)
            continue;
        data::battle_message_t m = data::expand_text_tags(233, 0);
        data::replace_item_tag(m, *e);
        if (!m.text.empty())
            lines.push_back(make_shared_wstring(m.text));
        if (e->owner != 0) {
            e->owner = 0;
            data::on_items_changed();
        }
        taken_off = true;
    }
    // A piece taken off counts even when its battle text is missing.
    if (!taken_off)
        return false;
    struck.invalidate_cache();
    for (const shared_wstring& line : lines)
        push_line(*order, line);
    return true;
}

} // namespace tovel::battle::logic
