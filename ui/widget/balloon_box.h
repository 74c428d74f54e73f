// A speech balloon kept inside a widget node: the box's rectangle (under the scale and
// translation of the draw transform; rotation is ignored) is the balloon's content area, and
// the balloon is centred on it without a tail. Optionally a blurred backdrop lies under it,
// reaching 12 pixels beyond the content on each side. The balloon stays hidden from the
// program-wide balloon pass: only the widget draws it. The owner reaches the balloon to set its
// texts and looks. See ui/widget/base.h for the widget rules.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/legacy/balloon.h"
#include "ui/widget/base.h"

namespace menu2 {
class CVirtual;
}

namespace tovel::widget {

// The scale and translation of a draw context's transform, and whether they moved since the
// last look; frame and balloon boxes place themselves in whole pixels from them.
struct transform_watch_t {
    float scale[3] = {0.0f, 0.0f, 0.0f};
    float translation[3] = {0.0f, 0.0f, 0.0f};
    // True when the decomposition succeeded and differs from the stored one (then stored).
    bool changed(const draw::context_t& context);
};

// Whole-pixel rectangle of a box under a watched transform.
struct pixel_rect_t {
    float width = 0.0f, height = 0.0f, x = 0.0f, y = 0.0f;
};
pixel_rect_t scaled_pixel_rect(const rect_t& rect, const transform_watch_t& transform);

class balloon_box_t final : public draw::node_t,
                            public writable_rect_t<balloon_box_t>,
                            public writable_alpha_t<balloon_box_t> {
public:
    explicit balloon_box_t(const rect_t& rect);
    ~balloon_box_t() override;

    void prepare(draw::context_t& context) override;
    void draw(draw::context_t& context) override;

    // Switches the blurred backdrop; switching off drops the backdrop's state.
    balloon_box_t& set_bokeh(bool on);

    CBalloon* balloon() const { return balloon_.get(); }
    const pixel_rect_t& pixel_rect() const { return pixels_; }
    const RECT& backdrop_rect() const { return backdrop_; }

private:
    std::int32_t seen_layout_;
    pixel_rect_t pixels_{};
    std::unique_ptr<CBalloon, CBalloonDeleter> balloon_;
    RECT backdrop_{};
    std::shared_ptr<menu2::CVirtual> backdrop_state_;
    bool bokeh_ = false;
    transform_watch_t transform_;
};

} // namespace tovel::widget
