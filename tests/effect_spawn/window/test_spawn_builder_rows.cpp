// The spawner's rows of builders: what the new rows hand back, id 685's storm of volts, the
// volleys' bolts, the chant of id 670 and the blast of id 692.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/effect_sound.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/arrow.h"
#include "effect/visual/black_hole.h"
#include "effect/visual/combo.h"
#include "effect/visual/smoke.h"

#include <cmath>
#include <set>

namespace {

// Spawns effects by id and checks which rows hand back an effect, then looks closely at the pieces
// a few of them make. A request carries position, target, scale and two parameters whose meaning
// depends on the row, so each test fills in the ones its rows read. An effect that comes back may
// not be registered yet, and then the caller has to register or delete it. Loops over ids reset
// the engine before each spawn, which keeps one row's effects out of the next row's counts.
class SpawnBuilderRows : public effect_test::EffectTest {};

TEST_F(SpawnBuilderRows, RowsThatKeepAnEffectHandItBackAndTheOthersReturnNull)
{
    // The rows wired with the one-class and builder families: those marked to return their effect.
    const std::set<int> returning = {101, 104, 105, 106, 111, 114, 115, 116, 117, 118, 119, 120, 121, 122,
                                     123, 124, 130, 131, 135, 137, 147, 160, 162, 217, 218, 670};
    const int others[] = {36, 49, 59, 60, 73, 95, 144, 219, 246, 276, 324, 340, 345, 346, 386, 388, 463, 466,
                          485, 492, 497, 515, 517, 519, 531, 536, 539, 542, 548, 569, 574, 578, 579, 584, 589,
                          598, 605, 609, 674, 675, 677, 685, 692, 695, 696, 697, 702, 705, 707};
    // Gives every id the same request, with a target, a rotation and both parameters set, so that
    // rows which aim or time themselves have something to read.
    auto spawn = [](int id) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = id;
        r.target[0] = 8.0f;
        r.rotation[0] = 1.0f;
        r.param1 = 0.5f;
        r.param2 = -1.0f;
        return SpawnEffectById(r);
    };
    for (int id : returning) {
        CEffect* made = spawn(id);
        ASSERT_NE(made, nullptr) << id;
        // Some rows return an effect that the engine does not hold yet. Registering it hands it
        // over; otherwise nothing here would delete it.
        if (!(made->m_flags & EFFECT_REGISTERED))
            made->Register(1);
    }
    // EXPECT lets the loop go on, so one run lists every id that breaks the rule.
    for (int id : others)
        EXPECT_EQ(spawn(id), nullptr) << id;
}

TEST_F(SpawnBuilderRows, IdSixEightyFiveStrikesSixteenVoltsAroundThePointEachWithItsOwnCracks)
{
    EffectSpawnRequest r;
    r.id = 685;
    r.scale = 2.0f;
    r.param1 = 0.3f;
    r.position[0] = 4.0f;
    EXPECT_EQ(SpawnEffectById(r), nullptr);
    const auto volts = effect_test::all_effects_of<efEffect::CThunderVolt>();
    ASSERT_EQ(volts.size(), 16u);
    std::set<double> starts;
    for (const efEffect::CThunderVolt* v : volts) {
        // Distance is measured on the ground plane from the request's x of 4; height is checked on
        // its own below.
        EXPECT_LE(std::hypot(v->m_position[0] - 4.0f, v->m_position[2]), 10.0f + 1e-4f);
        EXPECT_FLOAT_EQ(v->m_position[1], 0.0f);
        // Each strikes param1 and up to 1.2 s late, its pieces with it.
        EXPECT_GE(v->m_chargeTime, static_cast<double>(0.3f));
        EXPECT_LT(v->m_chargeTime, static_cast<double>(0.3f) + 1.2);
        // A set keeps distinct values, so a size above 1 shows that the volts do not share one
        // moment.
        starts.insert(v->m_chargeTime);
    }
    EXPECT_GT(starts.size(), 1u) << "the volts strike at different moments";
    int late_cracks = 0;
    // A delayed sound is a live effect with a negative elapsed time, so negating it gives the
    // wait. The waits must fall in the same range as the volts' charge times, one crack for each
    // of the 16 volts.
    for (const CSoundEffect* s : effect_test::all_effects_of<CSoundEffect>())
        if (s->m_name == L"ef933") {
            ++late_cracks;
            EXPECT_GE(-s->m_elapsed, static_cast<double>(0.3f) - 1e-9);
            EXPECT_LT(-s->m_elapsed, 1.2 + static_cast<double>(0.3f));
        }
    EXPECT_EQ(late_cracks, 16);
}

TEST_F(SpawnBuilderRows, VolleysShootBoltsOnlyWhereTheRowReadsParamTwo)
{
    const struct {
        int id;
        float param2;
        std::uint8_t bolt;
    } cases[] = {{73, 1.0f, 1}, {73, 0.0f, 0}, {75, 1.0f, 1}, {241, 1.0f, 0}, {280, 1.0f, 0}, {333, 1.0f, 0}};
    for (const auto& c : cases) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = c.id;
        r.target[0] = 10.0f;
        r.param1 = 0.5f;
        r.param2 = c.param2;
        EXPECT_EQ(SpawnEffectById(r), nullptr);
        const auto arrows = effect_test::all_effects_of<efEffect::CArrow>();
        ASSERT_EQ(arrows.size(), 1u) << c.id;
        EXPECT_EQ(arrows[0]->m_bolt, c.bolt) << c.id << " param2 " << c.param2;
    }
    // These rows shoot a bolt although param2 is left unset. Id 277 differs from the other two in
    // its hit level, 3 instead of 2.
    for (const int id : {276, 277, 598}) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = id;
        r.target[0] = 10.0f;
        r.param1 = 0.5f;
        SpawnEffectById(r);
        const auto arrows = effect_test::all_effects_of<efEffect::CArrow>();
        ASSERT_EQ(arrows.size(), 1u) << id;
        EXPECT_EQ(arrows[0]->m_bolt, 1) << id;
        EXPECT_EQ(arrows[0]->m_hitLevel, id == 277 ? 3 : 2) << id;
    }
}

TEST_F(SpawnBuilderRows, TheChantOfIdSixSeventyLastsParamOneInTheVariantsColours)
{
    EffectSpawnRequest r;
    r.id = 670;
    r.variant = 3;
    r.param1 = 2.5f;
    auto* aria = dynamic_cast<efEffect::CAria*>(SpawnEffectById(r));
    ASSERT_NE(aria, nullptr);
    EXPECT_DOUBLE_EQ(aria->m_duration, 2.5);
    EXPECT_EQ(aria->m_colour1, 0x64F064u);
    r.variant = 99;
    // NaN is no usable duration, so the row falls back to 1.2f. The first chant is still alive
    // here, which is why the test looks at the returned pointer and not at a count.
    r.param1 = std::nanf("");
    aria = dynamic_cast<efEffect::CAria*>(SpawnEffectById(r));
    ASSERT_NE(aria, nullptr);
    EXPECT_DOUBLE_EQ(aria->m_duration, static_cast<double>(1.2f));
}

TEST_F(SpawnBuilderRows, TheBlastOfIdSixNinetyTwoRingsThreeExplosions)
{
    const float at[3] = {0, 0, 0};
    EXPECT_EQ(SpawnEffectByIdScaled(692, at, 4.0f, nullptr), nullptr);
    const auto rings = effect_test::all_effects_of<efEffect::CExplode>();
    // The count is asserted first, since an empty list would let the colour loop pass without
    // checking anything.
    ASSERT_EQ(rings.size(), 3u);
    for (const efEffect::CExplode* e : rings)
        EXPECT_EQ(e->m_colour, 0x8CC85032u);
    for (const wchar_t* name : {L"ef073", L"ef060", L"ef061"})
        EXPECT_TRUE(effect_test::played(name));
}

} // namespace
