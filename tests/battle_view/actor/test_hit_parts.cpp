// The values the damage, hit, effect and sound parts are built from, and those of the combination,
// the travel, the flights and the pop-ups: damage motion indices, base delays and flinches, pile-up
// waits, the hit mark split, the camera's return, the effect's anchors and points, the heavy-hit
// sound, the voice's speaker, the turn wait of a combination, scale factors, directions and toss
// values.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "battle/act/action.h"
#include "battle/act/motion_parts.h"
#include "battle_view/act/flight_bodies.h"
#include "battle/act/presentation_random.h"
#include "battle_view/act/hit_parts.h"

namespace act = tovel::battle::act;
using tovel::stratum::grid_float_t;
using tovel::stratum::grid_rect_t;

namespace {

grid_rect_t cell(int x, int y) { return {x, y, x + 1, y + 1}; }

// t0 0.1, t1 0.3, t2 0.6, t3 1.0, t6 0.6, t8 1.2.
act::timing_t anchors()
{
    return act::timing_t{0.1, 0.3, 0.6, 1.0, 0.0, 0.0, 0.6, 0.0, 1.2};
}

// An action whose targets are units 11, 12, ... at cells (3, 2), (4, 2) ...; the listed targets
// are hit with the given counts and go to the multi-hit list.
void struck(act::action_t& a, const std::vector<int>& hits)
{
    a.user.unit = 10;
    a.user.kind_id = 500;
    a.user.rect_before = a.user.rect_after = a.actor_rect = cell(1, 2);
    for (size_t i = 0; i < hits.size(); ++i) {
        act::unit_t t;
        t.unit = uint32_t(11 + i);
        t.kind_id = uint32_t(600 + i);
        t.hits = hits[i];
        t.rect_before = cell(3 + int(i), 2);
        t.rect_after = cell(3 + int(i), 3);
        a.targets.push_back(t);
    }
    for (const auto& t : a.targets)
        a.multi_hit_targets.push_back(&t);
}

} // namespace

TEST(DamageParts, MotionIndexIsLimitedWithoutOverflow)
{
    const std::pair<int32_t, int32_t> rows[] = {
        {0, 11}, {5, 16}, {100, 111}, {200, 111}, {-50, 11}, {INT32_MAX, 111}, {INT32_MIN, 11}};
    for (const auto& [offset, index] : rows)
        EXPECT_EQ(act::damage_motion_index(offset), index) << offset;
}

TEST(DamageParts, BaseDelayFlinchAndPileUpWaits)
{
    const act::timing_t t = anchors();
    EXPECT_DOUBLE_EQ(act::damage_base_delay(t, 0.0), 0.6);
    // A part after t2 - 0.5 holds its units for half a second.
    EXPECT_DOUBLE_EQ(act::damage_base_delay(t, 0.2), 0.5);
    EXPECT_DOUBLE_EQ(act::damage_base_delay(t, 2.0), 0.5);
    // No time offset: t2 is the end; 0.6 - 0.3 is below 0.625.
    EXPECT_DOUBLE_EQ(act::flinch_duration(t, NAN), 0.625);
    // With an offset: t8 + 0.5 - t1.
    EXPECT_DOUBLE_EQ(act::flinch_duration(t, 0.5), 1.4);
    EXPECT_NEAR(act::pileup_reaction_wait(0.4), 0.4666667, 1e-7);
    EXPECT_DOUBLE_EQ(act::pileup_reaction_wait(0.0), 0.06666666666666667);
    act::pileup_t still;
    EXPECT_DOUBLE_EQ(act::pileup_start(still), 0.0);
    still.displacement = std::make_unique<act::displacement_t>();
    still.displacement->start_offset = 0.4;
    EXPECT_DOUBLE_EQ(act::pileup_start(still), 0.4);
}

TEST(HitParts, HitMarkOfOneTargetPicksByCountAndFlag)
{
    act::hitmark_t mark;
    struct row_t {
        int32_t id;
        int hits;
        bool flag;
        int32_t played;
    } rows[] = {{52, 2, false, 52}, {52, 3, false, 50}, {52, 3, true, 51}, {53, 2, true, 51}, {53, 4, false, 50},
                {7, 5, true, 7}};
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.id * 100 + r.hits);
        mark.singly_id = r.id;
        act::action_t a;
        struck(a, {r.hits});
        auto s = std::make_shared<act::subject_t>();
        s->byte_a = r.flag;
        a.subjects[11] = s;
        const auto groups = act::hitmark_groups(mark, a);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_TRUE(groups[0].single);
        EXPECT_EQ(groups[0].singly_id, r.played);
        EXPECT_EQ(groups[0].rects[0], cell(3, 2)); // before the action
    }
}

TEST(HitParts, HitMarkSplitsSeveralTargetsAndFollowsTheUserSide)
{
    act::hitmark_t mark;
    mark.singly_id = 52;
    act::action_t a;
        struck(a, {2, 3, 2, 5});
    auto groups = act::hitmark_groups(mark, a);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].singly_id, 52);
    EXPECT_EQ(groups[0].units, (std::vector<uint32_t>{11, 13}));
    EXPECT_EQ(groups[1].singly_id, 50);
    EXPECT_EQ(groups[1].units, (std::vector<uint32_t>{12, 14}));
    EXPECT_EQ(groups[1].rects[0], cell(4, 3)); // after the action
    // Other ids: one command for all.
    mark.singly_id = 9;
    groups = act::hitmark_groups(mark, a);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].units.size(), 4u);
    // The user side (flag bit 21): one target takes the several-target form at the user's rectangle.
    mark.conditions = 1u << 21;
    act::action_t one;
        struck(one, {3});
    groups = act::hitmark_groups(mark, one);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_FALSE(groups[0].single);
    EXPECT_EQ(groups[0].rects[0], cell(1, 2));
    // Id 0 plays nothing.
    mark.singly_id = 0;
    EXPECT_TRUE(act::hitmark_groups(mark, a).empty());
}

TEST(HitParts, CameraReturnsOnlyToAPlayerAmongTheTargets)
{
    act::action_t a;
        struck(a, {2, 2});
    EXPECT_EQ(act::regard_target(a), nullptr);
    a.targets[1].flags = 1;
    EXPECT_EQ(act::regard_target(a), &a.targets[1]);
}

TEST(EffectParts, EffectTimingMovesTheHitAnchors)
{
    struct row_t {
        double e[4];
        double time;
        double t1, t2, t3, t8;
    } rows[] = {
        // e2 non-negative lingers half a second past it; t3 and t8 only rise.
        {{0.0, 0.2, 0.4, 0.5}, 0.1, 0.3, 1.0, 1.0, 1.2},
        // A negative e2 is taken by its magnitude; a late end raises t3 and t8.
        {{0.0, 0.25, -0.75, 2.0}, 0.5, 0.75, 1.25, 2.5, 2.5},
    };
    for (const row_t& r : rows) {
        act::timing_t t = anchors();
        act::apply_effect_timing(r.e, r.time, t);
        EXPECT_DOUBLE_EQ(t.t1, r.t1);
        EXPECT_DOUBLE_EQ(t.t2, r.t2);
        EXPECT_DOUBLE_EQ(t.t3, r.t3);
        EXPECT_DOUBLE_EQ(t.t8, r.t8);
        EXPECT_DOUBLE_EQ(t.t0, 0.1); // other anchors stay
        EXPECT_DOUBLE_EQ(t.t6, 0.6);
    }
}

TEST(EffectParts, PointsByShape)
{
    act::effect_t part;
    act::action_t a;
        struck(a, {2, 2});
    a.targets[1].flags = 2;
    a.actor_rect = cell(5, 5);
    // One point at the user's centre, or the actor rectangle's with flag bit 18.
    auto where = act::effect_points(part, a);
    ASSERT_EQ(where.points.size(), 1u);
    EXPECT_FLOAT_EQ(where.points[0].x, 1.0f); // cell centres are whole numbers
    part.conditions = 1u << 18;
    EXPECT_FLOAT_EQ(act::effect_points(part, a).points[0].x, 5.0f);
    part.conditions = 0;
    part.shape = 0x220000f3;
    EXPECT_EQ(act::effect_points(part, a).points.size(), 2u);
    part.shape = 0x220000f8;
    where = act::effect_points(part, a);
    ASSERT_EQ(where.points.size(), 1u);
    EXPECT_FLOAT_EQ(where.points[0].x, 4.0f);
    a.targets[1].flags = 0;
    where = act::effect_points(part, a);
    EXPECT_FALSE(where.at_once);
    EXPECT_TRUE(where.points.empty());
    part.shape = 0x220000f6;
    where = act::effect_points(part, a);
    EXPECT_TRUE(where.at_once);
    EXPECT_TRUE(where.points.empty());
    // A range shape: the chosen area's cells, an unset coordinate as NaN.
    part.shape = 0x220000f5;
    a.area_cells = {{2, 2}, {INT32_MIN, 3}};
    where = act::effect_points(part, a);
    ASSERT_EQ(where.points.size(), 2u);
    EXPECT_FLOAT_EQ(where.points[0].x, 2.0f);
    EXPECT_TRUE(std::isnan(where.points[1].x));
}

TEST(EffectParts, HeavyHitSoundReplacesTheOwnSound)
{
    act::se_t part;
    part.sound = make_shared_u8string("se010");
    part.volume = 0.5f;
    act::action_t a;
        struck(a, {3});
    EXPECT_EQ(act::chosen_sound(part, a).name, "se010");
    part.heavy_check = true;
    EXPECT_EQ(act::chosen_sound(part, a).name, "ef073");
    EXPECT_FLOAT_EQ(act::chosen_sound(part, a).volume, 1.0f);
    a.user.flags = 1;
    EXPECT_EQ(act::chosen_sound(part, a).name, "sb022");
    // Hit twice with the first flag byte of its subject part: heavy as well.
    act::action_t b;
        struck(b, {2});
    EXPECT_EQ(act::chosen_sound(part, b).name, "se010");
    auto s = std::make_shared<act::subject_t>();
    s->byte_a = true;
    b.subjects[11] = s;
    EXPECT_EQ(act::chosen_sound(part, b).name, "ef073");
}

TEST(EffectParts, VoiceSpeaker)
{
    act::voice_t part;
    act::action_t a;
        struck(a, {2});
    EXPECT_EQ(act::voice_speaker(part, a), 500);
    part.speaker = 500;
    EXPECT_EQ(act::voice_speaker(part, a), 500);
    a.user.carries_passive = true;
    EXPECT_EQ(act::voice_speaker(part, a), 0);
    part.speaker = 600;
    EXPECT_EQ(act::voice_speaker(part, a), 600);
    a.targets[0].carries_passive = true;
    EXPECT_EQ(act::voice_speaker(part, a), 0);
    // A kind that is not among the targets still speaks.
    part.speaker = 777;
    EXPECT_EQ(act::voice_speaker(part, a), 777);
}

TEST(Flights, CombineTurnWaitMayBeNegative)
{
    act::timing_t t = anchors();
    EXPECT_DOUBLE_EQ(act::combine_turn_wait(t), 0.3 - 0.5333333333333333);
    t.t1 = 1.0;
    EXPECT_NEAR(act::combine_turn_wait(t), 0.4666667, 1e-7);
}

TEST(Flights, ScaleFactorAlongARowAndAColumn)
{
    EXPECT_FLOAT_EQ(act::flight_scale_factor(3.0f, 0.0f), 1.125f);
    EXPECT_FLOAT_EQ(act::flight_scale_factor(-3.0f, 0.0f), 1.125f);
    EXPECT_FLOAT_EQ(act::flight_scale_factor(0.0f, 2.0f), 1.5f);
    EXPECT_FLOAT_EQ(act::flight_scale_factor(0.0f, -2.0f), 1.5f);
    const float diagonal = act::flight_scale_factor(2.0f, 2.0f);
    EXPECT_NEAR(diagonal, 1.3125f, 1e-6f);
}

TEST(Flights, ShotDirection)
{
    const grid_rect_t area = cell(2, 2); // centre (2, 2)
    EXPECT_EQ(act::shot_direction(area, {2.0f, 2.0f}), -1);
    EXPECT_EQ(act::shot_direction(area, {NAN, 2.0f}), -1);
    EXPECT_EQ(act::shot_direction(area, {2.0f, 0.0f}), 0); // up the column
    EXPECT_EQ(act::shot_direction(area, {4.0f, 2.0f}), 2); // along the row
    EXPECT_EQ(act::shot_direction(area, {2.0f, 5.0f}), 4);
    EXPECT_EQ(act::shot_direction(area, {0.0f, 2.0f}), 6);
    EXPECT_EQ(act::shot_direction(area, {4.0f, 4.0f}), 3);
}

TEST(Flights, TossValuesFromTheDraws)
{
    // Near targets count as 1.5 cells away; no target stays NaN.
    EXPECT_FLOAT_EQ(act::toss_distance(2.0f, 2.0f, {3.0f, 2.0f}), 1.5f);
    EXPECT_FLOAT_EQ(act::toss_distance(2.0f, 2.0f, {2.0f, 6.0f}), 4.0f);
    EXPECT_TRUE(std::isnan(act::toss_distance(2.0f, 2.0f, {NAN, NAN})));
    const float lift = 2.0f * float(std::pow(1.5, double(0.8f)));
    act::seed_presentation_random(12345);
    const act::toss_values_t low = act::toss_values(2.0f, 2.0f, {3.0f, 2.0f}, false);
    act::seed_presentation_random(12345);
    const act::toss_values_t high = act::toss_values(2.0f, 2.0f, {3.0f, 2.0f}, true);
    // The same draws: the high arc flies 0.25 s longer and starts its height at 7.
    EXPECT_NEAR(high.duration - low.duration, 0.25, 1e-12);
    EXPECT_GE(low.height, lift + 1.0f);
    EXPECT_LT(low.height, lift + 5.0f);
    EXPECT_GE(high.height, lift + 7.0f);
    EXPECT_LT(high.height, lift + 10.0f);
    EXPECT_FLOAT_EQ(low.factor, 1.125f);
    const double scale = std::pow(1.5, 0.8);
    EXPECT_GE(low.duration, 0.1 * scale);
    EXPECT_LT(low.duration, 0.3 * scale + 0.2);
}

TEST(Flights, RandomDoubleSwapsBoundsAndDrawsNothingForEqualOnes)
{
    act::seed_presentation_random(99);
    const double equal = act::rand_range_double(0.4, 0.4);
    const double first = act::rand_range_double(0.3, 0.1);
    act::seed_presentation_random(99);
    EXPECT_DOUBLE_EQ(act::rand_range_double(0.1, 0.3), first);
    EXPECT_DOUBLE_EQ(equal, 0.4);
    EXPECT_GE(first, 0.1);
    EXPECT_LT(first, 0.3);
    // A zero seed still draws.
    act::seed_presentation_random(0);
    EXPECT_NE(act::rand_range_double(0.0, 1.0), act::rand_range_double(0.0, 1.0));
}
