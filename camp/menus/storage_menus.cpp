// The entrust, withdraw and swap lists.
#include "camp/menus/storage_menus.h"

#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/system.h"
#include "camp/viewers/captions.h"
#include "data/game_state.h"

namespace tovel::camp {

namespace {

// Lists the contents of one container and moves the confirmed entry elsewhere. The entrust and
// withdraw lists share a plugin that knows source and destination, and their rows confirm through
// move_row_entry, which checks, picks a count and transfers. The swap list makes its exchange in a
// single call to the data interface instead.
enum storage_text : std::int32_t {
    text_entrust = 47,
    text_withdraw = 48,
    text_bag_count = 145,
    text_storage_count = 146,
};

// The plugins keep the address of the returned container, so it has to outlive the lists.
data::item_container_t& bag() { return data::bag().ensure_decoded(); }
data::item_container_t& storage() { return data::storage().ensure_decoded(); }

std::wstring count_text(std::int32_t text_id, const data::item_container_t& c)
{
    return format_battle_text(text_id, L"%d/%d", {std::int64_t(c.size()), std::int64_t(c.limit)});
}

} // namespace

std::int32_t confirm_row(itemlike_menu_t& menu, const itemlike_data_t& data, inputter::state_t& state, bool)
{
    return data.confirm(menu, state);
}

std::int32_t move_row_entry(const item_data_t& row, data::item_container_t* to)
{
    const item_data_t::holding_t* place = row.holding();
    io_t* io = row.system->io_raw;
    // The row stores its container as const, but a transfer changes the source, so the const is
    // cast away here.
    auto* from = place ? const_cast<data::item_container_t*>(place->container) : nullptr;
    // The order matters: the null tests guard place->index, and the interface accepts the index
    // before it is used on the entries below.
    if (!io || !from || !to || !io->can_transfer(to, from, place->index)) {
        play_camp_sound(L"se003");
        return io_t::refused;
    }
    std::int32_t count = 1;
    // With Ctrl a stack of 12 asks for 12; a stack count of 0 is raised to 1, so a request is
    // never empty.
    if (ctrl_held())
        count = std::max(1, from->entries[std::size_t(place->index)].stack_count());
    const std::int32_t r = io->transfer(to, from, place->index, count);
    // The transfer can still refuse after the check above passed, and then sounds the same as an
    // early refusal.
    if (r == io_t::refused) {
        play_camp_sound(L"se003");
        return io_t::refused;
    }
    play_camp_sound(L"se001");
    return r;
}

// ---- entrust and withdraw ----

move_list_plugin_t::move_list_plugin_t(system_t& system, data::item_container_t* from, data::item_container_t* to,
                                       std::int32_t caption_id, std::int32_t count_id)
    : packed_itemlike_plugin_t(system, from, caption_id), destination(to), count_id(count_id)
{
}

std::wstring move_list_plugin_t::caption() { return fixed_caption(caption_id); }

// Read from the destination on each call, so the count follows the moves: 12 entries with a limit
// of 40 give "12/40".
std::wstring move_list_plugin_t::header_left() { return count_text(count_id, *destination); }

std::int32_t entrust_menu_t::data_t::confirm(itemlike_menu_t&, inputter::state_t&) const
{
    return move_row_entry(*this, &storage());
}

// The count text belongs to the destination, so the bag's list is headed by the storage's count;
// the withdraw list pairs them the other way round.
entrust_menu_t::plugin_t::plugin_t(system_t& system)
    : move_list_plugin_t(system, &bag(), &storage(), text_entrust, text_storage_count)
{
}

std::unique_ptr<itemlike_data_t> entrust_menu_t::plugin_t::make_row(std::int32_t index)
{
    return std::make_unique<data_t>(*system, index);
}

// at() throws std::out_of_range for a bad index, so no row is built over a missing entry.
withdraw_menu_t::data_t::data_t(system_t& system, data::item_container_t* container, std::int32_t index)
    : packed_items_item_data_t(system, container->entries.at(std::size_t(index)), container, index)
{
}

std::int32_t withdraw_menu_t::data_t::confirm(itemlike_menu_t&, inputter::state_t&) const
{
    return move_row_entry(*this, &bag());
}

withdraw_menu_t::plugin_t::plugin_t(system_t& system)
    : move_list_plugin_t(system, &storage(), &bag(), text_withdraw, text_bag_count)
{
}

std::unique_ptr<itemlike_data_t> withdraw_menu_t::plugin_t::make_row(std::int32_t index)
{
    // Uses the plugin's own container rather than storage(), so the rows match whatever the plugin
    // lists.
    return std::make_unique<data_t>(*system, container, index);
}

// ---- swap ----

swap_menu_t::data_t::data_t(system_t& system, std::int32_t index, std::shared_ptr<const underfoot_t> underfoot)
    : belongings_item_data_t(system, index), underfoot(std::move(underfoot))
{
}

bool swap_menu_t::data_t::is_enabled() const { return system->io_raw && system->io_raw->is_free_entry(place.index); }

std::int32_t swap_menu_t::data_t::confirm(itemlike_menu_t&, inputter::state_t&) const
{
    io_t* io = system->io_raw;
    // Starts true so that a refusal without any call still plays "se003"; the interface can clear
    // it, and then no sound is played here.
    bool stay = true;
    const std::int32_t r = io && underfoot ? io->swap_with_underfoot(*underfoot, &stay, place.index) : io_t::refused;
    if (stay)
        play_camp_sound(r != io_t::refused ? L"se001" : L"se003");
    return r;
}

// The caption id is 0 because caption() returns the title. The rows share ownership of the
// underfoot data, which therefore lives as long as any of them.
swap_menu_t::plugin_t::plugin_t(system_t& system, std::wstring title, std::shared_ptr<const underfoot_t> underfoot)
    : packed_itemlike_plugin_t(system, &bag(), 0), title(std::move(title)), underfoot(std::move(underfoot))
{
}

std::unique_ptr<itemlike_data_t> swap_menu_t::plugin_t::make_row(std::int32_t index)
{
    return std::make_unique<data_t>(*system, index, underfoot);
}

} // namespace tovel::camp
