// The camp's panels: the balloon viewer's tokens and handles, the status viewer's records, the
// money viewers' amounts in each currency (never below 0, set_amount never adds currency items),
// the preview holders and the change count, and the captions panel.
#include "camp/core/camp_io.h"
#include "camp/core/facility.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/captions.h"
#include "camp/viewers/money_viewer.h"
#include "camp/viewers/status_viewer.h"
#include "camp/viewers/valet_parts.h"
#include "camp_test_support.h"
#include "data/game_state.h"

using namespace camp_test;
using tovel::camp::balloon_viewer_t;
using tovel::camp::dynamic_money_viewer_t;

namespace {

// Fixture for the panel tests. Each test gets a started camp and a btUnit table that holds just
// the currency item, so a viewer can be built on *system straight away.
class Viewers : public CampTest {
protected:
    std::wstring scratch_name() const override { return L"camp_viewers"; }
    void SetUp() override
    {
        // The base set-up runs first, then the table is written, then the camp starts. give_coins
        // later looks the coin up in that table for each entry's info.
        CampTest::SetUp();
        coin = data_test::plain_item(tovel::camp::currency_item_id, 99);
        write_table(L"btUnit", std::vector<tovel::info::unitinf_t>{coin});
        ASSERT_EQ(tovel::camp::start_camp(std::make_shared<tovel::camp::camp_io_t>(),
                                          std::make_shared<test_facility_t>(false, true, false)),
                  1);
        system = tovel::camp::current_system();
    }
    void TearDown() override
    {
        // The fixture's own reference to the system goes before the base class tears down.
        system.reset();
        CampTest::TearDown();
    }
    // Replaces the whole bag with one identified coin entry per number, in the order given, so the
    // last number is the newest entry. Clearing first lets a test call it again for each case.
    void give_coins(std::vector<std::int32_t> stacks)
    {
        auto& bag = tovel::data::bag().edit();
        bag.limit = -1;
        bag.entries.clear();
        for (std::int32_t n : stacks) {
            tovel::data::item_t e;
            e.id = coin.id;
            e.info = tovel::tables::btUnit.find(coin.id);
            e.count = n;
            e.flags = tovel::data::item_identified;
            bag.entries.push_back(e);
        }
    }
    static void step(tovel::camp::money_viewer_t& viewer, double seconds)
    {
        // Both time fields get the length of this one step; time does not add up over calls, so a
        // viewer stepped this way has to keep its own progress.
        tovel::advancer::state_t record;
        record.advance_time = seconds;
        record.time = seconds;
        record.running = 1;
        viewer.advance(record);
    }

    tovel::info::unitinf_t coin{};
    std::shared_ptr<tovel::camp::system_t> system;
};

} // namespace

TEST_F(Viewers, BalloonIsUpWhileAnyShowTokenLives)
{
    balloon_viewer_t viewer(*system);
    EXPECT_FALSE(viewer.is_shown());
    auto first = viewer.show();
    auto second = viewer.show();
    EXPECT_EQ(first, second) << "one shared token";
    EXPECT_TRUE(viewer.is_shown());
    // Both variables hold the same token, so dropping one leaves it alive; the balloon goes down
    // only with the last reference.
    first.reset();
    EXPECT_TRUE(viewer.is_shown());
    second.reset();
    EXPECT_FALSE(viewer.is_shown());
    EXPECT_TRUE(viewer.lines().empty());
    // Over a battle a bokeh handle keeps it up as well.
    auto bokeh = viewer.bokeh();
    EXPECT_TRUE(viewer.is_shown());
}

TEST_F(Viewers, BalloonShowsTheNewestLiveHandle)
{
    balloon_viewer_t viewer(*system);
    auto token = viewer.show();
    // A balloon's lines are its title followed by its body split at line breaks: "one\r\ntwo"
    // gives three lines, while the one-line body of "newer" gives two.
    auto older = viewer.show_text(L"older", L"one\r\ntwo");
    {
        auto newer = viewer.show_text(L"newer", L"body");
        ASSERT_EQ(viewer.lines().size(), 2u);
        EXPECT_EQ(viewer.lines()[0].text, L"newer");
    }
    // The newer handle died with its scope, so the older text is back without another call.
    const auto lines = viewer.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, L"older");
    EXPECT_EQ(lines[1].text, L"one");
    EXPECT_EQ(lines[2].text, L"two");
    // While this handle is held, the body lines turn grey; index 1 is the first line below the
    // title.
    auto dim = viewer.dim();
    EXPECT_EQ(viewer.lines()[1].colour, 0xFF808080u);
    // The show token is still held here, which shows that it supplies no text by itself.
    older.reset();
    EXPECT_TRUE(viewer.lines().empty()) << "no balloon left";
    // Parts: an underline carries its colour.
    std::vector<std::shared_ptr<balloon_viewer_t::part_t>> parts;
    balloon_viewer_t::add_under_line(parts, 1, 4, 0);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]->colour, 0xFF4937ECu);
    // Kept attachments come back once.
    viewer.keep_attachments({std::make_shared<int>(1)});
    // The first call hands the kept attachments over and empties the viewer's list, so the second
    // finds nothing.
    EXPECT_EQ(viewer.hand_back().size(), 1u);
    EXPECT_TRUE(viewer.hand_back().empty());
}

TEST_F(Viewers, MoneyInEachCurrencyNeverBelowZero)
{
    tovel::data::set_signed_value(tovel::data::money, 500);
    // The second argument picks the currency: 0 is money, 1 the currency items in the bag, 2 the
    // script variable TMP_KOTODAMA.
    dynamic_money_viewer_t money(*system, 0);
    EXPECT_EQ(money.amount(), 500);
    money.set_amount(-20);
    EXPECT_EQ(tovel::data::signed_value_at(tovel::data::money), 0);
    EXPECT_EQ(money.amount(), 0);

    Script::SetVar("TMP_KOTODAMA", 12);
    dynamic_money_viewer_t kotodama(*system, 2);
    EXPECT_EQ(kotodama.amount(), 12);
    kotodama.set_amount(-1);
    EXPECT_EQ(Script::GetVar("TMP_KOTODAMA"), 0);
    // Unlike the currency items, this amount may be raised: it goes from 0 to 30.
    kotodama.set_amount(30);
    EXPECT_EQ(Script::GetVar("TMP_KOTODAMA"), 30);
}

TEST_F(Viewers, CurrencyItemsAreOnlyEverRemoved)
{
    // Every case starts from 8 coins in two entries. Setting 6 takes 2 from the newest entry, 3 to
    // 1, and leaves 5 + 1 in two entries; setting 5 takes all 3, so that entry is erased rather
    // than kept at 0. A negative amount acts as 0.
    struct case_t {
        std::vector<std::int32_t> stacks;
        std::int32_t set, left;
        std::size_t entries;
    } cases[] = {
        {{5, 3}, 6, 6, 2},  // from the newest entry first
        {{5, 3}, 5, 5, 1},  // the newest entry goes with its last unit
        {{5, 3}, 0, 0, 0},
        {{5, 3}, 20, 8, 2}, // never adds
        {{5, 3}, -4, 0, 0},
    };
    for (const auto& c : cases) {
        // set_amount changes the bag, so it is refilled before each case.
        give_coins(c.stacks);
        dynamic_money_viewer_t viewer(*system, 1);
        viewer.set_amount(c.set);
        EXPECT_EQ(tovel::camp::currency_item_count(), c.left) << c.set;
        EXPECT_EQ(tovel::data::bag().get().entries.size(), c.entries) << c.set;
    }
}

TEST_F(Viewers, PreviewShowsWhileItsHolderLives)
{
    tovel::data::set_signed_value(tovel::data::money, 300);
    dynamic_money_viewer_t viewer(*system, 0);
    EXPECT_EQ(viewer.pending(), 0);
    auto first = viewer.preview(-100);
    {
        // Previews do not add up: with -100 and +40 both alive, the pending amount is 40, not -60.
        // The older one counts again once the newer holder is gone.
        auto second = viewer.preview(+40);
        EXPECT_EQ(viewer.pending(), 40);
    }
    EXPECT_EQ(viewer.pending(), -100);
    EXPECT_EQ(viewer.lines()[0].text, L"Money 300 (-100)");
    first.reset();
    EXPECT_EQ(viewer.pending(), 0);
    EXPECT_EQ(viewer.lines()[0].text, L"Money 300");
}

TEST_F(Viewers, ChangeCountsOverHalfASecond)
{
    tovel::data::set_signed_value(tovel::data::money, 100);
    dynamic_money_viewer_t viewer(*system, 0);
    // The new amount is stored at once, but the shown one stays at 100 until the viewer is
    // advanced.
    viewer.set_amount(300);
    EXPECT_EQ(viewer.shown_amount(), 100);
    // The count is linear over 0.5 s: 0.125 s is a quarter of it, so a quarter of the 200 gained,
    // 100 + 50 = 150.
    step(viewer, 0.125);
    EXPECT_EQ(viewer.shown_amount(), 150);
    step(viewer, 0.125);
    EXPECT_EQ(viewer.shown_amount(), 200);
    // A step longer than the time left stops at the target and does not run past 300.
    step(viewer, 1.0);
    EXPECT_EQ(viewer.shown_amount(), 300);
    // A refresh mid-count counts on from what it shows.
    viewer.set_amount(100);
    // Half the time covers half of the way down from 300 to 100.
    step(viewer, 0.25);
    EXPECT_EQ(viewer.shown_amount(), 200);
}

TEST_F(Viewers, YoukonPoolNeverBelowZero)
{
    tovel::data::set_signed_value(tovel::data::youkon_pool, 7);
    tovel::camp::youkon_pool_viewer_t pool(*system);
    EXPECT_EQ(pool.amount(), 7);
    pool.set_amount(-3);
    EXPECT_EQ(tovel::data::signed_value_at(tovel::data::youkon_pool), 0);
}

TEST_F(Viewers, StatusShowsTheNewestLiveRecord)
{
    tovel::camp::status_viewer_t viewer(*system);
    // The line count with no record is the baseline for the extra marker line checked below.
    const std::size_t plain = viewer.lines().size();
    auto a = std::make_shared<tovel::camp::status_viewer_t::record_t>();
    a->status.totals[1] = 12;
    a->status.deltas[1] = 3;
    // Serials rise with each call, and the record with the higher one counts as newer, so a must
    // take its serial before b.
    a->serial = tovel::camp::status_viewer_t::next_serial();
    auto b = std::make_shared<tovel::camp::status_viewer_t::record_t>();
    b->serial = tovel::camp::status_viewer_t::next_serial();
    EXPECT_GT(b->serial, a->serial);
    auto held_a = viewer.show_record(a);
    {
        // Moving b in leaves held_b as the test's only reference, so the record ends with this
        // scope and a shows again.
        auto held_b = viewer.show_record(std::move(b));
        EXPECT_EQ(viewer.current(), held_b);
    }
    EXPECT_EQ(viewer.current(), a);
    const auto lines = viewer.lines();
    EXPECT_EQ(lines.size(), plain + 1) << "a marker line while a record shows";
    // The text and the gain colour must be on the same line; a match spread over two lines does
    // not count.
    bool found = false;
    for (const auto& l : lines)
        found |= l.text.find(L"(+3)") != std::wstring::npos && l.colour == 0xFF6AB5FFu;
    EXPECT_TRUE(found);
    held_a.reset();
    // a refers to the same record as held_a, so both must be dropped before the viewer has nothing
    // to show.
    a.reset();
    EXPECT_EQ(viewer.current(), nullptr);
}

TEST_F(Viewers, CaptionsPanelShowsOnlyItsOwnParts)
{
    auto part = tovel::camp::compose_caption(34);
    EXPECT_TRUE(system->io->show_caption(0, part, 0));
    // An object that did not come from the caption composers is refused with false.
    EXPECT_FALSE(system->io->show_caption(0, std::make_shared<int>(3), 0));
    auto panel = tovel::camp::captions_panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->is_shown());
    // The panel does not keep the part alive: once the caller drops it, the panel still exists but
    // is no longer shown.
    part.reset();
    EXPECT_FALSE(panel->is_shown());
    auto counted = tovel::camp::compose_count_caption(34, 3, 20);
    EXPECT_TRUE(counted->text.ends_with(L" 3/20"));
}

// The youkon chart's bars: a value over the valet's limit fills its share of the 220-pixel track
// (at most all of it); a gain shows beyond the bar, a loss at its end.
TEST(YoukonChart, BarsFollowTheValuesAndTheChange)
{
    // The track runs from 110 to 330. A gain of 5 on 10 of 50 ends the bar at 110 + 220 * 10 / 50
    // = 154 and the change at 176. For a loss the bar ends at the value after it: 20 - 5 = 15
    // gives 176, and the change reaches back to the old value's 198. A limit of 0 must not be
    // divided by; everything stays at 110.
    struct case_t {
        const char* name;
        std::int32_t value, change, limit;
        float value_end, change_from, change_to;
    } cases[] = {
        {"nothing", 0, 0, 50, 110.0f, 110.0f, 110.0f},
        {"half the limit", 25, 0, 50, 220.0f, 220.0f, 220.0f},
        {"a gain", 10, 5, 50, 154.0f, 154.0f, 176.0f},
        {"a loss", 20, -5, 50, 176.0f, 176.0f, 198.0f},
        {"beyond the limit stops at the end", 40, 20, 50, 286.0f, 286.0f, 330.0f},
        {"no limit draws nothing", 10, 5, 0, 110.0f, 110.0f, 110.0f},
    };
    for (const auto& c : cases) {
        tovel::camp::youkon_view_t view;
        // The value and its change go into the same slot that bar() is asked for.
        view.values[2] = c.value;
        view.changes[2] = c.change;
        const auto bar = tovel::camp::youkon_panel_t::bar(view, 2, c.limit);
        EXPECT_FLOAT_EQ(bar.start, 110.0f) << c.name;
        EXPECT_FLOAT_EQ(bar.value_end, c.value_end) << c.name;
        EXPECT_FLOAT_EQ(bar.change_from, c.change_from) << c.name;
        EXPECT_FLOAT_EQ(bar.change_to, c.change_to) << c.name;
    }
}
