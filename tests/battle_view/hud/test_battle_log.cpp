// The battle log: the ticker's lines, holds, rising and fading, its band's opacity and narrowing,
// and the history's order and text dump.
#include <sstream>

#include "hud_test_support.h"

#include "battle_view/hud/battle_log.h"
#include "battle_view/hud/cockpit.h"

namespace {

using namespace hud_test;

// Pushes lines into a log of the test's own and reads back the ticker's lines, their slots and
// holds, the band's scale and the history. The log has only a weak link to its ticker, so ticker()
// is null before the first line is shown and again once the ticker has removed itself and nobody
// else holds it. Time passes only through the step calls. The narrowing token is shared between
// logs, so it is reset before and after each test.
class BattleLogTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        reset_narrowing_token();
        log = std::make_unique<battle_log_t>(core());
    }
    void TearDown() override
    {
        log.reset();
        reset_narrowing_token();
        HudTest::TearDown();
    }
    std::shared_ptr<dynamic_log_t> ticker() { return log->ticker.lock(); }
    std::vector<std::wstring> texts()
    {
        std::vector<std::wstring> out;
        if (auto t = ticker())
            for (const auto& line : t->lines)
                out.emplace_back(line->text->text().c_str());
        return out;
    }
    // Unlike texts(), this does not check for a ticker: call it only while one is alive.
    std::vector<double> slots()
    {
        std::vector<double> out;
        for (const auto& line : ticker()->lines)
            out.push_back(line->slot);
        return out;
    }
    std::unique_ptr<battle_log_t> log;
};

TEST_F(BattleLogTest, SixLinesInAFrameShowTheLastFive)
{
    for (int i = 1; i <= 6; ++i)
        log->push_log(i, make_shared_wstring(L"line " + std::to_wstring(i)), {});
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"line 2", L"line 3", L"line 4", L"line 5", L"line 6"}));
    EXPECT_EQ(slots(), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(log->history.size(), 6u) << "the history keeps every line";
}

TEST_F(BattleLogTest, BlankTextsNeedALiveOwnerAndNeverJoinTheHistory)
{
    log->push_log(1, L"   ", {});
    EXPECT_FALSE(ticker()) << "spaces without an owner log nothing";
    auto owner = std::make_shared<int>(0);
    log->push_log(2, L" \t ", owner);
    ASSERT_TRUE(ticker());
    // The text is trimmed to nothing, yet the live owner still gets it a line in the ticker.
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L""}));
    EXPECT_TRUE(log->history.empty());
    log->push_log(3, L"  padded  ", {});
    EXPECT_EQ(texts().back(), L"padded");
    log->push_log(4, L"padded", {});
    // This compares pointers, not characters: both entries must share the same stored text.
    EXPECT_EQ(log->history[0].text.c_str(), log->history[1].text.c_str()) << "one interned copy";
}

TEST_F(BattleLogTest, LinesHoldTwoSecondsThenRiseAndFadeAndTheTickerGoes)
{
    log->push_log(1, L"first", {});
    auto live = ticker();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->scale, 0.0);
    step(0.1);
    EXPECT_NEAR(live->scale, 0.5, 1e-9) << "the band fades in at 5 a second";
    steps(4, 0.1);
    EXPECT_EQ(live->scale, 1.0);
    // 0.1 + 0.4 + 1.4 = 1.9 s since the push, just inside the hold. The six steps after the check
    // end at 2.5 s, when the line must have left slot 5.
    steps(14, 0.1);
    EXPECT_EQ(slots(), (std::vector<double>{5.0})) << "held for two seconds";
    steps(6, 0.1);
    EXPECT_LT(slots()[0], 5.0);
    // It rises to the top, fades out over a second there and the ticker removes itself.
    live.reset();
    // The test's own reference had to go first, or the weak link would go on finding the ticker.
    // The limit of 100 steps, 10 s, ends the loop if the ticker stays.
    for (int i = 0; i < 100 && ticker(); ++i)
        step(0.1);
    EXPECT_FALSE(ticker());
    log->push_log(2, L"again", {});
    ASSERT_TRUE(ticker());
    EXPECT_EQ(ticker()->scale, 0.0) << "a new ticker fades in from 0";
}

TEST_F(BattleLogTest, BandFadesOutAtTwoASecondWhileTheLastLineFades)
{
    log->push_log(1, L"only", {});
    auto live = ticker();
    steps(30, 0.1);
    // The line stands in slot 1 or above until it fades; the band follows twice its alpha.
    double before = live->scale;
    for (int i = 0; i < 20 && ticker(); ++i) {
        step(0.05);
        if (!ticker())
            break;
        // At two a second the band may lose at most 2.0 * 0.05 = 0.1 in a step; the 1e-9 allows
        // for rounding.
        EXPECT_GE(live->scale, before - 2.0 * 0.05 - 1e-9);
        before = live->scale;
    }
}

TEST_F(BattleLogTest, AHeldLineStopsTheLinesAfterItButNotThoseBefore)
{
    log->push_log(1, L"old", {});
    steps(21, 0.1); // "old" starts rising
    auto owner = std::make_shared<int>(0);
    log->push_log(2, L"held", owner);
    log->push_log(3, L"after", {});
    // Four seconds are enough for "old" to leave and for the hold of "after" to run out, so only
    // the held line in slot 4 can be keeping "after" in slot 5.
    steps(40, 0.1);
    const auto t = texts();
    ASSERT_EQ(t.size(), 2u) << "the old line faded out";
    EXPECT_EQ(t[0], L"held");
    const auto s = slots();
    EXPECT_EQ(s[0], 4.0) << "the held line stays where the push put it";
    EXPECT_EQ(s[1], 5.0) << "the line after it cannot rise past it";
    // The line was held by its owner's life alone; with the owner gone it starts to rise.
    owner.reset();
    steps(10, 0.1);
    EXPECT_LT(slots()[0], 4.0);
}

TEST_F(BattleLogTest, APushSnapsScrollingLinesWithoutHoldingThemAgain)
{
    log->push_log(1, L"a", {});
    steps(25, 0.1);
    const double hold = ticker()->lines[0]->hold;
    EXPECT_LE(hold, 0.0);
    log->push_log(2, L"b", {});
    // The hold had already run out, and the push must leave it so. Were it set again, each new
    // line would stop the older ones for another two seconds.
    EXPECT_EQ(ticker()->lines[0]->hold, hold);
    EXPECT_LE(ticker()->lines[0]->slot, 4.0);
}

TEST_F(BattleLogTest, TheNarrowingTokenNarrowsTickersWhileItLives)
{
    log->push_log(1, L"wide", {});
    EXPECT_FALSE(ticker()->narrowed);
    EXPECT_EQ(ticker()->designed[0].x, 1280.0f);
    auto token = log->squeeze_log();
    EXPECT_TRUE(ticker()->narrowed);
    // The band's edge moves in by 220, from 1280 to 1060, and point 6 lies 24 further out, the
    // same width as the soft edge at the top.
    EXPECT_EQ(ticker()->designed[0].x, 1060.0f);
    EXPECT_EQ(ticker()->designed[6].x, 1084.0f);
    EXPECT_EQ(log->squeeze_log(), token) << "one token while it lives";
    // A ticker made while the token lives starts narrowed.
    auto fresh = std::make_shared<dynamic_log_t>(core());
    EXPECT_TRUE(fresh->narrowed);
    token.reset();
    auto context = tovel::draw::make_context();
    // The width is checked only after a prepare, so do not count on the ticker widening the moment
    // the token goes.
    ticker()->prepare(context);
    EXPECT_FALSE(ticker()->narrowed);
    EXPECT_EQ(ticker()->designed[0].x, 1280.0f);
}

TEST_F(BattleLogTest, BandVerticesSnapAroundTheBottomOfTheScreen)
{
    log->push_log(1, L"x", {});
    auto live = ticker();
    live->scale = 1.0;
    auto context = tovel::draw::make_context();
    live->prepare(context);
    // At picture scale 1 the band covers y 600 to 720 with a soft edge up to 576.
    EXPECT_EQ(live->drawn[0].y + 0.5f, 600.0f + float(tovel::Interface::picture_rect().top));
    EXPECT_EQ(live->drawn[0].colour >> 24, 0x80u);
    EXPECT_EQ(live->drawn[4].colour >> 24, 0x00u);
    live->scale = 0.5;
    live->prepare(context);
    // Opacity scales with the band: 0x80 at full scale, half of that at 0.5.
    EXPECT_EQ(live->drawn[0].colour >> 24, 0x40u);
}

TEST_F(BattleLogTest, HistorySortsBySerialKeepingArrivalOrderAndDumps)
{
    log->push_log(7, L"seven a", {});
    log->push_log(3, L"three", {});
    log->push_log(7, L"seven b", {});
    // The sort must be stable: both lines with serial 7 keep the order in which they were pushed.
    const auto& sorted = log->sorted_history();
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].serial, 3u);
    EXPECT_STREQ(sorted[1].text.c_str(), L"seven a");
    EXPECT_STREQ(sorted[2].text.c_str(), L"seven b");
    std::wostringstream out;
    log->dump_log(out);
    EXPECT_EQ(out.str(), L"3: three\r\n7: seven a\r\n7: seven b\r\n");
}

TEST_F(BattleLogTest, LogCommandsReachTheCockpitsLog)
{
    run(facade_->log(5, L"from a command"));
    step();
    std::wostringstream out;
    // The command goes to the log inside the view's cockpit, not to the fixture's own log.
    view_->cockpit->dump_log(out);
    EXPECT_EQ(out.str(), L"5: from a command\r\n");
}

} // namespace
