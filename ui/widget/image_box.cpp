// Image boxes and image gauges.
#include "ui/widget/image_box.h"

#include <cmath>

#include "data/numeric.h"
#include "graphics/texture.h"
#include "ui/widget/primitives.h"
#include "ui/widget/widget_local.h"

namespace tovel::widget {

namespace detail {

image_box_t<void>::image_box_t() : seen_layout_(before(layout_revision))
{
    scale_ = {1.0f, 1.0f};
}

image_box_t<void>::~image_box_t() = default;

void image_box_t<void>::set_picture(const imageinf_t* record)
{
    texture_.reset();
    if (record) {
        const std::wstring path = image_file_path(*record);
        if (!path.empty())
            texture_ = make_file_texture(path);
    }
    bump(layout_revision);
    for (auto& p : positions_)
        p = {};
    local_ = {};
    for (auto& t : uv_)
        t = {};
    if (!record)
        return;
    const D3DTexture* t = loaded_texture(texture_.get());
    float left = record->left, top = record->top, right = record->right, bottom = record->bottom;
    if (t) {
        if (std::isnan(right))
            right = float(t->image_width);
        if (std::isnan(bottom))
            bottom = float(t->image_height);
    }
    // Centring works from the stored extents, not the file's size.
    const float ax = std::isnan(record->anchor_x) ? -(record->right - record->left) / 2.0f : record->anchor_x;
    const float ay = std::isnan(record->anchor_y) ? -(record->bottom - record->top) / 2.0f : record->anchor_y;
    local_ = {ax, ay, ax + right - left, ay + bottom - top};
    if (t && t->tex_width && t->tex_height) {
        const float w = float(t->tex_width), h = float(t->tex_height);
        uv_[0] = {left / w, top / h};
        uv_[1] = {right / w, top / h};
        uv_[2] = {right / w, bottom / h};
        uv_[3] = {left / w, bottom / h};
    }
}

void image_box_t<void>::place_quad()
{
    rect_ = {local_.left * scale_.x + position_.x, local_.top * scale_.y + position_.y,
             local_.right * scale_.x + position_.x, local_.bottom * scale_.y + position_.y};
    positions_[0] = {rect_.left, rect_.top, 0.0f};
    positions_[1] = {rect_.right, rect_.top, 0.0f};
    positions_[2] = {rect_.right, rect_.bottom, 0.0f};
    positions_[3] = {rect_.left, rect_.bottom, 0.0f};
}

void image_box_t<void>::prepare(draw::context_t&)
{
    if (seen_layout_ == layout_revision)
        return;
    seen_layout_ = layout_revision;
    place_quad();
}

void image_box_t<void>::draw(draw::context_t& context)
{
    const std::uint32_t colour = apply_context_alpha(context, color_, alpha_);
    if ((colour >> 24) == 0)
        return;
    texture_vertex_t v[4];
    place_vertices(context, positions_, 4, round_ && context_pixel_snap(context), &v[0].x, sizeof v[0]);
    for (int i = 0; i < 4; ++i) {
        v[i].rhw = 1.0f;
        v[i].colour = colour;
        v[i].u = uv_[i].x;
        v[i].v = uv_[i].y;
    }
    const bool scaled = !(scale_.x == 1.0f && scale_.y == 1.0f);
    draw_texture_quad(v, texture_.get(), scaled);
}

} // namespace detail

image_box_t::image_box_t(std::int32_t image_id, vector2_t position, float scale, double alpha)
    : image_box_t(find_image(image_id), position, scale, alpha)
{
    image_id_ = image_id;
}

image_box_t::image_box_t(const imageinf_t* record, vector2_t position, float scale, double alpha)
{
    position_ = position;
    scale_ = {scale, scale};
    alpha_ = alpha;
    image_id_ = record ? record->id : 0;
    set_picture(record);
}

image_gauge_t::image_gauge_t(std::int32_t image_id, directional_t dir, vector2_t position, float scale, double alpha)
    : seen_content_(before(content_revision))
{
    position_ = position;
    scale_ = {scale, scale};
    alpha_ = alpha;
    dir_ = dir;
    image_id_ = image_id;
    set_picture(find_image(image_id));
    full_uv_ = {uv_[0].x, uv_[0].y, uv_[2].x, uv_[2].y};
}

void image_gauge_t::prepare(draw::context_t&)
{
    bool fill = false;
    if (seen_layout_ != layout_revision) {
        seen_layout_ = layout_revision;
        place_quad();
        fill = true;
    }
    if (!fill && seen_content_ == content_revision)
        return;
    seen_content_ = content_revision;
    const double f = gauge_fraction(value_, range_.minimum, range_.maximum);
    rect_t q = rect_;
    rect_t t = full_uv_;
    if (!(f > 0.0)) {
        q = {q.left, q.top, q.left, q.top};
        t = {t.left, t.top, t.left, t.top};
    } else if (f < 1.0) {
        // Cropped, not squeezed: the edge and its texture coordinate move together.
        switch (dir_) {
        case dir_up:
            q.top = float(q.bottom + (q.top - q.bottom) * f);
            t.top = float(t.bottom + (t.top - t.bottom) * f);
            break;
        case dir_right:
            q.right = float(q.left + (q.right - q.left) * f);
            t.right = float(t.left + (t.right - t.left) * f);
            break;
        case dir_down:
            q.bottom = float(q.top + (q.bottom - q.top) * f);
            t.bottom = float(t.top + (t.bottom - t.top) * f);
            break;
        case dir_left:
            q.left = float(q.right + (q.left - q.right) * f);
            t.left = float(t.right + (t.left - t.right) * f);
            break;
        }
    }
    positions_[0] = {q.left, q.top, 0.0f};
    positions_[1] = {q.right, q.top, 0.0f};
    positions_[2] = {q.right, q.bottom, 0.0f};
    positions_[3] = {q.left, q.bottom, 0.0f};
    uv_[0] = {t.left, t.top};
    uv_[1] = {t.right, t.top};
    uv_[2] = {t.right, t.bottom};
    uv_[3] = {t.left, t.bottom};
}

} // namespace tovel::widget
