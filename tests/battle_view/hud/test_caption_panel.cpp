// Caption bands: empty requests, falling back, the wide band dropping the narrow one, fades.
#include "hud_test_support.h"

namespace {

using namespace hud_test;

// Shows captions through a HUD of the test's own, with one narrow and one wide band, and checks
// which request each band displays. A caption lasts as long as its owner: the queue does not keep
// owners alive, and the band shows the newest entry whose owner still lives. Releasing an owner
// and then stepping is therefore how the tests end a caption, after which the band falls back to
// an older entry or fades out.
class CaptionTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        hud = std::make_unique<hud_t>(core());
        hud->narrow_caption = make_panel<caption_drawer_t>(core(), false);
        hud->wide_caption = make_panel<caption_drawer_t>(core(), true);
    }
    void TearDown() override
    {
        hud.reset();
        HudTest::TearDown();
    }
    static tovel::shared_wstring text(const wchar_t* s) { return tovel::shared_wstring(s); }
    std::unique_ptr<hud_t> hud;
};

TEST_F(CaptionTest, TwoEmptyLinesShowNothing)
{
    auto owner = std::make_shared<int>(0);
    hud->show_caption({}, {}, owner, false);
    EXPECT_TRUE(hud->narrow_caption->queue.empty());
    EXPECT_EQ(hud->narrow_caption->state, caption_drawer_t::idle);
}

TEST_F(CaptionTest, FallsBackToTheOlderLiveEntryThenFadesOut)
{
    auto older = std::make_shared<int>(0);
    auto newer = std::make_shared<int>(0);
    auto& band = *hud->narrow_caption;
    hud->show_caption(text(L"Fire"), {}, older, false);
    hud->show_caption(text(L"Ice"), {}, newer, false);
    EXPECT_EQ(band.lines[0]->text(), text(L"Ice"));
    steps(40);
    EXPECT_EQ(band.state, caption_drawer_t::showing);
    newer.reset();
    step();
    EXPECT_EQ(band.lines[0]->text(), text(L"Fire"));
    // No live entry is left to fall back to, so the next step starts the fade-out.
    older.reset();
    step();
    EXPECT_EQ(band.state, caption_drawer_t::fading_out);
    EXPECT_GT(band.content->opacity, 0.0) << "the narrow band fades";
    steps(40);
    EXPECT_EQ(band.state, caption_drawer_t::idle);
    // Once idle, the band has let go of its text as well.
    EXPECT_FALSE(band.lines[0]);
}

TEST_F(CaptionTest, AWideCaptionDropsTheSameNarrowOneAndVanishesAtOnce)
{
    auto narrow_owner = std::make_shared<int>(0);
    auto wide_owner = std::make_shared<int>(0);
    hud->show_caption(text(L"Storm"), {}, narrow_owner, false);
    hud->show_caption(text(L"Storm"), text(L"of blades"), wide_owner, true);
    // narrow_owner is still alive here, so the entry itself must have given up its link to the
    // owner.
    EXPECT_TRUE(hud->narrow_caption->queue.back().owner.expired());
    EXPECT_EQ(hud->wide_caption->content->opacity, 1.0) << "a wide entry shows at once";
    ASSERT_TRUE(hud->wide_caption->lines[1]);
    EXPECT_EQ(hud->wide_caption->lines[1]->text(), text(L"of blades"));
    wide_owner.reset();
    step();
    EXPECT_EQ(hud->wide_caption->state, caption_drawer_t::fading_out);
    // The wide band passes through the same state as the narrow one, but its opacity drops to 0 in
    // the first step.
    EXPECT_EQ(hud->wide_caption->content->opacity, 0.0);
}

TEST_F(CaptionTest, ARequestDuringFadeOutFadesBackInFromWhereItIs)
{
    auto a = std::make_shared<int>(0);
    auto& band = *hud->narrow_caption;
    hud->show_caption(text(L"One"), {}, a, false);
    steps(40);
    a.reset();
    steps(10);
    const double alpha = band.content->opacity;
    ASSERT_GT(alpha, 0.0);
    auto b = std::make_shared<int>(0);
    hud->show_caption(text(L"Two"), {}, b, false);
    EXPECT_EQ(band.state, caption_drawer_t::fading_in);
    // The opacity is taken over unchanged; starting again from 0 would make the band flicker.
    EXPECT_EQ(band.content->opacity, alpha);
}

} // namespace
