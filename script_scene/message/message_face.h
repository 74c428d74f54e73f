// A message font as the text layout sees it: a D3DFont handle (one reference held) that measures
// and draws runs into both halves of a message window's text texture.
#pragma once

#include "script_scene/message/text_layout.h"

struct D3DFont;

class D3DMessageFace : public message::MessageFace {
public:
    // Takes a reference of the font; half_offset: rows from the silhouette half to the glyph half.
    D3DMessageFace(D3DFont* font, int half_offset);
    ~D3DMessageFace() override;
    D3DMessageFace(const D3DMessageFace&) = delete;
    D3DMessageFace& operator=(const D3DMessageFace&) = delete;

    int Measure(std::wstring_view text) const override;
    int CellSize() const override;
    int CellWidth() const override;
    int LineHeight() const override;
    uint32_t StyleFlags() const override;
    uint32_t DrawFlags() const override;
    void DrawRun(int x, int y, std::wstring_view text, uint32_t colour, uint32_t* carried, int mode) override;

    D3DFont* font() const { return font_; }

private:
    D3DFont* font_;
    int half_offset_;
};
