// The drop tables: row selection by the dungeon globals and the difficulty, weights at a level,
// candidate lists, fixed lists, the capture table and the debug texts of drop ids.
#include "data/drops.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "data/btText.h"
#include "data/dungeon.h"

namespace tovel::data {

namespace {

// Classes of drop ids, told apart by the top byte. For ids from 0 up they do not overlap and leave
// no gap, so such an id lands in exactly one candidate or fixed list.
enum class drop_class { item, trap, extra, stopper_zero, stopper_below, stopper_above };

bool in_class(int32_t id, drop_class c)
{
    if (id < 0)
        return false;
    uint32_t top = uint32_t(id) >> 24;
    switch (c) {
    case drop_class::extra:
        return top == 0x00;
    case drop_class::trap:
        return top == 0x01;
    case drop_class::stopper_zero:
        return top == 0x26;
    case drop_class::stopper_below:
        return top == 0x29;
    case drop_class::stopper_above:
        return top == 0x2A;
    // Items take whatever the other classes leave: 0x02000001 is an item, 0x26000001 is not.
    case drop_class::item:
        return top >= 0x02 && top <= 0x7F && top != 0x26 && top != 0x29 && top != 0x2A;
    }
    return false;
}

// The sign alone counts: -1 selects top byte 0x29, 0 selects 0x26, and 1 or 3 selects 0x2A.
drop_class stopper_class(int32_t selector)
{
    return selector < 0 ? drop_class::stopper_below : selector == 0 ? drop_class::stopper_zero : drop_class::stopper_above;
}

// Walks the enabled difficulty rows, then the kind rows whose id the difficulty rows did not
// take, calling f for each row that governs its id.
template <typename F>
void walk_rows(int32_t difficulty, F f)
{
    tables::drop_table_t& dt = difficulty_drop_table(difficulty);
    tables::drop_table_t& kt = kind_drop_table();
    // Only enabled difficulty rows enter this set. A disabled one leaves the kind row of its id in
    // force, while an enabled one hides that row even if its own weight turns out to be 0.
    std::set<int32_t> taken;
    for (const info::droppedinf_t& row : dt)
        if (difficulty_row_enabled(row)) {
            f(row);
            taken.insert(row.id);
        }
    for (const info::droppedinf_t& row : kt)
        if (!taken.count(row.id))
            f(row);
}

// Builds the candidate list of one class. The class and weight tests run inside the walk, after
// precedence is settled, so a difficulty row with no weight at this level removes its id instead
// of letting the kind row back in.
drop_candidates_t weighted(int32_t level, int32_t difficulty, drop_class c)
{
    drop_candidates_t list;
    list.entries.reserve(difficulty_drop_table(difficulty).size() + kind_drop_table().size());
    walk_rows(difficulty, [&](const info::droppedinf_t& row) {
        if (!in_class(row.id, c))
            return;
        double w = drop_weight(row, level);
        // Zero weights stay out, so each listed id can be drawn.
        if (w > 0.0)
            list.add(w, row.id);
    });
    return list;
}

// Lists the ids due at exactly this level, with the same row precedence as the weighted lists but
// without looking at weights.
std::vector<int32_t> fixed(int32_t level, int32_t difficulty, drop_class c)
{
    std::vector<int32_t> ids;
    walk_rows(difficulty, [&](const info::droppedinf_t& row) {
        // A row without a step is never placed.
        if (!in_class(row.id, c) || row.fixed_step <= 0 || level < row.fixed_from || level > row.fixed_to)
            return;
        // With fixed_from 5, fixed_to 12 and fixed_step 3 the row is due at levels 5, 8 and 11.
        // The subtraction is done in 64 bits so that extreme range limits cannot overflow.
        if ((int64_t(level) - row.fixed_from) % row.fixed_step == 0)
            ids.push_back(row.id);
    });
    return ids;
}

tovel::shared_wstring hex_text(int32_t id)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"0x%08x", unsigned(id));
    return tovel::shared_wstring(text);
}

} // namespace

// Kinds 1 and 3 have their own tables only at ranks 1 to 3; ranks 2 and 3 of kind 1 share one.
// Every other combination, kind 2 included, uses btDropped.
tables::drop_table_t& kind_drop_table()
{
    const dungeon_globals_t& g = dungeon_globals();
    if (g.dungeon_kind == 1 && g.maze_rank == 1)
        return tables::btDroppedkaeraz1;
    if (g.dungeon_kind == 1 && (g.maze_rank == 2 || g.maze_rank == 3))
        return tables::btDroppedkaeraz2;
    if (g.dungeon_kind == 3 && g.maze_rank >= 1 && g.maze_rank <= 3)
        return tables::btDroppedkodoku1;
    return tables::btDropped;
}

// Difficulties 1 and -1 share the easy table; anything above 1 is nightmare and anything below -1
// is very easy.
tables::drop_table_t& difficulty_drop_table(int32_t difficulty)
{
    if (difficulty == 0)
        return tables::btDroppednormal;
    if (difficulty == 1 || difficulty == -1)
        return tables::btDroppedeasy;
    if (difficulty < -1)
        return tables::btDroppedveryeasy;
    return tables::btDroppednightmare;
}

// Tests the mask bit of the current dungeon: 0x10 or 0x20 for kind 1 by rank, 0x80 for kind 3 and
// 0x01 for the rest. In kinds 1 and 3 a rank outside 1 to 3 enables no row, so the kind table
// alone decides.
bool difficulty_row_enabled(const info::droppedinf_t& row)
{
    const dungeon_globals_t& g = dungeon_globals();
    if (g.dungeon_kind == 1) {
        if (g.maze_rank == 1)
            return row.dungeon_mask & 0x10;
        if (g.maze_rank == 2 || g.maze_rank == 3)
            return row.dungeon_mask & 0x20;
        return false;
    }
    if (g.dungeon_kind == 3)
        return g.maze_rank >= 1 && g.maze_rank <= 3 && (row.dungeon_mask & 0x80);
    return row.dungeon_mask & 0x01;
}

// Applies the same precedence as the list walk, so a single lookup and the lists agree on which
// row governs an id.
const info::droppedinf_t* drop_row(int32_t id, int32_t difficulty)
{
    const info::droppedinf_t* row = difficulty_drop_table(difficulty).find(id);
    if (row && difficulty_row_enabled(*row))
        return row;
    return kind_drop_table().find(id);
}

double drop_weight(const info::droppedinf_t& row, int32_t level)
{
    // The first range holding the level decides; where ranges overlap, the later one is not
    // consulted.
    for (const info::drop_weight_range_t& r : row.weight_range) {
        if (level < r.from || level > r.to)
            continue;
        // Range 10 to 20 with rates 50 to 100 at level 15 gives t = 0.5, rate 75 and weight 0.75.
        // A range of one level takes t = 1, hence rate_to, and avoids a division by zero.
        double t = r.to == r.from ? 1.0 : double(level - r.from) / double(r.to - r.from);
        double rate = r.rate_from == r.rate_to ? r.rate_from : r.rate_from + double(r.rate_to - r.rate_from) * t;
        return std::max(0.0, rate / 100.0);
    }
    return 0.0;
}

// For example, kind 3 stays 3 with the flag and becomes 23 without it; 19 becomes 39.
std::int32_t dropped_table_kind(std::int32_t kind, bool flag)
{
    if ((kind >= 1 && kind <= 9) || kind == 19)
        return flag ? kind : kind + 20;
    return 0;
}

drop_candidates_t collect_drop_entries(int32_t level, int32_t difficulty)
{
    return weighted(level, difficulty, drop_class::item);
}

drop_candidates_t collect_trap_candidates(int32_t level, int32_t difficulty)
{
    return weighted(level, difficulty, drop_class::trap);
}

drop_candidates_t collect_extra_candidates(int32_t level, int32_t difficulty)
{
    return weighted(level, difficulty, drop_class::extra);
}

drop_candidates_t collect_stopper_candidates(int32_t level, int32_t selector, int32_t difficulty)
{
    return weighted(level, difficulty, stopper_class(selector));
}

std::vector<int32_t> list_fixed_items(int32_t level, int32_t difficulty) { return fixed(level, difficulty, drop_class::item); }
std::vector<int32_t> list_fixed_traps(int32_t level, int32_t difficulty) { return fixed(level, difficulty, drop_class::trap); }
std::vector<int32_t> list_fixed_extras(int32_t level, int32_t difficulty) { return fixed(level, difficulty, drop_class::extra); }

std::vector<int32_t> list_fixed_stoppers(int32_t level, int32_t selector, int32_t difficulty)
{
    return fixed(level, difficulty, stopper_class(selector));
}

// Uses the effective rank, which may be 0 or negative. With the maze flag, ranks 1, 2 and 3 give
// -1, 0 and 1 and so reach all three stopper classes; without it they all select the 0x2A class.
int32_t stop_selector()
{
    const dungeon_globals_t& g = dungeon_globals();
    return g.dungeon_kind > 0 ? g.effective_maze_rank : 0;
}

const info::captureinf_t* capture_find(int32_t id) { return tables::btCapture.find(id); }

tovel::shared_wstring drop_id_text(int32_t id)
{
    uint32_t key = uint32_t(id);
    uint32_t top = key >> 24;
    // Stopper texts are keyed without the top byte, so 0x26000005 is looked up as 5. The
    // hexadecimal fallback still shows the full id.
    if (top == 0x26 || top == 0x29 || top == 0x2A)
        key &= 0xFFFFFF;
    const battle_text_entry_t* e = get_battle_text(1, key);
    return e ? battle_text_wide(e) : hex_text(id);
}

tovel::shared_wstring restriction_text(int32_t code)
{
    switch (code) {
    case -1:
        return tovel::shared_wstring(L"seal");
    case 0:
        return tovel::shared_wstring(L"none");
    case 2:
        return tovel::shared_wstring(L"weapon_not_use");
    case 22:
        return tovel::shared_wstring(L"protect_not_use");
    default:
        break;
    }
    // Text ids of codes 1 and 3-9 (plus 20 for 21 and 23-29), 19 and 39 take id 268, 41 id 279.
    static const uint32_t ids[10] = {0, 267, 0, 269, 270, 271, 272, 273, 274, 275};
    // Id 0 means no text is known and leads to the hexadecimal fallback: code 12 gives 0x0000000c.
    uint32_t id = 0, variant = 0;
    if (code >= 1 && code <= 9 && ids[code]) {
        id = ids[code];
        variant = 5;
    } else if (code >= 21 && code <= 29 && ids[code - 20]) {
        // Code 24 uses ids[4] = 270 with variant 10, while code 4 uses the same id with variant 5.
        id = ids[code - 20];
        variant = 10;
    } else if (code == 19 || code == 39) {
        id = 268;
        variant = code == 19 ? 5 : 10;
    } else if (code == 41) {
        id = 279;
    }
    const battle_text_entry_t* e = id ? get_battle_text_variant(0, id, variant) : nullptr;
    return e ? battle_text_wide(e) : hex_text(code);
}

} // namespace tovel::data
