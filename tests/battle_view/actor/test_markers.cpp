// Markers: detection bits, blockers and their watcher, the hold flag, the ended set, reset, and
// the view's marker and radar refresh.
#include <algorithm>

#include "actor_test_support.h"

#include "battle_view/actor/decorations.h"
#include "battle/floor/floor.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "foundation/tlib/value_encoder.h"
#include "foundation/tlib/value_reader.h"

namespace {

using namespace actor_test;

// Base for the marker tests. A marker is shown or ended by update(view), which weighs its kind,
// in_set, the blockers and the view's detection word; tests set those inputs directly and then
// call update or step.
class MarkerTest : public ActorTest {
protected:
    void TearDown() override
    {
        // The flag is shared by all tests in the process, and the hold test leaves it on; without
        // this line later markers would start out held.
        marker_hold_flag() = false;
        ActorTest::TearDown();
    }

    // The kind has to be in the init record before add_actor, because the marker already uses it
    // during construction: kind 13 starts out ended.
    std::shared_ptr<actor_t> marked(UNIT_ID unit, std::int32_t kind)
    {
        auto i = init(unit, 2);
        i->marker_kind = kind;
        return view_->add_actor(i);
    }
};

TEST_F(MarkerTest, OutsideTheSetAKindShowsExactlyItsDetectionBit)
{
    struct case_t {
        std::int32_t kind;
        // The one bit of the detection word that shows this kind. Kinds 5 and 6 share 0x40, 7 and
        // 12 share 0x02, and 14 has none.
        std::uint32_t bit;
    } cases[] = {{1, 0x04}, {2, 0x20}, {3, 0x10}, {4, 0x08}, {5, 0x40}, {6, 0x40}, {7, 0x02}, {12, 0x02}, {14, 0}};
    UNIT_ID unit = 1;
    for (const auto& c : cases) {
        auto a = marked(unit++, c.kind);
        // Four words per kind: nothing, all six bits, all but its own, and its own alone. The
        // third catches a marker that reacts to a foreign bit. For kind 14 they fall together into
        // 0 and 0x7E.
        for (std::uint32_t word : {0x00u, 0x7Eu, 0x7Eu & ~c.bit, c.bit}) {
            view_->markers.detection = word;
            a->marker.update(view_.get());
            EXPECT_EQ(a->marker.shown, word != 0 && (word & c.bit) != 0) << "kind " << c.kind << " word " << word;
        }
        // in_set was never set here, so being shown by detection must not end the marker.
        EXPECT_FALSE(a->marker.ended);
    }
}

TEST_F(MarkerTest, KindZeroIsNeverShownAndThirteenAlways)
{
    auto none = marked(1, 0);
    auto always = marked(2, 13);
    // All detection bits are on, so kind 0 stays hidden because of its kind and not for lack of a
    // bit.
    view_->markers.detection = 0x7E;
    EXPECT_TRUE(always->marker.ended) << "ended from construction";
    EXPECT_FALSE(always->marker.shown) << "not shown before its first update";
    none->marker.update(view_.get());
    always->marker.update(view_.get());
    EXPECT_FALSE(none->marker.shown);
    EXPECT_TRUE(always->marker.shown);
    always->marker.reset(view_.get());
    EXPECT_FALSE(always->marker.shown);
    EXPECT_TRUE(always->marker.ended) << "reset keeps kind 13 ended";
}

TEST_F(MarkerTest, BlockedMarkerEndsThroughItsWatcherWhenTheBlockerDies)
{
    auto a = marked(7, 2);
    view_->markers.detection = 0x20;
    // Only the lifetime of this object matters, not its value. The marker does not keep it alive,
    // so resetting it below is what lifts the block.
    auto blocker = std::make_shared<int>(0);
    a->add_marker_blocker(blocker);
    // Being in the set asks the marker to end; the live blocker turns that into a watcher that
    // tries again on later steps.
    a->marker.in_set = true;
    a->marker.update(view_.get());
    EXPECT_TRUE(a->marker.shown) << "shown by its detection bit meanwhile";
    EXPECT_FALSE(a->marker.ended);
    EXPECT_FALSE(a->marker.watcher.expired());
    step();
    EXPECT_FALSE(a->marker.ended) << "the watcher waits for the blocker";
    blocker.reset();
    // Cleared by hand so that the check below proves that ending the marker sets it again. Saved
    // bytes depend on this flag to notice a changed set.
    view_->markers.encoded_stale = false;
    step();
    EXPECT_TRUE(a->marker.ended);
    EXPECT_TRUE(a->marker.shown);
    EXPECT_EQ(view_->markers.ended.count(7), 1u);
    EXPECT_TRUE(view_->markers.encoded_stale);
    // The watcher ends the marker in one step, and its own removal is checked only after another.
    step();
    EXPECT_TRUE(a->marker.watcher.expired()) << "the watcher removed itself";
}

TEST_F(MarkerTest, HoldFlagKeepsTheWatcherInsteadOfEnding)
{
    auto a = marked(3, 1);
    a->marker.in_set = true;
    // There is no blocker here, so the hold flag alone is what keeps this update from ending the
    // marker.
    marker_hold_flag() = true;
    a->marker.update(view_.get());
    EXPECT_FALSE(a->marker.ended);
    EXPECT_FALSE(a->marker.watcher.expired());
    // The watcher has to switch the flag off around its own update, since otherwise it would hold
    // itself back for as long as the flag is on. It must then restore it for the other markers.
    step();
    EXPECT_TRUE(a->marker.ended) << "the watcher updates with the hold off";
    EXPECT_TRUE(marker_hold_flag()) << "and puts the flag back";
}

TEST_F(MarkerTest, KindsAboveSixShowButNeverEnd)
{
    auto a = marked(4, 9);
    // Kind 9 has no row in the detection table above; being in the set is what shows it.
    a->marker.in_set = true;
    a->marker.update(view_.get());
    EXPECT_TRUE(a->marker.shown);
    EXPECT_FALSE(a->marker.ended);
    EXPECT_TRUE(view_->markers.ended.empty());
}

TEST_F(MarkerTest, ResetTakesAnEndedUnitOutOfTheSet)
{
    auto a = marked(5, 3);
    a->marker.in_set = true;
    a->marker.update(view_.get());
    ASSERT_TRUE(a->marker.ended);
    // Cleared so that the flag seen after reset comes from the reset and not from the ending
    // before it.
    view_->markers.encoded_stale = false;
    a->marker.reset(view_.get());
    EXPECT_FALSE(a->marker.ended);
    EXPECT_FALSE(a->marker.shown);
    EXPECT_EQ(view_->markers.ended.count(5), 0u);
    EXPECT_TRUE(view_->markers.encoded_stale);
}

TEST_F(MarkerTest, DeadBlockerIsNotAdded)
{
    auto a = marked(6, 2);
    // The block below lets its only owner go, which leaves a handle that has already expired.
    std::weak_ptr<void> dead;
    {
        auto gone = std::make_shared<int>(0);
        dead = gone;
    }
    a->add_marker_blocker(dead);
    EXPECT_TRUE(a->marker.blockers.empty());
}

// Adds a floor of its own to the marker fixture, so that revealing and hiding can be measured by
// counting cells that carry mark_seen.
class RadarRefreshTest : public MarkerTest {
protected:
    void SetUp() override
    {
        MarkerTest::SetUp();
        // The floor is filled by the callback from fill_plain_map; no test relies on its exact
        // cell count, they compare with cells.size().
        floor_ = std::make_unique<tovel::stratum::implement_t>(
            nullptr, nullptr, [](ROGUE::CRogueMap& m) { tovel::stratum::fill_plain_map(m, 10, 10); });
        view_->floor = floor_.get();
    }
    void TearDown() override
    {
        // The order matters: a battle begun by a test holds a plain pointer to floor_, and so does
        // the view. Both have to let go before floor_ is destroyed. This also runs after tests
        // that began no battle.
        tovel::battle::end_battle();
        view_->floor = nullptr;
        floor_.reset();
        MarkerTest::TearDown();
    }
    // Reads the fixture's own floor, not the view's pointer, so it still counts when a test has
    // set view_->floor to null.
    std::size_t seen_cells() const
    {
        const auto& cells = floor_->map().cells;
        return std::size_t(std::count_if(cells.begin(), cells.end(),
                                         [](const ROGUE::SCell& c) { return (c.marks & ROGUE::mark_seen) != 0; }));
    }
    std::unique_ptr<tovel::stratum::implement_t> floor_;
};

TEST_F(RadarRefreshTest, RadarChangesOnlyWhenTheRevealBitChanged)
{
    const std::size_t all = floor_->map().cells.size();
    ASSERT_GT(all, 0u);
    auto a = marked(1, 4);
    // The bit for kind 4, so the marker has something to show while the radar stays as it is.
    view_->markers.detection = 0x08;

    view_->refresh_markers_and_radar(false);
    EXPECT_TRUE(a->marker.shown) << "markers update on every refresh";
    EXPECT_EQ(seen_cells(), 0u) << "the bit did not change";

    // Bit 0 of settings is the reveal bit. The refresh compares it with the value remembered from
    // the last refresh and touches the cells only when they differ.
    view_->settings |= 1u;
    view_->refresh_markers_and_radar(false);
    EXPECT_EQ(seen_cells(), all) << "revealed";
    // One cell is unmarked by hand as a probe: a second reveal would mark it again and bring the
    // count back from all - 1 to all.
    floor_->map().cells[0].marks &= ~std::uint32_t(ROGUE::mark_seen);
    view_->markers.detection = 0;
    view_->refresh_markers_and_radar(false);
    EXPECT_FALSE(a->marker.shown);
    EXPECT_EQ(seen_cells(), all - 1) << "the same setting twice changes the radar once";

    view_->settings &= ~1u;
    // The bit went from 1 to 0, which would hide the cells. With the argument true they are
    // revealed instead, and the probe cell gets its mark back.
    view_->refresh_markers_and_radar(true);
    EXPECT_EQ(seen_cells(), all) << "keep-revealed reveals instead of hiding";

    // The remembered bit is now 0, so the setting has to be switched on and refreshed once before
    // switching it off counts as a change again.
    view_->settings |= 1u;
    view_->refresh_markers_and_radar(false);
    view_->settings &= ~1u;
    view_->refresh_markers_and_radar(false);
    EXPECT_EQ(seen_cells(), 0u) << "hidden again";
}

TEST_F(RadarRefreshTest, WithoutAFloorOnlyMarkersAndTheRememberedBitChange)
{
    view_->floor = nullptr;
    view_->settings = 1u;
    view_->refresh_markers_and_radar(false);
    // The bit is remembered even though there was no floor to reveal.
    EXPECT_TRUE(view_->revealed_seen);
    EXPECT_EQ(seen_cells(), 0u);
}

TEST_F(RadarRefreshTest, AViewWithoutItsOwnFloorRevealsTheRunningBattlesFloor)
{
    view_->floor = nullptr;
    tovel::battle::system_t& battle = tovel::battle::begin_battle(false, false);
    // The view has no floor of its own here, so radar_floor() falls back to the one the running
    // battle's floor_view points to.
    battle.floor_view.floor = floor_.get();
    EXPECT_EQ(view_->radar_floor(), floor_.get());
    view_->settings = 1u;
    view_->refresh_markers_and_radar(false);
    EXPECT_EQ(seen_cells(), floor_->map().cells.size());
    // Ending the battle must also end the fallback; TearDown calls end_battle a second time.
    tovel::battle::end_battle();
    EXPECT_EQ(view_->radar_floor(), nullptr);
}

} // namespace

namespace {

using namespace actor_test;

// A battle snapshot holding what the view writes.
struct snapshot_t {
    std::vector<std::uint8_t> bytes;
    packed_value_t value;
    // Call only after bytes has been filled; value is built from them.
    void decode()
    {
        const std::uint8_t* cursor = bytes.data();
        value = decode_value(cursor, bytes.data() + bytes.size(), false);
    }
};

// Wraps the blob in a well-formed object under the key the view reads, so that only the inner
// bytes can be damaged.
snapshot_t snapshot_with_marker_bytes(const std::vector<std::uint8_t>& blob)
{
    snapshot_t s;
    encoder_t root = encoder_create_object(true);
    encoder_put_key(root, "marker");
    encoder_put_binary(root, blob.data(), blob.data() + blob.size());
    s.bytes = encoder_finish(root);
    s.decode();
    return s;
}

TEST_F(MarkerTest, EndedSetSurvivesASnapshotRoundTrip)
{
    // Added out of order, while the encoded set has to come out ascending as 2, 9, 40.
    for (UNIT_ID unit : {9, 2, 40}) {
        auto a = marked(unit, 2);
        a->marker.in_set = true;
        a->marker.update(view_.get());
    }
    ASSERT_EQ(view_->markers.ended.size(), 3u);
    snapshot_t s;
    {
        encoder_t root = encoder_create_object(true);
        view_->save_marker_state(root);
        s.bytes = encoder_finish(root);
    }
    // Saving encodes the set, keeps the bytes in markers.encoded and clears the stale flag.
    EXPECT_FALSE(view_->markers.encoded_stale);
    EXPECT_EQ(view_->markers.encoded, encode_marker_set({2, 9, 40}));
    s.decode();
    ASSERT_TRUE(s.value.is_object());

    // A second view on the same core stands for the one that loads the snapshot; it has none of
    // these actors.
    implement_t other(*core_, &layer_);
    const std::set<UNIT_ID> taken = other.take_marker_state(s.value);
    EXPECT_EQ(taken, (std::set<UNIT_ID>{2, 9, 40}));
    EXPECT_TRUE(other.markers.ended.empty()) << "the set is handed out";
    EXPECT_TRUE(other.markers.encoded_stale);
}

TEST_F(MarkerTest, EndedSetIsAnAscendingArrayOfUnitIds)
{
    std::vector<std::uint8_t> expected;
    {
        encoder_t root = encoder_create_array(false);
        // Covers a negative id and one that does not fit in 16 bits. The order is by signed value,
        // so -5 comes first.
        for (int id : {-5, 3, 70000})
            pack_int(root, id);
        expected = encoder_finish(root);
    }
    EXPECT_EQ(encode_marker_set({70000, -5, 3}), expected);
    std::set<UNIT_ID> back;
    ASSERT_TRUE(decode_marker_set(expected, back));
    EXPECT_EQ(back, (std::set<UNIT_ID>{-5, 3, 70000}));
}

TEST_F(MarkerTest, DamagedOrMissingMarkerBlobsGiveAnEmptySet)
{
    const std::vector<std::uint8_t> good = encode_marker_set({1, 2, 3});
    // Ids this large take several bytes each, so dropping the last two bytes leaves the final id
    // incomplete.
    const std::vector<std::uint8_t> wide = encode_marker_set({70000, 80000});
    std::vector<std::uint8_t> strings;
    {
        encoder_t root = encoder_create_array(false);
        encoder_put_string(root, "unit");
        strings = encoder_finish(root);
    }
    std::vector<std::uint8_t> object;
    {
        encoder_t root = encoder_create_object(true);
        encoder_put_key(root, "a");
        pack_int(root, 1);
        object = encoder_finish(root);
    }
    // The array itself is intact; one further byte after it is enough for the whole blob to be
    // refused.
    std::vector<std::uint8_t> trailing = good;
    trailing.push_back(0x01);
    struct case_t {
        const char* name;
        std::vector<std::uint8_t> blob;
    } cases[] = {
        {"cut inside an id", std::vector<std::uint8_t>(wide.begin(), wide.end() - 2)},
        {"strings", strings},
        {"an object", object},
        {"bytes after the array", trailing},
        {"noise", {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        auto s = snapshot_with_marker_bytes(c.blob);
        ASSERT_TRUE(s.value.is_object()) << c.name;
        EXPECT_TRUE(view_->take_marker_state(s.value).empty()) << c.name;
        // The kept bytes must be empty too, or a later save could pass the damaged blob on.
        EXPECT_TRUE(view_->markers.encoded.empty()) << c.name;
    }
    // Every truncation of a good blob is refused or read whole, never read past its end.
    for (std::size_t n = 1; n < good.size(); ++n) {
        // Prefilled with 99, so a refused decode has to clear the output and not merely leave it
        // untouched.
        std::set<UNIT_ID> out{99};
        const bool ok = decode_marker_set(std::vector<std::uint8_t>(good.begin(), good.begin() + long(n)), out);
        if (!ok) {
            EXPECT_TRUE(out.empty()) << n;
        }
    }

    // A valid snapshot without the marker key must also give an empty set.
    encoder_t root = encoder_create_object(true);
    encoder_put_key(root, "other");
    pack_int(root, 1);
    snapshot_t missing;
    missing.bytes = encoder_finish(root);
    missing.decode();
    EXPECT_TRUE(view_->take_marker_state(missing.value).empty());
    // A good blob comes last: the failures before it must leave nothing behind in the view.
    auto s = snapshot_with_marker_bytes(good);
    EXPECT_EQ(view_->take_marker_state(s.value), (std::set<UNIT_ID>{1, 2, 3}));
}

TEST_F(MarkerTest, RefreshMarksExactlyTheGivenUnits)
{
    auto a = marked(1, 2), b = marked(2, 2);
    // Unit 77 has no actor, and unit 1 is listed without being in the new set. Both must drop out
    // when the refresh rebuilds the set from {2}.
    view_->markers.ended = {1, 2, 77};
    a->marker.ended = false;
    view_->refresh_markers({2}, false);
    EXPECT_FALSE(a->marker.in_set);
    EXPECT_TRUE(b->marker.in_set);
    EXPECT_EQ(view_->markers.ended, (std::set<UNIT_ID>{2}));
    EXPECT_TRUE(b->marker.ended);
}

} // namespace

namespace {

using namespace actor_test;

TEST_F(MarkerTest, MarkerCommandsSetTheSetResetItHideAndHold)
{
    auto a = marked(1, 2), b = marked(2, 2);
    run(make_update_markers_command(view_.get(), std::make_shared<const std::set<UNIT_ID>>(std::set<UNIT_ID>{2})));
    EXPECT_FALSE(a->marker.in_set);
    EXPECT_TRUE(b->marker.ended);
    // Unit 1 was never ended, so the reset also has to cope with a listed unit that has nothing to
    // undo.
    run(make_reset_markers_command(view_.get(), std::make_shared<const std::set<UNIT_ID>>(std::set<UNIT_ID>{1, 2})));
    EXPECT_FALSE(b->marker.ended);
    EXPECT_TRUE(view_->markers.ended.empty());

    auto hider = std::make_shared<int>(0);
    std::weak_ptr<void> dead;
    {
        auto gone = std::make_shared<int>(0);
        dead = gone;
    }
    // The owner is passed as a weak handle and may die before the command runs, so the command has
    // to check it then.
    run(make_marker_hide_command(view_.get(), 1, dead));
    EXPECT_TRUE(a->marker.hiders.empty()) << "an expired owner hides nothing";
    run(make_marker_hide_command(view_.get(), 1, hider));
    EXPECT_EQ(a->marker.hiders.size(), 1u);

    run(make_marker_hold_command(true));
    EXPECT_TRUE(marker_hold_flag());
    run(make_marker_hold_command(false));
    EXPECT_FALSE(marker_hold_flag());

    auto blocker = std::make_shared<int>(0);
    run(make_marker_blocker_command(view_.get(), 1, blocker));
    EXPECT_EQ(a->marker.blockers.size(), 1u);
}

TEST_F(MarkerTest, FooterHoldMarksGaugeFootersWaiting)
{
    // Both actors get the same footer number; only kind 12 is treated as a gauge, so only that
    // footer waits.
    auto gauge = marked(1, 12), plain = marked(2, 4);
    gauge->set_footer_number(0, 5.0, 10.0);
    plain->set_footer_number(0, 5.0, 10.0);
    std::weak_ptr<void> dead;
    run(make_footer_hold_command(view_.get(), dead));
    EXPECT_FALSE(gauge->footer->waiting) << "an expired owner holds nothing";
    auto owner = std::make_shared<int>(0);
    run(make_footer_hold_command(view_.get(), owner));
    EXPECT_TRUE(gauge->footer->waiting);
    EXPECT_FALSE(plain->footer->waiting);
    // The list is shared by the whole process and would carry this hold into later tests.
    gauge_hold_list().clear();
}

TEST_F(RadarRefreshTest, RadarCommandRefreshesMarkersAndRadar)
{
    view_->settings = 1u;
    run(make_radar_update_command(view_.get(), false));
    EXPECT_EQ(seen_cells(), floor_->map().cells.size());
}

} // namespace

namespace {

// The command that empties the marked set takes every actor out of it when it runs (not when it is
// made), and each marker shows what its detection bit alone says.
TEST_F(MarkerTest, ClearingTheMarksTakesEveryActorOutOfTheSetWhenItRuns)
{
    // With no detection bits, the markers can be shown only because they are in the set, so
    // leaving it must hide them.
    view_->markers.detection = 0;
    auto a = marked(11, 9);
    auto b = marked(12, 10);
    for (auto* m : {&a->marker, &b->marker}) {
        m->in_set = true;
        m->update(view_.get());
        ASSERT_TRUE(m->shown);
    }
    // This only builds the command. The work belongs to its run, so marks made in between are
    // cleared as well.
    auto clear = view_->clear_actor_marks();
    EXPECT_TRUE(a->marker.in_set) << "nothing happens before the command runs";
    run(clear);
    step();
    for (auto* m : {&a->marker, &b->marker}) {
        EXPECT_FALSE(m->in_set);
        EXPECT_FALSE(m->shown);
    }
}

} // namespace
