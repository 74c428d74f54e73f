// Whether one battle unit may aim at another: the relation between the two must match the type a
// skill asks for (allies, foes, anyone, marked units), and the target's rectangle must lie in the
// actor's view cells, with line-of-sight checks when one of them stands in a passage.
//
// Hidden targets count only inside a relation context that the caller pushed and keeps alive by
// its shared reference: kind 1 counts them where a listed cell lies in their rectangle, kind 2
// counts them as marked, kind 3 counts them as they are. The stack lives in the rules' state and
// drops dead entries lazily from its end; with no live entry the current context is kind 0
// (hidden targets never count). Game thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "battle/floor/grid_types.h"
#include "battle/logic/range_table.h"

namespace tovel::info {
struct skillinf_t;
}
namespace tovel::battle::unit {
class unit_t;
class object_t;
} // namespace tovel::battle::unit

namespace tovel::battle::logic {

struct relation_context_t {
    int32_t kind = 0;
    std::deque<int32_t> cells; // cell indices (kind 1)
};

const relation_context_t& current_relation_context();
// A kind-3 context: the newest live one when it is kind 3, else a new one.
std::shared_ptr<relation_context_t> push_relation_context_any();
// A new kind-1 context holding a copy of the cells.
std::shared_ptr<relation_context_t> push_relation_context_cells(const std::deque<int32_t>& cells);

// Appends the cell indices of the unit's rectangle (rows first) unless it is visible (all unset).
struct hidden_cells_t {
    bool all = false;
    std::deque<int32_t> cells;
};
void collect_hidden_unit_cells(hidden_cells_t& collector, const unit::unit_t& u);

// The relation table: 1 allies (not marked, not disguised), 2 foes or marked, 3 anyone, 4 allies
// or marked, 5 unmarked foes, 6 not marked, 7 marked, 8 foes not protected; others never.
bool relation_holds(const unit::unit_t& target, const unit::unit_t& actor, int type, bool marked);
// The relation with hidden targets judged by the current context.
bool target_relation_ok(const unit::unit_t& actor, const unit::unit_t& target, int type);
// The target rectangle appears in the viewer's sorted view cells; with refine a viewer or target
// in a passage also needs a straight line or an adjacent rectangle.
bool rect_in_view(const unit::unit_t& viewer, const stratum::grid_rect_t& r, bool refine, const offset_list_t& view);

bool unit_near_object(const unit::unit_t& u, const unit::object_t& o, int32_t margin);
bool unit_near_unit(const unit::unit_t& u, const unit::unit_t& v, int32_t margin, bool follow_link);
struct room_range_t {
    int32_t range = 0;
    bool no_room = false;
};
bool in_range_or_same_room(const unit::unit_t& u, const unit::unit_t& v, int32_t room, room_range_t range);

// ---- checks ----
bool can_see_target_in_cells(const unit::unit_t& actor, const unit::unit_t& target, int type, bool refine,
                             const offset_list_t& cells);
bool can_see_target_in_range(const unit::unit_t& actor, const unit::unit_t& target, int type, bool refine,
                             const range_request_t& request, int variant);
bool can_target_unit_toward(const unit::unit_t& actor, const unit::unit_t& target, const info::skillinf_t& skill,
                            int direction);
bool can_see_foe(const unit::unit_t& actor, const unit::unit_t& target);
bool can_target_unit(const unit::unit_t& actor, const unit::unit_t& target, const info::skillinf_t& skill);

// ---- searches over the battle's units in serial order ----
std::shared_ptr<unit::unit_t> find_first_targetable_unit(const unit::unit_t& actor, int type, bool refine,
                                                         const offset_list_t& view,
                                                         std::optional<int32_t> margin = std::nullopt);
std::shared_ptr<unit::unit_t> find_first_visible_foe(const unit::unit_t& actor);
std::shared_ptr<unit::unit_t> find_first_foe_near(const unit::unit_t& actor, int32_t margin);
std::shared_ptr<unit::unit_t> find_first_target_toward(const unit::unit_t& actor, int type, int direction);
// The first unit whose rectangle (mode 1: the rectangle of what its link reaches) holds the cell.
std::shared_ptr<unit::unit_t> find_unit_at_cell(const unit::unit_t& actor, int type, bool refine,
                                                const offset_list_t& view, stratum::grid_point_t cell, int mode,
                                                std::optional<int32_t> margin = std::nullopt);
std::shared_ptr<unit::unit_t> find_unit_at_cell_in_range(const unit::unit_t& actor, int type, bool refine,
                                                         const range_request_t& request, int variant,
                                                         stratum::grid_point_t cell, int mode,
                                                         std::optional<int32_t> margin = std::nullopt);

} // namespace tovel::battle::logic
