// The spawner's effects built in place (the planet spark, the fire breaths) and its cut-ins, which
// it hands back to the caller.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_spawn/spawn_effect.h"
#include "effect/visual/cut_in.h"
#include "effect/visual/fire.h"
#include "effect/visual/thunder_beam.h"

#include <cmath>
#include <vector>

namespace {

using effect_test::EffectTest;

// Spawns effects by id through SpawnEffectById and checks the objects that are then live, as well
// as the pointer that comes back. Each pass fills a request, spawns it, then collects the live
// effects of one class and compares their fields with a table row. Passes in a loop start with
// ResetEffectEngine, because the counts would otherwise include effects from the pass before. Who
// holds the result differs: fire breaths return null, the spark returns an effect outside the slot
// table, and still cut-ins are both returned and in the table.
class InPlaceSpawns : public EffectTest {
protected:
    template <class T> std::vector<T*> live_of() const { return effect_test::all_effects_of<T>(); }
    // Searches by pointer identity over the first count entries of the slot table, so it tells
    // whether this very object is registered, not whether one of its class is.
    static bool in_slots(const CEffect* effect)
    {
        for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
            if (g_effectSlots.entries[i] == effect)
                return true;
        return false;
    }
};

TEST_F(InPlaceSpawns, FireBreathSegmentsFollowTheDurationOneEvery02Seconds)
{
    // One segment per 0.2 seconds of duration, kept between 1 and 1000: 0.6 gives 3 and 1.0 gives
    // 5, while 0.1, a negative or a non-number still gives one. The 1.0e9 row keeps the upper
    // limit from being lost.
    struct case_t {
        float duration;
        int segments;
    } cases[] = {{0.0f, 1}, {0.1f, 1}, {1.0f, 5}, {0.6f, 3}, {-3.0f, 1}, {std::nanf(""), 1}, {1.0e9f, 1000}};
    for (const auto& c : cases) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = 220;
        r.target[0] = 30.0f;
        r.target[2] = 40.0f;
        r.scale = 2.0f;
        r.param1 = c.duration;
        EXPECT_EQ(SpawnEffectById(r), nullptr) << c.duration;
        const auto rays = live_of<efEffect::CFireBreath>();
        ASSERT_EQ(rays.size(), std::size_t(c.segments)) << c.duration;
        for (std::size_t i = 0; i < rays.size() && i < 5; ++i) {
            // A negative elapsed time is a wait before the start, so segment 3 begins 0.6 seconds
            // after segment 0.
            EXPECT_DOUBLE_EQ(rays[i]->m_elapsed, -0.2 * double(i)) << c.duration;
            // The target offsets 30 and 40 make a distance of 50, and 50 / 100 is 0.5 seconds, the
            // same for each segment.
            EXPECT_DOUBLE_EQ(rays[i]->m_lifetime, 0.5) << "50 units at 100 a second";
            EXPECT_FLOAT_EQ(rays[i]->m_end[2], 40.0f);
            EXPECT_FLOAT_EQ(rays[i]->m_size, 2.0f);
            EXPECT_TRUE(rays[i]->m_smokeParticles);
            EXPECT_EQ(rays[i]->m_group, kEffectUpdateOnlyGroup);
        }
    }
}

TEST_F(InPlaceSpawns, FireBreathColoursByIdAndItsTwoSounds)
{
    const std::uint32_t colours[] = {0xC8C85032u, 0xC86464C8u, 0xC8969632u, 0xC832C832u};
    for (int id = 220; id <= 223; ++id) {
        ResetEffectEngine();
        // Sounds are recorded apart from the live effects; clearing them makes each id prove its
        // own two sounds.
        effect_test::played_sounds().clear();
        EffectSpawnRequest r;
        r.id = id;
        SpawnEffectById(r);
        const auto rays = live_of<efEffect::CFireBreath>();
        ASSERT_EQ(rays.size(), 1u) << id;
        EXPECT_EQ(rays[0]->m_colour, colours[id - 220]) << id;
        EXPECT_TRUE(effect_test::played(L"ef064")) << id;
        EXPECT_TRUE(effect_test::played(L"ef063")) << id;
    }
}

TEST_F(InPlaceSpawns, ThePlanetSparkHangsOverTheCameraTargetAndComesBackUnregistered)
{
    // The camera looks at (2, 3, 0). The spark must take x and y from there, not the 9 and 0 of
    // the request, so the two points are kept apart on purpose.
    SetEffectFallbackCamera(MakeEffectCamera({0, 5, -20}, {2, 3, 0}, 0.78539819f, 1280, 720, 1.0f, 1000.0f));
    EffectSpawnRequest r;
    r.id = 109;
    r.position[0] = 9.0f;
    r.position[2] = 7.0f;
    r.start_time = -0.5;
    CEffect* effect = SpawnEffectById(r);
    auto* spark = dynamic_cast<efEffect::CPlanetThunderSpark*>(effect);
    ASSERT_NE(spark, nullptr);
    EXPECT_FALSE(in_slots(spark)) << "its caller registers it";
    EXPECT_FLOAT_EQ(spark->m_position[0], 2.0f);
    EXPECT_FLOAT_EQ(spark->m_position[1], 3.0f);
    EXPECT_FLOAT_EQ(spark->m_position[2], 6.0f);
    EXPECT_DOUBLE_EQ(spark->m_elapsed, -0.5);
    EXPECT_EQ(spark->m_count, 1);
    EXPECT_EQ(live_of<efEffect::CThunderBeam>().size(), 1u);
    // The spark is not in the slot table, so the test still owns it and has to delete it.
    delete spark;
}

TEST_F(InPlaceSpawns, StillCutInsComeBackToTheirCallerAndTheSweepStaysInTheTable)
{
    // For 410, 612 and 678, param1 is the two-digit number and param2 picks the letter from a: 12
    // and 1 give cutin12b, 7 and 0 give cutin07a. A yaw below zero mirrors the picture; zero does
    // not.
    struct case_t {
        int id;
        float param1, param2, yaw;
        const char* picture;
        bool mirrored;
    } cases[] = {
        {410, 12.0f, 1.0f, 0.5f, "cutin12b", false}, {612, 7.0f, 0.0f, -1.0f, "cutin07a", true},
        {561, 0.0f, 0.0f, 0.0f, "cut010", false},    {562, 0.0f, 0.0f, -2.0f, "cut020", true},
        {563, 31.0f, 0.0f, 0.0f, "cut031", false},   {678, 42.0f, 2.0f, 0.0f, "cutin42c", false},
    };
    for (const auto& c : cases) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = c.id;
        r.scale = 1.5f;
        r.param1 = c.param1;
        r.param2 = c.param2;
        r.rotation[0] = c.yaw;
        CEffect* back = SpawnEffectById(r);
        const auto made = live_of<efEffect::CCutIn>();
        ASSERT_EQ(made.size(), 1u) << c.id;
        auto* cut = made[0];
        // The sweep ends itself; a still cut-in is its caller's to take off.
        EXPECT_EQ(back, c.id == 561 ? nullptr : cut) << c.id;
        EXPECT_TRUE(in_slots(cut)) << c.id;
        // Looks for the picture name anywhere in the stored name, so what surrounds it is left
        // open.
        EXPECT_NE(cut->m_names[0].find(c.picture), std::string::npos) << c.id << " " << cut->m_names[0];
        EXPECT_EQ(cut->m_mirrored, c.mirrored) << c.id;
        EXPECT_FLOAT_EQ(cut->m_opacity, 1.0f) << c.id;
        if (c.id != 561) {
            EXPECT_FLOAT_EQ(cut->m_scaleA[0][0], 1.5f) << c.id;
        }
    }
}

} // namespace
