// The bodies the camp and the battle share.
#include "camp_io/shared_io.h"


#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/formulas.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/item_names.h"
#include "data/passives.h"
#include "data/tuning.h"

namespace tovel::data {

namespace {

// Answers questions about and changes the bag, storage and worn equipment for the camp data
// interface. The operations resolve a container and index through entry_at, test admission where
// they have a test, change the entry, then call touch_container so the stored copy counts as
// stale. A change that can alter what a unit wears also calls on_items_changed. The status figures
// go the other way: base stats and passive bonus come from virtual calls, item sums come from the
// decoded bag, and the two are added. Entry pointers point into the container's own storage, so
// they hold only until its entries move.
void equipment_changed()
{
    on_items_changed();
    touch_container(&bag().raw_value());
}

// The text of one equipment kind: what the unit wears there, and the preview's difference.
shared_wstring kind_text(std::int32_t unit_id, std::int32_t kind, const item_t* preview, double difference)
{
    // The text stays empty when nothing of this kind is worn and the preview is of another kind.
    std::wstring text;
    // Equipment kinds start at 7 and slots at 0, so kind 8 looks in slot 1. A miss may come back
    // as null or as end(), and both are ruled out before the entry is read.
    if (const item_t* worn = decoded_bag().find_worn(unit_id, kind - 7); worn && worn != decoded_bag().end())
        text = std::wstring(compose_text(*worn, 0, 3, 8, 3, 8, true, true, false).view());
    if (preview && preview->info && preview->info->kind == kind) {
        const long long d = std::llround(difference);
        // The colour follows the rounded number, so a difference of 0.4 prints as a white +0,
        // while 12.3 prints as " [6ab5ff]+12[]".
        const std::uint32_t colour = d > 0 ? 0x6AB5FFu : d < 0 ? 0xFF796Au : 0xFFFFFFu;
        wchar_t part[64];
        std::swprintf(part, 64, L" [%02x%02x%02x]%+lld[]", unsigned(colour >> 16) & 0xFF, unsigned(colour >> 8) & 0xFF,
                      unsigned(colour) & 0xFF, d);
        text += part;
    }
    return make_shared_wstring(text);
}

} // namespace

std::int32_t active_player_unit_id() { return signed_value_at(active_player_id); }

item_container_t& decoded_bag() { return bag().ensure_decoded(); }

item_t* entry_at(item_container_t* container, std::int32_t index)
{
    if (!container || index < 0 || std::size_t(index) >= container->entries.size())
        return nullptr;
    return &container->entries[std::size_t(index)];
}

void touch_container(const item_container_t* container)
{
    // The container is recognised by address among the three persistent ones. One that is not
    // decoded is passed over before raw_value is asked for, and a container that is none of the
    // three is ignored.
    for (auto* part : {&bag(), &storage(), &delivery_box()})
        if (part->decoded() && &part->raw_value() == container)
            part->touch();
}

camp::level_info_t io_t::get_level_info()
{
    const level_record_t& pc = player_level();
    camp::level_info_t info;
    info.player_id = active_player_unit_id();
    info.level = pc.level;
    info.best_level = pc.best_level;
    // At the cap there is no next level, so the experience fields keep their initial values.
    if (pc.level < level_cap(0)) {
        info.exp = pc.exp;
        info.next_exp = level_exp_threshold(pc.level + 1);
        // Never below 1, even when the stored experience has passed the threshold: a threshold of
        // 500 with 520 experience gives 1, not -20.
        info.exp_needed = std::max(1, info.next_exp - pc.exp);
    }
    info.flag = 1;
    return info;
}

camp::stats_t io_t::stored_unit_base_stats(std::int32_t unit_id)
{
    camp::stats_t out;
    const info::unitinf_t* record = tables::btUnit.find(unit_id);
    if (!record)
        return out;
    compute_level_stats(player_level().level, {}, *record, out.v);
    return out;
}

// Returns the passives' contribution alone: a base of 100 that the modifiers raise to 120 yields
// 20. get_unit_status adds the base back. A null base or a unit without a passive map gives the
// initial stats.
camp::stats_t io_t::stored_passive_bonus(std::int32_t unit_id, const camp::stats_t* base)
{
    camp::stats_t out;
    if (!base)
        return out;
    passive_map_ptr map = passives_of_unit_id(unit_id);
    if (!map)
        return out;
    double modified[4];
    apply_passive_stat_modifiers(base->v, *map, modified);
    for (int i = 0; i < 4; ++i)
        out.v[i] = modified[i] - base->v[i];
    return out;
}

camp::unit_status_t io_t::get_unit_status(std::int32_t unit_id, const item_t* entry, bool flag,
                                          std::uint32_t difference_colour)
{
    camp::unit_status_t out;
    out.flag = flag;
    out.difference_colour = difference_colour;
    // Both calls are virtual, and the bonus is worked out from the very base just fetched, so an
    // override of the base also feeds the bonus.
    const camp::stats_t base = get_unit_base_stats(unit_id);
    const camp::stats_t bonus = get_passive_bonus(unit_id, &base);
    double with_passives[4];
    for (int i = 0; i < 4; ++i)
        with_passives[i] = base.v[i] + bonus.v[i];
    double worn[4];
    // Item sums are taken against the base stats without the passive bonus. Passing with_passives
    // here would let passives raise whatever the items derive from the base.
    sum_item_stats(worn, base.v, unit_id, decoded_bag(), nullptr, false);
    double previewed[4];
    // Starting from the worn sums makes every delta 0 when there is no entry to preview.
    std::copy(worn, worn + 4, previewed);
    // Flag set: the entry worn (replacing what the unit wears of its kind); clear: the bag's own
    // entry taken off (the sums skip that entry).
    if (entry)
        sum_item_stats(previewed, base.v, unit_id, decoded_bag(), entry, flag);
    double difference = 0.0;
    for (int i = 0; i < 4; ++i) {
        // Totals show the previewed state, not the present one: 120 with passives, 30 worn and 45
        // previewed give a total of 165 and a delta of 15.
        out.totals[i] = with_passives[i] + previewed[i];
        out.deltas[i] = previewed[i] - worn[i];
        difference += out.deltas[i];
    }
    // Kinds 7 to 9. The summed difference goes to each, but kind_text prints it only for the
    // previewed entry's kind.
    for (int k = 0; k < 3; ++k)
        out.kind_texts[k] = kind_text(unit_id, 7 + k, entry, difference);
    return out;
}

camp::unit_status_t io_t::get_player_status(const item_t* entry, bool flag, std::uint32_t difference_colour)
{
    return get_unit_status(active_player_unit_id(), entry, flag, difference_colour);
}

bool io_t::can_add_to_bag(const item_t* entry)
{
    // Equipment that still has an owner is refused. For other entries the owner field is not
    // looked at.
    if (!entry || (entry->is_equipment() && entry->owner != 0))
        return false;
    return decoded_bag().can_add(*entry) == 0;
}

io_t::result_id io_t::add_to_bag(const item_t* entry)
{
    if (!can_add_to_bag(entry))
        return refused;
    decoded_bag().add_or_stack(*entry);
    touch_container(&decoded_bag());
    return close;
}

camp::counted_result_t io_t::take_from(item_container_t* container, std::int32_t index, std::int32_t count)
{
    item_t* e = entry_at(container, index);
    if (!e || e->id == 0)
        return {refused, 0};
    // Read before anything is removed, because the entry may be gone by the time it is needed.
    const bool worn = e->is_equipment() && e->owner != 0;
    std::int32_t taken = 0;
    // Takes single articles while more than one is left; the last one goes through the other form
    // of remove_one below. A stack of 3 with a count of 5 loses 2 here and 1 there, and reports 3
    // taken. A count of 0 or less takes nothing and still answers close.
    while (taken < count && e->stack_count() > 1) {
        container->remove_one(e, false);
        ++taken;
    }
    if (taken < count) {
        container->remove_one(e, true);
        ++taken;
        if (worn)
            on_items_changed();
    }
    touch_container(container);
    return {close, taken};
}

bool io_t::can_refine(item_container_t* container, std::int32_t index, std::int32_t delta)
{
    const item_t* e = entry_at(container, index);
    if (!e || !e->info || !e->info->is_equipment() || delta == 0)
        return false;
    // Only the end being moved towards is tested, not whether the whole step fits; adjust_value
    // cuts the step down.
    return delta > 0 ? e->level < tuning::refine_limit() : e->level > 0;
}

camp::counted_result_t io_t::refine(item_container_t* container, std::int32_t index, std::int32_t delta)
{
    return adjust_value(container, index, delta);
}

camp::counted_result_t adjust_value(item_container_t* container, std::int32_t index, std::int32_t step)
{
    item_t* e = entry_at(container, index);
    if (!e || !e->info || !e->info->is_equipment() || step == 0)
        return {camp::io_t::refused, 0};
    const std::int32_t limit = tuning::refine_limit();
    // Summed in 64 bits so that an extreme step cannot overflow before the clamp. With a limit of
    // 10, level 8 and step 5 make 13, which becomes level 10 and an applied change of 2.
    const std::int64_t wanted = std::int64_t(e->level) + step;
    const std::int32_t now = std::int32_t(std::clamp<std::int64_t>(wanted, 0, limit));
    const std::int32_t applied = now - e->level;
    e->level = now;
    touch_container(container);
    if (e->owner != 0)
        on_items_changed();
    return {camp::io_t::close, applied};
}

bool io_t::can_transfer(item_container_t* to, item_container_t* from, std::int32_t index)
{
    const item_t* e = entry_at(from, index);
    return e && to && to->check_transfer(*from, e) == 0;
}

io_t::result_id io_t::transfer(item_container_t* to, item_container_t* from, std::int32_t index, std::int32_t count)
{
    if (!can_transfer(to, from, index))
        return refused;
    // can_transfer has already proved the index valid, so direct indexing is in range. The wearer
    // is noted now because the entry may leave during the move.
    const bool worn = from->entries[std::size_t(index)].wearer() != 0;
    // One article at a time, each one admitted first: a full destination takes no more, and an
    // entry that left its container is never followed by the one that moved into its place.
    const std::size_t entries_before = from->size();
    // A count of 0 or less still moves one article. The first pass relies on the can_transfer test
    // above; later passes ask again, since each move fills the destination further.
    for (std::int32_t moved = 0; moved < std::max(1, count); ++moved) {
        item_t* e = entry_at(from, index);
        if (!e || from->size() != entries_before || (moved > 0 && to->check_transfer(*from, e) != 0))
            break;
        item_container_t::add_result_t result;
        to->add_entry(result, *from, e, false);
        if (!result.remains)
            break;
    }
    touch_container(to);
    touch_container(from);
    if (worn)
        on_items_changed();
    return rebuild;
}

bool io_t::can_equip(const std::int32_t& bag_index, bool lenient)
{
    item_container_t& b = decoded_bag();
    const item_t* e = entry_at(&b, bag_index);
    if (!e)
        return false;
    // Code 0 means allowed. Code 9 is the one refusal a lenient caller accepts.
    const std::int32_t code = b.can_equip(*e, e, active_player_unit_id());
    return code == 0 || (lenient && code == 9);
}

bool io_t::can_unequip(const std::int32_t& bag_index, bool lenient)
{
    item_container_t& b = decoded_bag();
    const item_t* e = entry_at(&b, bag_index);
    if (!e)
        return false;
    const std::int32_t code = b.can_unequip(e);
    return code == 0 || (lenient && code == 9);
}

std::int32_t equip_bag_entry(std::int32_t index, bool with_effects, const std::function<bool()>& lock_guard)
{
    item_container_t& b = decoded_bag();
    item_t* e = entry_at(&b, index);
    if (!e)
        return -1;
    touch_container(&b);
    const std::int32_t result = b.equip(e, 10, with_effects, lock_guard);
    // Runs whatever equip answered, so a refused attempt also refreshes the item state.
    equipment_changed();
    return result;
}

} // namespace tovel::data
