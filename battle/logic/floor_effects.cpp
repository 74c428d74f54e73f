/*
 * Carries out four floor and equipment effects at the moment an action is computed, each writing
 * its result straight into the battle state or the bag. Detection and jamming share two stores of
 * bits: a permanent word, and a list of timed entries holding turns and bits. After changing
 * either store they recompute the switches and queue a marker refresh, so the markers show the
 * union of both. Refining and appending find the user's worn items by index, edit them through the
 * bag's accessor and log what changed. Everything the player sees leaves as sub-orders of the
 * action's order.
 */
#include "battle/logic/floor_effects.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/order_makers.h"
#include "battle/act/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/system/battle_state.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/battle_message.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/item_rolls.h"
#include "data/passives.h"
#include "data/tuning.h"

namespace tovel::battle::logic {

namespace {

constexpr uint32_t text_pair = 303;
constexpr uint32_t text_middle = 304;
constexpr uint32_t text_last = 305;
// A turn count equal to this value means no expiry; anything smaller becomes a timed entry.
constexpr int32_t permanent_turns = 0x7fffffff;

std::wstring battle_text(uint32_t id)
{
    return data::expand_text_tags(id, 0).text;
}

// Call this after the permanent word and the timed list have their new values, since both the
// recomputation and the marker word are taken from them here.
void recompute_and_mark(system_t& battle, act::action_t& order)
{
    battle.battle_state.recompute_switches();
    auto so = std::make_unique<act::update_marker_t>();
    so->set_state = true;
    so->state = int32_t(floor_marker_word(battle.battle_state));
    so->reveal = (data::dungeon_record().get().floor_flags & 1u) != 0;
    so->delay = NAN;
    order.suborders.push_back(std::move(so));
}

void push_line(act::action_t& order, const data::battle_message_t& m)
{
    tovel::shared_wstring line = make_shared_wstring(m.text);
    if (!line.empty())
        act::push_show_log<4>(order, line);
}

// The bag's equipment of the record kind that the unit wears, by index.
std::vector<size_t> owned_of_kind(const data::item_container_t& bag, int32_t kind, int32_t owner_id)
{
    // Indices are returned, not references, because callers search through get() but must write
    // through edit().
    std::vector<size_t> out;
    for (size_t i = 0; i < bag.entries.size(); ++i) {
        const data::item_t& item = bag.entries[i];
        if (item.record_kind() == kind && item.wearer() == owner_id)
            out.push_back(i);
    }
    return out;
}

} // namespace

std::wstring join_by_pattern(const std::wstring& pattern, const std::wstring& first, const std::wstring& second)
{
    // Inserted parts are not scanned again, so a "%s" inside first or second stays as text. For
    // example "%s, %s" with A and B gives "A, B".
    std::wstring out;
    int places = 0;
    for (size_t i = 0; i < pattern.size() && out.size() < joined_text_limit; ++i) {
        if (places < 2 && pattern[i] == L'%' && i + 1 < pattern.size() && pattern[i + 1] == L's') {
            out += places == 0 ? first : second;
            ++places;
            ++i;
            continue;
        }
        out += pattern[i];
    }
    // The loop tests the length only before each addition, so a long inserted part can overshoot
    // the limit and is cut here.
    if (out.size() > joined_text_limit)
        out.resize(joined_text_limit);
    return out;
}

std::wstring floor_effect_names(uint32_t bits)
{
    // Bit 3 takes the place of bit 4 in the text: 0x18 yields only text 308.
    if ((bits & 0x08u) && (bits & 0x10u))
        bits &= ~0x10u;
    // The table's order is the order of the names in the message, not the order of the bits.
    static const std::pair<uint32_t, uint32_t> order[] = {{0x02u, 306}, {0x04u, 307}, {0x10u, 309},
                                                          {0x08u, 308}, {0x20u, 310}, {0x40u, 311}};
    std::vector<std::wstring> names;
    for (const auto& [bit, text] : order)
        if (bits & bit)
            names.push_back(battle_text(text));
    if (names.empty())
        return {};
    if (names.size() == 1)
        return names[0].substr(0, joined_text_limit);
    if (names.size() == 2)
        return join_by_pattern(battle_text(text_pair), names[0], names[1]);
    // Three or more names fold from the left. With A, B, C and D the middle pattern joins A with
    // B, then that with C, and the last pattern adds D.
    std::wstring joined = names[0].substr(0, joined_text_limit);
    const std::wstring middle = battle_text(text_middle);
    for (size_t i = 1; i + 1 < names.size(); ++i)
        joined = join_by_pattern(middle, joined, names[i]);
    return join_by_pattern(battle_text(text_last), joined, names.back());
}

uint32_t& floor_effect_word(battle_state_t& state)
{
    return state.switch_words[1];
}

std::shared_ptr<act::upd_marker_t> make_marker_order(uint32_t unit, uint32_t word)
{
    auto marker = std::make_shared<act::upd_marker_t>();
    act::set_subjects(*marker, unit, 0);
    marker->set_state = true;
    marker->state = int32_t(word);
    marker->reveal = int32_t(data::dungeon_record().get().floor_flags & 1u);
    return marker;
}

uint32_t floor_marker_word(const battle_state_t& state)
{
    // Permanent 0x02 with a timed entry of 0x08 gives 0x0A.
    uint32_t bits = state.switch_words[1];
    for (const auto& e : state.source_switches)
        bits |= e.second;
    return bits;
}

int32_t detector_ai_test(const unit::unit_t& user, const info::skillinf_t& record)
{
    if (!user.owner)
        return 0;
    const uint32_t have = floor_effect_word(user.owner->battle_state);
    const uint32_t wanted = record.detection_bits();
    // Only the permanent word counts, so bits that are on through a timed entry still give 0.
    return (have | wanted) == have ? 2 : 0;
}

bool detector_t::compute(snapshot_list_t&)
{
    if (!system)
        return false;
    const uint32_t bits = effect->detection_bits();
    const int32_t turns = effect->detection_turns();
    const int32_t reach = effect->detection_reach();
    battle_state_t& state = system->battle_state;
    // A timed use adds its own entry even when the same bits are already on, so each use keeps its
    // own turn count.
    if (turns < permanent_turns)
        state.source_switches.emplace_back(turns, bits);
    else
        floor_effect_word(state) |= bits;
    recompute_and_mark(*system, *order);

    // INT_MIN stands for an effect that sets no reach. The stored range limit is reset only when
    // the reach really changes.
    if (reach != INT_MIN && reach != state.reach) {
        state.reach = reach;
        data::party_condition().edit().range_limit = 0;
        if (user && user->unit_ref)
            push_pending_weak(user->unit_ref);
    }

    // A nonzero ext marks a trap not yet shown. Clearing it keeps a later detection from fading
    // the same trap in again, and only the first trap of this pass carries the sound.
    if (bits & 0x08u) {
        bool first = true;
        for (const unit::cell_index_t::entry_t& e : system->cell_index.entries()) {
            auto* trap = dynamic_cast<unit::ltrap_t*>(e.object.get());
            if (!trap || !trap->ext)
                continue;
            trap->ext = 0;
            auto so = std::make_unique<act::ignite_actor_t>();
            so->unit = uint32_t(trap->serial);
            so->fade_in = true;
            so->with_sound = first;
            order->suborders.push_back(std::move(so));
            first = false;
        }
    }

    data::battle_message_t m;
    // Bit 0 has a message of its own, which replaces the list of names even if other bits are set.
    if (bits & 0x01u) {
        m = data::expand_text_tags(7, 0);
    } else {
        const std::wstring names = floor_effect_names(bits);
        if (names.empty())
            return true;
        m = data::expand_text_tags(292, 0);
        data::replace_text_tag(m, data::tag_str, names.c_str(), nullptr);
    }
    tovel::shared_wstring line = make_shared_wstring(m.text);
    if (!line.empty())
        act::push_show_log_copy<4>(*order, line);
    return true;
}

// Bits are cleared from both stores; left in a timed entry they would still show in the marker
// word. A timed 0x0A jammed with 0x02 keeps 0x08 and its turns.
bool jamming_t::compute(snapshot_list_t&)
{
    if (!system)
        return false;
    const uint32_t bits = effect->detection_bits();
    battle_state_t& state = system->battle_state;
    floor_effect_word(state) &= ~bits;
    auto& timed = state.source_switches;
    for (auto& e : timed)
        e.second &= ~bits;
    // Entries with no bits left are dropped, whatever turns they had.
    timed.erase(std::remove_if(timed.begin(), timed.end(), [](const auto& e) { return e.second == 0; }),
                timed.end());
    recompute_and_mark(*system, *order);
    return true;
}

bool refine_t::compute(snapshot_list_t&)
{
    if (!user || !user->unit)
        return false;
    const int32_t added = effect->refine_steps();
    const int32_t kind = effect->refine_unit_kind();
    const std::vector<size_t> owned = owned_of_kind(data::bag().get(), kind, user->unit->data_id());
    if (owned.empty())
        return false;
    // Only the first matching item in bag order is refined, even if the unit wears several of the
    // kind.
    data::item_t& item = data::bag().edit().entries[owned.front()];
    // The copy is needed because item refers to the live entry, while the message names the item
    // as it was.
    const data::item_t before = item;
    const int32_t cap = tuning::refine_limit();
    // The sum is made in 64 bits so that it cannot overflow before clamping. With a limit of 10,
    // level 8 plus 5 becomes 10 and the message reports 2.
    const int64_t raised = int64_t(before.level) + added;
    const int32_t level = int32_t(std::min<int64_t>(cap, std::max<int64_t>(INT_MIN, raised)));
    item.level = level;
    if (level == before.level)
        return true;
    data::on_items_changed();
    if (level > before.level) {
        data::battle_message_t m = data::expand_text_tags(104, 0);
        data::replace_item_tag(m, before);
        data::replace_num_tag(m, level - before.level);
        push_line(*order, m);
    }
    return true;
}

// Having nothing to append or nobody to append to still counts as done, whereas refining returns
// false without a user or an item.
bool append_t::compute(snapshot_list_t&)
{
    if (!effect->appends())
        return true;
    if (!user || !user->unit)
        return true;
    const int32_t value = effect->appended_property();
    const std::vector<size_t> owned = owned_of_kind(data::bag().get(), 7, user->unit->data_id());
    // Every worn item of kind 7 is tried, and each one that accepts the property gets its own
    // line.
    for (size_t index : owned) {
        data::item_t& item = data::bag().edit().entries[index];
        const data::item_t before = item;
        if (!data::add_append(item, value))
            continue;
        data::on_items_changed();
        const data::item_t after = item;
        // Text 106, the general case, takes two item tags, filled in turn with the item before and
        // after; texts 86 and 105 take only the former.
        data::battle_message_t m = data::expand_text_tags(value == 41 ? 86 : value == 19 ? 105 : 106, 0);
        data::replace_item_tag(m, before);
        if (value != 41 && value != 19)
            data::replace_item_tag(m, after);
        push_line(*order, m);
    }
    return true;
}

} // namespace tovel::battle::logic
