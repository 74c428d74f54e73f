// Speech balloons: creation and refusal, line breaks, placement next to the anchor and the
// clamp into the visible screen.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/legacy/balloon.h"

using namespace ui_test;



namespace {

// Empties the shared balloon list after each test, so a test that stops at a failed ASSERT, or
// leaves its balloon alive as the centred one below does, cannot upset another test's empty-list
// check.
class BalloonTest : public ToolkitTest {
protected:
    void TearDown() override
    {
        // The loop ends because DeleteBalloon takes the balloon out of BalloonList. It runs before
        // the base class tears the toolkit down.
        while (!BalloonList().empty())
            DeleteBalloon(BalloonList().back());
        ToolkitTest::TearDown();
    }
};

TEST_F(BalloonTest, SlashBreaksLinesUnlessOnlyLineBreaksCount)
{
    struct case_t {
        const wchar_t* text;
        std::uint32_t flags;
        const wchar_t* expected;
    } cases[] = {
        {L"left/right", 0, L"left\nright"},
        {L"left/right", BALLOON_LINE_BREAKS_ONLY, L"left/right"},
        {L"a\r\nb\nc", 0, L"a\nb\nc"},
        {L"a\r\nb", BALLOON_LINE_BREAKS_ONLY, L"a\nb"},
        {L"", 0, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeBalloonText(c.text, c.flags), c.expected) << c.text;
    // Null is accepted as a text and gives an empty string.
    EXPECT_EQ(NormalizeBalloonText(nullptr, 0), L"");
}

TEST_F(BalloonTest, TextBalloonSizeFollowsTheTextAndTheCells)
{
    D3DFontDesc desc{};
    // The slash makes two lines. The wider one, "defgh", gives the 50 in the width check: five
    // characters of 10 pixels.
    CBalloon* b = CreateTextBalloon(640, 400, L"abc/defgh", &desc, 0);
    ASSERT_NE(b, nullptr);
    // Two lines of 20-pixel text: line height 24, text height 2 x 24 - 4 = 44; cells of 16.
    EXPECT_EQ(b->line_height, 24);
    EXPECT_EQ(b->rect.right - b->rect.left, 50 + 2 * 16);
    EXPECT_EQ(b->rect.bottom - b->rect.top, 44 + 2 * 16);
    // Room above the anchor: the box ends one cell above it.
    EXPECT_EQ(b->rect.bottom, 400 - 16);
    EXPECT_EQ(b->rect.left, 640 - (82 / 2));
    DeleteBalloon(b);
    EXPECT_TRUE(BalloonList().empty());
}

TEST_F(BalloonTest, AnchorNearTheTopPlacesTheBalloonBelow)
{
    D3DFontDesc desc{};
    CBalloon* b = CreateTextBalloon(300, 10, L"hello", &desc, 0);
    ASSERT_NE(b, nullptr);
    // One line makes a box of 24 - 4 + 2 x 16 = 52 pixels. Above the anchor it would have to end
    // at 10 - 16 = -6, off the screen, so it goes below.
    EXPECT_EQ(b->rect.top, 10 + b->line_height) << "one line height below the anchor";
    DeleteBalloon(b);
}

TEST_F(BalloonTest, MissingPictureRefusesCreation)
{
    // With no pictures in the test world both creation functions return null, and neither leaves a
    // half-made balloon in the list.
    world_t::pictures.clear();
    EXPECT_EQ(CreateTextBalloon(10, 10, L"x", nullptr, 0), nullptr);
    EXPECT_EQ(CreateSizedBalloon(10, 10, 50, 50, nullptr, 0, 0), nullptr);
    EXPECT_TRUE(BalloonList().empty());
}

TEST_F(BalloonTest, SizedBalloonRefusedByItsCallbackIsDeletedWithCodeThree)
{
    // A lambda without captures can be passed as a plain callback, and it can still reach a static
    // local. The vector outlives the test body, hence the clear.
    static std::vector<int> codes;
    codes.clear();
    auto refuse = [](CBalloon*, std::int32_t code, std::intptr_t, std::intptr_t) -> std::int32_t {
        codes.push_back(code);
        return code == BALLOONCB_CREATED ? 1 : 0;
    };
    // A non-zero answer to the created code refuses the balloon. The callback still receives the
    // deleted code, and the caller gets null with nothing to delete.
    EXPECT_EQ(CreateSizedBalloon(300, 300, 100, 40, refuse, 0, 0), nullptr);
    EXPECT_EQ(codes, (std::vector<int>{BALLOONCB_CREATED, BALLOONCB_DELETED}));
    EXPECT_TRUE(BalloonList().empty());

    // The cells add 2 x 16 to each side length: 132 by 72. Centring puts the middle on the anchor,
    // so half of each, 66 and 36, is taken off.
    CBalloon* centred = CreateSizedBalloon(300, 300, 100, 40, nullptr, 0, BALLOON_CENTRED);
    ASSERT_NE(centred, nullptr);
    EXPECT_EQ(centred->rect.right - centred->rect.left, 132);
    EXPECT_EQ(centred->rect.bottom - centred->rect.top, 72);
    EXPECT_EQ(centred->rect.left, 300 - 66);
    EXPECT_EQ(centred->rect.top, 300 - 36);
}

TEST_F(BalloonTest, BalloonOffTheRightEdgeIsDrawnShiftedButKeepsItsRectangle)
{
    ui::host().visible_screen = RECT{0, 0, 1280, 720};
    D3DFontDesc desc{};
    // Eleven characters give a box 110 + 32 = 142 wide, centred on 1270: from 1199 to 1341.
    // Drawing shifts it left by 61 to end at 1280.
    CBalloon* b = CreateTextBalloon(1270, 400, L"a long text", &desc, 0);
    ASSERT_NE(b, nullptr);
    RECT stored = b->rect;
    RECT drawn = BalloonDrawRect(*b);
    EXPECT_EQ(drawn.right, 1280);
    EXPECT_EQ(drawn.right - drawn.left, stored.right - stored.left);
    EXPECT_GT(stored.right, 1280);
    b->flags |= BALLOON_NO_CLAMP;
    EXPECT_EQ(BalloonDrawRect(*b).right, stored.right);
    DeleteBalloon(b);
}

TEST_F(BalloonTest, DrawnMarksAreClearedEachFrame)
{
    CBalloon* b = CreateSizedBalloon(300, 300, 10, 10, nullptr, 0, 0);
    ASSERT_NE(b, nullptr);
    // The mark is set by hand, since no frame is drawn here.
    b->flags |= BALLOON_DRAWN;
    ClearBalloonDrawnMarks();
    EXPECT_FALSE(b->flags & BALLOON_DRAWN);
    DeleteBalloon(b);
}

} // namespace
