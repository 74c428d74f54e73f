#include "battle/logic/range_floor_stratum.h"

namespace tovel::battle::logic {

floor_cell_t stratum_floor_cells_t::cell_at_index(int32_t index) const
{
    const int32_t w = floor_.width();
    const ROGUE::SCell& c = floor_.cell_at({index % w, index / w});
    floor_cell_t out;
    out.kind = c.kind == ROGUE::cell_rock ? 1 : 0;
    out.room = c.number > 0 ? c.number : 0;
    out.passable = c.floor != 0;
    return out;
}

std::vector<int32_t> stratum_floor_cells_t::room_exits(int32_t r) const
{
    if (r < 0 || r >= floor_.room_count())
        return {};
    const std::vector<stratum::grid_no>& exits = floor_.terrain_entry_at(r);
    return std::vector<int32_t>(exits.begin(), exits.end());
}

} // namespace tovel::battle::logic
