// Floor objects of the battle: traps and other fixed objects put on the floor, and items taken
// off it into the party's bag.
#include <climits>

#include "battle/logic/pipeline_support.h"
#include "battle/system/system.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/item_container.h"
#include "data/passives.h"

namespace tovel::battle {

namespace {

// These four kinds become unit::ltrap_t objects in add_trap. choose_placement_cell repeats the
// same set for its wall_walk flag, so a new trap kind has to be added in both places.
bool is_trap_kind(int32_t kind)
{
    return kind == 3 || kind == 4 || kind == 5 || kind == 12;
}

} // namespace

// Builds the object, puts it into cell_index and only then calls the hook, so the hook can already
// find it there. An item record gives null and uses up no serial.
std::shared_ptr<unit::lower_t> system_t::add_trap(const info::unitinf_t& record, stratum::grid_point_t cell,
                                                  int32_t level, int32_t reveal, const actor_callback_t& callback)
{
    // Items have their own maker; the kind test comes before the serial is taken.
    if (record.is_item())
        return nullptr;
    unit::lower_init_t init;
    init.owner = this;
    init.serial = int32_t(take_serial(serial_counter));
    init.data = &record;
    init.x = cell.x;
    init.z = cell.y;
    const bool concealed = record.concealed_trap();
    std::shared_ptr<unit::lower_t> object;
    if (is_trap_kind(record.kind)) {
        // A level of 0 means "take the record's": with trap.level 3, a level of 0 gives 3 and a
        // level of 5 gives 5.
        init.no = level != 0 ? level : record.trap.level;
        init.ext = concealed ? 1 : 0;
        init.rem = record.trap.subkind == 5 ? record.trap.number : unit::ltrap_t::unlimited;
        auto trap = std::make_shared<unit::ltrap_t>(init);
        // A reveal of 0 keeps the state set from the record. A positive one clears ext, and a
        // negative one sets it only for a record that is a concealed trap.
        if (reveal != 0)
            trap->ext = reveal < 0 && concealed ? 1 : 0;
        object = trap;
    } else {
        object = std::make_shared<unit::lower_t>(init);
    }
    cell_index.add(object);
    // sorted_cells(true) collects exactly these two ids, so its cached list is out of date once
    // such an object is added.
    if (record.id == 1015 || record.id == 1016)
        drop_object_cells();
    if (placement_hooks.object_added)
        placement_hooks.object_added(object, callback);
    return object;
}

std::shared_ptr<unit::litem_t> system_t::add_item(const info::unitinf_t& record, stratum::grid_point_t cell,
                                                  int32_t mode, const data::item_t& entry)
{
    // The appraisal state lives in bits 3 and 4 of the flag word.
    uint32_t flags = entry.flags;
    const uint32_t state = (flags >> 3) & 0x03;
    // The entry's own state stands in mode 1, in modes above 5, in mode 5 when the state is not 0,
    // for a real item already in state 2 or 3, and for a state 0 item identified by default.
    const bool keep = mode == 1 || mode > 5 || (mode == 5 && state != 0) || (entry.id != 0 && (state == 2 || state == 3)) ||
                      (state == 0 && entry.info && entry.info->identified_by_default());
    if (!keep) {
        const data::kind_state_t remembered = data::dungeon_kind_state(entry.id);
        // The mask 0x18 covers both state bits and 0x10 writes state 2. Flags 0x09 (state 1, bit 0
        // set) become 0x11, with bit 0 untouched. Only the floor item's copy changes, never the
        // caller's entry.
        if (remembered.state == 2 && remembered.forced && entry.id != 0)
            flags = (flags & ~0x18u) | 0x10u;
    }
    unit::lower_init_t init;
    init.owner = this;
    init.serial = int32_t(take_serial(serial_counter));
    init.data = &record;
    init.x = cell.x;
    init.z = cell.y;
    init.item = entry;
    init.item.flags = flags;
    auto item = std::make_shared<unit::litem_t>(init);
    cell_index.add(item);
    if (record.id == 1015 || record.id == 1016)
        drop_object_cells();
    if (placement_hooks.object_added)
        placement_hooks.object_added(item, nullptr);
    return item;
}

// Returns the item's position in the bag, or -1 with the floor unchanged. The caller must hold its
// own reference to the item, because it is still read after cell_index has let go of it.
int32_t system_t::take_floor_item(const unit::litem_t& item)
{
    const data::item_container_t& bag = data::bag().ensure_decoded();
    const bool worn = (item.item.flags & 1) != 0 && item.item.owner != 0;
    if (worn || bag.can_add(item.item) != 0)
        return -1;
    // Asked for only after the tests above, so a refused item never opens the bag for editing.
    data::item_container_t& edited = data::bag().edit();
    const data::item_t* added = edited.add_or_stack(item.item);
    if (!added)
        return -1;
    // The item leaves the floor only once the bag has taken it; the other order would lose it when
    // add_or_stack returns null.
    cell_index.erase_serial(item.serial);
    drop_object_cells();
    // An item that grants passives by its possession changes what the party holds.
    if (item.data && item.data->grants_by_possession())
        data::on_items_changed();
    return int32_t(added - edited.begin());
}

system_t::items_under_t system_t::pick_up_items_under(const unit::unit_t& unit)
{
    items_under_t out;
    std::vector<std::shared_ptr<unit::litem_t>> items;
    bool other = false;
    cell_index.any_in_area_if(unit.rect(), [&](const std::shared_ptr<unit::object_t>& object) {
        if (auto item = std::dynamic_pointer_cast<unit::litem_t>(object)) {
            items.push_back(std::move(item));
            return false;
        }
        // Objects whose record is never treated do not count. Anything else that is not an item,
        // one without a record included, blocks the whole pickup.
        if (object && object->data && object->data->never_treated())
            return false;
        other = true;
        return true;
    });
    if (other) {
        // Returns before last_player_cell is written, so the same cell can be tried again once the
        // blocking object is gone.
        out.blocked = true;
        return out;
    }
    if (items.empty())
        return out;
    const int32_t cell = cell_number(unit.x, unit.z);
    // Items left behind are not tried again on each call while the unit stays on this cell.
    if (cell == last_player_cell)
        return out;
    last_player_cell = cell;
    // Read once before the loop, so one answer holds for all the items. The cell is already noted
    // by then, so skipped items stay on the floor even if the key is released on the same cell.
    const bool skip = core::is_skip_input_down();
    for (const auto& item : items) {
        if (!skip && take_floor_item(*item) >= 0) {
            logic::identify_on_pickup(unit, item->item);
            out.picked.push_back(item);
        }
        else
            out.left.push_back(item);
    }
    return out;
}

} // namespace tovel::battle
