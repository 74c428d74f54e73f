// What every panel of the battle HUD shares: a draw node whose children are the panel's widgets,
// drawn through one bone matrix and one opacity (`widgets_drawer_t`); a panel that slides to a
// position and may remove itself on arrival (`movable_widgets_drawer_t`); the interface by which
// the loss overlay fades a panel's read-outs (`has_update_loss_t`); and the alpha modulation of
// the HUD's own draw code. Positions are logical pixels of the 1280 x 720 screen, origin top left.
//
// Panels are made by `make_panel`, which registers them in the core: the draw container (weakly),
// the advancer container when they advance (weakly) and, for movable panels, the core's owned
// list, from which a panel with a finished `die` move removes itself. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "battle_view/actor/footer.h"
#include "engine/node/bone_nodes.h"
#include "engine/node/containers.h"
#include "engine/node/nodes.h"

namespace tovel::core {
class core_t;
}
namespace tovel::graphic {
class blend_ex_guard_t;
}

namespace tovel::Interface {

// The HUD's draw-order keys.
namespace hud_order {
constexpr std::int32_t scope = 0x7FFF8004;
constexpr std::int32_t exclamation = 0x7FFF8005;
constexpr std::int32_t popups = 0x7FFF8006;
constexpr std::int32_t log_ticker = 0x7FFF8008;
constexpr std::int32_t radar = 0x7FFF8009;
constexpr std::int32_t captions = 0x7FFF800A;
constexpr std::int32_t mp_panel = 0x7FFF800D;
constexpr std::int32_t panels = 0x7FFF800E;
constexpr std::int32_t windows = 0x7FFF800F;
constexpr std::int32_t message_boxes = 0x7FFFFF83;
} // namespace hud_order

struct point2_t {
    float x = 0.0f, y = 0.0f;
    friend bool operator==(const point2_t& a, const point2_t& b) { return a.x == b.x && a.y == b.y; }
};

// The colour with its alpha byte scaled by factor x owner_alpha (truncated, within 0..255); the
// colour itself when that product is exactly 1.
std::uint32_t modulate_alpha(std::uint32_t colour, double factor, double owner_alpha = 1.0);

// Applies the default blend state inside the guard's scope (nothing when the guard could not read
// the state to restore).
void apply_default_blend(graphic::blend_ex_guard_t& guard);

// One logical pixel's share of a back-buffer pixel: 1 / picture scale, as a float raised to the
// next float above it.
float back_buffer_pixel();

// Pushes a widget into a child list (which holds it weakly) and hands it back.
template <class W> std::shared_ptr<W> push_child(draw::container_t& children, std::shared_ptr<W> widget)
{
    children.push(std::shared_ptr<draw::node_t>(widget));
    return widget;
}

// The whole part of a rolling number's shown value, as an image text's number.
std::uint32_t shown_number(const rolling_number_t& number);

class has_update_loss_t {
public:
    virtual ~has_update_loss_t() = default;
    // Re-applies `alpha` and the panel's values to its widgets.
    virtual void update_loss() = 0;
    double alpha = 1.0;
};

// A child draw node of a panel with its own children (a face slot, a caption's content).
class widget_group_t : public draw::node_t {
public:
    void draw(draw::context_t& context) override;
    // Drawn with the parent's matrix and this opacity times the parent's.
    double opacity = 1.0;
    draw::container_t children;
};

// A panel: its widgets are the children of a bone node, drawn under its bone (the panel's place)
// with its opacity (`scale`) times the parent's.
class widgets_drawer_t : public draw::has_children_t {
public:
    widgets_drawer_t(core::core_t* core, std::int32_t order_key);
    // Places the panel: the bone becomes a translation by (x, y).
    void set_bone(float x, float y);

    core::core_t* core;
};

class movable_widgets_drawer_t : public widgets_drawer_t, public advancer::node_t, public suicider::node_t {
public:
    struct motion_t {
        double x, y, target_x, target_y;
        bool die;
    };

    movable_widgets_drawer_t(core::core_t* core, point2_t start);
    bool advance(advancer::state_t& record) override;
    void move_to(point2_t target, bool immediate, bool die);
    // One frame of the slide (done by `advance`); false when the panel removed itself.
    bool move_step(const advancer::state_t& record);

    std::unique_ptr<motion_t> motion;
    point2_t position;
};

// Registers a made panel in its core's containers (see the header comment).
void register_panel(core::core_t* core, const std::shared_ptr<draw::node_t>& draw_node,
                    const std::shared_ptr<advancer::node_t>& advance_node,
                    const std::shared_ptr<suicider::node_t>& owned_node);

template <class T, class... Args> std::shared_ptr<T> make_panel(core::core_t* core, Args&&... args)
{
    auto panel = pre_shared::make<T>(core, std::forward<Args>(args)...);
    std::shared_ptr<advancer::node_t> advance;
    std::shared_ptr<suicider::node_t> owned;
    if constexpr (std::is_base_of_v<advancer::node_t, T>)
        advance = panel;
    if constexpr (std::is_base_of_v<suicider::node_t, T>)
        owned = panel;
    register_panel(core, panel, advance, owned);
    return panel;
}

} // namespace tovel::Interface
