// A menu window frame as a widget node: the frame pictures of the grid menus drawn around the
// box's rectangle, placed in whole pixels under the scale and translation of the draw transform
// (a rotation is ignored). Once the camp or a battle view exists (the frame-backdrop switch),
// new frame boxes lie over the blurred backdrop. See ui/widget/base.h for the widget rules.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/widget/balloon_box.h"
#include "ui/widget/base.h"

namespace menu2 {
class CStandardFrameAppearance;
}

namespace tovel::widget {

class frame_box_t final : public draw::node_t,
                          public writable_rect_t<frame_box_t>,
                          public writable_alpha_t<frame_box_t> {
public:
    explicit frame_box_t(const rect_t& rect);
    ~frame_box_t() override;

    void prepare(draw::context_t& context) override;
    void draw(draw::context_t& context) override;

    const pixel_rect_t& pixel_rect() const { return pixels_; }
    menu2::CStandardFrameAppearance* appearance() const { return appearance_.get(); }

private:
    std::int32_t seen_layout_;
    pixel_rect_t pixels_{};
    std::shared_ptr<menu2::CStandardFrameAppearance> appearance_;
    transform_watch_t transform_;
};

} // namespace tovel::widget
