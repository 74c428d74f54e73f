// Floor requests: a generated floor from a btRoom row and a seed, or a plain rectangular floor.
#include <algorithm>
#include <stdexcept>

#include "battle/floor/floor.h"
#include "data/tuning.h"
#include "foundation/log/debug_log.h"

namespace tovel::stratum {

namespace {

// Does not return: the exception unwinds the generation, and when that happens while
// holder_t::build is constructing the floor, the catch there turns it into false.
[[noreturn]] void fail_generation(const char* step)
{
    if (DebugLogEnabled.load())
        debug_printf("CreateRogueMap: %s error.", step);
    throw std::domain_error("rouge map error.");
}

// A pair of plain-floor size tunings: below 1 raised to 1, out of order swapped; logged once a run.
void ordered_tuning(int32_t& lo, int32_t& hi, uint32_t lo_index, uint32_t hi_index)
{
    // The values as read are kept because the change test and the log line need them after lo and
    // hi are overwritten.
    const int32_t read_lo = lo, read_hi = hi;
    lo = std::clamp(lo, 1, 256);
    hi = std::clamp(hi, 1, 256);
    // Swapping after the clamp leaves 1 <= lo <= hi <= 256. For example 300 and 20 become 256 and
    // 20, then 20 and 256.
    if (hi < lo)
        std::swap(lo, hi);
    // One flag serves the height pair and the width pair, so the log names just the first pair
    // that needed adjusting.
    static bool logged = false;
    if ((lo != read_lo || hi != read_hi) && !logged) {
        logged = true;
        debug_printf("battle\\floor(btConfig): warning: plain floor sizes %u and %u (%d, %d) out of order or range; "
                     "using %d to %d.",
                     unsigned(lo_index), unsigned(hi_index), int(read_lo), int(read_hi), int(lo), int(hi));
    }
}

} // namespace

void CreateRogueMap(ROGUE::CRogueMap& map, uint32_t key, const xorshift128_t* seed)
{
    // The row and room count are drawn on a copy, so neither the caller's seed nor the global
    // state advances here.
    xorshift128_t local = seed ? *seed : xorshift128_state;
    const roominf_t* picked = pick_room_info(key, local);
    // The fallback row takes the same path as a table row, so the steps below see checked sizes in
    // both cases.
    const roominf_t row = checked_room_info(picked ? *picked : default_room_info);
    int32_t count = row.room_count[0];
    if (row.room_count[0] != row.room_count[1])
        count = xorshift128_range_int(local, row.room_count[0], row.room_count[1]);
    if (seed) {
        // An all-zero state would make every later draw of the program 0.
        if (seed->x == 0 && seed->y == 0 && seed->z == 0 && seed->w == 0) {
            static bool logged = false;
            if (!logged) {
                logged = true;
                debug_printf("CreateRogueMap: an all-zero random state is not loaded.\n");
            }
        } else {
            // The seed is loaded as it was given, not as advanced by the draws above, so later
            // draws from the global state start at the seed's beginning.
            xorshift128_state = *seed;
        }
    }
    // The count is already settled, so the same value fills both count arguments. The three steps
    // run in order on the same map, and the first to fail ends the generation.
    if (!map.SplitRect(count, count, row.tiles[0], row.tiles[1], row.room_min[0], row.room_min[1], row.room_max[0],
                       row.room_max[1]))
        fail_generation("SplitRect");
    if (!map.SetPass())
        fail_generation("SetPass");
    if (!map.SetTip(row.span_min[0], row.span_min[1], row.span_max[0], row.span_max[1], row.room_cells[0],
                    row.room_cells[1]))
        fail_generation("SetTip");
}

void fill_plain_map(ROGUE::CRogueMap& map, int32_t w, int32_t h)
{
    // At the upper limit the bordered grid is 4100 by 4101, about 16.8 million cells, which still
    // fits a 32-bit cell count.
    if (w < 1 || h < 1 || w > 4096 || h > 4096)
        throw std::domain_error("rouge map error.");
    // The rock border is two cells left, right and above, and three below. A 21 by 15 floor
    // becomes 25 by 20, or 500 cells.
    const int32_t W = w + 4, H = h + 5;
    std::vector<ROGUE::SCell> cells;
    cells.reserve(size_t(W) * size_t(H));
    const ROGUE::SCell rock{};
    const ROGUE::SCell open{1, ROGUE::cell_room, 1, 1, 0, {0, 0}};
    cells.insert(cells.end(), size_t(W) * 2, rock);
    for (int32_t y = 0; y < h; ++y) {
        cells.insert(cells.end(), 2, rock);
        cells.insert(cells.end(), size_t(w), open);
        cells.insert(cells.end(), 2, rock);
    }
    cells.insert(cells.end(), size_t(W) * 3, rock);
    if (cells.size() != size_t(W) * size_t(H))
        throw std::domain_error("rouge map error.");
    // The map is first written here, after the cells are complete, so a throw from the checks
    // above leaves it as it was.
    map.tile_cols = 1;
    map.tile_rows = 1;
    ROGUE::STile tile;
    tile.type = ROGUE::tile_room;
    tile.number = 1;
    map.tiles.assign(1, tile);
    map.rooms.assign(1, ROGUE::SRoom{0, 0, 1, 1});
    map.width = W;
    map.height = H;
    map.cells = std::move(cells);
    // Unlike the tile and room entries, this rectangle is in cells and takes in the rock border.
    map.room_rects.assign(1, ROGUE::SRoom{0, 0, W, H});
}

void plain_floor_size(const xorshift128_t& seed, int32_t mode, uint32_t key, int32_t& w, int32_t& h)
{
    // This size stays when no row is found and for modes other than 1 and 2.
    w = 21;
    h = 15;
    xorshift128_t local = seed;
    const roominf_t* row = pick_room_info(key, local);
    // Mode 2 takes nothing from the row, yet it still keeps the default size when none is found.
    if (!row || mode >= 3)
        return;
    if (mode == 1) {
        const roominf_t checked = checked_room_info(*row);
        w = checked.plain_size[0];
        h = checked.plain_size[1];
        return;
    }
    if (mode == 2) {
        int32_t h_lo = tuning::floor_height_min(), h_hi = tuning::floor_height_max();
        int32_t w_lo = tuning::floor_width_min(), w_hi = tuning::floor_width_max();
        ordered_tuning(h_lo, h_hi, 90, 92);
        ordered_tuning(w_lo, w_hi, 89, 91);
        // A fresh copy of the seed keeps the size independent of whether pick_room_info made a
        // draw. Height is drawn before width; the other order would give different floors for the
        // same seed.
        xorshift128_t copy = seed;
        h = xorshift128_range_int(copy, h_lo, h_hi);
        w = xorshift128_range_int(copy, w_lo, w_hi);
    }
}

bool holder_t::build(advancer::container_t* advancers, draw::container_t* drawers, const map_fill_t& fill)
{
    // A holder that already has a floor refuses the request and keeps that floor.
    if (owned)
        return false;
    try {
        owned = std::make_unique<implement_t>(advancers, drawers, fill);
        return true;
    } catch (...) {
        owned.reset();
        return false;
    }
}

bool holder_t::request(const xorshift128_t& seed, advancer::container_t* advancers, draw::container_t* drawers,
                       int32_t mode, uint32_t key, int32_t* out_size)
{
    if (mode == 0) {
        if (out_size)
            out_size[0] = out_size[1] = 0;
        // The lambda carries its own copy, so the pointer it passes on does not depend on the
        // caller's seed object.
        const xorshift128_t captured = seed;
        return build(advancers, drawers, [key, captured](ROGUE::CRogueMap& map) { CreateRogueMap(map, key, &captured); });
    }
    int32_t w = 0, h = 0;
    plain_floor_size(seed, mode, key, w, h);
    // The size is reported before the build, so it is filled in even when the build returns false.
    if (out_size) {
        out_size[0] = w;
        out_size[1] = h;
    }
    return build(advancers, drawers, [w, h](ROGUE::CRogueMap& map) { fill_plain_map(map, w, h); });
}

} // namespace tovel::stratum
