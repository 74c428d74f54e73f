// Inline markup of drawn text: tag selection, colour, icon and transform tags, and stripping.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graphics/font.h"
#include "graphics/markup.h"

namespace {

// Checks the tag parsers and the markup stripper on short wide strings. The parsers receive only
// the text between the brackets, as a begin and an end pointer, and the flags decide which kinds
// of tag count. colour_of and strip build those pointer pairs from a std::wstring, so the string
// must outlive the call.
uint32_t colour_of(const std::wstring& inside, uint32_t base, uint32_t flags = 0)
{
    return D3DFont_ColourTag(inside.data(), inside.data() + inside.size(), base, flags);
}

std::wstring strip(const std::wstring& text, uint32_t flags, size_t capacity = 64)
{
    // The buffer starts full of question marks, so a result without its terminator would show them
    // at the end of the returned text.
    std::wstring out(capacity, L'?');
    StripTextMarkup(out.data(), capacity, text.data(), text.data() + text.size(), flags);
    return out.c_str();
}

} // namespace

TEST(TextMarkup, SelectorFollowsTheFlags)
{
    // The result is the character that closes the tag, or 0 when the given one opens no tag under
    // these flags.
    EXPECT_EQ(D3DFont_QualifySelector(0, L'['), L']');
    EXPECT_EQ(D3DFont_QualifySelector(0, L'{'), L'}');
    EXPECT_EQ(D3DFont_QualifySelector(0, L'<'), 0);
    EXPECT_EQ(D3DFont_QualifySelector(D3DTEXT_TRANSFORM_TAGS, L'<'), L'>');
    EXPECT_EQ(D3DFont_QualifySelector(D3DTEXT_NO_MARKUP, L'['), 0);
    EXPECT_EQ(D3DFont_QualifySelector(0, L'a'), 0);
}

TEST(TextMarkup, ColourTags)
{
    struct Case { const wchar_t* inside; uint32_t base; uint32_t flags; uint32_t expected; };
    // In the first row 0x80 times 0x80 over 255 is about 64, which is 0x40. With
    // D3DTEXT_FIXED_COLOUR the tag has no effect and the base colour comes back.
    const Case cases[] = {
        {L"80FF0000", 0x80FFFFFF, 0, 0x40FF0000},  // alpha multiplied by the base alpha
        {L"FF0000", 0x80FFFFFF, 0, 0x80FF0000},    // six digits take the base alpha
        {L"00FF0000", 0xFF123456, 0, 0xFFFF0000},  // alpha 00 counts as six digits
        {L"", 0xFF123456, 0, 0xFF123456},          // [] restores the base colour
        {L"FF0000", 0xFF123456, D3DTEXT_FIXED_COLOUR, 0xFF123456},
        {L"00ff00", 0xFFFFFFFF, 0, 0xFF00FF00},
    };
    for (const Case& c : cases) EXPECT_EQ(colour_of(c.inside, c.base, c.flags), c.expected) << c.inside;
}

TEST(TextMarkup, IconAndTransformTags)
{
    const std::wstring icon = L"1f";
    // Icon numbers are hexadecimal, and -1 reports that no number was found.
    EXPECT_EQ(D3DFont_IconTag(icon.data(), icon.data() + icon.size()), 0x1f);
    const std::wstring none = L"x";
    EXPECT_EQ(D3DFont_IconTag(none.data(), none.data() + none.size()), -1);

    const std::wstring t1 = L"90:50";
    D3DTextTransform t = D3DFont_TransformTag(t1.data(), t1.data() + t1.size());
    EXPECT_TRUE(t.active);
    EXPECT_NEAR(t.angle, 3.14159265f / 2, 1e-5f);
    // A single number after the colon is the vertical shift; when there are two, the horizontal
    // one comes first. The angle is given in degrees and returned in radians.
    EXPECT_EQ(t.dx_percent, 0.0f);
    EXPECT_EQ(t.dy_percent, 50.0f);

    const std::wstring t2 = L"-45:10,-20";
    t = D3DFont_TransformTag(t2.data(), t2.data() + t2.size());
    EXPECT_NEAR(t.angle, -3.14159265f / 4, 1e-5f);
    EXPECT_EQ(t.dx_percent, 10.0f);
    EXPECT_EQ(t.dy_percent, -20.0f);

    // Equal begin and end pointers mean an empty tag, which yields an inactive transform.
    EXPECT_FALSE(D3DFont_TransformTag(t2.data(), t2.data()).active);
}

TEST(TextMarkup, StrippingKeepsTheVisibleText)
{
    EXPECT_EQ(strip(L"a[FF0000]red[]b{3}c", 0), L"aredbc");
    // Both \r\n and a lone \r turn into a single \n.
    EXPECT_EQ(strip(L"line1\r\nline2\rx", 0), L"line1\nline2\nx");
    EXPECT_EQ(strip(L"[FF0000]x", D3DTEXT_NO_MARKUP), L"[FF0000]x");
    EXPECT_EQ(strip(L"<90>x", 0), L"<90>x");
    EXPECT_EQ(strip(L"<90>x", D3DTEXT_TRANSFORM_TAGS), L"x");
    // A doubled bracket stands for one literal bracket.
    EXPECT_EQ(strip(L"[[x", 0), L"[x");
    // The capacity includes the terminator, so 4 leaves room for three letters.
    EXPECT_EQ(strip(L"abcdef", 0, 4), L"abc");
}
