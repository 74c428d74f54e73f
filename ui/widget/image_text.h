// A number drawn in an image font: the glyph pictures of the character-code table, one image box
// per glyph, kerned, aligned by the glyphs' bearings and scaled uniformly. A prefix and a suffix
// code (a symbol of the font) may stand before and after the digits. The boxes are rebuilt only
// when the content changes; a new position, scale or alignment only moves them.
// See ui/widget/base.h for the widget rules and ui/widget/image_tables.h for the glyph tables.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/widget/base.h"
#include "ui/widget/image_box.h"
#include "ui/widget/image_tables.h"

namespace tovel::widget {

class image_text_t final : public draw::node_t,
                           public writable_position_t<image_text_t>,
                           public writable_scale_t<image_text_t, float>,
                           public writable_align_t<image_text_t>,
                           public writable_color_t<image_text_t>,
                           public writable_round_t<image_text_t> {
public:
    struct number_t {
        std::uint32_t number = 0xFFFFFFFFu;
        std::int32_t prefix = -1;
        std::int32_t suffix = -1;
    };
    struct glyph_box_t {
        float kerning = 0.0f;
        glyph_entry_t glyph;
        std::shared_ptr<image_box_t> box;
    };

    image_text_t(std::int32_t font_id, vector2_t position, double alpha, float scale);

    image_text_t& set_number(std::uint32_t number);
    image_text_t& set_prefix(std::int32_t code);
    image_text_t& set_suffix(std::int32_t code);

    void prepare(draw::context_t& context) override;
    void draw(draw::context_t& context) override;

    const std::vector<std::int32_t>& codes() const { return codes_; }
    // The number record, or null while no number, prefix or suffix was set.
    const number_t* number_value() const { return number_.get(); }
    const std::vector<glyph_box_t>& glyph_boxes() const { return boxes_; }
    float pen_width() const { return pen_width_; }

private:
    number_t& number_record();
    void rebuild_content();
    void place_glyphs();

    std::int32_t seen_layout_, seen_color_, seen_content_;
    const glyph_table_t* glyphs_;
    const kerning_table_t* kerning_;
    std::vector<std::int32_t> codes_;
    std::unique_ptr<number_t> number_;
    float pen_width_ = 0.0f;
    float top_, bottom_;
    std::vector<glyph_box_t> boxes_;
};

} // namespace tovel::widget
