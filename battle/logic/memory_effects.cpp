/*
 * Turns the memory effects into changes of battle and party state, plus the cues, log lines and
 * orders that show them. The effects on single targets pass a common gate and then act on the
 * target's AI or on the party's bag. The floor effect runs as a compute step that ignores its
 * target list and works on the battle state, the floor view and the units. One chain of item tests
 * decides which bag entries count, and the decider of the forgetting kind uses the same chain, so
 * both agree on what can be forgotten.
 */
#include "battle/logic/memory_effects.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/suborders.h"
#include "battle/floor/floor.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers.h"
#include "battle/logic/floor_effects.h"
#include "battle/logic/effect_memo.h"
#include "battle/logic/random.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rule_streams.h"
#include "battle/system/battle_state.h"
#include "battle/system/system.h"
#include "battle/unit/cell_index.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc.h"
#include "battle/unit/unit.h"
#include "data/formulas.h"
#include "data/battle_message.h"
#include "data/dungeon_record.h"
#include "data/info_records.h"
#include "data/game_state.h"
#include "data/item.h"

namespace tovel::battle::logic {

namespace {

constexpr int32_t cue_announce = 13;
constexpr int32_t cue_refused = 14;

// The common gate of the per-target memory effects.
bool memory_target(const act::subject_t& subject, const unit_snapshot_t& target)
{
    // A hit state below 2, a missing unit, less than one hit point or a marked record rules the
    // target out. The pointer is tested before anything is read through it.
    return subject.hit_state >= 2 && target.unit && target.unit->hp() >= 1.0 && !unit_record_marked(*target.unit);
}

bool record_keeps_known(const data::item_t& item)
{
    return item.info->identified_by_default();
}

bool worn(const data::item_t& item)
{
    return item.is_equipment() && item.owner != 0;
}

// Forgettable apart from whether it is identified.
bool could_be_forgotten(const data::item_t& item)
{
    // The record pointer comes first because record_keeps_known reads through it without a test of
    // its own.
    return item.info && !record_keeps_known(item) && !worn(item) && item.id != 0;
}

int32_t forgettable_count(const data::item_container_t& bag)
{
    return int32_t(std::count_if(bag.entries.begin(), bag.entries.end(), item_forgettable));
}

// After this item_forgettable is false for the entry, so forgettable_count drops by one if the
// entry was forgettable before. forget_item_t::apply relies on that drop to know when to stop.
void forget(data::item_t& item)
{
    item.flags = (item.flags & ~data::item_identified) | data::item_unidentified;
}

// For i = 1 .. n - 1 exchange i with a draw below i + 1.
template <typename T>
void shuffle_with(xorshift32_t& engine, std::vector<T>& values)
{
    // With three values, i = 1 draws from 0 to 1 and i = 2 from 0 to 2. An empty vector or a
    // single value is left alone and draws nothing.
    for (size_t i = 1; i < values.size(); ++i)
        std::swap(values[i], values[xorshift32_below(engine, uint32_t(i + 1))]);
}

bool bag_holds(bool (*test)(const data::item_t&))
{
    const data::item_container_t& bag = data::bag().get();
    return std::any_of(bag.entries.begin(), bag.entries.end(), test);
}

} // namespace

bool item_forgettable(const data::item_t& item)
{
    return could_be_forgotten(item) && (item.flags & data::item_identified) != 0;
}

int32_t forget_item_applies(unit::unit_t&, unit::unit_t& candidate, const info::skillinf_t&, int32_t)
{
    // The bag belongs to the party as a whole, so it is looked at for the player and for no other
    // candidate.
    if (unit_record_marked(candidate) || !candidate.is_player())
        return applies;
    return bag_holds(&item_forgettable) ? applies_marked : applies;
}

int32_t drop_items_applies(unit::unit_t&, unit::unit_t& candidate, const info::skillinf_t&, int32_t)
{
    if (candidate.hp() < 1.0 || unit_record_marked(candidate) || !candidate.is_player())
        return applies;
    // Wider than item_forgettable: whether the item is identified, or its record keeps it known,
    // plays no part here.
    return bag_holds([](const data::item_t& item) { return item.info != nullptr && !worn(item); }) ? applies_marked
                                                                                                    : applies;
}

bool rev_log_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    if (!memory_target(subject, target))
        return false;
    // A target that is not an npc_unit_t is left unchanged, yet the effect still returns true for
    // it.
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(target.unit))
        get_ai(*npc).reverse_memory(rules_floor(npc->owner), {npc->x, npc->z});
    return true;
}

bool forget_map_t::compute(snapshot_list_t&)
{
    if (!system || (data->origin && !data->resolve_hits))
        return false;
    const bool player_source = data->origin && user && user->unit && user->unit->is_player();
    // This comes before the first write, so a floor that stays known keeps all its state. A player
    // who was the source gets the refusal cue in place of the announcement.
    if (data::difficulty_reveals_floor(system->difficulty)) {
        if (player_source)
            order->user.trigger_types.push_back(cue_refused);
        return false;
    }
    // Clears bits 8 to 11 of the floor flags and leaves the rest.
    data::dungeon_record().edit().floor_flags &= ~0x0F00u;

    battle_state_t& state = system->battle_state;
    // Bit 0 is read here and again after recompute_switches. The two readings tell whether the
    // reveal ended with this effect or still holds for another reason, which decides the radar and
    // the second log line.
    const bool revealed = (state.switch_words[0] & 0x01u) != 0;
    floor_effect_word(state) &= ~0x3Fu;
    state.source_switches.clear();
    state.recompute_switches();
    const bool still_revealed = (state.switch_words[0] & 0x01u) != 0;
    if (state.reach != 0) {
        state.reach = 0;
        data::party_condition().edit().range_limit = 0;
    }
    if (stratum::implement_t* radar = system->floor_view.floor) {
        // Clearing has to come first: the other way round, the marks of a floor that is still
        // revealed would be wiped again.
        radar->clear_marks();
        if (still_revealed)
            radar->reveal_all();
    }

    std::set<uint32_t> markers;
    std::vector<uint32_t> hidden;
    for (const unit::cell_index_t::entry_t& e : system->cell_index.entries()) {
        if (!e.object)
            continue;
        markers.insert(uint32_t(e.object->serial));
        auto* trap = dynamic_cast<unit::ltrap_t*>(e.object.get());
        if (!trap || !trap->data || !trap->data->concealed_trap())
            continue;
        bool stays;
        // A source serial names the one trap that stays. Without it, the trap must carry the
        // origin's record and lie inside the user's rectangle, whose upper edges are exclusive.
        if (data->source_serial != 0) {
            stays = trap->serial == data->source_serial;
        } else {
            const unit::cell_pos_t* at = trap->position_ref();
            const stratum::grid_rect_t r = user && user->unit ? user->unit->rect() : stratum::grid_rect_t{};
            stays = at && trap->data == data->origin && at->x >= r.x0 && at->x < r.x1 && at->z >= r.y0 &&
                    at->z < r.y1;
        }
        if (stays)
            continue;
        trap->ext = 1;
        hidden.push_back(uint32_t(trap->serial));
    }
    for (const auto& [serial, u] : system->units)
        if (u && unit_record_marked(*u))
            markers.insert(uint32_t(u->serial));

    // Read after recompute_switches, so whichever order follows carries the new switch word.
    const int32_t word = int32_t(state.switch_words[0]);
    // The switch word has to go out even when there is no marker to reset; then the plain
    // detection update carries it.
    if (!markers.empty()) {
        auto so = std::make_unique<act::reset_marker_t>();
        so->set_state = true;
        so->state = word;
        so->units = std::move(markers);
        order->suborders.push_back(std::move(so));
    } else {
        auto so = std::make_unique<act::update_detect_so>();
        so->state = word;
        order->suborders.push_back(std::move(so));
    }
    for (uint32_t serial : hidden) {
        auto so = std::make_unique<act::ignite_actor_t>();
        so->unit = serial;
        order->suborders.push_back(std::move(so));
    }

    auto log = [this](uint32_t text) {
        tovel::shared_wstring line = make_shared_wstring(data::expand_text_tags(text, 0).text);
        if (!line.empty())
            act::push_show_log_copy<4>(*order, line);
    };
    log(117);
    // Text 118 follows only when bit 0 went from set to clear. A floor that was not revealed, or
    // still is, gets text 117 alone.
    if (revealed && !still_revealed)
        log(118);
    if (user && user->unit_ref)
        push_pending_weak(user->unit_ref);
    if (player_source)
        order->user.trigger_types.push_back(cue_announce);
    return true;
}

bool forget_item_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    if (!memory_target(subject, target) || !target.unit->is_player())
        return false;
    const int32_t low = effect->forget_low();
    const int32_t high = effect->forget_high();
    const bool shuffle_bag = effect->shuffles_bag();
    const float chance = effect->effect_chance();
    const bool from_source = data->origin != nullptr;

    data::item_container_t& bag = data::bag().edit();
    // The shuffles use a working copy; only the count draws move the stored stream on.
    xorshift32_t working = load_rule_engine(rule_stream::item_pick);
    // This reorders the stored bag itself, so it must happen before the indices into the bag are
    // collected below.
    if (shuffle_bag)
        shuffle_with(working, bag.entries);

    std::vector<size_t> candidates;
    for (size_t i = 0; i < bag.entries.size(); ++i)
        if (item_forgettable(bag.entries[i]))
            candidates.push_back(i);
    const int32_t n = int32_t(candidates.size());

    // Equal or reversed bounds give low without a draw. A negative count means half of the
    // candidates, rounded up: n = 5 gives 3.
    int32_t k = low < high ? rule_uniform_int(rule_stream::item_pick, low, high) : low;
    if (k < 0)
        k = (n + 1) / 2;
    k = std::max(0, std::min(k, n));
    // Each of the k picks becomes a separate trial. If none succeeds, an effect with an origin
    // still takes one item, so k = 3 with no hits becomes 1.
    if (chance < 1.0f) {
        xorshift32_t draws = load_rule_engine(rule_stream::item_pick);
        int32_t hits = 0;
        for (int32_t i = 0; i < k; ++i)
            hits += bernoulli_xorshift32(draws, double(chance)) ? 1 : 0;
        store_rule_engine(rule_stream::item_pick, draws);
        k = hits == 0 && from_source ? 1 : hits;
    } else if (low >= high) {
        // No count was drawn on this path, so the stored stream is moved on by k steps. Otherwise
        // the next use would start from the state the working copy started from and repeat its
        // picks.
        xorshift32_t draws = load_rule_engine(rule_stream::item_pick);
        for (int32_t i = 0; i < k; ++i)
            draws();
        store_rule_engine(rule_stream::item_pick, draws);
    }

    const int32_t before = forgettable_count(bag);
    if (k < n) {
        shuffle_with(working, candidates);
        // The loop stops by what is left, not by steps taken: with n = 5 and k = 2 it ends once 3
        // forgettable entries remain.
        for (size_t index : candidates) {
            if (forgettable_count(bag) <= n - k)
                break;
            if (bag.entries[index].id != 0)
                forget(bag.entries[index]);
        }
    } else {
        // This test ignores the identified flag, so entries that were not identified are marked
        // unidentified as well. They do not change the count.
        for (data::item_t& item : bag.entries)
            if (could_be_forgotten(item))
                forget(item);
    }
    const int32_t after = forgettable_count(bag);

    // An effect with an origin reports even when nothing was lost; otherwise the count must have
    // dropped.
    const bool report = before > after || from_source;
    if (report && !shuffle_bag && target.unit->data->voiced() && (order->run_flags & 0x01))
        subject.trigger_types.push_back(cue_announce);
    target.unit->invalidate_cache();
    if (report) {
        tovel::shared_wstring line = make_shared_wstring(data::expand_text_tags(108, 0).text);
        if (!line.empty())
            act::push_show_log<4>(*order, line);
        if (from_source)
            subject.trigger_types.push_back(cue_announce);
    }
    return true;
}

bool hit_t::apply(act::subject_t&, unit_snapshot_t&)
{
    return true;
}

bool hit_t::is_hit(unit_snapshot_t&)
{
    return true;
}

} // namespace tovel::battle::logic
