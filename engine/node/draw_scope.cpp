// Filter and blend scopes of child drawing.
#include "engine/node/draw_scope.h"

namespace tovel::draw {

context_t make_child_context(const context_t& parent, graphic::matrix_holder_t child_matrix,
                             std::int32_t explicit_filter, std::int32_t blend)
{
    context_t child = parent;
    child.parent_filter = parent.filter;
    child.filter = graphic::choose_child_filter(parent.filter, explicit_filter, child_matrix);
    child.point_filtering = child.filter <= 1 ? 1 : 0;
    child.base = std::move(child_matrix);
    child.parent_blend = parent.blend;
    child.blend = blend == -1 ? parent.blend : blend;
    return child;
}

child_scope_t::child_scope_t(const context_t& parent, graphic::matrix_holder_t child_matrix,
                             std::int32_t explicit_filter, std::int32_t blend)
    : child_(make_child_context(parent, std::move(child_matrix), explicit_filter, blend))
{
    if (child_.filter != parent.filter && child_.filter != 0) {
        const DWORD filter = static_cast<DWORD>(child_.filter);
        min_filter_.emplace(0u, D3DSAMP_MINFILTER, filter);
        mag_filter_.emplace(0u, D3DSAMP_MAGFILTER, filter);
    }
    if (blend != parent.blend && blend != -1) {
        blend_.emplace();
        if (blend_->armed() && blend >= 0 && blend < graphic::raw_blend_ex_preset_count)
            graphic::apply_blend_ex(*graphic::raw_blend_ex_preset(blend));
    }
}

} // namespace tovel::draw
