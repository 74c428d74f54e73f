// The floor's data tables: "btRoom" (how a generated floor is laid out, by floor key) and
// "btField" (the scenery field of a floor, by field key), with the lookups the floor build and
// the battle system make in them. Rows come from game data and are checked before use.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "data/fld.h"
#include "foundation/platform/random.h"
#include "foundation/strings/shared_string.h"

namespace tovel::stratum {

#pragma pack(push, 1)
// One row of "btRoom". Pairs are (columns, rows) or (width, height).
struct roominf_t {
    uint32_t id;              // below 1000: depth-like key; 1000 and above: exact key
    int32_t tiles[2];         // tile grid
    int32_t room_min[2];      // smallest room in tiles
    int32_t room_max[2];      // largest room in tiles
    int32_t room_count[2];    // least, most
    int32_t span_min[2];      // narrowest tile column, lowest tile row in cells
    int32_t span_max[2];      // widest tile column, highest tile row in cells
    int32_t room_cells[2];    // smallest room in cells
    int32_t plain_size[2];    // plain floor size in cells
};
static_assert(sizeof(roominf_t) == 68);

// One row of "btField".
struct fieldinf_t {
    int32_t id;
    char name[16];            // field key "FOLDER\NAME", upper case
    double scenery;           // NaN: the default row's value applies
    uint8_t scenery_more[12]; // further scenery values, carried unchanged
    uint32_t flags;           // 0x04 and 0x10 choose the scenery band
};
static_assert(sizeof(fieldinf_t) == 44);
#pragma pack(pop)

// The row used when no btRoom row fits.
extern const roominf_t default_room_info;
// The id of the special btField row whose name becomes ":".
constexpr int32_t special_field_id = 0x2DFFFFFF;

struct roominf_less {
    static uint32_t key(const roominf_t& r) { return r.id; }
};
// Before sorting: the special row is named ":", every other name is upper-cased.
struct field_presort_t {
    void operator()(fieldinf_t* first, fieldinf_t* last) const;
};
struct fieldinf_less {
    static std::string key(const fieldinf_t& r);
};

using room_table_t = fld_t<roominf_t, roominf_less>;
using field_table_t = fld_t<fieldinf_t, fieldinf_less, field_presort_t>;

namespace tables {
extern room_table_t btRoom;
extern field_table_t btField;
} // namespace tables

// The btRoom row for a floor key (see the floor request); engine draws choose between rows that
// share a key below 1000. Null when none fits.
const roominf_t* pick_room_info(uint32_t key, xorshift128_t& engine);
// A row made safe for the generator: sizes below 1 become 1, pairs are ordered, grids and spans
// stay within bounds, and a room minimum too wide for its spans is lowered. Logs one line naming
// the row when anything changed.
roominf_t checked_room_info(const roominf_t& row);

// The default btField row (the one named ""), or a row of zeros.
fieldinf_t default_field_info();
// The row of a field key (case-blind), with a NaN scenery value taken from the default row; the
// default row when there is none.
fieldinf_t find_field_info(const char* name);

// A data path split at its last backslash: folder (without trailing backslash) and name.
std::pair<std::string, std::string> split_data_path(const char* path);
// "folder\name" of a path, as a shared string (empty for an empty path).
shared_string field_key_of_path(const char* path);

} // namespace tovel::stratum
