// The scope overlay (`scope_t`): darkens the whole battle screen except an elliptical hole, the
// picture "battle\hole" stretched over the middle cell of a 3 x 3 grid that covers the drawing
// rectangle. The hole is centred on the picture; while the camera does not follow its look target
// it moves with the camera subject. It lives while an owner lives, fading in and out at 3 alpha
// units a second. Vertices are back-buffer pixels. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "battle_view/hud/panel_base.h"

namespace tovel::graphic {
class file_texture_t;
}

namespace tovel::Interface {

// What the scope asks of the view each frame.
struct scope_target_t {
    // True while the camera follows its look target.
    std::function<bool()> follows_look_target;
    // The camera subject's screen offset from the look point, back-buffer pixels.
    std::function<point2_t()> subject_offset;
};

// The letter-boxed 1280 x 720 picture in back-buffer pixels.
struct picture_rect_t {
    float left, top, right, bottom;
};
picture_rect_t picture_rect();

class scope_t : public suicider::node_t, public draw::node_t, public advancer::node_t {
public:
    // x, y, z, rhw, colour, u, v: the 28-byte pre-transformed vertex.
    struct vertex_t {
        float x, y, z, rhw;
        std::uint32_t colour;
        float u, v;
    };
    using grid_t = std::array<vertex_t, 16>;

    scope_t(std::shared_ptr<scope_target_t> target, std::int32_t kind, bool show_at_once);
    bool advance(advancer::state_t& record) override;
    void draw(draw::context_t& context) override;
    // Places the grid's columns and rows around the hole moved by offset.
    void build_grid(grid_t& grid, point2_t offset, const picture_rect_t& picture) const;
    // The grid the next draw uses (moved or base), choosing and rebuilding as the draw does.
    const grid_t& choose_grid();

    std::shared_ptr<scope_target_t> target;
    std::shared_ptr<graphic::file_texture_t> hole;
    grid_t base{};
    std::optional<grid_t> moved;
    float horizontal_radius = 0, vertical_radius = 0;
    float centre_x = 0.5f, centre_y = 0.5f;
    double alpha;
    std::vector<std::weak_ptr<void>> owners;
    std::int32_t kind;
};

} // namespace tovel::Interface
