// Floor progression: _BTL_NextFloor moves the persistent floor integers (6 the floor word, 7 the
// floor id, 18 the row's second word, 22 the branch mark, 33 where the next search starts) to
// the next floor; the battle loads it with _BTL_LoadStratum.
#include "battle/system/floor_rows.h"
#include "battle/system/system.h"
#include "data/tuning.h"
#include "data/dungeon.h"
#include "data/dungeon_record.h"
#include "data/report.h"
#include "data/game_state.h"
#include "data/info_records.h"

namespace tovel::battle {

namespace {

// Moves the run from floor to floor by rewriting a few persistent integers. advance_floor either
// changes the type inside the current floor word or looks up a later row, and enter_floor_row
// writes that row's values. init_floor ends in enter_floor_row too, after setting the dungeon
// globals, so both routes apply the same type rules.
constexpr int32_t floor_word_index = 6, floor_id_index = 7, second_word_index = 18, branch_index = 22,
                  search_index = 33;

} // namespace

const info::floorinf_t* floor_row_after(int32_t id)
{
    const info::floorinf_t* it = tables::btFloorMarovel.upper_bound(id);
    return it != tables::btFloorMarovel.end() ? it : nullptr;
}

bool advance_floor(bool first, bool second, bool third, int32_t maze)
{
    const int32_t current = data::signed_value_at(floor_id_index);
    uint32_t word = uint32_t(data::signed_value_at(floor_word_index));
    const int32_t search = data::signed_value_at(search_index);
    // The search start counts for one call: it is cleared before the first return, so even a call
    // that finds no floor uses it up.
    data::set_signed_value(search_index, 0);
    if (word == 0)
        return false;
    const int32_t type = floor_row_type(word);
    auto store = [&](int32_t new_type) {
        word = with_floor_type(word, new_type);
        data::set_signed_value(floor_word_index, int32_t(word));
    };
    if (third) {
        store(4);
        return true;
    }
    if (second) {
        if (type == 0) {
            const double p = tuning::branch_chance();
            // A set branch mark or a chance of 1 or more decides without a draw. The run's stream
            // 0 moves on only for a chance between 0 and 1 with the mark unset.
            bool branch = data::signed_value_at(branch_index) != 0 || p >= 1.0;
            if (!branch && p > 0.0)
                branch = data::run_stream_canonical(data::dungeon_record().edit().streams[0]) < p;
            if (branch) {
                store(1);
                data::dungeon_record().edit().return_floor = current;
                return true;
            }
        } else if (type == 3) {
            data::set_signed_value(branch_index, 0);
            return true;
        }
    }
    if (type == 2 && !first) {
        // Bit 25 is flag 0x200 of the high half. It must be cleared before store, which writes the
        // whole word back: a high half of 0x0202 becomes 0x0003.
        word &= ~(1u << 25);
        store(3);
        data::set_signed_value(branch_index, 0);
        return true;
    }
    if (type == 4) {
        store(0);
        data::set_signed_value(branch_index, 0);
        return true;
    }
    // Subtracting 1 makes the search include its start: 12 looks above 11 and can return row 12.
    // Without a search start the current floor's own row is passed over.
    const info::floorinf_t* row = floor_row_after(search != 0 ? search - 1 : current);
    if (!row)
        return false;
    data::set_signed_value(branch_index, 0);
    return enter_floor_row(*row, maze);
}

bool enter_floor_row(const info::floorinf_t& row, int32_t maze)
{
    const floor_row_fields_t f = floor_row_fields(row);
    uint32_t high = f.high;
    // Type 3 without flag 0x400 is entered as type 2 with 0x200 set, so 0x0003 becomes 0x0202
    // while 0x0403 stays as it is.
    if ((high & 0xFF) == 3 && (high & 0x400) == 0)
        high = (high & ~0xFFu) | 2 | 0x200;
    // Runs after the step above and so can undo it: with a maze value of 1, 0x0202 goes back to
    // 0x0003.
    if ((high & 0xFF) == 2 && maze > 0)
        high = ((high & ~0xFFu) | 3) & ~0x200u;
    data::set_signed_value(second_word_index, row.floor_level);
    data::set_signed_value(floor_id_index, row.id);
    data::set_signed_value(floor_word_index, int32_t((f.flag_word & 0xFFFF) | (high << 16)));
    if ((high & 0xFF) != 1)
        data::set_signed_value(branch_index, 0);
    return true;
}

namespace {

int32_t dungeon_kind_of_serial(int32_t serial)
{
    switch (std::uint32_t(serial)) {
    case 0x25100008u:
    case 0x25100009u: return 1;
    case 0x2510000Au: return 3;
    default: return 0;
    }
}

int32_t dungeon_depth_of_serial(int32_t serial)
{
    switch (std::uint32_t(serial)) {
    case 0x25100008u: return 1;
    case 0x25100009u: return 2;
    case 0x2510000Au: return 3;
    default: return 0;
    }
}

} // namespace

int32_t init_floor(int32_t id, bool detect, int32_t value, bool flag, int32_t maze)
{
    int32_t kind = 0;
    if (detect) {
        if ((std::uint32_t(id) >> 24) == 0x25u)
            kind = dungeon_kind_of_serial(id);
        else if (const info::floorinf_t* found = data::find_floor_by_serial(id))
            kind = dungeon_kind_of_serial(found->serial);
    }
    // The depth is a provisional 1 for a dungeon kind, since the row is not known yet. These
    // globals stay set even when the lookup below fails.
    data::set_dungeon_globals(kind, kind != 0 ? 1 : 0, value, flag);
    const info::floorinf_t* row = data::find_floor_by_serial(id);
    if (!row) {
        std::wostream& log = data::begin_report("battle\\btSystem", 7005);
        log << L"floor not found. " << std::hex << id << std::dec;
        data::end_report(log);
        return 0;
    }
    // The row's serial now gives the real depth: 0x25100009 ends as kind 1, depth 2.
    if (kind != 0)
        data::set_dungeon_globals(kind, dungeon_depth_of_serial(row->serial), value, flag);
    return enter_floor_row(*row, maze) ? row->serial : 0;
}

bool system_t::next_floor(bool first, bool second, bool third)
{
    return advance_floor(first, second, third, debug_maze);
}

} // namespace tovel::battle
