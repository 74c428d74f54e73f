// The spawner by effect id: the default test smoke, the wired recipes, the entry points and the
// list of ids that have no recipe yet.
#include "tests/effect/effect_test_support.h"

#include "effect/engine/billboard.h"
#include "effect/engine/vertex_mgr.h"
#include "effect/spawn/spawn_colours.h"
#include "effect/spawn/spawn_effect.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/smoke_test.h"

#include <climits>
#include <utility>
#include <vector>

namespace {

using effect_test::EffectTest;

// Adds to the base fixture a reset of the spawner's log, and two ways to see what a spawn left
// behind. The tests need them because the spawn calls checked here return null even when they did
// make something.
class EffectSpawner : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        ResetEffectSpawnLog();
    }

    // Walks the slot table in order. A null slot or an effect of another type gives a null cast
    // and is skipped. The pointers are only borrowed from the engine, so a list taken before
    // ResetEffectEngine must not be used after it.
    template <class T> std::vector<T*> live_of() const
    {
        std::vector<T*> found;
        for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
            if (auto* e = dynamic_cast<T*>(g_effectSlots.entries[i]))
                found.push_back(e);
        return found;
    }
    // A kind without a manager counts as 0 billboards, so this can be asked before anything has
    // been spawned.
    static std::uint32_t billboards(int kind) { return g_vertexMgrs[kind] ? g_vertexMgrs[kind]->LiveCount() : 0; }
};

// Ids that have no recipe yet, as inclusive ranges. A recipe that lands takes its id out of here.
const std::vector<std::pair<int, int>> kUnwiredIds = {{1, 1}, {4, 109}, {111, 111}, {114, 737}};

// False only means that the id lies in none of the ranges: 2 and 110 fall in gaps between them,
// but 0 and 738 give false too, being outside the table.
bool listed_unwired(int id)
{
    for (const auto& [first, last] : kUnwiredIds)
        if (id >= first && id <= last)
            return true;
    return false;
}

TEST_F(EffectSpawner, IdsWithoutARecipeMakeOneTestSmokeAndReturnNull)
{
    // The list mixes ids outside the table (0, -1, 738 and the two int limits), the ends of the
    // unwired ranges (1 and 737), and 110, 112 and 113, which the unwired list leaves out and
    // which are still expected to give the one test smoke.
    for (int id : {0, -1, 738, INT_MIN, INT_MAX, 110, 112, 113, 1, 737}) {
        // Each id starts from an empty engine; otherwise the second id would find two smokes and
        // the counts of 1 would fail.
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = id;
        r.position[0] = 3;
        r.position[1] = 1;
        r.scale = 2.5f;
        EXPECT_EQ(SpawnEffectById(r), nullptr) << id;
        const auto smokes = live_of<efEffect::CSmokeTest>();
        ASSERT_EQ(smokes.size(), 1u) << id;
        EXPECT_EQ(LiveEffectCount(), 1u) << id;
        EXPECT_FLOAT_EQ(smokes[0]->m_position[0], 3.0f);
        EXPECT_FLOAT_EQ(smokes[0]->m_scale, 2.5f);
        EXPECT_EQ(smokes[0]->m_group, kEffectUpdateOnlyGroup);
    }
}

TEST_F(EffectSpawner, TheUnwiredListMatchesTheTable)
{
    // The comparison works both ways: a wired id still in the list fails, and so does an unwired
    // id missing from it.
    for (int id = 1; id <= kEffectIdCount; ++id)
        EXPECT_EQ(IsEffectIdWired(id), !listed_unwired(id)) << "effect id " << id;
    // These need a check of their own, since listed_unwired is false for them and the rule above
    // would call them wired.
    for (int id : {0, -1, 738})
        EXPECT_FALSE(IsEffectIdWired(id));
}

TEST_F(EffectSpawner, IdTwoThrowsTwoSmokePuffs)
{
    const float at[3] = {1, 0, 2};
    EXPECT_EQ(SpawnEffectByIdScaled(2, at, 2.0f, nullptr), nullptr);
    ASSERT_EQ(billboards(2), 2u);
    const CBillboard* first = g_vertexMgrs[2]->m_billboards[0];
    EXPECT_FLOAT_EQ(first->m_params.position[1], 0.5f);  // raised by a quarter of the scale
    EXPECT_EQ(first->m_params.color, 0xA0F0F0F0u);
    EXPECT_GE(first->m_params.size[0], 0.8f);
    EXPECT_LE(first->m_params.size[0], 1.2f);
    // No test smoke may appear beside the puffs, which tells the recipe from the default.
    EXPECT_TRUE(live_of<efEffect::CSmokeTest>().empty());
}

TEST_F(EffectSpawner, IdThreeStartsASmokeColumnPartWayIn)
{
    const float at[3] = {0, 1, 0};
    EXPECT_EQ(SpawnEffectByIdUnscaled(3, at), nullptr);
    const auto columns = live_of<efEffect::CSmoke>();
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_DOUBLE_EQ(columns[0]->m_elapsed, 0.4);
    // The given height of 1 plus a rise of 0.25.
    EXPECT_FLOAT_EQ(columns[0]->m_position[1], 1.25f);
    EXPECT_EQ(columns[0]->m_colour, 0xA0F0F0F0u);
    EXPECT_DOUBLE_EQ(columns[0]->m_interval, 0.015);
}

TEST_F(EffectSpawner, EntryPointsFillTheRequest)
{
    const float at[3] = {1, 2, 3};
    const float to[3] = {4, 5, 6};
    const EffectSpawnRequest aimed = ScaledSpawnRequest(7, at, 1.5f, to);
    EXPECT_EQ(aimed.id, 7);
    EXPECT_FLOAT_EQ(aimed.scale, 1.5f);
    EXPECT_FLOAT_EQ(aimed.target[2], 6.0f);
    EXPECT_FLOAT_EQ(aimed.position[1], 2.0f);
    // A null target is allowed and leaves the target at zeros; the fields that the entry point has
    // no argument for are zero too.
    const EffectSpawnRequest plain = ScaledSpawnRequest(7, at, 1.5f, nullptr);
    for (float v : plain.target)
        EXPECT_EQ(v, 0.0f);
    for (float v : plain.rotation)
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(plain.variant, 0);
    EXPECT_EQ(plain.param1, 0.0f);
    EXPECT_EQ(plain.param2, 0.0f);
    EXPECT_EQ(plain.start_time, 0.0);
}

TEST_F(EffectSpawner, TheCallersMaskSwitchDecidesHowTheEffectsUpdate)
{
    const float at[3] = {0, 0, 0};
    // The switch is a global read when an effect is spawned, so it has to be set before the calls
    // it should affect.
    g_effectMask2Spawn = true;
    SpawnEffectByIdUnscaled(0, at);
    SpawnEffectByIdUnscaled(2, at);
    g_effectMask2Spawn = false;
    SpawnEffectByIdUnscaled(738, at);
    const auto smokes = live_of<efEffect::CSmokeTest>();
    ASSERT_EQ(smokes.size(), 2u);
    // Slot order is spawn order here: the first smoke is id 0's, made with the switch on, and the
    // second is id 738's, made with it off. The puffs checked below are id 2's, also made with it
    // on.
    EXPECT_EQ(smokes[0]->m_updateMask, kEffectMaskActor);
    EXPECT_EQ(smokes[1]->m_updateMask, kEffectMaskPlain);
    for (const CBillboard* b : g_vertexMgrs[2]->m_billboards)
        EXPECT_EQ(b->m_updateMask, kEffectMaskActor);
}

} // namespace

namespace {

TEST(EffectSpawnColours, VariantsAndElementSetsFallBackToTheirDefaults)
{
    using namespace effect_spawn;
    EXPECT_EQ(VariantColor(2, 0x64FFFFFFu), 0x646464C8u);
    EXPECT_EQ(VariantColor(6, 0x64FFFFFFu), 0x78643296u);
    // Outside the known variants the second argument comes back unchanged.
    for (int other : {0, 7, -1})
        EXPECT_EQ(VariantColor(other, 0x64FFFFFFu), 0x64FFFFFFu);
    std::uint32_t c1 = 0, c3 = 0, c4 = 0;
    // A null pointer skips that colour, so a caller asks only for those it needs.
    GetElementColorsA(3, &c1, nullptr, &c3, &c4);
    EXPECT_EQ(c1, 0x7864F064u);
    EXPECT_EQ(c3, 0x8C32C832u);
    for (int other : {0, 7}) {
        GetElementColorsB(other, &c1, nullptr, nullptr, &c4);
        EXPECT_EQ(c1, 0x8CC86432u);
        EXPECT_EQ(c4, 0xF0C85032u);
        // Here c1 receives the second colour, not the first; the variable is merely reused.
        GetElementColorsC(other, nullptr, &c1, nullptr, nullptr);
        EXPECT_EQ(c1, 0x506464C8u);
    }
}

} // namespace
