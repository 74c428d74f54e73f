// The rising pillar: its timeline of tubes and streaks, the shared palette of black pillars, the
// cases that lead to it and the star of pillars.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/heal.h"
#include "effect/visual2/upper.h"

#include "effect_engine/vertex_mgr.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>

// The heap blocks the program takes through operator new while a tally is on, by the size asked
// for: what a frame of effects still takes from the heap.
namespace {

constexpr std::size_t kTalliedSizes = 4096;
std::atomic<bool> g_tallyOn{false};
std::atomic<int> g_blocksBySize[kTalliedSizes];

} // namespace

// Out of line, so the compiler pairs no inlined free with a new.
[[gnu::noinline]] void* operator new(std::size_t bytes)
{
    if (g_tallyOn.load(std::memory_order_relaxed) && bytes < kTalliedSizes)
        g_blocksBySize[bytes].fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(bytes ? bytes : 1))
        return block;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
void* operator new[](std::size_t bytes) { return ::operator new(bytes); }
void operator delete[](void* block) noexcept { ::operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { ::operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { ::operator delete(block); }

// The aligned forms (the small-block pool's chunks and its larger requests) are tallied alike.
[[gnu::noinline]] void* operator new(std::size_t bytes, std::align_val_t alignment)
{
    if (g_tallyOn.load(std::memory_order_relaxed) && bytes < kTalliedSizes)
        g_blocksBySize[bytes].fetch_add(1, std::memory_order_relaxed);
    if (void* block = _aligned_malloc(bytes ? bytes : 1, static_cast<std::size_t>(alignment)))
        return block;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* block, std::align_val_t) noexcept { _aligned_free(block); }
void operator delete(void* block, std::size_t, std::align_val_t alignment) noexcept
{
    ::operator delete(block, alignment);
}

namespace {

using namespace effect_test;

class UpperTest : public EffectTest {};

const float kAt[3] = {1.0f, 2.0f, 3.0f};

std::vector<CEffectModel*> tubes()
{
    std::vector<CEffectModel*> found;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        if (auto* m = dynamic_cast<CEffectModel*>(g_effectSlots.entries[i]))
            found.push_back(m);
    return found;
}

std::vector<efEffect::CUpper*> pillars()
{
    std::vector<efEffect::CUpper*> found;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        if (auto* u = dynamic_cast<efEffect::CUpper*>(g_effectSlots.entries[i]))
            found.push_back(u);
    return found;
}

TEST_F(UpperTest, IdFortyOneRisesForThreeTenthsOfASecondAndEndsWithItsSixtiethStreak)
{
    EffectSpawnRequest r;
    r.id = 41;
    std::memcpy(r.position, kAt, sizeof kAt);
    r.scale = 2.0f;
    EXPECT_EQ(SpawnEffectById(r), nullptr);
    auto* pillar = first_effect<efEffect::CUpper>();
    ASSERT_NE(pillar, nullptr);
    EXPECT_EQ(pillar->m_colour, 0xC8C85032u);
    EXPECT_EQ(pillar->m_group, kEffectUpdateOnlyGroup);
    EXPECT_TRUE(played(L"ef064"));
    EXPECT_TRUE(played(L"ef109"));
    EXPECT_TRUE(played(L"ef802"));
    const std::int32_t slot = pillar->m_slot;
    UpdateEffects(0);  // the first update makes nothing
    EXPECT_EQ(live_billboards(5), 0u);
    EXPECT_TRUE(tubes().empty());
    double t = 0;
    while (still_registered(pillar, slot) && t < 1.0) {
        UpdateEffects(1.0 / 60.0);
        t += 1.0 / 60.0;
    }
    EXPECT_NEAR(t, 0.3, 0.02);
    // Sixty streaks (each lives 0.3 s, so the first few are gone) and a tube every 0.05 s.
    EXPECT_GT(live_billboards(5), 50u);
    EXPECT_LE(live_billboards(5), 60u);
    const auto made = tubes();
    ASSERT_GE(made.size(), 4u);
    EXPECT_EQ(made[0]->m_group, 5);
    EXPECT_FLOAT_EQ(made[0]->m_start.scale[1], 8.0f);  // 4 r h
    EXPECT_EQ(made[0]->m_start.lastColor, 0xA0C85032u);  // alpha 0.8 x 200
    EXPECT_EQ(made[0]->m_start.firstColor, 0x00C85032u);  // the top edge starts transparent
}

TEST_F(UpperTest, ALongStepMakesTwoTubesAndTwentyStreaks)
{
    new efEffect::CUpper(kAt, 1.0f, 0xC8C83232u, 1.0f, false, 5);
    UpdateEffects(0);
    UpdateEffects(0.1);
    EXPECT_EQ(tubes().size(), 2u);
    EXPECT_GE(live_billboards(5), 19u);
    EXPECT_LE(live_billboards(5), 20u);
    EXPECT_TRUE(played_sounds().empty());
}

TEST_F(UpperTest, TheStreakLoopStopsAtTheSixtiethStreakInTheMiddleOfAStep)
{
    auto* pillar = new efEffect::CUpper(kAt, 1.0f, 0xC8C83232u, 1.0f, false, 2);
    const std::int32_t slot = pillar->m_slot;
    UpdateEffects(0);
    UpdateEffects(0.5);
    EXPECT_FALSE(still_registered(pillar, slot));
    EXPECT_EQ(live_billboards(2), 60u);
    EXPECT_EQ(tubes().size(), 10u);  // the tubes of the step were made before the streaks
}

TEST_F(UpperTest, HeightFactorZeroCountsAsOne)
{
    auto* flat = new efEffect::CUpper(kAt, 1.0f, 0xC8C83232u, 0.0f, false, 5);
    EXPECT_FLOAT_EQ(flat->m_heightFactor, 1.0f);
    auto* low = new efEffect::CUpper(kAt, 1.0f, 0xC8C83232u, 0.3f, false, 5);
    EXPECT_FLOAT_EQ(low->m_heightFactor, 0.3f);
}

TEST_F(UpperTest, StreaksRiseOutwardAlongTheirFlight)
{
    new efEffect::CUpper(kAt, 2.0f, 0xC8C83232u, 1.0f, false, 5);
    UpdateEffects(0);
    UpdateEffects(0.005);
    const auto streaks = live_billboard_list(5);
    ASSERT_EQ(streaks.size(), 1u);
    auto* s = dynamic_cast<CPrimitive*>(streaks[0]);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->m_params.position[1], kAt[1]);
    const float dx = s->m_params.position[0] - kAt[0], dz = s->m_params.position[2] - kAt[2];
    const float ring = std::sqrt(dx * dx + dz * dz);
    EXPECT_GE(ring, 0.3f * 2.0f - 1e-4f);
    EXPECT_LE(ring, 2.0f + 1e-4f);
    EXPECT_TRUE(s->m_alignToAxis);
    EXPECT_TRUE(s->m_faceCamera);
    EXPECT_GT(s->m_axis[1], 0.0f);
    const float len = std::sqrt(s->m_axis[0] * s->m_axis[0] + s->m_axis[1] * s->m_axis[1] + s->m_axis[2] * s->m_axis[2]);
    EXPECT_NEAR(len, 1.0f, 1e-5f);
}

TEST_F(UpperTest, BlackPillarsOfKindFiveCycleThroughThePaletteAndKindTwoStaysBlack)
{
    new efEffect::CUpper(kAt, 1.0f, 0xC8000000u, 1.0f, false, 5);
    UpdateEffects(0);
    UpdateEffects(0.015);  // three streaks, no tube yet
    const auto streaks = live_billboard_list(5);
    ASSERT_EQ(streaks.size(), 3u);
    EXPECT_EQ(streaks[0]->m_params.color, 0xC8C83232u);
    EXPECT_EQ(streaks[1]->m_params.color, 0xC8C86432u);
    EXPECT_EQ(streaks[2]->m_params.color, 0xC8969632u);
    EXPECT_EQ(g_upperStreakPaletteIndex, 3);
    EXPECT_EQ(g_upperTubePaletteIndex, 0);
    UpdateEffects(0.04);  // the first tube takes the first tube colour, its alpha scaled
    const auto made = tubes();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->m_start.lastColor, 0xA0C83232u);
    EXPECT_EQ(g_upperTubePaletteIndex, 1);

    ResetEffectEngine();
    new efEffect::CUpper(kAt, 1.0f, 0xC8000000u, 1.0f, false, 2);
    UpdateEffects(0);
    UpdateEffects(0.06);
    for (CBillboard* b : live_billboard_list(2))
        EXPECT_EQ(b->m_params.color, 0xC8000000u);
    EXPECT_EQ(tubes().at(0)->m_start.lastColor, 0xA0000000u);
    EXPECT_EQ(g_upperTubePaletteIndex, 1);
}

TEST_F(UpperTest, MovingThePillarMovesItsLaterStreaks)
{
    auto* pillar = new efEffect::CUpper(kAt, 1.0f, 0xC8C83232u, 1.0f, false, 5);
    UpdateEffects(0);
    const float away[3] = {100.0f, 0.0f, 0.0f};
    pillar->SetPosition(away);
    UpdateEffects(0.005);
    ASSERT_EQ(live_billboards(5), 1u);
    EXPECT_GT(live_billboard_list(5)[0]->m_params.position[0], 98.0f);
}

TEST_F(UpperTest, ColouredIdsOnlyWhenAskedAndTheDarkEnchantmentAlways)
{
    for (int id = 354; id <= 358; ++id) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = id;
        r.param1 = 1.0f;
        EXPECT_EQ(SpawnEffectById(r), nullptr);
        EXPECT_EQ(LiveEffectCount(), 0u) << id;
        r.param1 = 0.0f;
        SpawnEffectById(r);
        EXPECT_EQ(count_effects<efEffect::CUpper>(), 1) << id;
    }
    ResetEffectEngine();
    EffectSpawnRequest r;
    r.id = 376;
    r.param1 = 1.0f;
    r.param2 = 0.5f;
    r.scale = 4.0f;
    CEffect* taken = SpawnEffectById(r);
    ASSERT_NE(dynamic_cast<efEffect::CEffectEnchant*>(taken), nullptr);
    EXPECT_EQ(taken->m_slot, -1);  // the caller registers it
    EXPECT_EQ(count_effects<efEffect::CUpper>(), 0);
    delete taken;
    r.param1 = 0.0f;
    taken = SpawnEffectById(r);
    ASSERT_NE(taken, nullptr);
    auto* pillar = first_effect<efEffect::CUpper>();
    ASSERT_NE(pillar, nullptr);
    EXPECT_FLOAT_EQ(pillar->m_heightFactor, 0.5f);
    EXPECT_EQ(pillar->m_colour, 0xC8000000u);
    delete taken;
}

TEST_F(UpperTest, ElementPillarRunsInTheActorsUpdateClass)
{
    EffectSpawnRequest r;
    r.id = 679;
    r.variant = 4;
    r.scale = 3.0f;
    CEffect* taken = SpawnEffectById(r);
    ASSERT_NE(taken, nullptr);
    auto* pillar = first_effect<efEffect::CUpper>();
    ASSERT_NE(pillar, nullptr);
    EXPECT_EQ(pillar->m_colour, 0xC8969632u);
    EXPECT_FLOAT_EQ(pillar->m_heightFactor, 1.0f);
    EXPECT_EQ(pillar->m_updateMask, kEffectMaskActor);
    EXPECT_FALSE(g_effectMask2Spawn);
    delete taken;
}

TEST_F(UpperTest, TripleRowsAreDelayedPairs)
{
    SpawnUpperTriple(kAt, 1.0f);
    const std::vector<efEffect::CUpper*> made = pillars();
    ASSERT_EQ(made.size(), 6u);
    EXPECT_EQ(made[0]->m_colour, 0xC8000000u);
    EXPECT_EQ(made[1]->m_colour, 0xC8C85032u);
    EXPECT_DOUBLE_EQ(made[5]->m_elapsed, -0.6);
    EXPECT_EQ(made[5]->m_kind, 2);
    EXPECT_TRUE(played(L"ef026"));
    EXPECT_FALSE(played(L"ef064"));
}

TEST_F(UpperTest, ThePentagramHasFiftyFiveStarAndOneHundredTwoRingPillars)
{
    SpawnUpperPentagram(kAt, 1.0f);
    const std::vector<efEffect::CUpper*> made = pillars();
    ASSERT_EQ(made.size(), 157u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(made[i]->m_position[0], kAt[0]);
        EXPECT_DOUBLE_EQ(made[i]->m_elapsed, 0.0);
    }
    EXPECT_EQ(made[0]->m_colour, 0xC8C83232u);      // the star's centre
    EXPECT_EQ(made[50]->m_colour, 0xC8C85032u);     // its tips
    EXPECT_EQ(made[55]->m_colour, 0xC8C83232u);     // the ring starts red
    EXPECT_EQ(made[156]->m_colour, 0xC832C832u);    // and ends green
    EXPECT_DOUBLE_EQ(made[156]->m_elapsed, -2.0);
    ASSERT_EQ(live_billboards(5), 1u);                // the magic circle
    EXPECT_FLOAT_EQ(live_billboard_list(5)[0]->m_params.size[0], 16.0f);
}

// A battle casts the star again after the one before has ended: the tubes of the first cast
// leave their buffers to those of the next, up to every tube the star holds at once, so the second
// cast makes no buffer of its own; the release at the battle's end gives every one of them back.
// While it lives the test device's buffers answer whose they are, so ended meshes keep theirs.
struct answering_buffers_t {
    explicit answering_buffers_t(IDirect3DDevice9* device)
    {
        memory_vertex_buffer_t::owner() = device;
        memory_index_buffer_t::owner() = device;
    }
    ~answering_buffers_t()
    {
        memory_vertex_buffer_t::owner() = nullptr;
        memory_index_buffer_t::owner() = nullptr;
    }
    answering_buffers_t(const answering_buffers_t&) = delete;
    answering_buffers_t& operator=(const answering_buffers_t&) = delete;
};

// Casts the star and plays it to its end.
void play_star_to_its_end()
{
    SpawnUpperPentagram(kAt, 1.0f);
    UpdateEffects(0.0);
    for (int frame = 0; frame < 600 && LiveEffectCount() > 0; ++frame)
        UpdateEffects(1.0 / 60);
    EXPECT_EQ(LiveEffectCount(), 0u);
}

// The buffers name either the device the effects draw with or another one behind it: a wrapping
// device (a recording of the draws) makes the buffers of the device it wraps, and those name that
// device as theirs; the tubes made through the wrapper keep theirs for the next cast all the same.
TEST_F(UpperTest, TheStarCastAgainReusesTheFirstCastsTubeBuffersAndTheReleaseGivesThemBack)
{
    effect_device_t wrapped;
    const struct {
        const char* what;
        IDirect3DDevice9* named;
    } cases[] = {{"the effects' device", EffectDevice()}, {"the device behind a wrapper", &wrapped}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const answering_buffers_t answering(c.named);
        const int vertices_before = memory_vertex_buffer_t::live(), indices_before = memory_index_buffer_t::live();
        // Casts the star and plays it to its end; the most tubes alive at once.
        auto cast = [] {
            SpawnUpperPentagram(kAt, 1.0f);
            UpdateEffects(0.0);
            std::size_t most = 0;
            for (int frame = 0; frame < 600 && LiveEffectCount() > 0; ++frame) {
                UpdateEffects(1.0 / 60);
                most = std::max(most, tubes().size());
            }
            EXPECT_EQ(LiveEffectCount(), 0u);
            return most;
        };
        const int made_before = memory_vertex_buffer_t::made();
        const std::size_t most = cast();
        ASSERT_GT(most, 200u);
        EXPECT_GE(memory_vertex_buffer_t::made() - made_before, int(most));
        const int vertices_made = memory_vertex_buffer_t::made(), indices_made = memory_index_buffer_t::made();
        EXPECT_GT(cast(), 200u);
        EXPECT_EQ(memory_vertex_buffer_t::made(), vertices_made);
        EXPECT_EQ(memory_index_buffer_t::made(), indices_made);
        EXPECT_GT(memory_vertex_buffer_t::live(), vertices_before);
        ReleaseAllEffects();
        EXPECT_EQ(memory_vertex_buffer_t::live(), vertices_before);
        EXPECT_EQ(memory_index_buffer_t::live(), indices_before);
    }
}

// The star's peak frames when it is cast again make some hundred streaks and twenty tubes a frame,
// and end as many: none of their objects, meshes or meshes' vertices takes a block of the heap
// (the blocks of the pieces the first cast ended serve them), and the streaks' manager starts
// with the lists the first cast's manager grew.
TEST_F(UpperTest, TheStarCastAgainTakesNoHeapBlockForItsStreaksTubesAndMeshes)
{
    const answering_buffers_t answering(EffectDevice());
    play_star_to_its_end();
    SpawnUpperPentagram(kAt, 1.0f);
    UpdateEffects(0.0);
    ASSERT_NE(g_vertexMgrs[5], nullptr);
    EXPECT_GT(g_vertexMgrs[5]->m_billboards.capacity(), 1000u);
    for (int frame = 0; frame < 15; ++frame)
        UpdateEffects(1.0 / 60);
    const std::size_t tubes_before = tubes().size();
    for (std::atomic<int>& count : g_blocksBySize)
        count = 0;
    g_tallyOn = true;
    for (int frame = 0; frame < 10; ++frame)
        UpdateEffects(1.0 / 60);
    g_tallyOn = false;
    const std::vector<CEffectModel*> now = tubes();
    ASSERT_GT(now.size(), tubes_before);
    ASSERT_GT(live_billboards(5), 1000u);
    const std::size_t vertex_bytes = now.back()->m_model.VertexCount() * sizeof(EffectMeshVertex);
    ASSERT_GT(vertex_bytes, 0u);
    for (std::size_t size : {sizeof(CPrimitive), sizeof(CEffectModel), sizeof(EffectMesh), vertex_bytes})
        EXPECT_EQ(g_blocksBySize[size].load(), 0) << size << " bytes";
}

// The lists the streaks' manager grew are kept for the next one only until the release of every
// effect, which gives them back with the rest of the scene's effects.
TEST_F(UpperTest, TheStreakManagersListsKeptForTheNextCastGoWithTheRelease)
{
    play_star_to_its_end();
    ReleaseAllEffects();
    SpawnUpperPentagram(kAt, 1.0f);
    UpdateEffects(0.0);
    ASSERT_NE(g_vertexMgrs[5], nullptr);
    EXPECT_LT(g_vertexMgrs[5]->m_billboards.capacity(), 16u);
}

} // namespace
