// Small services of the running battle: the changed mark and autosave, floor names, the player id.
#include "battle/system/script_services.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "battle/logic/direction.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "data/btText.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/script_items.h"

namespace tovel::battle {

namespace {

// Keeps the program's battle-changed mark and save label and, through the installed hooks, turns
// them into autosaves and interrupt saves of the running battle. It also builds floor names and
// lets scripts add units or the selected item. A floor name starts as a battle text found by the
// floor's serial, then may pass through format_checked with a second text as pattern; the
// interrupt save wraps that name once more for its caption. The running battle is fetched again on
// each call and not kept, so a battle that has ended is seen as null.
bool g_battle_changed = false;

// An index past the end reads as 0, so callers cannot tell a missing value from a stored 0.
int32_t persistent(size_t index)
{
    const auto& values = data::signed_values();
    return index < values.size() ? values[index] : 0;
}

// The unsigned cast keeps sign bits out of the shift: 0x25000003 gives 0x25 and matches, while -1
// gives 0xFF and does not.
bool is_serial(int32_t value)
{
    return (uint32_t(value) >> 24) == 0x25;
}

// A missing entry comes back as an empty string, which the callers below take as the sign to fall
// back to another text.
std::wstring text_of(uint32_t table, uint32_t id)
{
    const auto* entry = data::get_battle_text(table, id);
    if (!entry)
        return {};
    const shared_wstring& wide = data::battle_text_wide(entry);
    return std::wstring(wide.view());
}

shared_wstring shared(const std::wstring& text)
{
    return text.empty() ? shared_wstring() : shared_wstring(text.c_str(), int(text.size()));
}

uint16_t floor_flag_word(const info::floorinf_t& row)
{
    uint16_t word = 0;
    // The flags are copied from byte 14 of the row with memcpy, since reading them through a cast
    // pointer could break alignment and aliasing rules.
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(&row) + 14, sizeof word);
    return word;
}

} // namespace

bool battle_changed()
{
    return g_battle_changed;
}

void mark_battle_changed()
{
    g_battle_changed = true;
}

void clear_battle_changed()
{
    g_battle_changed = false;
}

battle_save_hooks_t& battle_save_hooks()
{
    static battle_save_hooks_t hooks;
    return hooks;
}

shared_wstring& battle_save_label()
{
    static shared_wstring label;
    return label;
}

void mark_battle_dirty(bool save, bool after, bool named)
{
    if (!save) {
        g_battle_changed = true;
        return;
    }
    const battle_save_hooks_t& hooks = battle_save_hooks();
    const bool allowed = hooks.saving_allowed && hooks.saving_allowed();
    system_t* battle = running_system();
    // With a battle running, its own save_disabled flag alone decides whether to save. If
    // saving_allowed says no but the battle permits saving, the image is still made, only with
    // both captions empty.
    const bool saving = battle ? !battle->save_disabled : allowed;
    if (saving && hooks.save) {
        if (allowed && battle && named)
            hooks.save(shared_wstring(L"*"), battle_save_label(), false, 0);
        else
            hooks.save(shared_wstring(), shared_wstring(), false, 0);
        if (after && hooks.note_memory_save)
            hooks.note_memory_save();
    }
    // Cleared after the hooks have run, so a mark set during the save itself is dropped too.
    g_battle_changed = false;
}

void interrupt_save_battle()
{
    system_t* battle = running_system();
    if (!battle || battle->save_disabled || !battle_save_hooks().save)
        return;
    // Persistent value 7 supplies the floor id here; value 6 supplies the pattern and number
    // inside floor_name_ex.
    const shared_wstring name = floor_name_ex(persistent(7));
    std::wstring label;
    if (!name.empty())
        label = format_checked(text_of(0, 104), std::wstring(name.view()), 0);
    // Still empty when the floor has no name and also when text 104 is missing, because an empty
    // pattern formats to an empty string.
    if (label.empty())
        label = text_of(0, 20);
    battle_save_hooks().save(shared(label), battle_save_label(), true, 1);
}

// The installed save hooks are left in place, so they need no second installation after a reset.
void reset_script_services()
{
    g_battle_changed = false;
    battle_save_label() = shared_wstring();
}

// Scans the pattern once; inserted text is not scanned again, so a percent sign inside a name
// stays literal. "%s B%dF" with "Cave" and 3 gives "Cave B3F". Only "%s" and "%d" are limited to
// one use; "%%" may repeat.
std::wstring format_checked(const std::wstring& pattern, const std::wstring& text, int32_t number)
{
    // The texts are shown from a buffer of this many characters, the terminator included.
    constexpr size_t capacity = 1024;
    std::wstring out;
    bool text_used = false, number_used = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != L'%') {
            out.push_back(pattern[i]);
            continue;
        }
        // A lone percent sign at the end yields a null character here, which matches no
        // conversion, so the whole pattern is returned.
        const wchar_t next = i + 1 < pattern.size() ? pattern[i + 1] : L'\0';
        if (next == L'%') {
            out.push_back(L'%');
        } else if (next == L's' && !text_used) {
            out += text;
            text_used = true;
        } else if (next == L'd' && !number_used) {
            out += std::to_wstring(number);
            number_used = true;
        } else {
            return pattern;
        }
        ++i;
        if (out.size() >= capacity)
            return pattern;
    }
    // Ordinary characters skip the check in the loop, so the length is tested again here: 1023
    // characters pass, 1024 do not.
    return out.size() < capacity ? out : pattern;
}

// The plain name of the floor row: the battle text of table 1 for its serial.
std::wstring plain_floor_name(int32_t floor_id, const info::floorinf_t*& row)
{
    row = data::find_floor(floor_id);
    return row ? text_of(1, uint32_t(row->serial)) : std::wstring();
}

shared_wstring floor_name(int32_t floor_id)
{
    const info::floorinf_t* row = nullptr;
    const std::wstring name = plain_floor_name(floor_id, row);
    if (name.empty())
        return {};
    // A non-empty name is only possible when the row was found, so the row can be dereferenced
    // without a null check.
    const uint16_t flags = floor_flag_word(*row);
    // Bit 0x4000 cancels bit 0x0100: flags of 0x0100 use the pattern, 0x4100 keep the plain name.
    if ((flags & 0x0100) != 0 && (flags & 0x4000) == 0) {
        const std::wstring pattern = text_of(0, 128);
        if (!pattern.empty())
            return shared(format_checked(pattern, name, 0));
    }
    return shared(name);
}

shared_wstring floor_name_ex(int32_t floor_id)
{
    const info::floorinf_t* row = nullptr;
    const std::wstring name = plain_floor_name(floor_id, row);
    if (name.empty())
        return {};
    // Bits 16 to 23 choose the pattern and the low 16 bits are the number: 0x00020005 takes text
    // 126 and the number 5. The top byte is ignored.
    const uint32_t word = uint32_t(persistent(6));
    const std::wstring pattern = text_of(0, 124 + ((word >> 16) & 0xFF));
    if (pattern.empty())
        return shared(name);
    return shared(format_checked(pattern, name, int32_t(word & 0xFFFF)));
}

int32_t find_entry_floor_id(int32_t value)
{
    // A chain of at most a few steps: an id leads to its serial, a serial to its first row.
    for (int step = 0; step < 4; ++step) {
        const info::floorinf_t* row = data::find_floor_by_serial(value);
        if (!row)
            return 0;
        if (is_serial(value))
            return row->id;
        if (!is_serial(row->serial))
            return 0;
        // This value has passed is_serial, so the next pass ends the search: it returns the id of
        // the row found, or 0.
        value = row->serial;
    }
    return 0;
}

} // namespace tovel::battle

namespace tovel::battle {

namespace {

// A script coordinate on the floor: two cells of border are not counted by the scripts.
int32_t script_coordinate(int32_t v)
{
    // The "not given" mark must pass through unchanged; adding 2 would turn it into an ordinary,
    // far negative coordinate.
    return v == INT_MIN ? INT_MIN : v + 2;
}

} // namespace

int32_t opposite_direction(int32_t x, int32_t y, int32_t unit_id)
{
    system_t* battle = running_system();
    if (!battle)
        return 4;
    auto player = battle->get_player();
    if (!player)
        return 4;
    // NaN stands for a missing coordinate because it survives the additions and subtractions below
    // and is caught by a single test.
    const float nan = std::nanf("");
    float px = x == INT_MIN ? nan : float(x + 2);
    float py = y == INT_MIN ? nan : float(y + 2);
    if (const info::unitinf_t* row = tables::btUnit.find(unit_id)) {
        // Moves the point from the unit's first cell to its middle: size 3 adds 1, size 2 adds
        // 0.5, and size 1 or less adds nothing. An unknown id is treated as one cell.
        const float s = 0.5f * float(std::max(row->size - 1, 0));
        px += s;
        py += s;
    }
    const stratum::grid_float_t c = stratum::grid_cell_centre(player->rect());
    // The battle's own direction rule (NaN coordinates give NaN, and so -1).
    const float dx = c.x - px, dy = c.y - py;
    if (std::isnan(dx) || std::isnan(dy))
        return -1;
    return logic::dir8_from_vector(dx, dy);
}

// The coordinates are handed on unshifted here, unlike in add_select_item, which applies
// script_coordinate itself.
int32_t add_any_unit(int32_t id, int32_t x, int32_t y, int32_t direction, int32_t level, int32_t flags)
{
    system_t* battle = running_system();
    return battle ? battle->add_any_unit(id, x, y, direction, level, flags) : 0;
}

int32_t add_select_item(int32_t x, int32_t y)
{
    system_t* battle = running_system();
    const data::item_t* selected = data::selected_container_entry();
    if (!battle || !selected || selected->id == 0)
        return 0;
    const info::unitinf_t* row = tables::btUnit.find(selected->id);
    if (!row)
        return 0;
    stratum::grid_point_t position{script_coordinate(x), script_coordinate(y)};
    int32_t direction = 0;
    // One missing coordinate is enough to start the cell search; both must be given for the item
    // to go to the script's own position.
    if (position.x == INT_MIN || position.y == INT_MIN) {
        const std::vector<int32_t> list = battle->make_placement_filter(0, false, false, true, nullptr);
        if (!battle->choose_placement_cell(*row, position, direction, list, 0.0))
            return 0;
    }
    auto item = battle->add_item(*row, position, 2, *selected);
    return item ? item->serial : 0;
}

} // namespace tovel::battle
