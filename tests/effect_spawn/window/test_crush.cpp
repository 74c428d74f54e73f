// The crushing rock and the critical hit.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/billboard.h"
#include "effect_engine/effect_model.h"
#include "effect/visual/crush.h"
#include "effect/visual/smoke.h"

namespace {

using namespace effect_test;

// Runs the critical hit and the crushing rock with different step lengths and checks which pieces
// they make and when they end. Constructors already spawn pieces of their own, so tests either
// expect those counts or subtract them. An effect can disappear during an update, so its slot is
// saved first and still_registered is asked before its members are read.
class CrushTest : public EffectTest {};

const float kAt[3] = {0, 0, 0};

TEST_F(CrushTest, CriticalHitMakesOneSlashPerSlashTimeAndEndsWithTheSecond)
{
    struct case_t {
        double step;
        int slashes_after_first;
        int steps_to_end;
    };
    // The three steps bracket the second slash. With 1/64 s the hit is still alive after nine
    // steps (0.1406 s) and ends in the tenth (0.1563 s), so steps of 0.1 need two and a step of
    // 0.2 covers both slashes at once.
    for (const case_t c : {case_t{0.2, 2, 1}, case_t{0.1, 1, 2}, case_t{1.0 / 64, 1, 10}}) {
        ResetEffectEngine();
        auto* hit = new efEffect::CCriticalHit(kAt, 0xC8C85032u, 0xC8C86432u, 1.0f);
        EXPECT_EQ(count_effects<efEffect::CConcentrate>(), 1);
        const std::int32_t slot = hit->m_slot;
        UpdateEffects(0);
        EXPECT_EQ(hit->m_slashes, 0);
        UpdateEffects(c.step);
        int steps = 1;
        // After a step of 0.2 the hit is already gone and m_slashes cannot be read, so the other
        // branch checks the table row instead.
        if (still_registered(hit, slot)) {
            EXPECT_EQ(hit->m_slashes, c.slashes_after_first) << c.step;
            // The limit of 100 steps turns a hit that never ends into a failed count instead of an
            // endless loop.
            while (still_registered(hit, slot) && steps < 100) {
                UpdateEffects(c.step);
                ++steps;
            }
        } else {
            EXPECT_EQ(c.slashes_after_first, 2) << "a step over both slash times makes both";
        }
        EXPECT_EQ(steps, c.steps_to_end) << c.step;
    }
}

TEST_F(CrushTest, EachSlashMakesTwoStrokesThreeFlashesAndASpray)
{
    auto* hit = new efEffect::CCriticalHit(kAt, 0xC8C85032u, 0xC8C86432u, 1.0f);
    (void)hit;
    UpdateEffects(0);
    // Taken after construction and the first update, so the differences below belong to the slash
    // alone.
    const std::uint32_t kind5 = live_billboards(5), kind6 = live_billboards(6);
    UpdateEffects(0.011);
    EXPECT_EQ(live_billboards(6) - kind6, 1u);
    // At least 28 new parts; a lower bound, so extra parts of this kind do not fail the test.
    EXPECT_GE(live_billboards(5) - kind5, 2u + 2u + 24u);
}

TEST_F(CrushTest, BallSprayKeepsTheColoursRgbAndIgnoresItsAlpha)
{
    // The alpha passed in is 0x12, or 18, far below the range of 128 to 254 expected below, so a
    // copied alpha would show at once.
    SpawnBallSpray(kAt, 0x12C86432u, 4.0f);
    ASSERT_NE(g_vertexMgrs[5], nullptr);
    int balls = 0;
    for (CBillboard* b : g_vertexMgrs[5]->m_billboards) {
        // The manager's list can hold empty places, which have to be skipped and not counted.
        if (!b)
            continue;
        ++balls;
        EXPECT_EQ(b->m_current.color & 0x00FFFFFFu, 0xC86432u);
        const std::uint32_t alpha = b->m_current.color >> 24;
        EXPECT_GE(alpha, 128u);
        EXPECT_LE(alpha, 254u);
        EXPECT_FALSE(b->m_zEnable);
    }
    EXPECT_EQ(balls, 24);
}

TEST_F(CrushTest, RockWithoutModelEndsAtItsFirstUpdateButItsRingsPlay)
{
    const float size[3] = {2, 4, 2};
    auto* crush = new efEffect::CCrush(kAt, size);
    EXPECT_EQ(crush->m_group, 0);
    EXPECT_FLOAT_EQ(crush->m_riseDepth, -8.0f);
    EXPECT_EQ(count_effects<CEffectModel>(), 3);
    EXPECT_EQ(live_billboards(5), 1u);
    const std::int32_t slot = crush->m_slot;
    UpdateEffects(0);
    EXPECT_FALSE(still_registered(crush, slot));
    // The three models came from the constructor and are effects of their own, so they outlive the
    // rock.
    EXPECT_EQ(count_effects<CEffectModel>(), 3);
}

TEST_F(CrushTest, ARockWithoutItsModelFileEndsBeforeItsSoundTime)
{
    // The recording device loads no model: the rock ends, its construction pieces live on.
    efEffect::CCrush* crush = SpawnCrush(kAt, 12.0f);
    // A crush spawned at height 0 with size 12 sits at -1.25, partly below the ground, and is 5
    // high.
    EXPECT_FLOAT_EQ(crush->m_position[1], -1.25f);
    EXPECT_FLOAT_EQ(crush->m_size[1], 5.0f);
    UpdateEffects(0);
    UpdateEffects(0.02);
    EXPECT_FALSE(played(L"ef073")) << "the rock ended before its sound time";
    EXPECT_EQ(count_effects<efEffect::CCrush>(), 0);
}

} // namespace
