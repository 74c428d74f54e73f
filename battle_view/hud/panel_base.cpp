// Panel bases of the battle HUD: child drawing through the bone, the slide law and registration.
#include "battle_view/hud/panel_base.h"

#include <cmath>

#include "battle_view/actor/overlay_place.h"
#include "engine/core/core.h"
#include "engine/graphic/blend.h"
#include "engine/graphic/guards.h"
#include "engine/graphic/shared_values.h"
#include "engine/node/draw_scope.h"
#include "ui/widget/base.h"

namespace tovel::Interface {

std::uint32_t modulate_alpha(std::uint32_t colour, double factor, double owner_alpha)
{
    return widget::apply_context_alpha(owner_alpha, colour, factor);
}

void apply_default_blend(graphic::blend_ex_guard_t& guard)
{
    if (!guard.armed())
        return;
    graphic::blend_ex_holder_t defaults;
    graphic::default_raw_blend_ex(defaults);
    if (defaults)
        graphic::apply_blend_ex(*defaults);
}

float back_buffer_pixel()
{
    const float one = static_cast<float>(1.0 / screen_fit().scale);
    return std::nextafter(one, HUGE_VALF);
}

std::uint32_t shown_number(const rolling_number_t& n) { return std::uint32_t(std::int32_t(std::trunc(n.shown))); }

void widget_group_t::draw(draw::context_t& context)
{
    const double saved = context.scale;
    context.scale *= opacity;
    children.prepare_all(context);
    children.draw_all(context);
    context.scale = saved;
}

widgets_drawer_t::widgets_drawer_t(core::core_t* core_, std::int32_t order_key)
    : has_children_t(order_key, 0.0f), core(core_)
{
}

void widgets_drawer_t::set_bone(float x, float y) { bone = graphic::translation_matrix(x, y); }

movable_widgets_drawer_t::movable_widgets_drawer_t(core::core_t* core_, point2_t start)
    : widgets_drawer_t(core_, hud_order::panels), position(start)
{
    set_bone(start.x, start.y);
}

bool movable_widgets_drawer_t::advance(advancer::state_t& record)
{
    move_step(record);
    return true;
}

void movable_widgets_drawer_t::move_to(point2_t target, bool immediate, bool die)
{
    if (immediate) {
        position = target;
        set_bone(target.x, target.y);
        if (die)
            motion.reset(new motion_t{target.x, target.y, target.x, target.y, true});
        else
            motion.reset();
        return;
    }
    if (target == position && !die)
        return;
    if (motion) {
        motion->target_x = target.x;
        motion->target_y = target.y;
        motion->die = die;
    } else {
        motion.reset(new motion_t{position.x, position.y, target.x, target.y, die});
    }
    position = target;
}

bool movable_widgets_drawer_t::move_step(const advancer::state_t& record)
{
    if (!record.running || !motion)
        return true;
    auto& m = *motion;
    const double dx = m.target_x - m.x, dy = m.target_y - m.y;
    if (std::sqrt(dx * dx + dy * dy) > 1.0) {
        const double before_x = std::trunc(m.x), before_y = std::trunc(m.y);
        const double dt = record.advance_time;
        auto slide = [dt](double d) { return std::copysign(std::min(std::fabs(d), std::sqrt(std::fabs(d)) * dt * 50.0), d); };
        m.x += slide(dx);
        m.y += slide(dy);
        if (std::trunc(m.x) != before_x || std::trunc(m.y) != before_y)
            set_bone(float(m.x), float(m.y));
        return true;
    }
    set_bone(float(m.target_x), float(m.target_y));
    const bool die = m.die;
    motion.reset();
    if (die && owned()) {
        suicide();
        return false;
    }
    return true;
}

void register_panel(core::core_t* core, const std::shared_ptr<draw::node_t>& draw_node,
                    const std::shared_ptr<advancer::node_t>& advance_node,
                    const std::shared_ptr<suicider::node_t>& owned_node)
{
    if (!core)
        return;
    if (draw_node)
        core->draw_nodes().push(draw_node);
    if (advance_node)
        core->advance_nodes().push(advance_node);
    if (owned_node)
        suicider::add_to_owner(core->owned(), owned_node);
}

} // namespace tovel::Interface
