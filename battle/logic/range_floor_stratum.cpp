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

} // namespace tovel::battle::logic
