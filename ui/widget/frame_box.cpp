// Frame boxes.
#include "ui/widget/frame_box.h"

#include <algorithm>

#include "ui/menu2/appearance.h"
#include "ui/menu2/draw_guards.h"
#include "ui/widget/frame_backdrop.h"

namespace tovel::widget {

frame_box_t::frame_box_t(const rect_t& rect)
    : seen_layout_(before(layout_revision)),
      appearance_(std::make_shared<menu2::CStandardFrameAppearance>(0.0f, 0.0f))
{
    rect_ = rect;
    if (frame_backdrop_switch())
        appearance_->backdrop = true;
}

frame_box_t::~frame_box_t() = default;

void frame_box_t::prepare(draw::context_t& context)
{
    const bool forced = transform_.changed(context);
    if (!forced && seen_layout_ == layout_revision)
        return;
    seen_layout_ = layout_revision;
    pixels_ = scaled_pixel_rect(rect_, transform_);
    if (appearance_)
        appearance_->SetSize(pixels_.width, pixels_.height);
}

void frame_box_t::draw(draw::context_t& context)
{
    const double a = std::min(1.0, alpha_ * context_alpha(context));
    if (!(a > 0.0) || !appearance_)
        return;
    appearance_->SetAlpha(float(a));
    menu2::widget_draw_state_guard_t state(false);
    menu2::AppearancePlacement placement;
    placement.x = pixels_.x;
    placement.y = pixels_.y;
    placement.scale = 1.0f;
    appearance_->Render(placement);
}

} // namespace tovel::widget
