// Picture widgets: an image box shows one picture of the image table, placed by the record's
// anchor around the widget's position, scaled and tinted; an image gauge is an image box whose
// picture is cropped (not squeezed) to a fill fraction from one edge. The picture is chosen at
// construction; its file is loaded through the shared texture cache. A record that is unknown
// or whose file cannot be loaded gives a box that draws nothing visible.
// See ui/widget/base.h for the widget rules.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/widget/base.h"
#include "ui/widget/image_tables.h"

namespace tovel::graphic {
class file_texture_t;
}

namespace tovel::widget {

namespace detail {

template <class F> class image_box_t;

template <>
class image_box_t<void> : public draw::node_t,
                          public virtual base_t,
                          public virtual readable_rect_t,
                          public virtual readable_position_t<vector2_t>,
                          public virtual readable_scale_t<vector2_t>,
                          public virtual readable_color_t,
                          public virtual readable_round_t {
public:
    void prepare(draw::context_t& context) override;
    void draw(draw::context_t& context) override;

    // The picture's rectangle around the position before scaling.
    const rect_t& local_rect() const { return local_; }
    // Corner positions and texture coordinates: (left, top), (right, top), (right, bottom),
    // (left, bottom).
    const xyz_t* corners() const { return positions_; }
    const vector2_t* texture_coordinates() const { return uv_; }
    bool has_texture() const { return texture_ != nullptr; }
    // The image id the box was made with (a record's own id; 0 for none).
    std::int32_t image_id() const { return image_id_; }

protected:
    image_box_t();
    ~image_box_t() override;
    // Takes the record's picture (none: no texture, empty rectangle).
    void set_picture(const imageinf_t* record);
    // Quad = local rectangle scaled and moved to the position; the corners follow.
    void place_quad();

    std::int32_t seen_layout_;
    std::int32_t image_id_ = 0;
    rect_t local_{};
    xyz_t positions_[4]{};
    vector2_t uv_[4]{};
    std::shared_ptr<graphic::file_texture_t> texture_;
};

template <class F>
class image_box_t : public image_box_t<void>,
                    public writable_position_t<F>,
                    public writable_scale_t<F, vector2_t>,
                    public writable_color_t<F>,
                    public writable_round_t<F> {};

} // namespace detail

class image_box_t final : public detail::image_box_t<image_box_t> {
public:
    image_box_t(std::int32_t image_id, vector2_t position, float scale, double alpha);
    image_box_t(const imageinf_t* record, vector2_t position, float scale, double alpha);
};

class image_gauge_t final : public detail::image_box_t<image_gauge_t>,
                            public writable_value_t<image_gauge_t>,
                            public writable_range_t<image_gauge_t>,
                            public writable_dir_t<image_gauge_t> {
public:
    image_gauge_t(std::int32_t image_id, directional_t dir, vector2_t position, float scale, double alpha);
    void prepare(draw::context_t& context) override;

private:
    std::int32_t seen_content_;
    rect_t full_uv_{};
};

} // namespace tovel::widget
