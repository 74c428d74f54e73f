// The node widgets: small draw nodes that the battle HUD, the camp viewers and the widget menu
// put into their draw containers (lines, boxes, gauges, pictures, texts). Every widget is made as
// a shared object; its owner keeps a shared reference and changes it through chained setters,
// and the draw container (which holds it weakly) calls prepare and then draw once a frame.
//
// A widget carries one `base_t` (inherited virtually) with three change counters. Setters store
// a value only when it differs from the one held and then move the counter of what changed:
// geometry moves `layout_revision`, what is shown moves `content_revision`, colour and alpha
// move `color_revision`. A widget remembers the counters it saw at its last prepare (its
// constructor stores each counter minus 1, so the first prepare always rebuilds) and rebuilds
// only what moved.
//
// The draw context gives the accumulated transform (the shared identity when nothing
// transforms), whether that transform keeps pixels aligned, and the accumulated alpha of the
// enclosing nodes. Game thread only.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "engine/node/nodes.h"
#include "foundation/memory/pre_shared.h"

namespace tovel::widget {

// A point or a two-component scale (laid out as D3DXVECTOR2).
struct vector2_t {
    float x = 0.0f, y = 0.0f;
    friend bool operator==(const vector2_t& a, const vector2_t& b) { return a.x == b.x && a.y == b.y; }
};

// A stored vertex position (z stays 0 for the 2D widgets).
struct xyz_t {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct rect_t {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    friend bool operator==(const rect_t& a, const rect_t& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

struct align_t {
    std::int32_t horizontal = 0, vertical = 0;
    friend bool operator==(const align_t& a, const align_t& b)
    {
        return a.horizontal == b.horizontal && a.vertical == b.vertical;
    }
};

template <class T> struct range_of_t {
    T minimum{}, maximum{};
    friend bool operator==(const range_of_t& a, const range_of_t& b)
    {
        return a.minimum == b.minimum && a.maximum == b.maximum;
    }
};

// The far edge of a gauge or a gradient.
enum directional_t : std::int32_t { dir_up = 0, dir_right = 1, dir_down = 2, dir_left = 3 };

// Counters wrap instead of overflowing.
inline void bump(std::int32_t& counter) { counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u); }
inline std::int32_t before(std::int32_t counter) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) - 1u); }

class base_t {
public:
    virtual ~base_t() = default;
    std::int32_t layout_revision = 0;
    std::int32_t content_revision = 0;
    std::int32_t color_revision = 0;
};

namespace detail {
// The concrete widget behind a writable interface; a wrong class is a programming error and
// throws std::bad_cast.
template <class F> F& self_of(base_t& base) { return dynamic_cast<F&>(base); }
} // namespace detail

// ---- readable interfaces ----

class readable_rect_t {
public:
    virtual ~readable_rect_t() = default;
    const rect_t& rect() const { return rect_; }

protected:
    rect_t rect_{};
};

template <class V> class readable_position_t {
public:
    virtual ~readable_position_t() = default;
    const V& position() const { return position_; }

protected:
    V position_{};
};

template <class V> class readable_scale_t {
public:
    virtual ~readable_scale_t() = default;
    const V& scale() const { return scale_; }

protected:
    V scale_{};
};

class readable_align_t {
public:
    virtual ~readable_align_t() = default;
    const align_t& align() const { return align_; }

protected:
    align_t align_{};
};

class readable_alpha_t {
public:
    virtual ~readable_alpha_t() = default;
    double alpha() const { return alpha_; }

protected:
    double alpha_ = 1.0;
};

class readable_color_t : public virtual readable_alpha_t {
public:
    std::uint32_t color() const { return color_; }

protected:
    std::uint32_t color_ = 0xFFFFFFFFu;
};

class readable_round_t {
public:
    virtual ~readable_round_t() = default;
    bool round() const { return round_; }

protected:
    bool round_ = true;
};

template <class D> class readable_dir_t {
public:
    virtual ~readable_dir_t() = default;
    D dir() const { return dir_; }

protected:
    D dir_{};
};

template <class T> class readable_value_t {
public:
    virtual ~readable_value_t() = default;
    T value() const { return value_; }

protected:
    T value_{};
};

template <class T> class readable_range_t {
public:
    virtual ~readable_range_t() = default;
    const range_of_t<T>& range() const { return range_; }

protected:
    range_of_t<T> range_{T(0), T(1)};
};

class readable_width_t {
public:
    virtual ~readable_width_t() = default;
    float width() const { return width_; }

protected:
    float width_ = 1.0f;
};

// ---- writable interfaces: each setter answers the concrete widget for chaining ----

template <class F> class writable_rect_t : public virtual base_t, public virtual readable_rect_t {
public:
    F& set_rect(const rect_t& r)
    {
        if (!(r == rect_)) {
            rect_ = r;
            bump(layout_revision);
        }
        return detail::self_of<F>(*this);
    }
    F& set_rect(float left, float top, float right, float bottom) { return set_rect(rect_t{left, top, right, bottom}); }
};

template <class F, class V = vector2_t>
class writable_position_t : public virtual base_t, public virtual readable_position_t<V> {
public:
    F& set_position(const V& p)
    {
        if (!(p == this->position_)) {
            this->position_ = p;
            bump(layout_revision);
        }
        return detail::self_of<F>(*this);
    }
    F& set_position(float x, float y) { return set_position(V{x, y}); }
};

template <class F, class V> class writable_scale_t;

template <class F> class writable_scale_t<F, vector2_t> : public virtual base_t, public virtual readable_scale_t<vector2_t> {
public:
    F& set_scale(const vector2_t& s)
    {
        if (!(s == scale_)) {
            scale_ = s;
            bump(layout_revision);
        }
        return detail::self_of<F>(*this);
    }
    F& set_scale(float both) { return set_scale(vector2_t{both, both}); }
};

template <class F> class writable_scale_t<F, float> : public virtual base_t, public virtual readable_scale_t<float> {
public:
    F& set_scale(float s)
    {
        if (!(s == scale_)) {
            scale_ = s;
            bump(layout_revision);
        }
        return detail::self_of<F>(*this);
    }
};

template <class F> class writable_align_t : public virtual base_t, public virtual readable_align_t {
public:
    F& set_align(const align_t& a)
    {
        if (!(a == align_)) {
            align_ = a;
            bump(content_revision);
        }
        return detail::self_of<F>(*this);
    }
    F& set_align(std::int32_t horizontal, std::int32_t vertical) { return set_align(align_t{horizontal, vertical}); }
};

template <class F> class writable_alpha_t : public virtual base_t, public virtual readable_alpha_t {
public:
    F& set_alpha(double a)
    {
        if (!(a == alpha_)) {
            alpha_ = a;
            bump(color_revision);
        }
        return detail::self_of<F>(*this);
    }
};

template <class F> class writable_color_t : public virtual base_t, public virtual readable_color_t {
public:
    F& set_color(std::uint32_t c)
    {
        if (c != color_) {
            color_ = c;
            bump(color_revision);
        }
        return detail::self_of<F>(*this);
    }
    F& set_alpha(double a)
    {
        if (!(a == alpha_)) {
            alpha_ = a;
            bump(color_revision);
        }
        return detail::self_of<F>(*this);
    }
};

template <class F> class writable_round_t : public virtual base_t, public virtual readable_round_t {
public:
    F& set_round(bool r)
    {
        if (r != round_) {
            round_ = r;
            bump(content_revision);
        }
        return detail::self_of<F>(*this);
    }
};

template <class F, class D = directional_t>
class writable_dir_t : public virtual base_t, public virtual readable_dir_t<D> {
public:
    F& set_dir(D d)
    {
        if (d != this->dir_) {
            this->dir_ = d;
            bump(content_revision);
        }
        return detail::self_of<F>(*this);
    }
};

template <class F, class T = double>
class writable_value_t : public virtual base_t, public virtual readable_value_t<T> {
public:
    F& set_value(T v)
    {
        if (!(v == this->value_)) {
            this->value_ = v;
            bump(content_revision);
        }
        return detail::self_of<F>(*this);
    }
};

template <class F, class T = double>
class writable_range_t : public virtual base_t, public virtual readable_range_t<T> {
public:
    F& set_range(T minimum, T maximum)
    {
        const range_of_t<T> r{minimum, maximum};
        if (!(r == this->range_)) {
            this->range_ = r;
            bump(content_revision);
        }
        return detail::self_of<F>(*this);
    }
};

template <class F> class writable_width_t : public virtual base_t, public virtual readable_width_t {
public:
    // The line has no prepare: a new width is read at the next draw.
    F& set_width(float w)
    {
        width_ = w;
        return detail::self_of<F>(*this);
    }
};

// ---- the draw context as widgets read it ----

// The accumulated alpha of the enclosing nodes (1.0 at the root).
inline double context_alpha(const draw::context_t& context) { return context.scale; }
// Whether the accumulated transform keeps pixels aligned (nothing but a translation).
inline bool context_pixel_snap(const draw::context_t& context) { return context.point_filtering != 0; }
// Whether nothing transforms (the context holds the shared identity, or no matrix at all).
bool context_is_identity(const draw::context_t& context);

// The colour a widget sends to the device: the alpha byte scaled by alpha x the context alpha
// (truncated, clamped to 0..255), the colour bytes kept; a factor of exactly 1 changes nothing.
std::uint32_t apply_context_alpha(double context_alpha, std::uint32_t colour, double alpha);
inline std::uint32_t apply_context_alpha(const draw::context_t& context, std::uint32_t colour, double alpha)
{
    return apply_context_alpha(context_alpha(context), colour, alpha);
}

} // namespace tovel::widget
