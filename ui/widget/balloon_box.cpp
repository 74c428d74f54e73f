// Balloon boxes, and the whole-pixel placement that frame and balloon boxes share.
#include "ui/widget/balloon_box.h"

#include <cmath>

#include "data/numeric.h"
#include "engine/graphic/shared_values.h"
#include "ui/menu2/bokeh.h"

namespace tovel::widget {

// Turns a box's rectangle and the draw transform into a whole-pixel rectangle, then centres a
// balloon and an optional blurred backdrop on it. prepare does this work only when the transform
// or the layout counter moved, and leaves the results in the balloon, pixels_ and backdrop_ for
// draw, so it has to run first. draw reads the alpha afresh and unhides the balloon just for its
// own call.
bool transform_watch_t::changed(const draw::context_t& context)
{
    float s[3] = {1.0f, 1.0f, 1.0f}, r[4] = {0.0f, 0.0f, 0.0f, 1.0f}, t[3] = {0.0f, 0.0f, 0.0f};
    // A failed decomposition keeps the stored transform, so a later layout change is still placed
    // with the last good one.
    if (context.base && !graphic::decompose_matrix(context.base, s, r, t))
        return false;
    bool moved = false;
    for (int i = 0; i < 3; ++i)
        // NaN counts as a change.
        if (!(s[i] == scale[i]) || !(t[i] == translation[i]))
            moved = true;
    if (moved)
        for (int i = 0; i < 3; ++i) {
            scale[i] = s[i];
            translation[i] = t[i];
        }
    return moved;
}

pixel_rect_t scaled_pixel_rect(const rect_t& rect, const transform_watch_t& transform)
{
    using data::round_half_even;
    const float sx = transform.scale[0], sy = transform.scale[1];
    // The size is rounded apart from the position, so moving a box never changes its size: edges
    // 10 and 21 at scale 1.5 give 16.5, rounded to 16.
    return {round_half_even(sx * (rect.right - rect.left)), round_half_even(sy * (rect.bottom - rect.top)),
            round_half_even(sx * rect.left + transform.translation[0]),
            round_half_even(sy * rect.top + transform.translation[1])};
}

balloon_box_t::balloon_box_t(const rect_t& rect) : seen_layout_(before(layout_revision))
{
    rect_ = rect;
    balloon_.reset(CreateSizedBalloon(0, 0, 0, 0, nullptr, 0, BALLOON_HIDDEN | BALLOON_NO_CLAMP | BALLOON_CENTRED));
}

balloon_box_t::~balloon_box_t() = default;

balloon_box_t& balloon_box_t::set_bokeh(bool on)
{
    if (on != bokeh_) {
        bokeh_ = on;
        // backdrop_ is computed only while the backdrop is on, so the switch must force a new
        // prepare.
        bump(layout_revision);
        if (!on)
            backdrop_state_.reset();
    }
    return *this;
}

void balloon_box_t::prepare(draw::context_t& context)
{
    const bool forced = transform_.changed(context);
    if (!forced && seen_layout_ == layout_revision)
        return;
    seen_layout_ = layout_revision;
    pixels_ = scaled_pixel_rect(rect_, transform_);
    using data::round_half_even;
    const float cx = round_half_even(pixels_.width * 0.5f + pixels_.x);
    const float cy = round_half_even(pixels_.height * 0.5f + pixels_.y);
    if (CBalloon* b = balloon_.get()) {
        const int cw = b->cell_width(), ch = b->cell_height();
        // The outer rectangle adds one cell on each side, and a third cell of height when the
        // balloon is not centred.
        const int rows = (b->flags & BALLOON_CENTRED) ? 2 : 3;
        b->rect = RECT{0, 0, LONG(pixels_.width) + 2 * cw, LONG(pixels_.height) + rows * ch};
        b->anchor_x = std::int32_t(cx);
        b->anchor_y = std::int32_t(cy);
        b->Place();
    }
    if (bokeh_) {
        const LONG hw = LONG(std::trunc(pixels_.width * 0.5f + 12.0f));
        const LONG hh = LONG(std::trunc(pixels_.height * 0.5f + 12.0f));
        backdrop_ = RECT{LONG(cx) - hw, LONG(cy) - hh, LONG(cx) + hw, LONG(cy) + hh};
    }
}

void balloon_box_t::draw(draw::context_t& context)
{
    const double a = std::min(1.0, alpha_ * context_alpha(context));
    CBalloon* b = balloon_.get();
    if (!(a > 0.0) || !b)
        return;
    if (bokeh_)
        menu2::draw_bokeh(backdrop_state_, backdrop_, 1.0f);
    b->flags &= ~BALLOON_HIDDEN;
    // Alpha 0.5 gives 127.5, cut to 127, over white.
    b->colour = (std::uint32_t(std::trunc(a * 255.0)) << 24) | 0xFFFFFFu;
    b->Draw();
    b->flags |= BALLOON_HIDDEN;
}

} // namespace tovel::widget
