// The movement parts of the motion records: who steps and how far, the step's duration from its
// end anchor, the walk to the acting cell, rushes, throws, warps, rises, falls and knock-backs
// with their pile-ups, each checked on the commands a part pushes onto its track.
#include "part_test_support.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "battle/act/motion_parts.h"
#include "battle_view/act/action_sequence.h"
#include "battle_view/act/part_bodies.h"
#include "battle_view/actor/motions.h"
#include "battle_view/hud/tokens.h"
#include "battle_view/hud/waits.h"

using namespace actor_test;

namespace {

// The commands pushed onto a node, of one class.
template <class C> std::vector<C*> pushed(const node_ptr& node)
{
    // Looks at the direct follow-ups only, in the order they were pushed; a command chained behind
    // another one is not found. The pointers are borrowed from the node and must not be used once
    // it lets its follow-ups go.
    std::vector<C*> out;
    for (const auto& f : node->follow_ups)
        if (auto* c = dynamic_cast<C*>(f.get()))
            out.push_back(c);
    return out;
}

class MovementParts : public PartTest {
protected:
    void SetUp() override
    {
        PartTest::SetUp();
        // Rectangles are left, top, right, bottom with the far edges excluded, so the user fills
        // the single cell (2, 3). Equal rectangles before and after mean that it does not move.
        action_.user.rect_before = action_.user.rect_after = {2, 3, 3, 4};
        action_.user.facing = 2;
        timing_.t0 = 0.1;
        timing_.t1 = 0.3;
        timing_.t2 = 0.6;
        timing_.t3 = 1.0;
        timing_.t6 = 0.6;
        timing_.t8 = 1.2;
    }
    // Adds a unit on cell (3, 3) whose hit counts decide its target class. The reference points
    // into action_.targets, so changes through it reach the parts; finish with it before adding
    // another target, since a push can move the elements.
    act::unit_t& target(uint32_t unit, int hits, int second_hits)
    {
        act::unit_t t;
        t.unit = unit;
        t.hits = hits;
        t.second_hits = second_hits;
        t.rect_before = t.rect_after = {3, 3, 4, 4};
        action_.targets.push_back(t);
        return action_.targets.back();
    }
};

TEST_F(MovementParts, StepDurationEndsAtItsAnchorAndNeverPastTheFinish)
{
    act::step_t step;
    step.end_anchor = 2;
    step.end_offset = 0.25;
    // The anchor with its offset now lies beyond the finish t8 = 0.9, so the finish decides:
    // started at 0.5 the step gets 0.9 - 0.5 = 0.4 s. Started at 1.2 it is already too late, and
    // the negative rest is raised to practically nothing.
    timing_.t6 = 1.0;
    timing_.t8 = 0.9;
    emit(step, 0.5);
    emit(step, 1.2);
    const auto steps = pushed<tovel::Interface::step_t>(cursors_.a);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NEAR(steps[0]->stay, 0.4, 1e-12);
    EXPECT_LE(steps[1]->stay, DBL_MIN); // a step of 0 seconds
    // The secondary flag (a travel record plays the movement) queues nothing.
    emit(step, 0.5, true);
    EXPECT_EQ(pushed<tovel::Interface::step_t>(cursors_.a).size(), 2u);
}

TEST_F(MovementParts, StepPreparationMarksTheTimingRecord)
{
    act::step_t step;
    prepare(step);
    EXPECT_TRUE(timing_.stepped);
}

TEST_F(MovementParts, WhoStepsFollowsTheChoiceBits)
{
    target(20, 1, 0); // second class
    target(21, 3, 0); // first class
    target(22, 1, 1); // third class
    struct row_t {
        uint32_t conditions;
        std::vector<uint32_t> units;
    };
    // Bit 21 chooses the user and bit 22 the targets of the second class; with bit 22 set, bit 16
    // adds the first class and bit 26 the third. When no unit is chosen the user steps, as for 0
    // and for bit 16 alone. The user comes first, then the targets in list order.
    const row_t rows[] = {
        {0, {10}},
        {1u << 22, {20}},
        {1u << 21 | 1u << 22, {10, 20}},
        {1u << 16 | 1u << 22, {20, 21}},
        {1u << 26 | 1u << 22, {20, 22}},
        {1u << 16, {10}}, // bit 16 alone chooses no target class
    };
    for (const row_t& row : rows) {
        // Each row needs an empty track, or the steps of the rows before would be counted again.
        fresh_cursors();
        act::step_t step;
        step.conditions = row.conditions;
        emit(step);
        std::vector<uint32_t> units;
        for (auto* s : pushed<tovel::Interface::step_t>(cursors_.a))
            units.push_back(uint32_t(s->unit));
        EXPECT_EQ(units, row.units) << std::hex << row.conditions;
    }
}

TEST_F(MovementParts, AUnitListedAsTargetAndSubjectStepsOnce)
{
    target(20, 1, 0);
    auto s = std::make_shared<act::subject_t>();
    s->unit = 20;
    action_.subjects[20] = s;
    // Unit 30 is a subject without being a target, so it must get an entry of its own, while unit
    // 20's two records are joined into one.
    auto other = std::make_shared<act::subject_t>();
    other->unit = 30;
    action_.subjects[30] = other;
    const auto targets = act::part_targets(action_);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].subject, s.get());
    EXPECT_EQ(targets[1].subject, other.get());
    act::step_t step;
    // Bit 22 also reaches the unit known only as a subject, so the two steps belong to units 20
    // and 30.
    step.conditions = 1u << 22;
    emit(step);
    EXPECT_EQ(pushed<tovel::Interface::step_t>(cursors_.a).size(), 2u);
}

TEST_F(MovementParts, AStepWithoutADirectionHopsOnItsCell)
{
    // No direction means no cell to step toward, so the step's target has to be the unit's own
    // cell. The same must hold for the blow below, whose subject has a displacement but equal
    // rectangles.
    action_.user.facing = -1;
    act::step_t step;
    emit(step);
    act::blow_t blow;
    auto s = std::make_shared<act::subject_t>();
    s->unit = 20;
    s->rect_before = s->rect_after = {3, 3, 4, 4};
    s->displacement = std::make_unique<act::displacement_t>();
    action_.subjects[20] = s;
    emit(blow);
    const auto steps = pushed<tovel::Interface::step_t>(cursors_.a);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0]->target.x, cell_to_world(2.0f, 3.0f).x);
    EXPECT_EQ(steps[0]->target.z, cell_to_world(2.0f, 3.0f).z);
    EXPECT_EQ(steps[1]->target.x, cell_to_world(3.0f, 3.0f).x);
    EXPECT_EQ(steps[1]->target.z, cell_to_world(3.0f, 3.0f).z);
}

TEST(StepLateral, SizeSpreadAndDiagonals)
{
    // The default spread is 0.45. Bit 27 keeps the spread as it is whatever the size, bit 28
    // shortens the result for a diagonal step, and a negative spread puts the unit on the other
    // side.
    act::step_t plain;
    act::step_t keep;
    keep.conditions = 1u << 27;
    act::step_t fit;
    fit.conditions = 1u << 28;
    act::step_t negative;
    negative.spread = -0.45f;
    struct row_t {
        const act::step_t* part;
        int size;
        int32_t user_direction;
        int32_t step_direction;
        float expected;
    };
    // Size 3 adds 1.5 to the spread, giving 1.95. A large unit facing a diagonal (odd directions)
    // is widened by the cube root of 2, which size 1 is not. The last row applies both factors:
    // 1.95 x 1.26 x 0.7071 is about 1.737, the first from the user's direction 1, the second from
    // the step's direction 5.
    const row_t rows[] = {
        {&plain, 1, 2, 2, 0.45f},
        {&plain, 3, 2, 2, 1.95f},
        {&plain, 3, 1, 1, 1.95f * 1.2599210498948732f},
        {&plain, 3, -1, -1, 1.95f}, // no direction: not diagonal
        {&keep, 3, 1, 1, 0.45f},
        {&negative, 3, 2, 2, -1.95f},
        {&fit, 1, 1, 1, 0.45f * 0.70710677f},
        {&fit, 1, 1, 2, 0.45f},
        {&fit, 3, 1, 5, 1.95f * 1.2599210498948732f * 0.70710677f},
    };
    for (const row_t& r : rows)
        EXPECT_FLOAT_EQ(act::step_lateral(*r.part, r.size, r.user_direction, r.step_direction), r.expected)
            << r.size << " " << r.user_direction << " " << r.step_direction;
}

TEST_F(MovementParts, AFlaggedSmallUnitStepsRootTwoTimesItsDistance)
{
    act::step_t step;
    step.distance = 0.5f;
    // The flags are read when the part is emitted, so one step record gives both results: 0.5 x
    // 1.4142 = 0.7071 with bit 3 set, and 0.5 once it is cleared.
    action_.user.flags = 1u << 3;
    emit(step);
    action_.user.flags = 0;
    emit(step);
    const auto steps = pushed<tovel::Interface::step_t>(cursors_.a);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_FLOAT_EQ(steps[0]->go_height, 0.5f * std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(steps[1]->go_height, 0.5f);
}

TEST_F(MovementParts, SizeFitStepsATargetTowardTheSmallerUsersEdge)
{
    // A size-3 kind record for the target; the user has none (size 1).
    static tovel::info::unitinf_t big{};
    big.size = 3;
    act::unit_t& t = target(20, 1, 0);
    t.kind_record = &big;
    // Columns 6 to 8 and rows 3 to 5, three cells each way to match the size, which makes (7, 4)
    // the centre cell.
    t.rect_after = {6, 3, 9, 6};
    act::step_t step;
    step.conditions = 1u << 22 | 1u << 23 | 1u << 28;
    step.spread = 0.5f;
    action_.user.facing = 1; // the target steps diagonally; the point is not shortened
    emit(step);
    const auto steps = pushed<tovel::Interface::step_t>(cursors_.a);
    ASSERT_EQ(steps.size(), 1u);
    // Centre (7, 4), point (2, 3) - 1 = (1, 2): half way there is (4, 3).
    EXPECT_EQ(steps[0]->target.x, cell_to_world(4.0f, 3.0f).x);
    EXPECT_EQ(steps[0]->target.z, cell_to_world(4.0f, 3.0f).z);
}

TEST_F(MovementParts, UserMoveWithoutAMoveChangesNothing)
{
    // The user's rectangles are equal here, so preparing must create no delay record and shift no
    // time; a shift would hold back the whole action for a walk that does not happen.
    act::user_move_t move;
    const act::timing_t before = timing_;
    prepare(move);
    EXPECT_EQ(timing_.delay, nullptr);
    EXPECT_EQ(timing_.t0, before.t0);
    EXPECT_EQ(timing_.t8, before.t8);
}

TEST_F(MovementParts, UserMoveOfFourCellsTakesPointFourSeconds)
{
    // From column 2 to column 6 is four cells. Preparing makes room for the walk by moving the
    // later times back by its 0.4 s: t0 goes from 0.1 to 0.5, t3 from 1.0 to 1.4 and t8 from 1.2
    // to 1.6.
    action_.user.rect_after = {6, 3, 7, 4};
    act::user_move_t move;
    prepare(move);
    ASSERT_NE(timing_.delay, nullptr);
    EXPECT_DOUBLE_EQ(timing_.t10, 0.4);
    // This equals t0 as it was before the shift.
    EXPECT_DOUBLE_EQ(timing_.t5, 0.1);
    EXPECT_DOUBLE_EQ(timing_.t0, 0.5);
    EXPECT_DOUBLE_EQ(timing_.t1, 0.7);
    EXPECT_DOUBLE_EQ(timing_.t2, 1.0);
    EXPECT_DOUBLE_EQ(timing_.t3, 1.4);
    EXPECT_DOUBLE_EQ(timing_.t8, 1.6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(timing_.delay->lead_name.c_str())), "READY");
    EXPECT_EQ(timing_.delay->lead_kind, 3);
    EXPECT_DOUBLE_EQ(timing_.delay->main_start, 0.4);
    // The hold equals the old finish: 1.6 - 0.4 = 1.2.
    EXPECT_DOUBLE_EQ(timing_.delay->hold, 1.2);
    // The walk itself ends at t0 (end anchor 1): 0.5 seconds from the part's time 0.
    emit(move);
    const auto moves = pushed<tovel::Interface::move2_t>(cursors_.a);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_DOUBLE_EQ(moves[0]->duration, 0.5);
    // The player's walk looks at it first.
    action_.user.flags = 1;
    emit(move);
    EXPECT_EQ(pushed<tovel::Interface::move2_t>(cursors_.a).size(), 2u);
    // Two walks account for two follow-ups, so a greater count shows the extra command that the
    // flag brings.
    EXPECT_GT(cursors_.a->follow_ups.size(), 2u);
}

TEST_F(MovementParts, WarpModesOtherThanOutAndInQueueNothing)
{
    act::unit_t& t = target(20, 2, 0);
    // The warp takes its units from this list, which holds pointers into action_.targets, so no
    // target may be added after this.
    action_.multi_hit_targets.push_back(&t);
    for (int mode : {0, 3, -1}) {
        act::warp_t warp;
        warp.mode = mode;
        emit(warp);
        EXPECT_TRUE(cursors_.a->follow_ups.empty()) << mode;
    }
    // The track is not cleared from here on, so the counts run on: one command after the warp out,
    // two after the warp in.
    act::warp_t out;
    out.mode = 1;
    emit(out);
    EXPECT_EQ(cursors_.a->follow_ups.size(), 1u);
    act::warp_t in;
    in.mode = 2;
    emit(in);
    EXPECT_EQ(cursors_.a->follow_ups.size(), 2u);
}

// How many commands follow one another from a node, along the first of each node's follow-ups.
size_t chain_length(const node_ptr& node)
{
    // The starting node itself is not counted, and a node without follow-ups gives 0. Side
    // branches are ignored, so callers first check that the cursor has a single follow-up.
    size_t n = 0;
    for (node_ptr at = node; !at->follow_ups.empty(); at = at->follow_ups.front())
        ++n;
    return n;
}

TEST_F(MovementParts, WarpsAndRisesSetTheUnitsCarriedAlongDownFirst)
{
    // Alone, the target is placed, its warp effect plays and it is launched, and the user's rise
    // plays its effect and launches it; the units they carry are each set on their cells first,
    // one behind the other.
    struct row {
        std::map<uint32_t, tovel::stratum::grid_point_t> carried_by_target, carried_by_user;
        size_t warp_chain, rise_chain;
    };
    // The warp needs 3 commands alone and 3 + 2 with two carried units; the rise needs 2 alone and
    // 2 + 1 with one.
    for (const row& c : {row{{}, {}, 3, 2}, row{{{31, {4, 3}}, {32, {4, 4}}}, {{33, {2, 4}}}, 5, 3}}) {
        SCOPED_TRACE(c.warp_chain);
        fresh_cursors();
        // The pointers go before the targets they point to, so the list never holds dangling
        // entries.
        action_.multi_hit_targets.clear();
        action_.targets.clear();
        act::unit_t& carrier = target(20, 2, 0);
        carrier.moved_units = c.carried_by_target;
        action_.multi_hit_targets.push_back(&carrier);
        action_.user.moved_units = c.carried_by_user;
        act::warp_t out;
        out.mode = 1;
        emit(out);
        emit(act::rise_t{});
        // A single follow-up on the cursor shows that the set-downs are chained and not started
        // side by side, so the carrier's own commands wait for them.
        ASSERT_EQ(cursors_.a->follow_ups.size(), 1u);
        EXPECT_EQ(chain_length(cursors_.a), c.warp_chain);
        ASSERT_EQ(cursors_.b->follow_ups.size(), 1u);
        EXPECT_EQ(chain_length(cursors_.b), c.rise_chain);
    }
}

TEST_F(MovementParts, ReciproWithNanOffsetsUsesThePointUnchanged)
{
    act::recipro_t plain;
    // An offset that is no number stands for no offset. If it were added to the point, the
    // equality checks below would fail, because NaN equals nothing, not even itself.
    act::recipro_t unset;
    unset.offset_x = NAN;
    unset.offset_y = NAN;
    act::recipro_t shifted;
    shifted.offset_x = 1.0f;
    emit(plain);
    emit(unset);
    emit(shifted);
    const auto r = pushed<tovel::Interface::recipro_t>(cursors_.a);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1]->far_point.x, r[0]->far_point.x);
    EXPECT_EQ(r[1]->far_point.z, r[0]->far_point.z);
    EXPECT_NE(r[2]->far_point.x, r[0]->far_point.x);
    // The secondary flag queues nothing.
    emit(plain, 0.0, true);
    EXPECT_EQ(pushed<tovel::Interface::recipro_t>(cursors_.a).size(), 3u);
}

TEST_F(MovementParts, TossRiseAndFallPlayOnTheSharedTrack)
{
    // Toss, rise and fall push one command each onto track b and leave track a untouched. The toss
    // takes its duration from arc2.
    act::toss_t toss;
    toss.arc2 = 0.75;
    emit(toss);
    const auto tosses = pushed<tovel::Interface::toss_t>(cursors_.b);
    ASSERT_EQ(tosses.size(), 1u);
    EXPECT_DOUBLE_EQ(tosses[0]->duration, 0.75);
    act::rise_t rise;
    emit(rise);
    act::fall_t fall;
    emit(fall);
    EXPECT_EQ(cursors_.b->follow_ups.size(), 3u);
    EXPECT_TRUE(cursors_.a->follow_ups.empty());
}

// ---- blow_t

class BlowParts : public MovementParts {
protected:
    // Files a subject under its unit number, replacing one already there. The map owns it, so the
    // returned reference lasts only as long as the entry.
    act::subject_t& subject(uint32_t unit, act::grid_rect_t before, act::grid_rect_t after)
    {
        auto s = std::make_shared<act::subject_t>();
        s->unit = unit;
        s->rect_before = before;
        s->rect_after = after;
        s->index = 6;
        action_.subjects[unit] = s;
        return *s;
    }
};

TEST_F(BlowParts, ABlockedTargetBumpsForTheBumpTimeAndSettles)
{
    act::subject_t& s = subject(20, {3, 3, 4, 4}, {3, 3, 4, 4});
    // A displacement with equal rectangles is a push that went nowhere, so the unit bumps on its
    // cell instead of sliding.
    s.displacement = std::make_unique<act::displacement_t>();
    act::blow_t blow;
    emit(blow);
    const auto steps = pushed<tovel::Interface::step_t>(cursors_.a);
    ASSERT_EQ(steps.size(), 1u);
    // The bump is a single-precision 0.9: I = 0.05 x 0.9f, about 0.045, and the step ends at
    // I + 0.15, about 0.195.
    const double bump = 0.05 * double(0.9f);
    EXPECT_NEAR(bump, 0.045, 1e-8);
    EXPECT_DOUBLE_EQ(steps[0]->go_time, bump);
    EXPECT_DOUBLE_EQ(steps[0]->stay, bump + 0.15);
    // Keeping its facing, it is turned to its recorded direction first and bumps behind that.
    fresh_cursors();
    // This destroys the first subject, so s must not be used past this point; k is the new record
    // for the same unit.
    action_.subjects.clear();
    act::subject_t& k = subject(20, {3, 3, 4, 4}, {3, 3, 4, 4});
    k.displacement = std::make_unique<act::displacement_t>();
    act::blow_t keep;
    keep.keep_facing = true;
    emit(keep);
    ASSERT_EQ(cursors_.a->follow_ups.size(), 1u);
    EXPECT_TRUE(pushed<tovel::Interface::step_t>(cursors_.a).empty());
    // The step hangs behind the first command and not beside it, so the unit has finished turning
    // before it bumps.
    EXPECT_EQ(pushed<tovel::Interface::step_t>(cursors_.a->follow_ups[0]).size(), 1u);
}

TEST_F(BlowParts, ATargetNeitherDisplacedNorMovedIsOnlyTurned)
{
    // Without a displacement and with equal rectangles there is nothing to play but the turn: one
    // command, neither a step nor a slide.
    subject(20, {3, 3, 4, 4}, {3, 3, 4, 4});
    act::blow_t blow;
    emit(blow);
    ASSERT_EQ(cursors_.a->follow_ups.size(), 1u);
    EXPECT_TRUE(pushed<tovel::Interface::step_t>(cursors_.a).empty());
    EXPECT_TRUE(pushed<tovel::Interface::move2_t>(cursors_.a).empty());
}

TEST_F(BlowParts, AMovedTargetSlidesOverItsTravelTime)
{
    act::subject_t& s = subject(20, {3, 3, 4, 4}, {5, 3, 6, 4});
    s.displacement = std::make_unique<act::displacement_t>();
    s.displacement->rect_after = {5, 3, 6, 4};
    act::blow_t blow;
    blow.time_per_cell = 0.2;
    emit(blow);
    const auto moves = pushed<tovel::Interface::move2_t>(cursors_.a);
    ASSERT_EQ(moves.size(), 1u);
    // Two cells at 0.2 and the bump of the direction of the move (east).
    EXPECT_DOUBLE_EQ(moves[0]->duration, 2.0 * 0.2 + 0.05 * double(0.9f));
}

TEST_F(BlowParts, PileUpTimesFollowTheirPusher)
{
    // The target flies two cells and pushes a unit that stood at the end of its path.
    act::subject_t& s = subject(20, {2, 3, 3, 4}, {4, 3, 5, 4});
    s.pileup = std::make_shared<act::pileup_t>();
    s.pileup->unit = 30;
    s.pileup->rect_before = {4, 3, 5, 4};
    s.pileup->rect_after = {5, 3, 6, 4};
    s.pileup->displacement = std::make_unique<act::displacement_t>();
    act::blow_t blow;
    blow.time_per_cell = 0.2;
    const double t3 = timing_.t3, t8 = timing_.t8;
    // The flight takes 2 x 0.2 = 0.4 s and the pushed unit stands at its very end, so the share is
    // 1 and the crash starts at 0.4. It ends at 0.4 + 0.15 - 0.02 = 0.53, while t3 and t8 move
    // back by the full 0.4 + 0.15 = 0.55. The emit below needs these times, so preparing has to
    // come first.
    prepare(blow);
    EXPECT_NEAR(s.pileup->share, 1.0, 1e-12);
    EXPECT_NEAR(s.pileup->travel, 0.4, 1e-12);
    EXPECT_NEAR(s.pileup->start, 0.4, 1e-12);
    EXPECT_NEAR(s.pileup->end, 0.4 + 0.15 - 0.02, 1e-12);
    EXPECT_NEAR(s.pileup->displacement->start_offset, 0.4, 1e-12);
    EXPECT_NEAR(timing_.t3, t3 + 0.55, 1e-12);
    EXPECT_NEAR(timing_.t8, t8 + 0.55, 1e-12);
    // The pushed unit waits for its crash, with the crash sound, then slides.
    emit(blow);
    const auto waits = pushed<tovel::Interface::wait_time_t>(cursors_.a);
    ASSERT_EQ(waits.size(), 1u);
    // The wait lasts until the prepared end of the crash, not until its start at 0.4.
    EXPECT_NEAR(waits[0]->remaining, 0.53, 1e-12);
}

TEST_F(BlowParts, APileUpElementWithoutAnEndTimeMovesAtOnce)
{
    act::subject_t& s = subject(20, {2, 3, 3, 4}, {4, 3, 5, 4});
    s.pileup = std::make_shared<act::pileup_t>();
    s.pileup->unit = 30;
    s.pileup->rect_before = {4, 3, 5, 4};
    s.pileup->rect_after = {5, 3, 6, 4};
    act::blow_t blow;
    // prepare() is left out on purpose, so the pile-up has no end time. Both slides, the target's
    // and the pushed unit's, then go straight onto the track with no wait before them.
    emit(blow);
    EXPECT_TRUE(pushed<tovel::Interface::wait_time_t>(cursors_.a).empty());
    EXPECT_EQ(pushed<tovel::Interface::move2_t>(cursors_.a).size(), 2u);
}

TEST_F(BlowParts, ARecordWhoseOnlyPreparingPartIsTheBlowNeverPreparesIt)
{
    act::subject_t& s = subject(20, {2, 3, 3, 4}, {4, 3, 5, 4});
    s.pileup = std::make_shared<act::pileup_t>();
    s.pileup->rect_before = {4, 3, 5, 4};
    s.pileup->rect_after = {5, 3, 6, 4};
    // A marker value: preparing this blow would replace it with the flight time, 2 x 0.2 = 0.4,
    // and move t3 and t8 as well.
    s.pileup->start = 0.25;
    auto blow = std::make_shared<act::blow_t>();
    blow->time_per_cell = 0.2;
    act::motion_t m;
    m.parts_always[0x100][0.0].push_back(blow);
    // The flag comes from the part's own answer, so the test follows the blow if that answer
    // changes.
    m.has_prepare = blow->needs_prepare();
    const double t3 = timing_.t3, t8 = timing_.t8;
    act::prepare_motion(m, *context_, action_, timing_);
    EXPECT_EQ(timing_.t3, t3);
    EXPECT_EQ(timing_.t8, t8);
    EXPECT_EQ(s.pileup->start, 0.25);
}

TEST_F(BlowParts, ADyingTargetFadesAndReleasesItsToken)
{
    add(20, 1, 3, 3);
    playing_cursors();
    // The token count is shared by the whole program, so the checks compare with this starting
    // value and not with zero.
    const auto tokens = tovel::Interface::live_tokens();
    act::subject_t& s = subject(20, {3, 3, 4, 4}, {4, 3, 5, 4});
    s.dead = true;
    act::blow_t blow;
    emit(blow);
    // The fade holds one token from the moment it is queued. It must be given back once the track
    // has run out, or whatever waits for the tokens would not go on.
    EXPECT_EQ(tovel::Interface::live_tokens(), tokens + 1);
    run_out();
    EXPECT_TRUE(idle());
    EXPECT_EQ(tovel::Interface::live_tokens(), tokens);
    // With bit 0 of the record's options the target does not fade.
    motion_.options = 1;
    emit(blow);
    EXPECT_EQ(tovel::Interface::live_tokens(), tokens);
}

} // namespace
