// The context every 3D render node and the field's pass hooks get while a core's 3D layer draws:
// the rendered camera, the render layer being drawn, the render frame number and whether fog is
// on. Main thread only; valid for the length of one draw call.
#pragma once

#include <cstdint>

namespace tovel::graphic {
struct rendered_camera_t;
}

namespace tovel::core {

struct render_context_t {
    const graphic::rendered_camera_t* camera = nullptr;
    std::int32_t layer = 0;
    std::int32_t frame = 0;
    std::uint8_t fog_on = 0;
    std::uint8_t flag = 0;
    // The walk of the render nodes being drawn (numbered program-wide from 1; 0 outside a walk)
    // and how many of its nodes have been handed their draw, this one included. A drawer that
    // keeps what it left on the device knows by them that the node it draws follows its own last
    // draw straight, with nothing drawn between.
    std::uint32_t walk = 0;
    std::uint32_t node = 0;
};

} // namespace tovel::core
