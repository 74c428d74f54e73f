/*
 * Finds the table rows that describe a floor and corrects sizes that are out of bounds. Room rows
 * are picked by floor key from a table that must be sorted by id, and checked_room_info then
 * returns a corrected copy without touching the table. Field rows are found by name: the presort
 * step upper-cases the stored names and the lookup upper-cases its key, so both sides must keep
 * the same folding. The path helpers build keys in the folder and name form that the field table
 * uses.
 */
#include "battle/floor/floor_tables.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>

#include "foundation/log/debug_log.h"

namespace tovel::stratum {

namespace tables {
room_table_t btRoom(L"btRoom");
field_table_t btField(L"btField");
} // namespace tables

// Already within the bounds of checked_room_info: the smallest room of 6 cells is under the limit
// of 10 - 3 = 7, so using this row logs no warning.
const roominf_t default_room_info = {0, {5, 5}, {1, 1}, {2, 2}, {9, 9}, {10, 10}, {13, 13}, {6, 6}, {21, 15}};

namespace {

// Bounds that keep a hostile row from asking for a floor no battle could hold.
constexpr int32_t max_tiles = 12;
constexpr int32_t max_span = 40;
constexpr int32_t max_plain = 256;

std::string name_of(const fieldinf_t& r)
{
    // A name may fill all 16 bytes with no terminator, so the length is bounded by the array.
    return std::string(r.name, strnlen(r.name, sizeof r.name));
}

} // namespace

void field_presort_t::operator()(fieldinf_t* first, fieldinf_t* last) const
{
    for (fieldinf_t* r = first; r != last; ++r) {
        if (r->id == special_field_id) {
            std::memset(r->name, 0, sizeof r->name);
            r->name[0] = ':';
            continue;
        }
        // The cast matters because toupper is undefined for negative char values other than EOF.
        for (char& c : r->name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    }
}

std::string fieldinf_less::key(const fieldinf_t& r)
{
    return name_of(r);
}

// Returns a pointer into the table, or null. Keys of 1000 and above need an exact match. With ids
// 1, 5, 5 and 9, key 5 draws one of its two rows, key 6 takes the next higher row, 9, and key 12
// falls back to the last row below 1000, also 9.
const roominf_t* pick_room_info(uint32_t key, xorshift128_t& engine)
{
    const roominf_t* first = tables::btRoom.begin();
    const roominf_t* last = tables::btRoom.end();
    const roominf_t* split = std::find_if(first, last, [](const roominf_t& r) { return r.id >= 1000; });
    if (key >= 1000) {
        const roominf_t* it = std::find_if(split, last, [&](const roominf_t& r) { return r.id == key; });
        return it != last ? it : nullptr;
    }
    if (first == split)
        return nullptr;
    const roominf_t* lo = std::lower_bound(first, split, key, [](const roominf_t& r, uint32_t k) { return r.id < k; });
    const roominf_t* hi = std::upper_bound(first, split, key, [](uint32_t k, const roominf_t& r) { return k < r.id; });
    if (lo != hi) {
        const int32_t n = int32_t(hi - lo);
        // A single match makes no draw, so the engine advances only when there is a real choice.
        return n == 1 ? lo : lo + xorshift128_range_int(engine, 0, n - 1);
    }
    return hi != split ? hi : split - 1;
}

roominf_t checked_room_info(const roominf_t& row)
{
    roominf_t r = row;
    auto bound = [](int32_t& v, int32_t lo, int32_t hi) { v = std::clamp(v, lo, hi); };
    for (int i = 0; i < 2; ++i) {
        // The tile grid is bounded first because the room limits below use it as their upper
        // bound.
        bound(r.tiles[i], 1, max_tiles);
        bound(r.room_min[i], 1, r.tiles[i]);
        bound(r.room_max[i], 1, r.tiles[i]);
        if (r.room_max[i] < r.room_min[i])
            std::swap(r.room_max[i], r.room_min[i]);
        bound(r.span_min[i], 1, max_span);
        bound(r.span_max[i], 1, max_span);
        if (r.span_max[i] < r.span_min[i])
            std::swap(r.span_max[i], r.span_min[i]);
        bound(r.room_cells[i], 1, max_span);
        // A room of one tile spans at most (narrowest span - 3) cells (spans are at least 7).
        const int32_t narrowest = std::max(r.span_min[i], 7);
        // With a narrowest span of 10 a room minimum of 9 drops to 7. A span under 7 counts as 7,
        // so the cap is never below 4.
        r.room_cells[i] = std::min(r.room_cells[i], narrowest - 3);
        bound(r.plain_size[i], 1, max_plain);
    }
    bound(r.room_count[0], 1, max_tiles * max_tiles);
    bound(r.room_count[1], 1, max_tiles * max_tiles);
    if (r.room_count[1] < r.room_count[0])
        std::swap(r.room_count[0], r.room_count[1]);
    // A byte comparison is exact here because the packed row holds only integers and has no
    // padding.
    if (std::memcmp(&r, &row, sizeof r) != 0)
        debug_printf("battle\\floor(btRoom): warning: row %u has sizes out of range; adjusted.", unsigned(row.id));
    return r;
}

fieldinf_t default_field_info()
{
    // Searched each time: a reloaded table may sit at the same address with other rows, so a
    // remembered pointer could name the wrong row.
    const fieldinf_t* it = tables::btField.find(std::string());
    return it ? *it : fieldinf_t{};
}

fieldinf_t find_field_info(const char* name)
{
    if (!name || !*name)
        return default_field_info();
    std::string key(name, strnlen(name, 255));
    for (char& c : key)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // Names are stored in 16 bytes: a longer key cannot match.
    if (key.size() > sizeof(fieldinf_t::name))
        return default_field_info();
    const fieldinf_t* it = tables::btField.find(key);
    if (!it)
        return default_field_info();
    fieldinf_t row = *it;
    // Only the returned copy is filled in; the table row keeps its NaN.
    if (std::isnan(row.scenery))
        row.scenery = default_field_info().scenery;
    return row;
}

std::pair<std::string, std::string> split_data_path(const char* path)
{
    std::string p = path ? std::string(path, strnlen(path, 32767)) : std::string();
    const size_t slash = p.rfind('\\');
    if (slash == std::string::npos)
        return {std::string(), p};
    // The folder is cut to 259 characters, then loses its trailing backslashes, so a doubled
    // separator before the name leaves no trace in it.
    std::string folder = p.substr(0, std::min<size_t>(slash, 259));
    while (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    return {folder, p.substr(slash + 1)};
}

shared_string field_key_of_path(const char* path)
{
    auto [folder, name] = split_data_path(path);
    // The separator is added even without a folder, so the path "x" gives "\x".
    std::string joined = folder + "\\" + name;
    if (folder.empty() && name.empty())
        return shared_string();
    return shared_string(joined.c_str(), int(joined.size()));
}

} // namespace tovel::stratum
