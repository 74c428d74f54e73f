// The context handed to draw nodes' prepare and draw: the base matrix the node draws under and
// the texture filter and blend preset in force, with the values of the parent for the scopes of
// nodes that draw children.
#pragma once

#include <cstdint>
#include <memory>

namespace tovel::graphic {
// A 4 x 4 row-major matrix laid out as D3DMATRIX, 16-byte aligned like D3DXMATRIXA16.
struct alignas(16) matrix_t {
    float m[4][4];
};
} // namespace tovel::graphic

namespace tovel::draw {

struct context_t {
    std::shared_ptr<graphic::matrix_t> base;
    std::int32_t parent_filter = 0;
    // 1 point, 2 linear.
    std::int32_t filter = 1;
    std::int32_t parent_blend = -1;
    std::int32_t blend = 1;
    std::uint8_t point_filtering = 1;
    // Passed on by drawing nodes to their children.
    double scale = 1.0;
};

// A fresh context over the game-area transform with the 2D filter value and blend preset 1.
context_t make_context();

} // namespace tovel::draw

namespace tovel::render {
using context_t = draw::context_t;
}
