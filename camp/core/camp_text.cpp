// Camp texts from the battle text store.
#include "camp/core/camp_text.h"

#include "data/btText.h"

namespace tovel::camp {

// Copies a battle text into a string the caller owns: index 0 takes the plain lookup, any other
// index the variant lookup, both with the id cast to unsigned.
std::wstring camp_text(std::int32_t id, std::uint32_t index, std::uint32_t table)
{
    const data::battle_text_entry_t* entry = index == 0
                                                 ? data::get_battle_text(table, std::uint32_t(id))
                                                 : data::get_battle_text_variant(table, std::uint32_t(id), index);
    return std::wstring(data::battle_text_wide(entry).view());
}

} // namespace tovel::camp
