// Singly effects and pop-ups: the tables' lookups, the unit volume, placements (rate, fixed and
// beside the unit), the quiet modes, the flash and the empty ids, the one-point commands and the
// pop-up numbers.
#include <cmath>
#include <cstring>

#include "actor_test_support.h"

#include "battle_view/act/execute.h"
#include "battle_view/actor/flash.h"
#include "battle_view/actor/singly.h"

namespace {

using namespace actor_test;
using tovel::stratum::grid_rect_t;

// A kept effect that counts the live ones.
class counted_effect_t final : public tovel::Interface::held_effect_t {
public:
    // The counter is held by reference, up one here and down one in the destructor, so the
    // fixture's live_ equals the number of kept effects not yet destroyed.
    explicit counted_effect_t(int& live) : live_(live) { ++live_; }
    ~counted_effect_t() override { --live_; }
    bool registered() const override { return true; }
    bool in_table() const override { return true; }
    void set_alpha(std::int32_t) override {}
    void set_position(const float*) override {}
    void set_scale(float) override {}
    bool advance(double) override { return true; }

private:
    int& live_;
};

// One spawn call as the fake service saw it. The sound and voice fields are the levels at that
// moment, which is how a test can see levels that are put back before the command returns; number
// is the request's param1.
struct spawn_t {
    std::int32_t id;
    float x, y, z, scale, number;
    std::int32_t sound, voice;
};

// Replaces the side services with fakes, so each spawn, level change and sound ends up in a member
// the tests can read.
class SinglyTest : public ActorTest {
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        // The third and fourth values are the fixed height and scale. NAN there means "not fixed",
        // and the next two values are then rates of the unit's volume. The last value holds the
        // mode bits: 0x01 silent, 0x02 quiet.
        auto fixed = singly(10, 300, 2.0f, 1.5f);
        auto rate = singly(11, 301, NAN, NAN, 1.0f, 1.0f);
        auto beside = singly(12, 302);
        auto silent = singly(13, 303, 0.0f, NAN, NAN, NAN, 0x01);
        auto quiet = singly(14, 304, 0.0f, NAN, NAN, NAN, 0x02);
        auto both = singly(15, 305, 0.0f, NAN, NAN, NAN, 0x03);
        auto flash = singly(16, 65536, 0.0f);
        auto empty = singly(17, 65538, 0.0f);
        auto first = singly(18, 401, 0.0f);
        auto second = singly(18, 402, 0.0f);
        auto still = singly(19, 562, 0.0f);
        // The order matters: both records have id 18, and the one with effect 401 must stand
        // before the one with 402 for the duplicate test. The ids are also not ascending, so a
        // lookup that relied on sorted ids would fail here.
        write_table<singlyinf_t>(folder_, L"btSingly",
                                 {first, rate, beside, silent, quiet, both, flash, empty, second, fixed, still});
        // The table outlives a single test, so it is dropped once the new file is written;
        // otherwise records read earlier could still answer the lookups.
        singlyinf_table().reset();
        auto& s = side_services();
        s.get_levels = [this](std::int32_t& a, std::int32_t& b) {
            a = sound_;
            b = voice_;
        };
        s.set_levels = [this](std::int32_t a, std::int32_t b) {
            sound_ = a;
            voice_ = b;
        };
        s.prime_effects = [this] { ++primes_; };
        // Returns an object only when the caller asks to keep the effect; a one-shot gives null.
        // Both kinds are logged, with spawned_ and kept_ growing in step as long as a test does
        // not clear one of them.
        s.spawn_effect = [this](const EffectSpawnRequest& r, bool class_switch, bool keep) {
            EXPECT_TRUE(class_switch);
            spawned_.push_back({r.id, r.position[0], r.position[1], r.position[2], r.scale, r.param1, sound_, voice_});
            kept_.push_back(keep);
            return keep ? std::unique_ptr<held_effect_t>(new counted_effect_t(live_)) : std::unique_ptr<held_effect_t>();
        };
        s.play_sound = [this](const wchar_t* name, float) { log_.sounds.push_back(name); };
        // A fixed seed makes the random angles and heights of record 12 the same in each run.
        reset_singly_spread(12345);
    }

    // Runs the command and advances the core once, which is enough for the effects in these tests
    // to have spawned.
    void run_now(const node_ptr& node)
    {
        run(node);
        step();
    }

    std::size_t owned_count() const { return core_->owned().size(); }

    std::vector<spawn_t> spawned_;
    std::vector<bool> kept_;
    int live_ = 0;
    // The two levels start at different values, so a service that swapped sound and voice would be
    // noticed.
    std::int32_t sound_ = 10000, voice_ = 9000;
    int primes_ = 0;
};

TEST_F(SinglyTest, DuplicateIdsFindTheFirstInTheFile)
{
    const singlyinf_t* r = find_singlyinf(18);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->effect, 401);
    EXPECT_FALSE(find_singlyinf(99));
}

TEST(SinglyVolume, ConstantsAreTheFourthRootsOfTwo)
{
    // The values are 2^(1/4) / 4, about 0.2973, and 2^(-1/4), about 0.8409. EXPECT_EQ compares the
    // floats exactly, so even a change in the last bit fails.
    EXPECT_EQ(volume_k1(), 0.29730177f);
    EXPECT_EQ(volume_k2(), 0.84089637f);
}

TEST_F(SinglyTest, RatesUseTheUnitVolumeAndFixedValuesTheRecord)
{
    auto a = add(1, 2, 4, 4);
    const grid_rect_t area{4, 4, 5, 5};
    const auto centre = tovel::stratum::grid_to_world(area);

    // Record 11 has no fixed height or scale and both rates are 1, so the results are the unit's
    // own volume: its height through k2 and its width through k1.
    run_now(facade_->play_singly_effect(11, &area, 1, &area));
    ASSERT_EQ(spawned_.size(), 1u);
    EXPECT_EQ(spawned_[0].id, 301);
    EXPECT_FLOAT_EQ(spawned_[0].y, volume_k2() * a->base_scale() * a->height());
    EXPECT_FLOAT_EQ(spawned_[0].scale, volume_k1() * a->base_scale() * a->width());
    EXPECT_FLOAT_EQ(spawned_[0].x, centre.x);
    EXPECT_FLOAT_EQ(spawned_[0].z, centre.z);

    // The same unit with record 10: the fixed 2.0 and 1.5 are used as they are and the unit's
    // volume plays no part.
    run_now(facade_->play_singly_effect(10, &area, 1, &area));
    ASSERT_EQ(spawned_.size(), 2u);
    EXPECT_FLOAT_EQ(spawned_[1].y, 2.0f);
    EXPECT_FLOAT_EQ(spawned_[1].scale, 1.5f);
}

TEST_F(SinglyTest, WithoutUnitsOrVolumeTheDefaultVolumeApplies)
{
    const grid_rect_t areas[2] = {{1, 1, 2, 2}, {3, 3, 4, 4}};
    // With no unit list there is no volume to look up. The rates of 1 then show the default volume
    // directly: 7.5 high and 2.5 for the scale.
    run_now(make_singly_effect_command(view_.get(), 11, &areas[0], 2, nullptr, 0, areas, sizeof(grid_rect_t), {}));
    ASSERT_EQ(spawned_.size(), 2u);
    for (const auto& s : spawned_) {
        EXPECT_FLOAT_EQ(s.y, 7.5f);
        EXPECT_FLOAT_EQ(s.scale, 2.5f);
    }
    EXPECT_FLOAT_EQ(spawned_[1].x, tovel::stratum::grid_to_world(areas[1]).x) << "the strided second area";
}

TEST_F(SinglyTest, NoRecordNoUnitsOrNoAreasMakeAnEmptyCommand)
{
    const grid_rect_t area{1, 1, 2, 2};
    // One missing input at a time: an id that is not in the table, a count of 0, and a null area
    // list. The command made is still a node that can be run.
    run_now(make_singly_effect_command(view_.get(), 99, &area, 1, nullptr, 0, &area, 0, {}));
    run_now(make_singly_effect_command(view_.get(), 10, &area, 0, nullptr, 0, &area, 0, {}));
    run_now(make_singly_effect_command(view_.get(), 10, &area, 1, nullptr, 0, nullptr, 0, {}));
    EXPECT_TRUE(spawned_.empty());
}

TEST_F(SinglyTest, BesideTheUnitFacesTheOriginSideAtARandomHeight)
{
    const grid_rect_t unit_area{5, 5, 6, 6};
    const auto c = tovel::stratum::grid_to_world(unit_area);
    // The origin equal to the area, and an origin whose centre coincides: both use yaw pi.
    const grid_rect_t same_centre{4, 4, 7, 7};
    // Neither origin gives a direction: the second one spans 4 to 7 on both axes, so its centre is
    // 5.5, the same as that of the unit's cell.
    for (const grid_rect_t* origin : {&unit_area, &same_centre}) {
        spawned_.clear();
        // Forty placements from one command, so the limits below are tried against many draws and
        // not a single lucky one.
        std::vector<UNIT_ID> units(40, 0);
        std::vector<grid_rect_t> areas(40, unit_area);
        run_now(make_singly_effect_command(view_.get(), 12, origin, 40, units.data(), sizeof(UNIT_ID), areas.data(),
                                           sizeof(grid_rect_t), {}));
        ASSERT_EQ(spawned_.size(), 40u);
        for (const auto& s : spawned_) {
            const float dx = s.x - c.x, dz = s.z - c.z;
            EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 1.75f, 1e-4);
            // The bound is 1.75 * cos(85 degrees), about 0.153: a point turned 95 degrees away
            // from -z may lie that far on the +z side.
            EXPECT_LE(dz, 1.75f * std::cos(1.5707964f - 0.0872665f) + 1e-4) << "within 95 degrees of -z";
            EXPECT_GE(s.y, 1.0f);
            EXPECT_LE(s.y, 6.0f);
            EXPECT_FLOAT_EQ(s.scale, 1.0f) << "no scale in the record";
        }
    }
    // From an origin to the east the point lies on the east side.
    spawned_.clear();
    const grid_rect_t east{8, 5, 9, 6};
    run_now(make_singly_effect_command(view_.get(), 12, &east, 1, nullptr, 0, &unit_area, 0, {}));
    ASSERT_EQ(spawned_.size(), 1u);
    // The same spread around +x can reach 95 degrees, where x is 1.75 * cos(95 degrees), about
    // -0.153 from the centre. The margin of 0.2 allows for that.
    EXPECT_GT(spawned_[0].x, c.x - 0.2f);
}

TEST_F(SinglyTest, TheSpreadGeneratorIsOneXorshiftWord)
{
    reset_singly_spread(1);
    // 1 -> 270369 after one step; the draw uses its top 31 bits over 2^31.
    std::uint32_t x = 1;
    // Traced from 1: the first shift gives 8193, the second adds nothing because 8193 >> 17 is 0,
    // and the third gives 8193 ^ 262176 = 270369. These steps turn 0 into 0, so the state must not
    // be zero for the numbers to move.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    EXPECT_EQ(x, 270369u);
    // Here 270369 >> 1 is 135184, and divided by 2^31 that is about 0.000063. With the range 0 to
    // 1 the draw is that fraction itself.
    EXPECT_FLOAT_EQ(singly_spread_draw(0.0f, 1.0f), float(x >> 1) / 2147483648.0f);
}

TEST_F(SinglyTest, SilentAndQuietRecordsLowerTheLevelsAndPutThemBack)
{
    const grid_rect_t area{1, 1, 2, 2};
    // Record 15 has both mode bits, and silent wins: its levels must be 0, not the lowered but
    // audible ones of record 14.
    struct case_t {
        std::int32_t id;
        bool lowered, silent;
    } cases[] = {{10, false, false}, {13, true, true}, {14, true, false}, {15, true, true}};
    for (const auto& c : cases) {
        spawned_.clear();
        primes_ = 0;
        run_now(make_singly_effect_command(view_.get(), c.id, &area, 1, nullptr, 0, &area, 0, {}));
        ASSERT_EQ(spawned_.size(), 1u) << c.id;
        if (!c.lowered) {
            EXPECT_EQ(spawned_[0].sound, 10000);
            EXPECT_EQ(primes_, 0);
        } else if (c.silent) {
            EXPECT_EQ(spawned_[0].sound, 0) << c.id;
            EXPECT_EQ(spawned_[0].voice, 0) << c.id;
        } else {
            EXPECT_GT(spawned_[0].sound, 0);
            // Only the range is checked, above 0 and below the starting level, not an exact half
            // of the number.
            EXPECT_LT(spawned_[0].sound, 10000) << "half volume";
            EXPECT_LT(spawned_[0].voice, 9000);
        }
        if (c.lowered) {
            EXPECT_EQ(primes_, 1) << "the new effects make their first sounds inside the scope";
        }
        // The levels carry over from case to case, so one that was not put back would also spoil
        // the start of the next.
        EXPECT_EQ(sound_, 10000) << c.id;
        EXPECT_EQ(voice_, 9000) << c.id;
    }
}

TEST_F(SinglyTest, TheFlashIdFlashesOncePerPointAndTheEmptyIdsShowNothing)
{
    const grid_rect_t areas[3] = {{1, 1, 2, 2}, {2, 2, 3, 3}, {3, 3, 4, 4}};
    // Flashes do not go through spawn_effect. They are seen only as objects the core owns, so the
    // test compares the count before and after, while they still live.
    const std::size_t before = owned_count();
    run(make_singly_effect_command(view_.get(), 16, &areas[0], 3, nullptr, 0, areas, sizeof(grid_rect_t), {}));
    step();
    EXPECT_EQ(owned_count(), before + 3) << "three flashes";
    EXPECT_TRUE(spawned_.empty());
    run_now(make_singly_effect_command(view_.get(), 17, &areas[0], 3, nullptr, 0, areas, sizeof(grid_rect_t), {}));
    EXPECT_TRUE(spawned_.empty());
}

TEST_F(SinglyTest, OnePointCommands)
{
    auto a = add(1, 2, 4, 4);
    run_now(make_singly_effect_at_actor_command(view_.get(), 10, facade_.get(), 1));
    ASSERT_EQ(spawned_.size(), 1u);
    EXPECT_FLOAT_EQ(spawned_[0].x, a->display_position.x);
    // The record's fixed height is added to the actor's position, not used in place of it.
    EXPECT_FLOAT_EQ(spawned_[0].y, a->display_position.y + 2.0f);
    EXPECT_FLOAT_EQ(spawned_[0].scale, 1.5f);

    // No actor has id 7, yet the effect is still spawned; callers must not take a spawn as proof
    // that the actor was found.
    run_now(make_singly_effect_at_actor_command(view_.get(), 10, facade_.get(), 7));
    ASSERT_EQ(spawned_.size(), 2u);
    EXPECT_TRUE(std::isnan(spawned_[1].x)) << "no actor: the unset position";

    run_now(make_singly_effect_at_point_command(view_.get(), 10, facade_.get(), 0.0f, 0.0f));
    ASSERT_EQ(spawned_.size(), 3u);
    EXPECT_FLOAT_EQ(spawned_[2].x, -25.0f);
    EXPECT_FLOAT_EQ(spawned_[2].z, 20.0f);
    run_now(make_singly_effect_at_point_command(view_.get(), 99, facade_.get(), 0.0f, 0.0f));
    EXPECT_EQ(spawned_.size(), 3u);
}

TEST_F(SinglyTest, PopUps)
{
    const grid_rect_t area{4, 4, 5, 5};
    add(1, 2, 4, 4);
    // The height the unit's volume gives, which the pop-ups over this unit are expected to use.
    const float h = facade_->get_actor_volume(1, 0.0f).second;
    // The value's own sign picks the id, 713 for negative and 712 for positive; the flag decides
    // only for zero, so 30.0 with the flag set stays 712. The number shown is the size cut to a
    // whole, so -12.7 gives 12. NaN gives 0, and 1e300 stops at 2147483520, the largest float
    // below 2^31.
    struct case_t {
        double value;
        bool negative;
        std::int32_t id;
        float number;
    } cases[] = {{-12.7, false, 713, 12.0f}, {30.0, true, 712, 30.0f},     {0.0, true, 713, 0.0f},
                 {0.0, false, 712, 0.0f},    {std::nan(""), false, 712, 0.0f}, {1e300, false, 712, 2147483520.0f}};
    for (const auto& c : cases) {
        spawned_.clear();
        run_now(facade_->pop_number(area, 1, c.value, c.negative));
        ASSERT_EQ(spawned_.size(), 1u);
        EXPECT_EQ(spawned_[0].id, c.id) << c.value;
        EXPECT_FLOAT_EQ(spawned_[0].number, c.number) << c.value;
        EXPECT_FLOAT_EQ(spawned_[0].y, h);
    }
    spawned_.clear();
    run_now(facade_->pop_levelup(area, 1, true));
    run_now(facade_->pop_levelup(area, 1, false));
    run_now(facade_->pop_subject(area, 1, 3.0f));
    ASSERT_EQ(spawned_.size(), 3u);
    EXPECT_EQ(spawned_[0].id, 709);
    EXPECT_EQ(spawned_[2].id, 708);
    EXPECT_FLOAT_EQ(spawned_[2].y, h + 3.0f);
    // The log is not cleared within this test, so the single entry also shows that the number
    // pop-ups above played no sound.
    EXPECT_EQ(log_.sounds, std::vector<std::wstring>{L"se076"});

    spawned_.clear();
    run_now(facade_->pop_number_between(area, area, 1, 5.0, false));
    run_now(facade_->pop_number_between(area, grid_rect_t{6, 4, 7, 5}, 9, 5.0, false));
    ASSERT_EQ(spawned_.size(), 2u);
    EXPECT_FLOAT_EQ(spawned_[0].x, tovel::stratum::grid_to_world(area).x) << "equal rectangles: their centre";
    // The point halfway between cells starting at x 4 and x 6 is the centre of the cell starting
    // at 5.
    EXPECT_FLOAT_EQ(spawned_[1].x, tovel::stratum::grid_to_world(grid_rect_t{5, 4, 6, 5}).x);
    EXPECT_FLOAT_EQ(spawned_[1].y, 0.0f) << "no actor: height 0";
}

} // namespace

TEST_F(SinglyTest, AStillCutInStaysWhileItsPresentationRunsAndGoesWithIt)
{
    const grid_rect_t area{1, 1, 2, 2};
    // The presentation goes on for a while after the cut-in's command.
    view_->get_shared_state()->push(view_->wait_time(0.1));
    run_now(make_singly_effect_command(view_.get(), 19, &area, 1, nullptr, 0, &area, 0, {}));
    ASSERT_EQ(spawned_.size(), 1u);
    EXPECT_TRUE(kept_[0]) << "a still cut-in is kept, not dropped into the table";
    EXPECT_EQ(live_, 1);
    // The wait of 0.1 s is longer than the steps up to here and shorter than the twelve that
    // follow, so the two checks fall on either side of its end.
    steps(3);
    EXPECT_EQ(live_, 1) << "still on while the presentation runs";
    steps(12);
    EXPECT_TRUE(view_->get_shared_state()->empty());
    steps(1);
    EXPECT_EQ(live_, 0) << "gone with its presentation";

    // Other effects are one-shots the table ends; a still cut-in goes with the view at the latest.
    run_now(make_singly_effect_command(view_.get(), 10, &area, 1, nullptr, 0, &area, 0, {}));
    EXPECT_FALSE(kept_.back());
    // A wait of 10 s keeps the presentation running, so the drop to 0 below can come only from
    // taking down the facade and the view.
    view_->get_shared_state()->push(view_->wait_time(10.0));
    run_now(make_singly_effect_command(view_.get(), 19, &area, 1, nullptr, 0, &area, 0, {}));
    EXPECT_EQ(live_, 1);
    facade_.reset();
    view_.reset();
    EXPECT_EQ(live_, 0);
}

// Each action pushes its own cut-in and then a wait on a token held in acting. Dropping a token
// ends that action's wait, so the test decides when the next action may start.
TEST_F(SinglyTest, InARunOfEnemyActionsAStillCutInGoesWhenTheNextActionStarts)
{
    add(10, 1, 2, 3);
    add(11, 1, 4, 3);
    add(12, 1, 6, 3);
    const grid_rect_t area{1, 1, 2, 2};
    // Something of the run goes on beside the actions, so the sequences do not idle between them.
    view_->get_shared_state()->push(view_->wait_time(10.0));
    std::vector<std::shared_ptr<int>> acting;
    {
        // The context lives only while the three actions are queued; it is gone before the first
        // step runs any of them.
        tovel::battle::act::execute_context_t context(facade_.get());
        for (const UNIT_ID u : {10, 11, 12}) {
            acting.push_back(std::make_shared<int>(0));
            const node_ptr start = context.begin_action(u, {}, 0, false);
            start->push(make_singly_effect_command(view_.get(), 19, &area, 1, nullptr, 0, &area, 0, {}));
            // The actor's own part of its action, which the next action waits for.
            view_->get_shared_state()->push(facade_->unit_wait(u, std::weak_ptr<void>(acting.back())));
        }
    }
    steps(3);
    ASSERT_EQ(spawned_.size(), 1u) << "the second action waits for the first";
    EXPECT_EQ(live_, 1);
    // Dropping token 0 lets the second action start: two spawns in total but one live effect, so
    // the first cut-in was released as the second came. The next round does the same for the
    // third.
    for (std::size_t next = 1; next < 3; ++next) {
        acting[next - 1].reset();
        steps(3);
        ASSERT_EQ(spawned_.size(), next + 1) << "action " << next + 1 << " started";
        EXPECT_EQ(live_, 1) << "the cut-in of action " << next << " gave the screen to action " << next + 1;
    }
    // The last action has no successor to take its cut-in away, and the 10 s wait is still
    // running, so the effect stays.
    acting[2].reset();
    steps(3);
    EXPECT_FALSE(view_->get_shared_state()->empty());
    EXPECT_EQ(live_, 1) << "the last cut-in stays while the presentation runs";
}
