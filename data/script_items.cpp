// The scripts' item selection and container operations, and the equipment texts.
#include "data/script_items.h"

#include <algorithm>
#include <cstdio>

#include "data/btText.h"
#include "data/dungeon.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/item_names.h"
#include "data/item_rolls.h"
#include "data/passives.h"
#include "foundation/strings/string_cast.h"

namespace tovel::data {

namespace {

// Names an entry by index rather than by pointer, so the entries may be reallocated. Removing
// entries can make the index name another item, which is why the bulk operations clear the
// selection when they finish.
struct selection_place_t {
    container_part_t* part = nullptr;
    item_container_t* container = nullptr;
    int32_t index = -1;
};
selection_place_t g_place;
// When true, the selection is the cached item from make_selection_item and g_place is ignored.
bool g_own_item = false;

// Selecting changes nothing: the container is decoded, not marked stale.
void select(container_part_t& part, int32_t index)
{
    item_container_t& c = part.ensure_decoded();
    select_container_entry(&c, index);
    g_own_item = false;
    // An index out of range leaves an empty place, which selected_entry reports as null.
    g_place = index >= 0 && size_t(index) < c.size() ? selection_place_t{&part, &c, index} : selection_place_t{};
}

item_t* selected_entry()
{
    if (g_own_item || !g_place.container)
        return nullptr;
    // Checked again on each use, because the container may have shrunk since the selection was
    // made.
    if (g_place.index < 0 || size_t(g_place.index) >= g_place.container->size())
        return nullptr;
    return &g_place.container->entries[size_t(g_place.index)];
}

// The item the selection names, its container stale when it is an entry.
item_t* selection_target()
{
    // An item of its own lies in no container, so there is nothing to mark stale.
    if (g_own_item)
        return selected_container_entry();
    item_t* e = selected_entry();
    if (e)
        g_place.part->touch();
    return e;
}

// Bits kept from the item itself. Only bits 5, 7, 9 and 17 to 31 are taken from the script; the
// append request bits lie inside the mask, so a request is not copied into the item's flags here.
constexpr uint32_t script_flag_keep = 0x0001FD5F;
// Append values requested by flag bits 8 and 10-16.
constexpr struct {
    int bit;
    int32_t value;
} requested_appends[] = {{8, 1}, {10, 3}, {11, 4}, {12, 5}, {13, 6}, {14, 7}, {15, 8}, {16, 9}};

const tovel::shared_wstring& text0(uint32_t id, uint32_t variant)
{
    return battle_text_wide(get_battle_text_variant(0, id, variant));
}

bool has_param(const passive_map_t& m, int32_t kind, int32_t param)
{
    auto range = m.equal_range(kind);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.first.record->param == param)
            return true;
    return false;
}

// Units of an entry to move in a store-all pass.
int32_t units_of(const item_t& e) { return e.is_equipment() ? 1 : e.count; }

// Tells which bag entries a store-all pass sets aside to be worn again: in mode 2 all worn
// equipment not locked on its owner, in mode 1 only such pieces whose record lacks rule flag 0x04,
// in other modes none. Worn pieces locked on their owner go through the transfer check to the
// storage like the rest.
bool kept_back(const item_t& e, int32_t mode)
{
    bool worn_unlocked = e.is_equipment() && e.owner != 0 && !e.is_locked_on_owner();
    if (mode == 1)
        return worn_unlocked && e.info && !(e.info->rule_flags & 0x04);
    if (mode == 2)
        return worn_unlocked;
    return false;
}

} // namespace

void clear_item_selection()
{
    drop_selected_entry();
    g_place = {};
    g_own_item = false;
}

int32_t selection_group()
{
    if (g_own_item)
        return -1;
    if (!selected_entry())
        return 0;
    if (g_place.part == &bag())
        return 1;
    if (g_place.part == &storage())
        return 2;
    if (g_place.part == &delivery_box())
        return 3;
    return 0;
}

bool select_entry_at(container_part_t& container, int32_t position)
{
    int32_t size = int32_t(container.get().size());
    // Turns the position into an index. With 5 entries, 1 gives 0, -1 gives 4 and -6 gives -1,
    // which is refused below; 0 is mapped to -1 for the same reason.
    int32_t index = position > 0 ? position - 1 : position < 0 ? size + position : -1;
    if (index < 0 || index >= size) {
        clear_item_selection();
        return false;
    }
    select(container, index);
    return true;
}

bool select_same_kind(container_part_t& container)
{
    item_t* model = g_own_item ? selected_container_entry() : selected_entry();
    if (!model) {
        clear_item_selection();
        return false;
    }
    // Copied before the container is read, so the comparison does not rely on the pointer staying
    // valid. When the model lies in the same container, an earlier entry of its kind can win.
    item_t copy = *model;
    const item_container_t& c = container.get();
    for (size_t i = 0; i < c.size(); ++i)
        if (is_same_kind(c.entries[i], copy)) {
            select(container, int32_t(i));
            return true;
        }
    clear_item_selection();
    return false;
}

// Returns 0 when the selection fits, 2 when nothing is selected, 1 for an own item that has an
// owner, and otherwise the code of the container's own check.
int32_t can_add_selection(container_part_t& container)
{
    if (item_t* e = selected_entry())
        return container.get().check_transfer(*g_place.container, e);
    if (!g_own_item)
        return 2;
    item_t* own = selected_container_entry();
    if (own->is_equipment() && own->owner != 0)
        return 1;
    return container.get().can_add(*own);
}

// Makes no check for room; can_add_selection answers that. On success the selection follows the
// item to its new entry.
bool add_selection(container_part_t& container)
{
    if (item_t* e = selected_entry()) {
        container_part_t& from = *g_place.part;
        item_container_t& source = from.edit();
        item_container_t& target = container.edit();
        item_container_t::add_result_t r;
        target.add_entry(r, source, e, false);
        // The target pointer is turned into an index, the form in which the selection is kept.
        select(container, int32_t(r.target - target.begin()));
        return true;
    }
    if (g_own_item) {
        // Copied first because select replaces the cached item. Afterwards the selection is an
        // ordinary entry, so a second call moves that entry instead of adding another copy of the
        // own item.
        item_t own = *selected_container_entry();
        item_container_t& target = container.edit();
        item_t* placed = target.add_or_stack(own);
        select(container, int32_t(placed - target.begin()));
        return true;
    }
    clear_item_selection();
    return false;
}

// Removes up to count units from the bag and returns true if at least one went, even when fewer
// than asked were found. The first pass spares worn equipment; the second takes it only if units
// are still missing.
bool erase_items_by_id(int32_t id, int32_t count)
{
    if (id == 0 || count <= 0)
        return false;
    item_container_t& c = bag().edit();
    int32_t left = count;
    for (int pass = 0; pass < 2 && left > 0; ++pass) {
        // Walks from the back, so erasing entry i does not shift the entries still to be visited.
        for (size_t i = c.size(); i-- > 0 && left > 0;) {
            item_t& e = c.entries[i];
            if (e.id != id)
                continue;
            if (pass == 0 && e.is_equipment() && e.owner != 0)
                continue;
            if (pass == 1 && e.is_equipment() && c.can_unequip(&e) == 0)
                c.unequip(&e);
            // Takes units down to a count of 1 and leaves the last one to the erase below. From a
            // stack of 5, asking for 3 leaves 2; asking for 7 takes 4 here, then the entry itself,
            // with 2 left to find.
            while (!e.is_equipment() && e.count > 1 && left > 0) {
                --e.count;
                --left;
            }
            if (left > 0) {
                c.entries.erase(c.entries.begin() + std::ptrdiff_t(i));
                --left;
            }
        }
    }
    clear_item_selection();
    return left < count;
}

// Rehearses store_all on copies and returns the first refusal code, or 0. Each move is carried out
// on the copies, so later checks see the room taken by earlier ones.
int32_t can_store_all(int32_t mode)
{
    item_container_t from = bag().get();
    item_container_t to = storage().get();
    item_container_t scratch;
    for (size_t i = from.size(); i-- > 0;) {
        if (from.entries[i].count < 0 && !from.entries[i].is_equipment())
            break;
        item_container_t& dest = kept_back(from.entries[i], mode) ? scratch : to;
        for (int32_t n = units_of(from.entries[i]); n > 0 && i < from.size(); --n) {
            int32_t code = dest.check_transfer(from, &from.entries[i]);
            if (code != 0)
                return code;
            item_container_t::add_result_t r;
            dest.add_entry(r, from, &from.entries[i], false);
            // Once the entry is gone, index i names its former neighbour, which this backward walk
            // has already handled.
            if (!r.remains)
                break;
        }
    }
    return 0;
}

// Moves the bag into the storage, then puts the pieces set aside back and on their owners again.
// Apart from mode 0, which does nothing and returns true, the result tells whether the bag ended
// empty, so pieces returned to the bag make it false.
bool store_all(int32_t mode)
{
    if (mode == 0)
        return true;
    item_container_t& from = bag().edit();
    item_container_t& to = storage().edit();
    struct worn_t {
        // What is needed to find a piece again and give it back to its owner after it has passed
        // through scratch.
        int32_t id, owner, level, appends[2];
    };
    std::vector<worn_t> worn;
    item_container_t scratch;
    for (size_t i = from.size(); i-- > 0;) {
        item_t& e = from.entries[i];
        bool keep = kept_back(e, mode);
        if (keep)
            worn.push_back({e.id, e.owner, e.level, {e.appends[0], e.appends[1]}});
        item_container_t& dest = keep ? scratch : to;
        // The unit count is read once, before add_entry can shrink or remove the entry that e
        // refers to; the loop then goes by index.
        for (int32_t n = units_of(e); n > 0; --n) {
            if (dest.check_transfer(from, &from.entries[i]) != 0)
                break;
            item_container_t::add_result_t r;
            dest.add_entry(r, from, &from.entries[i], false);
            if (!r.remains)
                break;
        }
    }
    item_container_t& box = delivery_box().edit();
    // Pieces set aside return to the bag first, then to the storage, and last to the delivery box,
    // which is filled without a check so that none is dropped.
    for (const item_t& e : scratch.entries) {
        if (from.can_add(e) == 0)
            from.add_or_stack(e);
        else if (to.can_add(e) == 0)
            to.add_or_stack(e);
        else
            box.add_or_stack(e);
    }
    for (const worn_t& w : worn) {
        item_t* found = nullptr;
        // Tries the strictest match first: level and appends, then appends, then level, then the
        // id alone. For a piece of level 3 with appends 1 and 4, an entry of level 0 with 1 and 4
        // is chosen before one of level 3 with 1 and 5.
        for (int rule = 0; rule < 4 && !found; ++rule)
            for (item_t& e : from.entries) {
                // Skipping entries that have an owner keeps two pieces with the same id from
                // claiming one entry.
                if (e.id != w.id || !e.is_equipment() || e.owner != 0)
                    continue;
                bool level = e.level == w.level;
                bool appends = e.appends[0] == w.appends[0] && e.appends[1] == w.appends[1];
                if ((rule == 0 && level && appends) || (rule == 1 && appends) || (rule == 2 && level) || rule == 3) {
                    found = &e;
                    break;
                }
            }
        if (found)
            from.equip(found, w.owner, false, nullptr);
    }
    clear_item_selection();
    return from.entries.empty();
}

bool make_selection_item(int32_t id)
{
    const info::unitinf_t* record = id != 0 ? tables::btUnit.find(id) : nullptr;
    if (!record)
        return false;
    // A script's item is a new item of the run: outside a battle it is known; in one, what the
    // run knows of its kind and its record decide.
    item_t item(record, 0);
    setup_new_item(item, nullptr, fallback_item_generators(), 0, item.is_equipment() ? 1 : record_stack_init(*record),
                   0, 0);
    // Clearing must come first, since it drops the cached item and resets the own-item flag, both
    // of which are set next.
    clear_item_selection();
    cache_selected_entry(item);
    g_own_item = true;
    return true;
}

bool set_selection_flags(uint32_t flags)
{
    item_t* target = selection_target();
    if (!target)
        return false;
    if (!target->is_equipment()) {
        // Only equipment can be given the lock by a script.
        flags &= ~uint32_t(item_locked);
    } else {
        // Old appends are wiped even when no new ones are requested. Flags 0x500 have bits 8 and
        // 10 set, so they request value 1 and then value 3.
        target->appends[0] = target->appends[1] = 0;
        for (const auto& r : requested_appends)
            if (flags & (1u << r.bit))
                add_append(*target, r.value);
    }
    // Merges the two sources: an item with 0x01 and a script value of 0x20 give 0x21.
    target->flags = (target->flags & script_flag_keep) | (flags & ~script_flag_keep);
    if (target->is_equipment() && selection_group() == 1)
        on_items_changed();
    return true;
}

bool reroll_selection(int32_t floor_id)
{
    item_t* target = selection_target();
    const info::floorinf_t* floor = find_floor(floor_id);
    // Only equipment of record kinds 7 and 8 can be rolled again, and the floor must exist.
    if (!target || !target->is_equipment() || (target->record_kind() != 7 && target->record_kind() != 8) || !floor)
        return false;
    // The mark, appends and level are reset so that nothing of the earlier roll carries over into
    // the new one.
    target->flags &= ~item_mark;
    target->appends[0] = target->appends[1] = 0;
    target->level = 0;
    // Inside a battle the roll draws from the battle's own generators, as its finds do.
    item_generators_t battle_generators;
    item_generators_t& generators =
        running_battle_item_generators(battle_generators) ? battle_generators : fallback_item_generators();
    roll_item_appends(*target, *floor, generators, difficulty_setting(), 0, 0);
    return true;
}

int32_t record_stack_init(const info::unitinf_t& record)
{
    return record.is_plain_item() ? record.item.stack_init : 1;
}

int32_t record_stack_limit(const info::unitinf_t& record)
{
    return record.is_plain_item() ? record.item.stack_limit : 1;
}

// Puts a comma before each line, the first included, so "a" and "b" give ",a,b". That lets
// equipment_name_text append the list straight after the name. Empty texts add no comma.
void append_effect_line(std::wstring& list, const tovel::shared_wstring& line)
{
    if (line.empty())
        return;
    list += L",";
    list.append(line.c_str(), size_t(line.length()));
}

// Builds the effect list in a fixed order, testing the item's passives by their kind, which is the
// map's key. The order of the checks and of the table rows is the order of the text.
tovel::shared_wstring item_effect_lines(const item_t& item, int32_t unit_id)
{
    std::wstring list;
    passive_map_t m = build_keyed_map(item, unit_id, unit_id == 0);
    if (m.count(21))
        append_effect_line(list, text0(231, 1));
    if (has_param(m, 2, 0x24000014))
        append_effect_line(list, text0(281, 0));
    if (has_param(m, 3, 0x24000014))
        append_effect_line(list, text0(281, 1));
    static const struct {
        int32_t param;
        uint32_t text;
    } rows[] = {{0x24000001, 282}, {0x24000002, 283}, {0x24000003, 284}, {0x24000004, 285},
                {0x24000006, 287}, {0x24000005, 286}, {0x24000008, 288}};
    // For each row, kind 2 comes before kind 3 and picks text variant 0 instead of 1. A passive
    // counted three times adds its line three times.
    for (const auto& row : rows)
        for (int32_t kind : {2, 3})
            for (const auto& [record, count] : count_passives_of_kind(kind, m))
                if (record->param == row.param)
                    for (int32_t n = 0; n < count; ++n)
                        append_effect_line(list, text0(row.text, kind == 2 ? 0 : 1));
    if (m.count(19))
        append_effect_line(list, text0(228, 1));
    for (const auto& [record, count] : count_passives_of_kind(57, m)) {
        if (!(record->value > 0.0f || record->value2 > 0.0f))
            continue;
        const tovel::shared_wstring& name = battle_text_wide(get_battle_text(1, uint32_t(record->param)));
        const tovel::shared_wstring& format = text0(229, 1);
        if (name.empty() || format.empty())
            continue;
        // The first character of the name (a surrogate pair counts as one).
        int first = name.length() > 1 && name[0] >= 0xD800 && name[0] < 0xDC00 ? 2 : 1;
        std::wstring initial(name.c_str(), size_t(first));
        std::wstring f(format.c_str(), size_t(format.length()));
        // The format is filled in by hand: the first "%s" becomes the initial and "%%" a single
        // percent sign, so "%s 5%%" with the name "Fire" gives "F 5%". A format that fails the
        // check is added as it stands.
        if (is_single_conversion_format(f.c_str(), L's')) {
            size_t at = f.find(L"%s");
            std::wstring line;
            for (size_t i = 0; i < f.size(); ++i) {
                if (i == at) {
                    line += initial;
                    ++i;
                } else if (f[i] == L'%' && i + 1 < f.size() && f[i + 1] == L'%') {
                    line += L'%';
                    ++i;
                } else {
                    line += f[i];
                }
            }
            append_effect_line(list, tovel::shared_wstring(line.c_str(), int(line.size())));
        } else {
            append_effect_line(list, format);
        }
    }
    if (m.count(20))
        append_effect_line(list, text0(230, 1));
    if (item.info && item.info->locks_when_worn())
        append_effect_line(list, text0(227, 1));
    // Both bits, 0 and 5, must be set for this line.
    if ((item.flags & 0x21) == 0x21)
        append_effect_line(list, text0(232, 1));
    return tovel::shared_wstring(list.c_str(), int(list.size()));
}

std::string equipment_name_text(int32_t unit_id, int32_t kind, bool short_name, bool details)
{
    const item_container_t& c = bag().get();
    const item_t* worn = nullptr;
    for (const item_t& e : c.entries)
        if (e.is_equipment() && e.owner == unit_id && e.record_kind() == kind) {
            worn = &e;
            break;
        }
    // Owner 0 marks unworn equipment, so unit 0 would match a loose piece in the bag; it gets an
    // empty text instead.
    if (!worn || unit_id == 0)
        return {};
    tovel::shared_wstring name = short_name ? compose_text(*worn, 0, 3, 8, 3, 8, false, false, false)
                                            : compose_text(*worn, 0, 5, 10, 3, 8, false, false, false);
    std::wstring text(name.c_str(), size_t(name.length()));
    if (details) {
        // A negative level brings its own minus sign, so only positive ones need the plus: 3 gives
        // "+3", -2 gives "-2", and 0 shows nothing.
        if ((kind == 7 || kind == 8) && worn->level != 0)
            text += (worn->level > 0 ? L"+" : L"") + std::to_wstring(worn->level);
        tovel::shared_wstring lines = item_effect_lines(*worn, unit_id);
        text.append(lines.c_str(), size_t(lines.length()));
    }
    if (text.empty())
        return {};
    return tovel::string_cast_t<char8_t, wchar_t>::to_std(text.c_str(), int(text.size()));
}

// Packs facts about a record into bits: 0 equipment, 4 identified by default, 5 locks when worn, 8
// has a passive of kind 21, and 9 to 16 one for each entry of params. Kinds other than 7 and 8
// stop after bit 5.
int32_t record_static_flags(const info::unitinf_t& record)
{
    int32_t flags = 0;
    if (record.is_equipment())
        flags |= 1;
    if (record.identified_by_default())
        flags |= 1 << 4;
    if (record.locks_when_worn())
        flags |= 1 << 5;
    if (record.kind != 7 && record.kind != 8)
        return flags;
    // A bare item with just the id, record and equipment flag, from which the passives its record
    // grants are collected.
    item_t temp;
    temp.id = record.id;
    temp.info = &record;
    temp.flags = item_equipment;
    passive_map_t m;
    add_item_granted_passives(temp, m, 0, true);
    if (m.count(21))
        flags |= 1 << 8;
    // The position in this table decides the bit: 0x24000014 sets bit 9 and 0x24000008 bit 16.
    // Reordering it changes the result's meaning. Only passives of kind 2 count here, while
    // item_effect_lines also looks at kind 3.
    static const int32_t params[8] = {0x24000014, 0x24000001, 0x24000002, 0x24000003,
                                      0x24000004, 0x24000006, 0x24000005, 0x24000008};
    for (int i = 0; i < 8; ++i)
        if (has_param(m, 2, params[i]))
            flags |= 1 << (9 + i);
    return flags;
}

} // namespace tovel::data
