// The hug link: the record that ties two units while one clings to the other. The first end
// owns it (shared), the second end watches it (weak); it names its ends by serial so that it
// survives a save, and relink completes it once every object of a restored battle exists.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "battle/unit/unit.h"

namespace tovel::battle::unit {

struct hug_t {
    int32_t first_serial = 0;
    std::weak_ptr<object_t> first;
    int32_t second_serial = 0;
    std::weak_ptr<object_t> second;
    int32_t x = -1, z = -1;           // the first end's cell (current)
    int32_t prev_x = -2, prev_z = -2; // previous
    int32_t anchor_x = -1, anchor_z = -1;
    int32_t dir = -1; // from the first end to the second; 8 and more: none
};

// Links second end s to first end f (each loses the links it held).
std::shared_ptr<hug_t> make_hug(unit_t& s, unit_t& f);
// make_hug, and the facing from the second end towards the first (-1 without a direction).
std::pair<std::shared_ptr<hug_t>, int32_t> make_hug_facing(unit_t& s, unit_t& f);
// Completes a restored link: f's kept values go into a fresh link between s and f.
void restore_hug(unit_t& s, unit_t& f);

struct hug_end_t {
    stratum::grid_point_t anchor;
    std::shared_ptr<object_t> first;
    std::shared_ptr<object_t> second;
};
// Ends the first end's link; nothing when there is none or its second end is gone.
std::optional<hug_end_t> end_hug(hug_holder_t& holder);

stratum::grid_point_t hug_anchor(const hug_t& link);
stratum::grid_rect_t hug_area(const hug_t& link);
// The unit's rectangle moved to its last live position holder, or its own.
stratum::grid_rect_t effective_rect(unit_t& u);

struct drop_cell_t {
    stratum::grid_point_t cell;
    bool found;
};
// The wanted cell when u may stand there; else the nearest enterable cell on the rings (up to
// 8) around the reference unit, nearest to the wanted cell; {wanted, false} when none is.
drop_cell_t find_drop_cell(unit_t& u, stratum::grid_point_t wanted, unit_t& reference);

std::shared_ptr<hug_t> lock_link(const unit_t& u);
std::shared_ptr<object_t> lock_link_first(const unit_t& u);
// One end of a link, or empty when it has gone.
std::shared_ptr<object_t> lock_end(const std::weak_ptr<object_t>& end);
// The ends of the link a first end holds; empty without a link or when the end has gone.
std::shared_ptr<object_t> lock_first_end(const hug_holder_t& holder);
std::shared_ptr<object_t> lock_second_end(const hug_holder_t& holder);

} // namespace tovel::battle::unit
