// The vector widgets: an antialiased line segment, a solid box, a solid gauge that fills from one
// edge toward the far edge its direction names, and a gradation box (a solid part and a band that
// fades into a second colour at the far edge). The boxes keep their corner positions and rebuild
// them only when their geometry (and, for the gauge, value, range or direction) changed; they
// draw as one fan of pre-transformed coloured vertices. The segment holds a Direct3D line object
// that follows device resets. See ui/widget/base.h for the widget rules.
#pragma once

#include <cstdint>

#include "ui/widget/base.h"

struct ID3DXLine;

namespace tovel::widget {

// Owns a Direct3D line object (antialiased) and the two points it draws; the line follows
// device resets while it lives. Without a device, or when the line cannot be made, it is null.
class aa_line_drawer_t {
public:
    aa_line_drawer_t();
    ~aa_line_drawer_t();
    aa_line_drawer_t(const aa_line_drawer_t&) = delete;
    aa_line_drawer_t& operator=(const aa_line_drawer_t&) = delete;
    ID3DXLine* line() const { return line_; }

protected:
    ID3DXLine* line_ = nullptr;
    vector2_t points_[2]{};

private:
    static void on_device_reset(int phase, int ok, void* self);
};

class line_segment_t final : public draw::node_t,
                             public aa_line_drawer_t,
                             public writable_color_t<line_segment_t>,
                             public writable_width_t<line_segment_t> {
public:
    line_segment_t(vector2_t start, vector2_t end, std::uint32_t colour, float width, double alpha);
    void draw(draw::context_t& context) override;

    vector2_t start, end;
    // What the last draw sent (tests): the two points and the colour; colour 0 when nothing was drawn.
    vector2_t drawn_points[2]{};
    std::uint32_t drawn_colour = 0;
};

namespace detail {

template <class F> class solid_box_t;

template <>
class solid_box_t<void> : public draw::node_t, public virtual base_t, public virtual readable_rect_t,
                          public virtual readable_color_t {
public:
    void prepare(draw::context_t& context) override;
    void draw(draw::context_t& context) override;
    const xyz_t* corners() const { return positions_; }

protected:
    solid_box_t();
    void set_corners(const rect_t& r);

    std::int32_t seen_layout_;
    xyz_t positions_[4]{};
};

template <class F>
class solid_box_t : public solid_box_t<void>, public writable_rect_t<F>, public writable_color_t<F> {};

template <class F> class gradation_box_t;

template <>
class gradation_box_t<void> : public draw::node_t, public virtual base_t, public virtual readable_rect_t,
                              public virtual readable_dir_t<directional_t> {
public:
    void prepare(draw::context_t& context) override;
    void draw(draw::context_t& context) override;
    const xyz_t* corners() const { return positions_; }

    std::uint32_t first_colour = 0, second_colour = 0;
    double alpha = 1.0;
    // NaN: the gradient covers the whole box.
    float band_width = 0.0f;

protected:
    gradation_box_t();

    std::int32_t seen_layout_;
    xyz_t positions_[6]{};
};

template <class F>
class gradation_box_t : public gradation_box_t<void>, public writable_rect_t<F>, public writable_dir_t<F> {};

} // namespace detail

class solid_box_t final : public detail::solid_box_t<solid_box_t> {
public:
    solid_box_t(const rect_t& rect, std::uint32_t colour, double alpha);
};

class solid_gauge_t final : public detail::solid_box_t<solid_gauge_t>,
                            public writable_value_t<solid_gauge_t>,
                            public writable_range_t<solid_gauge_t>,
                            public writable_dir_t<solid_gauge_t> {
public:
    solid_gauge_t(const rect_t& rect, directional_t dir, std::uint32_t colour, double alpha);
    void prepare(draw::context_t& context) override;

private:
    std::int32_t seen_content_;
};

class gradation_box_t final : public detail::gradation_box_t<gradation_box_t> {
public:
    gradation_box_t(const rect_t& rect, directional_t dir, std::uint32_t first_colour, std::uint32_t second_colour,
                    double alpha, float band_width);
};

// The fill fraction of a gauge: (value - minimum) / (maximum - minimum), 1 for an empty range.
double gauge_fraction(double value, double minimum, double maximum);

} // namespace tovel::widget
