// The spawner's hits made of the shared hit pieces: the element colour sets by index, id 158's run
// of angled flashes and id 459's scattered flash sets, and the pieces each colour row leaves.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/billboard.h"
#include "effect_engine/effect_sound.h"
#include "effect_engine/vertex_mgr.h"
#include "effect_spawn/spawn_colours.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/black_hole.h"
#include "effect/visual/upper_hit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class SpawnHitParts : public effect_test::EffectTest {
protected:
    // The colours of every live billboard and primitive, in the managers' order.
    static std::vector<std::uint32_t> colours()
    {
        std::vector<std::uint32_t> found;
        for (CVertexMgr* manager : g_vertexMgrs)
            if (manager)
                for (const CBillboard* b : manager->m_billboards)
                    if (b)
                        found.push_back(b->m_params.color);
        return found;
    }
    static bool has(const std::vector<std::uint32_t>& list, std::uint32_t colour)
    {
        return std::find(list.begin(), list.end(), colour) != list.end();
    }
    // The id on a fresh engine and random state at scale 2 with param1; what it left.
    static std::vector<std::uint32_t> spawn(int id, float param1)
    {
        ResetEffectEngine();
        xorshift128_state = {1, 2, 3, 4};
        EffectSpawnRequest r;
        r.id = id;
        r.scale = 2.0f;
        r.param1 = param1;
        EXPECT_EQ(SpawnEffectById(r), nullptr) << id;
        return colours();
    }
    // The delays of the waiting sounds of a name, in the order they were asked for.
    static std::vector<double> waiting(const wchar_t* name)
    {
        std::vector<double> delays;
        for (const CSoundEffect* s : effect_test::all_effects_of<CSoundEffect>())
            if (s->m_name == name)
                delays.push_back(-s->m_elapsed);
        return delays;
    }
};

TEST_F(SpawnHitParts, ElementHitsTakeTheirSetByIndexAndTheDefaultRowOutsideOneToSix)
{
    const struct {
        int id;
        std::uint32_t default_streaks, index2_streaks;
    } cases[] = {{297, 0xC86464C8u, 0xF03232C8u}, {303, 0xF0C85032u, 0xF03232C8u}, {306, 0xF0C85032u, 0xF03232C8u}};
    for (const auto& c : cases) {
        const auto none = spawn(c.id, 0.0f);
        const auto seven = spawn(c.id, 7.0f);
        const auto blue = spawn(c.id, 2.0f);
        EXPECT_EQ(none, seven) << "indices 0 and 7 give the default row, id " << c.id;
        EXPECT_NE(none, blue) << c.id;
        EXPECT_TRUE(has(none, c.default_streaks)) << c.id;
        EXPECT_TRUE(has(blue, c.index2_streaks)) << c.id;
        EXPECT_FALSE(has(blue, c.default_streaks)) << c.id;
        // Not a number and far-out indices are the default row too.
        EXPECT_EQ(spawn(c.id, std::nanf("")), none) << c.id;
        EXPECT_EQ(spawn(c.id, 1e30f), none) << c.id;
    }
}

// The element ball hits: set B's first level is the only one without the ball flash; set C
// flashes at every level (304 is not 301 in other colours).
TEST_F(SpawnHitParts, EveryElementBallHitButSetBsFirstHasTheBallFlash)
{
    const struct {
        int id;
        bool set_c, flash;
    } cases[] = {{301, false, false}, {302, false, true}, {303, false, true},
                 {304, true, true},   {305, true, true},  {306, true, true}};
    for (const auto& c : cases) {
        std::uint32_t row[4];
        (c.set_c ? effect_spawn::GetElementColorsC : effect_spawn::GetElementColorsB)(2, &row[0], &row[1], &row[2],
                                                                                      &row[3]);
        const auto left = spawn(c.id, 2.0f);
        EXPECT_EQ(has(left, row[2]), c.flash) << c.id;
        EXPECT_TRUE(has(left, row[0])) << c.id;
    }
}

TEST_F(SpawnHitParts, ColourRowsLeaveTheirNamedColours)
{
    const struct {
        int id;
        std::vector<std::uint32_t> named;
    } cases[] = {
        {169, {0xF0C85032u}},
        {441, {0xF028143Cu}},
        {458, {0xF0145014u}},
        {510, {0xC8C86432u}},
        {511, {0xC86464C8u}},
        {633, {0xF03232C8u}},
        {661, {0xF032C832u}},
        {623, {0xF0C85032u}},
    };
    for (const auto& c : cases) {
        const auto left = spawn(c.id, 0.0f);
        EXPECT_FALSE(left.empty()) << c.id;
        for (std::uint32_t colour : c.named)
            EXPECT_TRUE(has(left, colour)) << "id " << c.id << " colour " << std::hex << colour;
    }
    // The burst rows without streaks leave none of the streak colour of their twins.
    EXPECT_FALSE(has(spawn(632, 0.0f), 0xF03232C8u));
    EXPECT_FALSE(has(spawn(660, 0.0f), 0xF032C832u));
}

TEST_F(SpawnHitParts, IdOneFiftyEightRepeatsItsFlashParamOneTimesFiveHundredthsApart)
{
    const struct {
        float param1;
        std::size_t flashes;
    } cases[] = {{0.0f, 1}, {1.0f, 1}, {4.9f, 4}, {-3.0f, 1}, {std::nanf(""), 1}, {1e9f, 64}};
    for (const auto& c : cases) {
        ResetEffectEngine();
        effect_test::played_sounds().clear();
        EffectSpawnRequest r;
        r.id = 158;
        r.scale = 2.0f;
        r.param1 = c.param1;
        EXPECT_EQ(SpawnEffectById(r), nullptr);
        EXPECT_TRUE(effect_test::played(L"sb024")) << c.param1;
        const auto later = waiting(L"sb024");
        ASSERT_EQ(later.size(), c.flashes - 1) << c.param1;
        for (std::size_t i = 0; i < later.size(); ++i)
            EXPECT_NEAR(later[i], 0.05 * double(i + 1), 1e-12) << c.param1;
        // The later flashes start as late as their sounds.
        std::vector<double> starts;
        for (const CBillboard* b : g_vertexMgrs[5] ? g_vertexMgrs[5]->m_billboards : std::vector<CBillboard*>{})
            if (b && std::find(starts.begin(), starts.end(), -b->m_elapsed) == starts.end())
                starts.push_back(-b->m_elapsed);
        EXPECT_EQ(starts.size(), c.flashes) << c.param1;
    }
}

TEST_F(SpawnHitParts, IdFourFiftyNineScattersFiveOrangeSetsSevenHundredthsApart)
{
    EffectSpawnRequest r;
    r.id = 459;
    r.scale = 2.0f;
    r.position[0] = 10.0f;
    EXPECT_EQ(SpawnEffectById(r), nullptr);
    EXPECT_TRUE(effect_test::played(L"sb020"));
    const auto later = waiting(L"sb020");
    ASSERT_EQ(later.size(), 4u);
    for (std::size_t i = 0; i < later.size(); ++i)
        EXPECT_NEAR(later[i], 0.07 * double(i + 1), 1e-12);
    for (const CBillboard* b : g_vertexMgrs[5]->m_billboards) {
        if (!b)
            continue;
        const float* p = b->m_params.position;
        EXPECT_LE(std::hypot(p[0] - 10.0f, p[1], p[2]), 1.0f + 1e-4f) << "within half the scale";
    }
}

TEST_F(SpawnHitParts, IdThreeFortySevenStrikesAVoltAfterParamOneWithItsPieces)
{
    EffectSpawnRequest r;
    r.id = 347;
    r.param1 = 0.5f;
    EXPECT_EQ(SpawnEffectById(r), nullptr);
    const auto volts = effect_test::all_effects_of<efEffect::CThunderVolt>();
    ASSERT_EQ(volts.size(), 1u);
    EXPECT_DOUBLE_EQ(volts[0]->m_chargeTime, 0.5);
    EXPECT_EQ(waiting(L"ef933").size(), 1u);
    int at_once = 0;
    for (CVertexMgr* manager : g_vertexMgrs)
        if (manager)
            for (const CBillboard* b : manager->m_billboards)
                at_once += b && b->m_elapsed > -0.5 + 1e-9;
    EXPECT_EQ(at_once, 1) << "only the volt's charging glow shows before the strike";
}

TEST_F(SpawnHitParts, UpperRingRowsEndInTheirUpperHit)
{
    for (int id : {614, 663}) {
        ResetEffectEngine();
        const float at[3] = {0, 0, 0};
        EXPECT_EQ(SpawnEffectByIdUnscaled(id, at), nullptr);
        const auto hits = effect_test::all_effects_of<efEffect::CUpperHitEx2>();
        ASSERT_EQ(hits.size(), 1u) << id;
    }
}

} // namespace
