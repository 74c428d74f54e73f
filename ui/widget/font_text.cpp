// Font texts: the shared transform and font cache, the layout, and the edge kernels.
#include "ui/widget/font_text.h"

#include <d3d9.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

#include "data/battle_message.h"
#include "data/numeric.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/guards.h"
#include "engine/graphic/shared_values.h"
#include "foundation/log/debug_log.h"
#include "ui/menu2/font_style.h"
#include "ui/widget/widget_local.h"

namespace tovel::widget {

// Draws text with a font whose pixel height follows the vertical scale of the draw transform. The
// shared data_t keeps the last transform seen and a cache of weak font references, and all texts
// use it without locking. prepare settles the transform first, then picks the font for the
// resulting height, then measures the text for its alignment offsets if a counter moved. draw
// catches up on a missed prepare, paints the edge copies planned by plan_edge, and paints the text
// over them.
class font_text_t::data_t {
public:
    // The transform of whichever text prepared last; a run of texts under the same matrix
    // decomposes it once.
    graphic::matrix_holder_t matrix = graphic::identity_matrix();
    float translation[3] = {0, 0, 0};
    float scale[3] = {1, 1, 1};
    float rotation[4] = {0, 0, 0, 1};
    // Vertical scale taken from the matrix, or 1 when it cannot be decomposed.
    float factor = 1.0f;
    // pixel height -> font kind -> {regular, bold}
    std::unordered_map<std::int32_t, std::map<std::int32_t, std::array<std::weak_ptr<menu2::font_style_t>, 2>>> fonts;

    data_t() { fonts.max_load_factor(1.0f); fonts.rehash(8); }

    static std::shared_ptr<data_t> shared()
    {
        // Held weakly, so the cache goes away with the last text and the next text starts a new
        // one.
        static std::weak_ptr<data_t> program_wide;
        std::shared_ptr<data_t> d = program_wide.lock();
        if (!d) {
            d = std::make_shared<data_t>();
            program_wide = d;
        }
        return d;
    }
};

namespace {

bool same_matrix(const graphic::matrix_holder_t& a, const graphic::matrix_holder_t& b)
{
    if (a.get() == b.get())
        return true;
    if (!a || !b)
        return false;
    // Compared by value, because equal transforms may sit in different holders. A NaN element
    // never matches, so such a matrix is decomposed at every prepare.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(a->m[r][c] == b->m[r][c]))
                return false;
    return true;
}

float render_scale()
{
    int w = 0, h = 0;
    if (!graphic::back_buffer_size(w, h) || w <= 0 || h <= 0)
        return 1.0f;
    // The tighter axis decides: 1920 x 1080 gives 1.5, and 1920 x 720 gives 1.
    return std::min(float(w) / 1280.0f, float(h) / 720.0f);
}

// An edge kernel: its offsets at size 1, its strength, and its scaled lists by height key.
struct kernel_t {
    // Flat list of dx, dy pairs, so its length is twice the number of copies drawn.
    std::vector<float> base;
    float k = 1.0f;
    // Map nodes do not move when other heights are added, so the pointers handed out by plan_edge
    // stay valid.
    std::map<std::int32_t, std::vector<float>> scaled;
    std::int32_t last_keys[2] = {-1, -1};

    const std::vector<float>& for_height(std::int32_t h)
    {
        h = std::max(h, 1);
        const std::int32_t q = std::int32_t(std::trunc(data::round_half_even(float(h) * 20.0f / 24.0f)));
        auto it = scaled.find(q);
        if (it == scaled.end()) {
            // Small text gets a relatively wider edge: the factor is 2 up to height 20, 1.5 at 22
            // and 1 at 24. Beyond that the key takes over, so height 48 has key 40 and factor 2
            // again.
            const float factor = std::max(std::clamp(2.0f - float(h - 20) * 0.25f, 1.0f, 2.0f), float(q) / 20.0f);
            std::vector<float> list = base;
            for (float& v : list)
                v *= factor;
            it = scaled.emplace(q, std::move(list)).first;
        }
        last_keys[1] = last_keys[0];
        last_keys[0] = q;
        return it->second;
    }
};

std::vector<float> circle8()
{
    return {0, 1, 0, -1, 1, 0, -1, 0, 0.71f, 0.71f, 0.71f, -0.71f, -0.71f, 0.71f, -0.71f, -0.71f};
}

std::vector<float> rings()
{
    std::vector<float> out;
    float r = 1.6666667f, t = 1.3089970f;
    const float two_pi = 6.2831853f;
    while (r <= 4.0f) {
        // t is the wanted arc length between neighbours and grows with each ring. The four rings
        // get 8, 10, 12 and 13 points, 43 in all.
        const int n = int(data::round_half_even(two_pi * r / t));
        const float s = two_pi / float(n);
        for (int i = 0; i < n; ++i) {
            // Starting half a step back puts the first two points evenly on either side of the
            // positive x axis.
            const float a = -s / 2 + float(i) * s;
            out.push_back(r * std::cos(a));
            out.push_back(r * std::sin(a));
        }
        r += 0.6666667f;
        t *= 1.1f;
    }
    return out;
}

// The kernels are built on first use and live until the program ends. They are returned writable
// because for_height fills their scaled lists. Any kind other than 1 or 2 gets the heavy outline,
// so callers check the range first.
kernel_t& kernel(std::int32_t kind, bool large)
{
    static kernel_t shadow{{-0.75f, -0.75f, 0.9f, 0.45f, 0.45f, 0.9f, 0.9f, 0.9f, 1.5f, 1.5f}, 1.0f};
    static kernel_t outline_small{circle8(), 1.5f};
    static kernel_t outline_large{{0.92f, 0.38f, 0.92f, -0.38f, -0.92f, 0.38f, -0.92f, -0.38f, 0.38f, 0.92f, 0.38f,
                                   -0.92f, -0.38f, 0.92f, -0.38f, -0.92f},
                                  1.0f};
    // Two circles of eight, the outer one about 1.74 times as far out, make 16 copies.
    static kernel_t heavy_small = [] {
        kernel_t k{circle8(), 1.5f};
        const float more[] = {1.61f, 0.665f, 1.61f, -0.665f, -1.61f, 0.665f, -1.61f, -0.665f,
                              0.665f, 1.61f, 0.665f, -1.61f, -0.665f, 1.61f, -0.665f, -1.61f};
        k.base.insert(k.base.end(), std::begin(more), std::end(more));
        return k;
    }();
    static kernel_t heavy_large{rings(), 1.0f};
    if (kind == 1)
        return shadow;
    if (kind == 2)
        return large ? outline_large : outline_small;
    return large ? heavy_large : heavy_small;
}

// Lends the text's icon sheet to its font for a measure or a draw and takes it back.
class icon_sheet_scope_t {
public:
    icon_sheet_scope_t(menu2::font_style_t& style, const std::shared_ptr<D3DFont_UserIcon>& sheet) : style_(style)
    {
        // The font is shared between texts, so a sheet left in it would show up in other texts'
        // icons.
        if (style_.font)
            previous_ = style_.font->swap_icon_sheet(sheet);
    }
    ~icon_sheet_scope_t()
    {
        if (style_.font)
            style_.font->swap_icon_sheet(std::move(previous_));
    }
    // A copy would give the font its previous sheet back twice.
    icon_sheet_scope_t(const icon_sheet_scope_t&) = delete;
    icon_sheet_scope_t& operator=(const icon_sheet_scope_t&) = delete;

private:
    // Only a reference: the font style must outlive the scope.
    menu2::font_style_t& style_;
    std::shared_ptr<D3DFont_UserIcon> previous_;
};

} // namespace

std::int32_t font_text_role(std::int32_t kind)
{
    switch (kind) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 5;
    case 4: return 6;
    case 5: return 7;
    case 6: return 8;
    case 7: return 9;
    default: return 2;
    }
}

edge_plan_t plan_edge(std::int32_t kind, std::int32_t pixel_height, std::uint32_t text_alpha)
{
    edge_plan_t plan;
    if (kind < 1 || kind > 3)
        return plan;
    // Height 24 still uses the small kernel; the large one starts at 25.
    kernel_t& k = kernel(kind, pixel_height > 24);
    const std::vector<float>& list = k.for_height(pixel_height);
    const int n = int(list.size() / 2);
    const double a = double(text_alpha);
    // The copies overlap and add up, so each gets less alpha the more there are. A small outline
    // has 8 copies and strength 1.5, so full text alpha gives 255 * 1.5 / 2.83, cut to 135.
    double edge = a * double(k.k) / std::sqrt(double(n));
    if (text_alpha != 255)
        edge *= std::pow(a / 255.0, std::pow(double(n), 0.25));
    plan.alpha = std::uint32_t(std::clamp(std::trunc(edge), 0.0, 255.0));
    if (plan.alpha == 0)
        return plan;
    // Points into the static kernel, so the caller neither frees nor copies it.
    plan.offsets = list.data();
    plan.count = n;
    return plan;
}

font_text_t::font_text_t(std::uint32_t font_size, vector2_t position, std::uint32_t colour, double alpha)
    : data_(data_t::shared()), seen_layout_(before(layout_revision)), seen_content_(before(content_revision)),
      font_size_(font_size)
{
    position_ = position;
    color_ = colour;
    alpha_ = alpha;
}

font_text_t::~font_text_t() = default;

font_text_t& font_text_t::set_text(const shared_wstring& text)
{
    if (!text_.equals(text)) {
        text_ = text;
        bump(content_revision);
    }
    return *this;
}

font_text_t& font_text_t::set_text(shared_wstring&& text)
{
    // An equal text is not moved from, so the caller's string keeps its contents.
    if (!text_.equals(text)) {
        text_ = std::move(text);
        bump(content_revision);
    }
    return *this;
}

font_text_t& font_text_t::set_text_format(const wchar_t* format, ...)
{
    wchar_t buffer[4096];
    va_list args;
    va_start(args, format);
    const int n = data::vformat_wide_4096(buffer, format ? format : L"", args);
    va_end(args);
    if (n < 0) {
        // One flag for all texts, so a text formatted every frame does not flood the log.
        static bool logged = false;
        if (!logged) {
            logged = true;
            debug_printf("font_text_t: a formatted text does not fit in 4096 characters; the text stays as it was");
        }
        return *this;
    }
    return set_text(shared_wstring(buffer, n));
}

void font_text_t::update_font()
{
    // The absolute value covers a negative scale, and the floor of 1 covers a scale near zero.
    // Size 20 at factor 1.5 gives 30.
    const std::int32_t h = std::max<std::int32_t>(
        1, std::int32_t(std::fabs(data::round_half_even(float(font_size_) * data_->factor))));
    pixel_height_ = h;
    // Kind and weight are not compared, so changing them on a text that already has a font has no
    // effect until its height changes.
    if (font_ && font_->pixel_height() == h)
        return;
    font_.reset();
    auto& slot = data_->fonts[h][font_kind][bold ? 1 : 0];
    font_ = slot.lock();
    if (font_)
        return;
    menu2::shared_font_request_t request;
    request.height = h;
    request.role = font_text_role(font_kind);
    request.bold = bold;
    request.second_style = true;
    // Read only when the font is created: 1280 x 720 takes 512, 1920 x 1080 takes 1024.
    request.texture_size = render_scale() < 1.35f ? 512 : 1024;
    request.extra_flags = 0;
    font_ = menu2::CreateSharedFont(request);
    // The cache stores a weak reference; the texts themselves keep the font alive.
    slot = font_;
}

void font_text_t::lay_out()
{
    offset_x_ = offset_y_ = 0.0f;
    // Icons take part in the measured size, so the sheet must be in place before measuring. font_
    // must not be null here.
    const icon_sheet_scope_t icons(*font_, icon_sheet);
    const SIZE extent = font_->measure(text_.c_str(), text_.length(), format_flags & ~0x7u);
    const float w = float(extent.cx), h = float(extent.cy);
    switch (align_.horizontal) {
    case -1: break;
    case 0: offset_x_ = -w * 0.5f; break;
    default: offset_x_ = -w; break;
    }
    // Centre and bottom use less than the full share of the height: a measured height of 20 moves
    // the text up by 9 for 0, 16 for 1 and 20 for any other value but -1.
    switch (align_.vertical) {
    case -1: break;
    case 0: offset_y_ = -h * 0.45f; break;
    case 1: offset_y_ = -h * 0.8f; break;
    default: offset_y_ = -h; break;
    }
    offset_x_ = data::round_half_even(offset_x_);
    offset_y_ = data::round_half_even(offset_y_);
}

void font_text_t::prepare(draw::context_t& context)
{
    const graphic::matrix_holder_t& m = context.base ? context.base : graphic::identity_matrix();
    // The shared factor may stem from another text's transform, so it has to be settled before
    // update_font reads it.
    if (transform_dirty_ || !same_matrix(m, data_->matrix)) {
        data_->matrix = m;
        data_->factor = 1.0f;
        transform_dirty_ = false;
        float s[3], r[4], t[3];
        if (graphic::decompose_matrix(m, s, r, t)) {
            // The size is the scale along the text's own y axis: a rotation changes neither the
            // text's direction nor its size.
            data_->factor = s[1];
            std::copy(s, s + 3, data_->scale);
            std::copy(r, r + 4, data_->rotation);
            std::copy(t, t + 3, data_->translation);
        }
    }
    update_font();
    // The counters are marked as seen only when a font exists, so a text without one is laid out
    // as soon as it gets it.
    if (font_ && (seen_layout_ != layout_revision || seen_content_ != content_revision)) {
        seen_layout_ = layout_revision;
        seen_content_ = content_revision;
        lay_out();
    }
}

void font_text_t::draw(draw::context_t& context)
{
    // Catches setters called between prepare and draw.
    if (transform_dirty_ || seen_layout_ != layout_revision || seen_content_ != content_revision)
        prepare(context);
    const std::uint32_t c = apply_context_alpha(context, color_, alpha_);
    if ((c >> 24) == 0 || !font_)
        return;
    graphic::texture_guard_t texture(0);
    graphic::fvf_guard_t format;
    const icon_sheet_scope_t icons(*font_, icon_sheet);
    xyz_t p{position_.x, position_.y, 0.0f};
    if (!context_is_identity(context))
        p = detail::transform_point(*context.base, p);
    // The offsets are already in screen pixels, so they are added after the transform and are
    // neither scaled nor rotated.
    const float x = float(std::int32_t(data::round_half_even(p.x + offset_x_)));
    const float y = float(std::int32_t(data::round_half_even(p.y + offset_y_)));
    // Other texts draw with the same font, so its flags and colour are put back at the end.
    const std::uint32_t saved_flags = font_->flags;
    const std::uint32_t saved_colour = font_->colour;
    const std::uint32_t flags = format_flags & ~0x7u;
    // The edge colour's alpha only switches the edge on; its strength comes from the plan.
    if (edge_kind >= 1 && edge_kind <= 3 && (edge_colour >> 24) >= 1) {
        const edge_plan_t edge = plan_edge(edge_kind, pixel_height_, c >> 24);
        if (edge.count > 0) {
            font_->colour = (edge.alpha << 24) | (edge_colour & 0xFFFFFFu);
            font_->shadow = 0;
            font_->draw_at(x, y, edge.offsets, edge.count, text_.c_str(), text_.length(), flags | 0x300u);
        }
    }
    font_->flags = flags;
    font_->colour = c;
    font_->shadow = 0;
    font_->draw(x, y, text_.c_str(), text_.length());
    font_->flags = saved_flags & ~0x7u;
    font_->colour = saved_colour;
    font_->shadow = 0;
}

} // namespace tovel::widget
