/*
 * Fills name tags in battle messages and gathers the living units of a battle. An object's tag
 * follows from its C++ type when it is a floor item, otherwise from the kind of its current
 * record.
 */
#include "battle/unit/names.h"

#include "battle/unit/lower.h"
#include "data/info_records.h"

namespace tovel::battle::unit {

data::battle_message_t& tagged_name(data::battle_message_t& message, const unit_t& unit)
{
    const wchar_t* colour = unit.friendly_side() ? L"[80ffff]" : unit.hostile_side() ? L"[ff8000]" : L"[]";
    return data::replace_text_tag(message, data::tag_unit, unit.lookup_name().c_str(), colour);
}

data::battle_message_t& object_display_name(data::battle_message_t& message, const object_t& object)
{
    // A floor item is named from the item it holds, so this test comes before the record kinds.
    if (const auto* item = dynamic_cast<const litem_t*>(&object))
        return data::replace_item_tag(message, item->item);
    // An object without a record counts as kind 0 and falls through to the unit tag.
    const int32_t kind = object.data ? object.data->kind : 0;
    const std::wstring name = object.lookup_name();
    if (kind >= 6 && kind <= 11)
        return data::replace_text_tag(message, data::tag_item, name.c_str(), L"[ffff40]");
    if ((kind >= 3 && kind <= 5) || kind == 12)
        return data::replace_text_tag(message, data::tag_trap, name.c_str(), L"[40ff40]");
    return data::replace_text_tag(message, data::tag_unit, name.c_str(), nullptr);
}

void collect_living_units(logic::unit_map_t<unit_t>& units, int32_t& depth, std::vector<std::shared_ptr<unit_t>>& out)
{
    logic::walk_units(units, depth, [&](uint32_t, unit_t& u) {
        // A unit with 0.5 HP left is not counted as living.
        if (u.hp() >= 1.0)
            out.push_back(std::static_pointer_cast<unit_t>(u.shared_from_this()));
        return false;
    });
}

} // namespace tovel::battle::unit
