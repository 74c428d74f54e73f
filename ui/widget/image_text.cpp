// Image texts: numbers in image fonts.
#include "ui/widget/image_text.h"

#include <cfloat>
#include <cstdio>
#include <cmath>
#include <d3d9.h>
#include <optional>

#include "data/numeric.h"
#include "engine/graphic/guards.h"

namespace tovel::widget {

image_text_t::image_text_t(std::int32_t font_id, vector2_t position, double alpha, float scale)
    : seen_layout_(before(layout_revision)), seen_color_(before(color_revision)),
      seen_content_(before(content_revision)), glyphs_(&glyph_table(font_id)), kerning_(&kerning_table(font_id)),
      top_(FLT_MAX), bottom_(-FLT_MAX)
{
    position_ = position;
    alpha_ = alpha;
    scale_ = scale;
    round_ = false;
}

image_text_t::number_t& image_text_t::number_record()
{
    if (!number_)
        number_ = std::make_unique<number_t>();
    return *number_;
}

image_text_t& image_text_t::set_number(std::uint32_t number)
{
    number_t& n = number_record();
    if (n.number != number) {
        n.number = number;
        bump(content_revision);
    }
    return *this;
}

image_text_t& image_text_t::set_prefix(std::int32_t code)
{
    number_t& n = number_record();
    if (n.prefix != code) {
        n.prefix = code;
        bump(content_revision);
    }
    return *this;
}

image_text_t& image_text_t::set_suffix(std::int32_t code)
{
    number_t& n = number_record();
    if (n.suffix != code) {
        n.suffix = code;
        bump(content_revision);
    }
    return *this;
}

void image_text_t::rebuild_content()
{
    if (number_) {
        codes_.clear();
        if (number_->prefix != -1)
            codes_.push_back(number_->prefix);
        char digits[16];
        std::snprintf(digits, sizeof digits, "%u", unsigned(number_->number));
        for (const char* d = digits; *d; ++d)
            codes_.push_back(*d - '0');
        if (number_->suffix != -1)
            codes_.push_back(number_->suffix);
    }
    boxes_.clear();
    pen_width_ = 0.0f;
    top_ = FLT_MAX;
    bottom_ = -FLT_MAX;
    std::int32_t previous = -1;
    const glyph_box_t* last = nullptr;
    for (std::int32_t code : codes_) {
        if (code >= 0 && std::size_t(code) < glyphs_->size()) {
            const glyph_entry_t& glyph = (*glyphs_)[std::size_t(code)];
            const imageinf_t* record = find_image(glyph.image_id);
            if (record) {
                const float ay = std::isnan(record->anchor_y) ? -(record->bottom - record->top) / 2.0f : record->anchor_y;
                top_ = std::min(top_, ay);
                bottom_ = std::max(bottom_, ay + (record->bottom - record->top));
            }
            float kerning = 0.0f;
            if (auto first = kerning_->find(previous); first != kerning_->end())
                if (auto second = first->second.find(code); second != first->second.end())
                    kerning = second->second;
            auto box = std::make_shared<image_box_t>(record, vector2_t{0.0f, 0.0f}, 1.0f, 1.0);
            box->set_round(round_);
            boxes_.push_back({kerning, glyph, std::move(box)});
            last = &boxes_.back();
            pen_width_ += kerning + glyph.advance;
        }
        previous = code;
    }
    if (last)
        pen_width_ += last->glyph.width - last->glyph.advance;
}

void image_text_t::place_glyphs()
{
    using data::round_half_even;
    float x0 = round_half_even(position_.x);
    // A whisker back toward the true position, so the glyph edges keep to one side of the pixel.
    x0 = x0 > position_.x ? x0 - 0.15f : x0 + 0.15f;
    const float s = scale_;
    const float first_bearing = boxes_.empty() ? 0.0f : boxes_.front().glyph.bearing;
    const float last_bearing = boxes_.empty() ? 0.0f : boxes_.back().glyph.bearing;
    float x;
    switch (align_.horizontal) {
    case -1: x = x0 + s * first_bearing; break;
    case 0: x = x0 - s * (pen_width_ * 0.5f - (first_bearing + last_bearing) * 0.5f); break;
    default: x = x0 - s * (pen_width_ - last_bearing); break;
    }
    // Without any picture there is no extent to align by.
    const float top = top_ <= bottom_ ? top_ : 0.0f, bottom = top_ <= bottom_ ? bottom_ : 0.0f;
    float y;
    switch (align_.vertical) {
    case -1: y = position_.y - s * top; break;
    case 0: y = position_.y - s * (top + (bottom - top) * 0.5f); break;
    case 1: y = position_.y; break;
    default: y = position_.y - s * bottom; break;
    }
    y = round_half_even(y);
    for (glyph_box_t& g : boxes_) {
        const vector2_t p{x + s * g.kerning, y};
        g.box->set_position(p);
        g.box->set_scale(s);
        x = p.x + s * g.glyph.advance;
    }
}

void image_text_t::prepare(draw::context_t& context)
{
    bool layout = false, colour = false;
    if (seen_content_ != content_revision) {
        seen_content_ = content_revision;
        rebuild_content();
        layout = true;
    }
    if (layout || seen_layout_ != layout_revision) {
        seen_layout_ = layout_revision;
        place_glyphs();
        colour = true;
    }
    if (colour || seen_color_ != color_revision) {
        seen_color_ = color_revision;
        for (glyph_box_t& g : boxes_)
            g.box->set_color(color_).set_alpha(alpha_);
    }
    for (glyph_box_t& g : boxes_)
        g.box->prepare(context);
}

void image_text_t::draw(draw::context_t& context)
{
    std::optional<graphic::sampler_state_guard_t> min_filter, mag_filter;
    if (!round_) {
        min_filter.emplace(0u, D3DSAMP_MINFILTER, DWORD(D3DTEXF_LINEAR));
        mag_filter.emplace(0u, D3DSAMP_MAGFILTER, DWORD(D3DTEXF_LINEAR));
    }
    for (glyph_box_t& g : boxes_)
        g.box->draw(context);
}

} // namespace tovel::widget
