// A text widget drawn with a rasterised font whose pixel height follows the scale of the draw
// transform (measured along the transform's y axis, so a rotation changes neither the text's
// direction nor its size), with an optional drop shadow or outline, alignment around its
// position and an icon sheet for icon codes inside the text. Texts of the same pixel height,
// font kind and weight share one font while any of them holds it. Owners set the font kind,
// weight, edge and format flags and the icon sheet right after construction, before the first
// frame. See ui/widget/base.h for the widget rules.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>

#include "foundation/strings/shared_string.h"
#include "ui/widget/base.h"

struct D3DFont_UserIcon;

namespace menu2 {
class font_style_t;
}

namespace tovel::widget {

class font_text_t final : public draw::node_t,
                          public writable_position_t<font_text_t>,
                          public writable_align_t<font_text_t>,
                          public writable_color_t<font_text_t> {
public:
    // The transform and font cache that all font texts share while any exists.
    class data_t;

    font_text_t(std::uint32_t font_size, vector2_t position, std::uint32_t colour, double alpha);
    ~font_text_t() override;

    font_text_t& set_text(const shared_wstring& text);
    font_text_t& set_text(shared_wstring&& text);
    // printf-style into 4096 characters; a longer result leaves the text as it is (logged).
    font_text_t& set_text_format(const wchar_t* format, ...);

    void prepare(draw::context_t& context) override;
    void draw(draw::context_t& context) override;

    const shared_wstring& text() const { return text_; }
    const std::shared_ptr<menu2::font_style_t>& font() const { return font_; }
    // The pixel height the text is drawn at (0 before the first prepare).
    std::int32_t pixel_height() const { return pixel_height_; }
    float offset_x() const { return offset_x_; }
    float offset_y() const { return offset_y_; }

    // Set by owners before the first frame; they move no counter.
    std::int32_t font_kind = 6;
    bool bold = false;
    std::int32_t edge_kind = 0; // 0 none, 1 drop shadow, 2 outline, 3 heavy outline
    std::uint32_t edge_colour = 0xFF000000u;
    std::uint32_t format_flags = 0x10C00u;
    std::shared_ptr<D3DFont_UserIcon> icon_sheet;

private:
    void update_font();
    void lay_out();

    std::shared_ptr<data_t> data_;
    bool transform_dirty_ = true;
    std::int32_t seen_layout_, seen_content_;
    std::uint32_t font_size_;
    shared_wstring text_;
    float offset_x_ = 0.0f, offset_y_ = 0.0f;
    std::shared_ptr<menu2::font_style_t> font_;
    std::int32_t pixel_height_ = 0;
};

// The font role of a font text's kind.
std::int32_t font_text_role(std::int32_t kind);

// The edge of a font text: the offsets (already scaled for the pixel height) at which the text
// is drawn in the edge colour before the text itself, and the edge colour's alpha for a text
// alpha byte. An empty offset list draws no edge.
struct edge_plan_t {
    const float* offsets = nullptr; // (dx, dy) pairs
    int count = 0;
    std::uint32_t alpha = 0;
};
edge_plan_t plan_edge(std::int32_t kind, std::int32_t pixel_height, std::uint32_t text_alpha);

} // namespace tovel::widget
