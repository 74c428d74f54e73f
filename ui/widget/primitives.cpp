// The vector widgets: line segment, solid box, solid gauge and gradation box.
#include <d3d9.h>
#include <d3dx9.h>

#include <algorithm>
#include <cmath>

#include "data/numeric.h"
#include "engine/graphic/device_link.h"
#include "graphics/d3d_app.h"
#include "ui/widget/primitives.h"
#include "ui/widget/widget_local.h"

namespace tovel::widget {

double gauge_fraction(double value, double minimum, double maximum)
{
    if (maximum == minimum)
        return 1.0;
    return (value - minimum) / (maximum - minimum);
}

// ---- line segment ----

aa_line_drawer_t::aa_line_drawer_t()
{
    if (IDirect3DDevice9* device = graphic::current_device()) {
        ID3DXLine* made = nullptr;
        if (SUCCEEDED(D3DXCreateLine(device, &made)) && made) {
            line_ = made;
            line_->SetAntialias(TRUE);
        }
    }
    D3D_AddResetHandler(&aa_line_drawer_t::on_device_reset, this);
}

aa_line_drawer_t::~aa_line_drawer_t()
{
    D3D_RemoveResetHandler(&aa_line_drawer_t::on_device_reset, this);
    if (line_)
        line_->Release();
}

void aa_line_drawer_t::on_device_reset(int phase, int, void* self)
{
    ID3DXLine* line = static_cast<aa_line_drawer_t*>(self)->line_;
    if (!line)
        return;
    if (phase == 0)
        line->OnLostDevice();
    else
        line->OnResetDevice();
}

line_segment_t::line_segment_t(vector2_t start_point, vector2_t end_point, std::uint32_t colour, float width,
                               double alpha)
    : start(start_point), end(end_point)
{
    color_ = colour;
    width_ = width;
    alpha_ = alpha;
}

void line_segment_t::draw(draw::context_t& context)
{
    drawn_colour = 0;
    if (!(context_alpha(context) > 0.0) || !(alpha_ > 0.0))
        return;
    const std::uint32_t colour = apply_context_alpha(context, color_, alpha_);
    if ((colour >> 24) == 0)
        return;
    const bool identity = context_is_identity(context);
    const vector2_t ends[2] = {start, end};
    for (int i = 0; i < 2; ++i) {
        vector2_t p = ends[i];
        if (!identity) {
            const xyz_t t = detail::transform_point(*context.base, xyz_t{p.x, p.y, 0.0f});
            p = {t.x, t.y};
        }
        if (context_pixel_snap(context)) {
            p.x = data::round_half_even(p.x);
            p.y = data::round_half_even(p.y);
        }
        points_[i] = p;
        drawn_points[i] = p;
    }
    drawn_colour = colour;
    if (!line_)
        return;
    line_->SetWidth(width_);
    D3DXVECTOR2 list[2] = {{points_[0].x, points_[0].y}, {points_[1].x, points_[1].y}};
    line_->Draw(list, 2, colour);
}

// ---- solid box and gauge ----

namespace detail {

solid_box_t<void>::solid_box_t() : seen_layout_(before(layout_revision)) {}

void solid_box_t<void>::set_corners(const rect_t& r)
{
    positions_[0] = {r.left, r.top, 0.0f};
    positions_[1] = {r.right, r.top, 0.0f};
    positions_[2] = {r.right, r.bottom, 0.0f};
    positions_[3] = {r.left, r.bottom, 0.0f};
}

void solid_box_t<void>::prepare(draw::context_t&)
{
    if (seen_layout_ == layout_revision)
        return;
    seen_layout_ = layout_revision;
    set_corners(rect_);
}

void solid_box_t<void>::draw(draw::context_t& context)
{
    const std::uint32_t colour = apply_context_alpha(context, color_, alpha_);
    if ((colour >> 24) == 0)
        return;
    colour_vertex_t v[4];
    place_vertices(context, positions_, 4, context_pixel_snap(context), &v[0].x, sizeof v[0]);
    for (auto& e : v) {
        e.rhw = 1.0f;
        e.colour = colour;
    }
    draw_colour_fan(v, 4);
}

} // namespace detail

solid_box_t::solid_box_t(const rect_t& rect, std::uint32_t colour, double alpha)
{
    rect_ = rect;
    color_ = colour;
    alpha_ = alpha;
}

solid_gauge_t::solid_gauge_t(const rect_t& rect, directional_t dir, std::uint32_t colour, double alpha)
    : seen_content_(before(content_revision))
{
    rect_ = rect;
    color_ = colour;
    alpha_ = alpha;
    dir_ = dir;
}

void solid_gauge_t::prepare(draw::context_t&)
{
    if (seen_layout_ == layout_revision && seen_content_ == content_revision)
        return;
    seen_layout_ = layout_revision;
    seen_content_ = content_revision;
    const double f = gauge_fraction(value_, range_.minimum, range_.maximum);
    if (!(f > 0.0)) {
        // Nothing visible: every corner on the top-left.
        for (auto& p : positions_)
            p = {rect_.left, rect_.top, 0.0f};
        return;
    }
    rect_t r = rect_;
    if (f < 1.0) {
        switch (dir_) {
        case dir_up: r.top = float(r.bottom + (r.top - r.bottom) * f); break;
        case dir_right: r.right = float(r.left + (r.right - r.left) * f); break;
        case dir_down: r.bottom = float(r.top + (r.bottom - r.top) * f); break;
        case dir_left: r.left = float(r.right + (r.left - r.right) * f); break;
        }
    }
    set_corners(r);
}

// ---- gradation box ----

namespace detail {

gradation_box_t<void>::gradation_box_t() : seen_layout_(before(layout_revision)) {}

void gradation_box_t<void>::prepare(draw::context_t&)
{
    if (seen_layout_ == layout_revision)
        return;
    seen_layout_ = layout_revision;
    const float l = rect_.left, t = rect_.top, r = rect_.right, b = rect_.bottom;
    const float w = band_width;
    const bool whole = std::isnan(w);
    auto clamp_between = [](float v, float a, float c) { return std::clamp(v, std::min(a, c), std::max(a, c)); };
    switch (dir_) {
    case dir_up: {
        const float y = whole ? b : clamp_between(b >= t ? t + w : t - w, t, b);
        const xyz_t p[6] = {{r, y}, {r, b}, {l, b}, {l, y}, {l, t}, {r, t}};
        std::copy(p, p + 6, positions_);
        break;
    }
    case dir_right: {
        const float x = whole ? l : clamp_between(r >= l ? r - w : r + w, l, r);
        const xyz_t p[6] = {{x, b}, {l, b}, {l, t}, {x, t}, {r, t}, {r, b}};
        std::copy(p, p + 6, positions_);
        break;
    }
    case dir_down: {
        const float y = whole ? t : clamp_between(t <= b ? b - w : b + w, t, b);
        const xyz_t p[6] = {{l, y}, {l, t}, {r, t}, {r, y}, {r, b}, {l, b}};
        std::copy(p, p + 6, positions_);
        break;
    }
    case dir_left: {
        const float x = whole ? r : clamp_between(r >= l ? l + w : l - w, l, r);
        const xyz_t p[6] = {{x, t}, {r, t}, {r, b}, {x, b}, {l, b}, {l, t}};
        std::copy(p, p + 6, positions_);
        break;
    }
    }
}

void gradation_box_t<void>::draw(draw::context_t& context)
{
    const std::uint32_t first = apply_context_alpha(context, first_colour, alpha);
    const std::uint32_t second = apply_context_alpha(context, second_colour, alpha);
    if ((first >> 24) == 0 && (second >> 24) == 0)
        return;
    colour_vertex_t v[6];
    place_vertices(context, positions_, 6, context_pixel_snap(context), &v[0].x, sizeof v[0]);
    for (int i = 0; i < 6; ++i) {
        v[i].rhw = 1.0f;
        v[i].colour = i < 4 ? first : second;
    }
    draw_colour_fan(v, 6);
}

} // namespace detail

gradation_box_t::gradation_box_t(const rect_t& rect, directional_t dir, std::uint32_t first, std::uint32_t second,
                                 double alpha_value, float band)
{
    rect_ = rect;
    dir_ = dir;
    first_colour = first;
    second_colour = second;
    alpha = alpha_value;
    band_width = band;
}

} // namespace tovel::widget
