// The camp's answers from the persistent game data.
#include "camp/core/camp_io.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "camp/core/system.h"
#include "camp/viewers/captions.h"
#include "data/btText.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/item_names.h"
#include "data/passives.h"
#include "data/tuning.h"

namespace tovel::camp {

namespace {

std::int32_t player_id() { return data::active_player_unit_id(); }

data::item_container_t& bag() { return data::decoded_bag(); }

void equipment_changed()
{
    data::on_items_changed();
    data::touch_container(&data::bag().raw_value());
}

// An unknown id gives -1, which matches none of the kinds usable_record accepts.
std::int32_t skill_type(std::int32_t id)
{
    const info::skillinf_t* s = find_skill(id);
    return s ? s->effect_kind : -1;
}

// Usable from a menu, by the item's use kind (record word 8): 2 an item used at once, 3 a tool
// whose skill adds an equipment property, 4 a tool whose skill refines or adds a property.
bool usable_record(const data::item_t& e)
{
    if (!e.info || !e.info->is_plain_item())
        return false;
    // The use code and the skill's kind must agree: a skill of kind 14 makes an item with code 4
    // usable, but not one with code 3.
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

} // namespace

hp_pair_t camp_io_t::get_hp()
{
    // The same number fills both members of the pair, and a negative value is raised to zero: -5
    // gives {0, 0}.
    const double hp = std::max(0.0, data::party_condition().get().hp);
    return {hp, hp};
}

stats_t camp_io_t::get_unit_base_stats(std::int32_t unit_id) { return stored_unit_base_stats(unit_id); }

stats_t camp_io_t::get_player_base_stats() { return get_unit_base_stats(player_id()); }

stats_t camp_io_t::get_passive_bonus(std::int32_t unit_id, const stats_t* base)
{
    return stored_passive_bonus(unit_id, base);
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

shared_wstring camp_io_t::get_name_text(std::int32_t id, const info::skillinf_t*)
{
    return data::battle_text_wide(data::get_battle_text_variant(1, std::uint32_t(id), 1));
}

bool camp_io_t::is_usable_item(std::int32_t bag_index)
{
    const data::item_t* e = data::entry_at(&bag(), bag_index);
    return e && usable_record(*e);
}

io_t::result_id camp_io_t::use_in_camp(std::int32_t bag_index, std::int32_t, std::int32_t, std::int32_t)
{
    data::item_container_t& b = bag();
    data::item_t* e = data::entry_at(&b, bag_index);
    // The null test comes first because the other two read the entry. Equipment that has an owner
    // is refused before its use code is looked at.
    if (!e || (e->is_equipment() && e->owner != 0) || !usable_record(*e))
        return refused;
    // A stack of 3 loses one and answers rebuild; a single item takes the path below and answers
    // close_to_above_command. The entry is not read again after remove_one on either path, so it
    // doesn't matter whether that call drops it.
    if (!e->is_equipment() && e->count > 1) {
        b.remove_one(e, false);
        data::touch_container(&b);
        return rebuild;
    }
    b.remove_one(e, true);
    data::touch_container(&b);
    return close_to_above_command;
}

io_t::result_id camp_io_t::equip(const std::int32_t& bag_index, std::int32_t)
{
    data::item_container_t& b = bag();
    data::item_t* e = data::entry_at(&b, bag_index);
    // can_equip answers 0 when the entry may be equipped; any other number is a reason to refuse.
    // can_unequip below works the same way.
    if (!e || b.can_equip(*e, e, player_id()) != 0)
        return refused;
    b.equip(e, player_id(), true, nullptr);
    // Comes after the bag has been changed, so that whatever reacts to it finds the new state. A
    // refused request returns earlier and announces nothing.
    equipment_changed();
    return close;
}

io_t::result_id camp_io_t::unequip(const std::int32_t& bag_index)
{
    data::item_container_t& b = bag();
    data::item_t* e = data::entry_at(&b, bag_index);
    if (!e || b.can_unequip(e) != 0)
        return refused;
    b.unequip(e);
    equipment_changed();
    return close;
}

const info::skillinf_t* find_skill(std::int32_t id) { return tables::btSkill.find(id); }

bool key_just_pressed(const std::uint8_t* current, const std::uint8_t* previous, std::int32_t key)
{
    // Indexes up to 127 are read, so both arrays need at least 128 bytes.
    if (!current || !previous || key < 0 || key > 127)
        return false;
    // Bit 0x80 marks a key that is down. Current 0x80 with previous 0x00 is a press; 0x80 in both
    // is a key being held and answers false, so a press is reported once.
    return (current[key] & 0x80) && !(previous[key] & 0x80);
}

std::pair<std::int32_t, std::int32_t> entry_key(const data::item_t& entry)
{
    // Equipment is told apart by its owner too: the same id with owners 0 and 3 gives two keys.
    // For other items the owner is left out, so equal ids always share one key.
    return {entry.id, entry.is_equipment() ? entry.owner : 0};
}

} // namespace tovel::camp
