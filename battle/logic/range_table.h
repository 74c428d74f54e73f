// The range table "btRange": every shape the battle rules lay over the grid (what a unit sees,
// how far a skill reaches, which cells an area covers, the party's formation) as lists of cell
// offsets from an origin cell, keyed by range id and volume (the side in cells of the square
// footprint that uses the shape).
//
// A record either holds one shape, or eight direction lists of which the file gives up and
// up-right; the others are derived on first use (quarter turns, or mirror images inside the
// footprint) and kept in the offsets, which records made by reference share. Offsets and cells
// are (x, y) with y downward; "sorted" means by y, then x. The offset (-32768, -32768) stands
// for no cell. Arithmetic on offsets is done in 64 bits and clamped to int32, so an unset
// INT_MIN coordinate plus an origin stays far outside every floor instead of overflowing.
//
// The table loads on the first lookup and lives in the rules' state (rules_state.h) until its
// reset. A missing or malformed file gives an empty table and a log line; a bad entry is skipped.
// Game thread only; nothing is locked.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "battle/floor/grid_types.h"

namespace tovel::info {
struct passiveinf_t;
}

namespace tovel::battle::logic {

using offset_list_t = std::vector<stratum::grid_point_t>;

// The no-cell sentinel.
constexpr stratum::grid_point_t no_cell_offset{-32768, -32768};

// Record flag bits.
enum range_flag_bits : uint32_t {
    range_mirror_diagonals = 1u << 1,  // directions 3, 5, 7 mirror direction 1 in the footprint
    range_connected = 1u << 8,         // keep only cells connected to the origin; pick one unit
    range_passable = 1u << 9,          // drop cells that are not passable
    range_same_room = 1u << 10,        // keep the origin's room (or the cells chained to it)
    range_open_path = 1u << 11,        // keep cells with an open approach, nearest first
    range_boostable = 1u << 12,        // extended by the user's boost passives
    range_farthest = 1u << 13,
    range_walk_until_blocked = 1u << 14,
    range_adjacent_walls = 1u << 15,   // adjacent walls stay in the shape
    range_by_companions = 1u << 16,    // the shape depends on the number of active companions
};

struct rangeinf_t {
    struct offsets_t {
        // Eight lists (0 up, clockwise) or none; derived lists start empty.
        std::unique_ptr<std::array<offset_list_t, 8>> directions;
        // The shape itself (list 1 starting as a copy), or with direction lists the caches of
        // the all-directions union (list 0 full, list 1 restricted to straight lines).
        offset_list_t lists[2];

        offsets_t() = default;
        offsets_t(const offsets_t& other);
    };

    uint32_t id = 0;
    uint32_t volume = 1;
    uint32_t flags = 0;
    std::shared_ptr<offsets_t> offsets;
    mutable std::shared_ptr<offsets_t> restricted; // built on first use of variant 1
};

// What a caller asks for: a range id and the user's boost passives with their counts (each adds
// the passive's value times its count to the boost). flag asks target resolution for the full
// shape; the lookup does not read it. The map is ordered by the records' place in the passive
// table (one array in file order), so the sum is the same on every run.
struct range_request_t {
    uint32_t id = 0;
    std::map<const info::passiveinf_t*, int32_t> boosts;
    uint8_t flag = 0;
};

class range_table_t {
public:
    // Keys compare volume first, then id, both unsigned.
    using key_t = std::pair<uint32_t, uint32_t>; // {volume, id}

    const rangeinf_t* find(uint32_t id, uint32_t volume) const;
    rangeinf_t* find(uint32_t id, uint32_t volume);
    bool empty() const { return records_.empty(); }
    size_t size() const { return records_.size(); }
    const std::map<key_t, rangeinf_t>& records() const { return records_; }
    // The record of id with the largest volume <= volume, or null.
    const rangeinf_t* find_at_most(uint32_t id, uint32_t volume) const;
    // The ids present with their volumes, for lookups that step through ids.
    const std::map<uint32_t, std::set<uint32_t>>& ids() const { return ids_; }

    void insert(rangeinf_t record);

private:
    std::map<key_t, rangeinf_t> records_;
    std::map<uint32_t, std::set<uint32_t>> ids_;
};

// Decodes a "btRange" image (the whole file as the encoding holds it) into a table. Bad
// entries are skipped, a bad top value gives an empty table; both are logged.
range_table_t decode_range_table(const uint8_t* bytes, size_t size);

// The loaded table of the rules' state, loading "data\btRange.dat" first when needed.
range_table_t& load_range_table();

// The record for a request at the asked volume, or null: the largest volume <= V of that id,
// replaced by the companion-count record (flag 16) and then by the boosted record (flag 12).
const rangeinf_t* find_range_offsets(const range_request_t& request, int32_t volume);
// Appends the record's offsets of variant (0 full, 1 straight lines only) and direction (0-7; a
// shape without direction lists ignores it; 8 and above append nothing with direction lists).
void append_range_offsets(const rangeinf_t* record, offset_list_t& out, int variant, int direction);
// append_range_offsets, sorted and without duplicates.
offset_list_t& range_offsets_sorted(offset_list_t& out, const rangeinf_t* record, int variant, int direction);
// The sorted union of the eight directions (the shape itself without direction lists).
offset_list_t& range_offsets_all_directions(offset_list_t& out, const rangeinf_t* record, int variant);
// range_offsets_sorted of (id, volume 1) with no boosts.
offset_list_t& range_cells_of_id(uint32_t id, offset_list_t& out, int variant, int direction);
// A copy of offsets; without the footprint square of side volume when option bit 0 is set.
std::shared_ptr<rangeinf_t::offsets_t> copy_offsets_without_footprint(const rangeinf_t::offsets_t& offsets,
                                                                       uint32_t option, uint32_t volume);

// Sorts (y, then x) and removes duplicates.
void sort_unique_cells(offset_list_t& cells);
// a + b in 64 bits, clamped into int32.
int32_t clamped_add(int64_t a, int64_t b);

} // namespace tovel::battle::logic
