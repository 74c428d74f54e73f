// Draw scopes of a node that draws children: the child's context (its matrix, texture filter and
// blend preset) and, for the length of the child's drawing, the device's filter and blend state
// when they differ from the parent's. Lives on the stack of the parent's draw.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/graphic/guards.h"
#include "engine/node/draw_context.h"

namespace tovel::draw {

// The context a child gets under `parent` with its own matrix (filter and blend as the scope
// below chooses them); changes no device state.
context_t make_child_context(const context_t& parent, graphic::matrix_holder_t child_matrix,
                             std::int32_t explicit_filter, std::int32_t blend);

class child_scope_t {
public:
    // explicit_filter 0 lets the matrix decide; blend -1 keeps the parent's preset.
    child_scope_t(const context_t& parent, graphic::matrix_holder_t child_matrix, std::int32_t explicit_filter,
                  std::int32_t blend);
    context_t& context() { return child_; }

private:
    context_t child_;
    std::optional<graphic::sampler_state_guard_t> min_filter_, mag_filter_;
    std::optional<graphic::blend_ex_guard_t> blend_;
};

} // namespace tovel::draw
