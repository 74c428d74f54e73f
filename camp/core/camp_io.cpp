// The camp's answers from the persistent game data.
#include "camp/core/camp_io.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "camp/core/system.h"
#include "camp/viewers/captions.h"
#include "data/btConfig.h"
#include "data/btText.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/item_names.h"
#include "data/passives.h"

namespace tovel::camp {

namespace {

std::int32_t player_id() { return data::signed_value_at(data::active_player_id); }

data::item_container_t& bag() { return data::bag().ensure_decoded(); }

// The entry at index, or null.
data::item_t* entry_at(data::item_container_t* container, std::int32_t index)
{
    if (!container || index < 0 || std::size_t(index) >= container->entries.size())
        return nullptr;
    return &container->entries[std::size_t(index)];
}

// Marks the stored copy of whichever persistent container this is stale.
void touch(const data::item_container_t* container)
{
    for (auto* part : {&data::bag(), &data::storage(), &data::delivery_box()})
        if (part->decoded() && &part->raw_value() == container)
            part->touch();
}

void equipment_changed()
{
    data::on_items_changed();
    touch(&data::bag().raw_value());
}

std::int32_t skill_type(std::int32_t id)
{
    const info::skillinf_t* s = find_skill(id);
    if (!s)
        return -1;
    std::int32_t type;
    std::memcpy(&type, reinterpret_cast<const unsigned char*>(s) + 28, sizeof type);
    return type;
}

// Usable from a menu, by the item's use kind (record word 8): 2 an item used at once, 3 a tool
// whose skill adds an equipment property, 4 a tool whose skill refines or adds a property.
bool usable_record(const data::item_t& e)
{
    if (!e.info || !e.info->is_plain_item())
        return false;
    switch (e.info->item.use_code) {
    case 2:
        return true;
    case 3:
        return skill_type(e.id) == 15;
    case 4: {
        const std::int32_t t = skill_type(e.id);
        return t == 14 || t == 15;
    }
    default:
        return false;
    }
}

std::int32_t refine_limit() { return config::get_int(10, 99); }

// The text of one equipment kind: what the unit wears there, and the preview's difference.
shared_wstring kind_text(std::int32_t unit_id, std::int32_t kind, const data::item_t* preview, double difference)
{
    std::wstring text;
    if (const data::item_t* worn = bag().find_worn(unit_id, kind - 7); worn && worn != bag().end())
        text = std::wstring(data::compose_text(*worn, 0, 3, 8, 3, 8, true, true, false).view());
    if (preview && preview->info && preview->info->kind == kind) {
        const long long d = std::llround(difference);
        const std::uint32_t colour = d > 0 ? 0x6AB5FFu : d < 0 ? 0xFF796Au : 0xFFFFFFu;
        wchar_t part[64];
        std::swprintf(part, 64, L" [%02x%02x%02x]%+lld[]", unsigned(colour >> 16) & 0xFF, unsigned(colour >> 8) & 0xFF,
                      unsigned(colour) & 0xFF, d);
        text += part;
    }
    return make_shared_wstring(text);
}

} // namespace

hp_pair_t camp_io_t::get_hp()
{
    const double hp = std::max(0.0, data::party_condition().get().hp);
    return {hp, hp};
}

int_pair_t camp_io_t::get_mp()
{
    const auto& ints = data::signed_values();
    const std::int32_t max = ints.size() > std::size_t(data::party_mp_max) ? ints[data::party_mp_max] : 0;
    const std::int32_t mp = data::party_condition().get().mp;
    return {std::clamp(mp, 0, std::max(0, max)), max};
}

int_pair_t camp_io_t::get_satiety()
{
    const auto& record = data::party_condition().get();
    const std::int32_t max = std::max(0, config::get_int(3, 1));
    return {data::config3_capped_count(record), max};
}

level_info_t camp_io_t::get_level_info()
{
    const data::level_record_t& pc = data::player_level();
    level_info_t info;
    info.player_id = player_id();
    info.level = pc.level;
    info.best_level = pc.best_level;
    if (pc.level < data::level_cap(0)) {
        info.exp = pc.exp;
        info.next_exp = data::level_exp_threshold(pc.level + 1);
        info.exp_needed = std::max(1, info.next_exp - pc.exp);
    }
    info.flag = 1;
    return info;
}

stats_t camp_io_t::get_unit_base_stats(std::int32_t unit_id)
{
    stats_t out;
    const info::unitinf_t* record = tables::btUnit.find(unit_id);
    if (!record)
        return out;
    data::compute_level_stats(data::player_level().level, {}, *record, out.v);
    return out;
}

stats_t camp_io_t::get_player_base_stats() { return get_unit_base_stats(player_id()); }

stats_t camp_io_t::get_passive_bonus(std::int32_t unit_id, const stats_t* base)
{
    stats_t out;
    if (!base)
        return out;
    data::passive_map_ptr map = data::passives_of_unit_id(unit_id);
    if (!map)
        return out;
    double modified[4];
    data::apply_passive_stat_modifiers(base->v, *map, modified);
    for (int i = 0; i < 4; ++i)
        out.v[i] = modified[i] - base->v[i];
    return out;
}

stats_t camp_io_t::get_player_passive_bonus(const stats_t* base) { return get_passive_bonus(player_id(), base); }

unit_status_t camp_io_t::get_unit_status(std::int32_t unit_id, const data::item_t* entry, bool flag,
                                         std::uint32_t difference_colour)
{
    unit_status_t out;
    out.flag = flag;
    out.difference_colour = difference_colour;
    const stats_t base = get_unit_base_stats(unit_id);
    const stats_t bonus = get_passive_bonus(unit_id, &base);
    double with_passives[4];
    for (int i = 0; i < 4; ++i)
        with_passives[i] = base.v[i] + bonus.v[i];
    double worn[4];
    data::sum_item_stats(worn, base.v, unit_id, bag(), nullptr, false);
    double previewed[4];
    std::copy(worn, worn + 4, previewed);
    // Flag set: the entry worn (replacing what the unit wears of its kind); clear: the bag's own
    // entry taken off (the sums skip that entry).
    if (entry)
        data::sum_item_stats(previewed, base.v, unit_id, bag(), entry, flag);
    double difference = 0.0;
    for (int i = 0; i < 4; ++i) {
        out.totals[i] = with_passives[i] + previewed[i];
        out.deltas[i] = previewed[i] - worn[i];
        difference += out.deltas[i];
    }
    for (int k = 0; k < 3; ++k)
        out.kind_texts[k] = kind_text(unit_id, 7 + k, entry, difference);
    return out;
}

unit_status_t camp_io_t::get_player_status(const data::item_t* entry, bool flag, std::uint32_t difference_colour)
{
    return get_unit_status(player_id(), entry, flag, difference_colour);
}

std::vector<valet_state_t> camp_io_t::valet_states()
{
    std::vector<valet_state_t> out;
    const auto& map = data::valet_youriki_map().get();
    for (const auto& [id, record] : data::valets().get()) {
        valet_state_t s;
        s.id = id;
        const auto it = map.find(id);
        s.value = it == map.end() ? 0 : it->second;
        out.push_back(s);
    }
    return out;
}

bool camp_io_t::show_caption(std::int32_t kind, const std::shared_ptr<void>& value, std::int32_t option)
{
    // The captions panel belongs to the running camp; none is shown without one.
    return show_caption_on_panel(kind, value, option);
}

std::vector<data::skill_list_element_t> camp_io_t::get_master_ranges()
{
    return data::collect_master_ranges(player_id(), data::player_level().level, 0);
}

shared_wstring camp_io_t::get_name_text(std::int32_t id, const info::unitinf_t*)
{
    return data::battle_text_wide(data::get_battle_text(1, std::uint32_t(id)));
}

bool camp_io_t::can_add_to_bag(const data::item_t* entry)
{
    if (!entry || (entry->is_equipment() && entry->owner != 0))
        return false;
    return bag().can_add(*entry) == 0;
}

io_t::result_id camp_io_t::add_to_bag(const data::item_t* entry)
{
    if (!can_add_to_bag(entry))
        return refused;
    bag().add_or_stack(*entry);
    touch(&bag());
    return close;
}

bool camp_io_t::is_removable(data::item_container_t* container, std::int32_t index)
{
    const data::item_t* e = entry_at(container, index);
    return e && e->id != 0 && !e->is_locked_on_owner();
}

counted_result_t camp_io_t::take_from(data::item_container_t* container, std::int32_t index, std::int32_t count)
{
    data::item_t* e = entry_at(container, index);
    if (!e || e->id == 0)
        return {refused, 0};
    const bool worn = e->is_equipment() && e->owner != 0;
    std::int32_t taken = 0;
    while (taken < count && e->stack_count() > 1) {
        container->remove_one(e, false);
        ++taken;
    }
    if (taken < count) {
        container->remove_one(e, true);
        ++taken;
        if (worn)
            data::on_items_changed();
    }
    touch(container);
    return {close, taken};
}

bool camp_io_t::can_refine(data::item_container_t* container, std::int32_t index, std::int32_t delta)
{
    const data::item_t* e = entry_at(container, index);
    if (!e || !e->info || !e->info->is_equipment() || delta == 0)
        return false;
    return delta > 0 ? e->level < refine_limit() : e->level > 0;
}

counted_result_t camp_io_t::refine(data::item_container_t* container, std::int32_t index, std::int32_t delta)
{
    data::item_t* e = entry_at(container, index);
    if (!e || !e->info || !e->info->is_equipment() || delta == 0)
        return {refused, 0};
    const std::int32_t limit = std::max(0, refine_limit());
    const std::int64_t wanted = std::int64_t(e->level) + delta;
    const std::int32_t now = std::int32_t(std::clamp<std::int64_t>(wanted, 0, limit));
    const std::int32_t applied = now - e->level;
    e->level = now;
    touch(container);
    if (e->owner != 0)
        data::on_items_changed();
    return {close, applied};
}

bool camp_io_t::can_transfer(data::item_container_t* to, data::item_container_t* from, std::int32_t index)
{
    const data::item_t* e = entry_at(from, index);
    return e && to && to->check_transfer(*from, e) == 0;
}

io_t::result_id camp_io_t::transfer(data::item_container_t* to, data::item_container_t* from, std::int32_t index,
                                    std::int32_t count)
{
    if (!can_transfer(to, from, index))
        return refused;
    const bool worn = from->entries[std::size_t(index)].wearer() != 0;
    // One article at a time, each one admitted first: a full destination takes no more, and an
    // entry that left its container is never followed by the one that moved into its place.
    const std::size_t entries_before = from->size();
    for (std::int32_t moved = 0; moved < std::max(1, count); ++moved) {
        data::item_t* e = entry_at(from, index);
        if (!e || from->size() != entries_before || (moved > 0 && to->check_transfer(*from, e) != 0))
            break;
        data::item_container_t::add_result_t result;
        to->add_entry(result, *from, e, false);
        if (!result.remains)
            break;
    }
    touch(to);
    touch(from);
    if (worn)
        data::on_items_changed();
    return rebuild;
}

bool camp_io_t::is_usable_item(std::int32_t bag_index)
{
    const data::item_t* e = entry_at(&bag(), bag_index);
    return e && usable_record(*e);
}

bool camp_io_t::can_equip(const std::int32_t& bag_index, bool lenient)
{
    data::item_container_t& b = bag();
    const data::item_t* e = entry_at(&b, bag_index);
    if (!e)
        return false;
    const std::int32_t code = b.can_equip(*e, e, player_id());
    return code == 0 || (lenient && code == 9);
}

bool camp_io_t::can_unequip(const std::int32_t& bag_index, bool lenient)
{
    data::item_container_t& b = bag();
    const data::item_t* e = entry_at(&b, bag_index);
    if (!e)
        return false;
    const std::int32_t code = b.can_unequip(e);
    return code == 0 || (lenient && code == 9);
}

io_t::result_id camp_io_t::use_in_camp(std::int32_t bag_index, std::int32_t, std::int32_t, std::int32_t)
{
    data::item_container_t& b = bag();
    data::item_t* e = entry_at(&b, bag_index);
    if (!e || (e->is_equipment() && e->owner != 0) || !usable_record(*e))
        return refused;
    if (!e->is_equipment() && e->count > 1) {
        b.remove_one(e, false);
        touch(&b);
        return rebuild;
    }
    b.remove_one(e, true);
    touch(&b);
    return close_to_above_command;
}

io_t::result_id camp_io_t::equip(const std::int32_t& bag_index, std::int32_t)
{
    data::item_container_t& b = bag();
    data::item_t* e = entry_at(&b, bag_index);
    if (!e || b.can_equip(*e, e, player_id()) != 0)
        return refused;
    b.equip(e, player_id(), true, nullptr);
    equipment_changed();
    return close;
}

io_t::result_id camp_io_t::unequip(const std::int32_t& bag_index)
{
    data::item_container_t& b = bag();
    data::item_t* e = entry_at(&b, bag_index);
    if (!e || b.can_unequip(e) != 0)
        return refused;
    b.unequip(e);
    equipment_changed();
    return close;
}

const info::skillinf_t* find_skill(std::int32_t id) { return tables::btSkill.find(id); }

std::uint8_t virtual_key_t(std::int32_t key)
{
    switch (key & 0xFF) {
    case 0x5C: return 0x5B;
    case 0xA1: return 0xA0;
    case 0xA3: return 0xA2;
    case 0xA5: return 0xA4;
    default: return std::uint8_t(key);
    }
}

bool key_just_pressed(const std::uint8_t* current, const std::uint8_t* previous, std::int32_t key)
{
    if (!current || !previous || key < 0 || key > 127)
        return false;
    return (current[key] & 0x80) && !(previous[key] & 0x80);
}

std::pair<std::int32_t, std::int32_t> entry_key(const data::item_t& entry)
{
    return {entry.id, entry.is_equipment() ? entry.owner : 0};
}

} // namespace tovel::camp
