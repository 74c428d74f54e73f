// Footers: numbers and gauges of value out of maximum, gold, text-only records, the footer kind
// following the marker, the gauge's animation, and when footer texts show.
#include <windows.h>

#include <cmath>

#include "actor_test_support.h"

#include "battle_view/actor/footer.h"
#include "input_audio/input/input_state.h"

namespace {

using namespace actor_test;

std::wstring text_of(const footer_t& f) { return f.text ? std::wstring(f.text->text.c_str()) : L"<none>"; }

class FooterTest : public ActorTest {
protected:
    std::shared_ptr<actor_t> with_marker(UNIT_ID unit, std::int32_t kind, std::int32_t info = 2)
    {
        auto i = init(unit, info);
        i->marker_kind = kind;
        return view_->add_actor(i);
    }
};

TEST_F(FooterTest, NumbersAndGaugesOfValueOutOfMaximum)
{
    struct case_t {
        double value, maximum;
        std::int32_t mode;
        const wchar_t* number;
        std::int32_t percent;
        std::uint32_t colour;
    } cases[] = {
        {0.5, 0.0, 0, L"0", 0, 0xFFFFFFFFu},
        {12.9, 30.0, 0, L"12", 43, 0xFFFFFFFFu},
        {12.9, 30.0, 1, L"12", 43, 0xFFFF952Bu},
        {45.0, 30.0, 0, L"30", 100, 0xFFFFFFFFu},
        {1.0, 1000.0, 0, L"1", 0, 0xFFFFFFFFu},
        {std::nan(""), 10.0, 0, L"0", 0, 0xFFFFFFFFu},
    };
    UNIT_ID unit = 1;
    for (const auto& c : cases) {
        auto a = with_marker(unit++, 8);
        a->set_footer_number(c.mode, c.value, c.maximum);
        ASSERT_TRUE(a->footer && a->footer->gauge) << c.value;
        EXPECT_EQ(text_of(*a->footer), c.number) << c.value;
        EXPECT_TRUE(a->footer->text->small);
        EXPECT_EQ(a->footer->text->colour, c.colour) << c.value;
        EXPECT_EQ(a->footer->gauge->value.target, c.percent) << c.value;
        EXPECT_DOUBLE_EQ(a->footer->gauge->value.shown, c.percent) << "the first value shows at once";
        EXPECT_EQ(a->footer->gauge->gold, c.mode == 1);
    }
}

TEST_F(FooterTest, GaugeOnlyKindsShowNoNumberAndTextOnlyRecordsNoGauge)
{
    auto gauge_only = with_marker(1, 12);
    gauge_only->set_footer_number(0, 5.0, 10.0);
    ASSERT_TRUE(gauge_only->footer->gauge);
    EXPECT_FALSE(gauge_only->footer->text) << "kinds 12 and 13 carry no number";

    auto r = records_;
    r[1].flags |= actor_flag_marker3;
    rewrite(r);
    auto texts = with_marker(2, 8);
    EXPECT_EQ(texts->marker.kind, 3) << "flag 0x10 forces marker kind 3";
    texts->set_footer_number(0, 5.0, 10.0);
    EXPECT_FALSE(texts->footer->gauge);
    texts->set_footer_value(make_shared_wstring(L"chest"), 0, 5.0, 10.0);
    EXPECT_EQ(text_of(*texts->footer), L"chest");
}

TEST_F(FooterTest, ShowTextDropsTheGaugeAndAKindChangeMakesANewFooter)
{
    auto a = with_marker(1, 9);
    a->set_footer_number(0, 5.0, 10.0);
    auto first = a->footer;
    a->set_footer_text(make_shared_wstring(L"ally"));
    EXPECT_EQ(a->footer, first);
    EXPECT_FALSE(a->footer->gauge);
    EXPECT_EQ(text_of(*a->footer), L"ally");
    EXPECT_FALSE(a->footer->text->small);

    a->marker.kind = 2;
    a->set_footer_text(make_shared_wstring(L"seen"));
    EXPECT_NE(a->footer, first);
    EXPECT_TRUE(a->footer->detection_gated);
}

TEST_F(FooterTest, SameTextLeavesThePartClean)
{
    auto a = with_marker(1, 9);
    a->set_footer_number(0, 5.0, 10.0);
    a->footer->text->dirty = false;
    a->set_footer_number(0, 5.0, 10.0);
    EXPECT_FALSE(a->footer->text->dirty);
    a->set_footer_number(1, 5.0, 10.0);
    EXPECT_TRUE(a->footer->text->dirty) << "gold changes the colour";
    EXPECT_TRUE(a->footer->gauge->dirty);
}

TEST_F(FooterTest, GaugeRollsTowardsANewValue)
{
    auto a = with_marker(1, 8);
    a->set_footer_number(0, 10.0, 10.0);
    auto& g = a->footer->gauge->value;
    a->set_footer_number(0, 2.0, 10.0);
    EXPECT_EQ(g.target, 20);
    EXPECT_DOUBLE_EQ(g.shown, 100.0) << "animated, not at once";
    EXPECT_TRUE(g.moving);
    double last = g.shown;
    for (int i = 0; i < 120 && g.moving; ++i) {
        step();
        EXPECT_LE(g.shown, last);
        EXPECT_GE(g.shown, 20.0);
        last = g.shown;
    }
    EXPECT_FALSE(g.moving);
    EXPECT_DOUBLE_EQ(g.shown, 20.0);
}

TEST_F(FooterTest, FacadeFooterMethodsActOnlyWhenRun)
{
    auto r = records_;
    r[1].flags |= actor_flag_marker3;
    rewrite(r);
    auto number = with_marker(1, 8, 1);
    auto text_only = with_marker(2, 8, 2);
    auto shown = [](const actor_t& a) { return a.footer ? text_of(*a.footer) : std::wstring(L"<no footer>"); };

    struct case_t {
        const char* what;
        std::shared_ptr<actor_t> actor;
        node_ptr node;
        const wchar_t* text;
        bool gauge;
    } cases[] = {
        {"value on a numbered record", number,
         facade_->set_footer_value(1, make_shared_wstring(L"slime"), 0, 12.0, 30.0), L"12", true},
        {"value on a text-only record", text_only,
         facade_->set_footer_value(2, make_shared_wstring(L"chest"), 0, 12.0, 30.0), L"chest", false},
        {"text", number, facade_->set_footer_text(1, make_shared_wstring(L"named")), L"named", false},
        {"number", number, facade_->set_footer_number(1, 7.0, 10.0, 1), L"7", true},
    };
    for (auto& c : cases) {
        const std::wstring before = shown(*c.actor);
        ASSERT_TRUE(c.node) << c.what;
        EXPECT_EQ(shown(*c.actor), before) << c.what << ": nothing happens before the node runs";
        run(c.node);
        EXPECT_EQ(shown(*c.actor), c.text) << c.what;
        EXPECT_EQ(bool(c.actor->footer->gauge), c.gauge) << c.what;
    }
    EXPECT_TRUE(number->footer->gauge->gold) << "mode 1 is the gold gauge";
    run(facade_->set_footer_value(99, make_shared_wstring(L"nobody"), 0, 1.0, 1.0));
}

TEST(RollingNumber, SetAndStepRules)
{
    rolling_number_t r;
    r.shown = std::nan("");
    EXPECT_TRUE(r.set(50, false)) << "the first value jumps";
    EXPECT_FALSE(r.moving);
    EXPECT_FALSE(r.set(60, false));
    EXPECT_TRUE(r.moving);
    // |10|^0.75 x 0.1 x 15 = 8.43: one step of a tenth of a second.
    EXPECT_TRUE(r.step(0.1));
    EXPECT_NEAR(r.shown, 50.0 + std::pow(10.0, 0.75) * 1.5, 1e-9);
    EXPECT_TRUE(r.step(0.1)) << "a step never overshoots";
    EXPECT_DOUBLE_EQ(r.shown, 60.0);
    EXPECT_TRUE(r.moving);
    EXPECT_FALSE(r.step(0.1)) << "within 1 of the target it stops";
    EXPECT_FALSE(r.moving);
    EXPECT_TRUE(r.set(5, true));
    EXPECT_DOUBLE_EQ(r.shown, 5.0);
}

TEST(FooterIcons, FrameAndBarByKindAndGold)
{
    struct case_t {
        std::int32_t kind;
        footer_icons_t plain, gold;
    } cases[] = {{8, {1215, 1225}, {1220, 1230}}, {9, {1216, 1226}, {1221, 1231}}, {11, {1216, 1226}, {1221, 1231}},
                 {12, {1213, 1223}, {1218, 1228}}, {13, {1212, 1222}, {1217, 1227}}, {6, {1214, 1224}, {1219, 1229}}};
    for (const auto& c : cases) {
        EXPECT_EQ(footer_gauge_icons(c.kind, false).frame, c.plain.frame) << c.kind;
        EXPECT_EQ(footer_gauge_icons(c.kind, false).bar, c.plain.bar) << c.kind;
        EXPECT_EQ(footer_gauge_icons(c.kind, true).frame, c.gold.frame) << c.kind;
        EXPECT_EQ(footer_gauge_icons(c.kind, true).bar, c.gold.bar) << c.kind;
    }
}

TEST(FooterNumberText, DigitsByHand)
{
    EXPECT_EQ(std::wstring(footer_number_text(0).c_str()), L"0");
    EXPECT_EQ(std::wstring(footer_number_text(1234).c_str()), L"1234");
    EXPECT_EQ(std::wstring(footer_number_text(-7).c_str()), L"-7");
    EXPECT_EQ(std::wstring(footer_number_text(INT32_MIN).c_str()), L"-2147483648");
}

} // namespace

namespace {

TEST_F(ActorTest, FooterTextsFollowTheSettingTheSkipInputAndTheHolds)
{
    footer_t::input_t input;
    tovel::inputter::state_t state{};
    auto visible = [&] {
        input.input(state);
        return input.text_visible;
    };
    EXPECT_TRUE(visible()) << "without the shell's word the setting reads as on";
    std::uint32_t setting = 1;
    text_visible_setting_word() = &setting;
    EXPECT_TRUE(visible());
    setting = 0;
    EXPECT_FALSE(visible()) << "setting off, no hold, no skip";
    auto token = std::make_shared<int>(0);
    push_footer_text_hold(token);
    EXPECT_TRUE(visible()) << "a live hold";
    token.reset();
    EXPECT_FALSE(visible()) << "the hold ended";
    auto& keys = tovel::input::di_application().keys;
    keys[VK_LCONTROL] = 0x80;
    EXPECT_TRUE(visible()) << "the skip input is held";
    keys[VK_LCONTROL] = 0;
    EXPECT_FALSE(visible());
    text_visible_setting_word() = nullptr;
}

} // namespace
