// The spawner by effect id: the default test smoke, the wired recipes, the entry points and the
// list of ids that have no recipe yet.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/billboard.h"
#include "effect_engine/vertex_mgr.h"
#include "effect_spawn/spawn_colours.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/arrow.h"
#include "effect/visual/combo.h"
#include "effect/visual/crush.h"
#include "effect/visual/heal.h"
#include "effect/visual/markers.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual/slash.h"
#include "effect/visual/smoke.h"
#include "effect/visual/status.h"
#include "effect/visual/upper_hit.h"
#include "effect/visual2/smoke_test.h"

#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using effect_test::EffectTest;

// Sends ids through the spawner's entry points and checks the effects, sprites, colours and sounds
// each one leaves, from single recipes up to a sweep over the whole table. Effects are looked up
// by type among the live ones, and sprites through the managers for each kind. Ownership follows
// the registered flag: the engine deletes registered effects, while a returned effect without the
// flag belongs to the caller, so the tests register or delete it. The engine, the played sounds,
// the spawn mask and the random state are all global and are reset or restored wherever a result
// depends on them.
class EffectSpawner : public EffectTest {
protected:
    void SetUp() override
    {
        // Overriding SetUp replaces the base version, so it has to be called here for the engine
        // to be prepared.
        EffectTest::SetUp();
        ResetEffectSpawnLog();
    }

    template <class T> std::vector<T*> live_of() const { return effect_test::all_effects_of<T>(); }
    // The manager of a kind can be null, which counts as no sprites.
    static std::uint32_t billboards(int kind) { return g_vertexMgrs[kind] ? g_vertexMgrs[kind]->LiveCount() : 0; }
    // The id at the origin at scale 2 on a fresh engine with no sounds played yet; what it returned.
    static CEffect* spawn_fresh(int id)
    {
        ResetEffectEngine();
        // The sound list is cleared separately from the engine, so that a later played() check
        // cannot be met by an earlier id's sound.
        effect_test::played_sounds().clear();
        const float at[3] = {0, 0, 0};
        return SpawnEffectByIdScaled(id, at, 2.0f, nullptr);
    }
};

// Ids that have no recipe yet, as inclusive ranges. A recipe that lands takes its id out of here.
const std::vector<std::pair<int, int>> kUnwiredIds = {};

// Both ends of a range count as listed. With an empty list the answer is false for every id.
bool listed_unwired(int id)
{
    for (const auto& [first, last] : kUnwiredIds)
        if (id >= first && id <= last)
            return true;
    return false;
}

TEST_F(EffectSpawner, IdsWithoutARecipeMakeOneTestSmokeAndReturnNull)
{
    // The first five ids lie outside the table, with the extremes of int to catch a bad index.
    // 110, 112 and 113 lie inside it and still produce the test smoke.
    for (int id : {0, -1, 738, INT_MIN, INT_MAX, 110, 112, 113}) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = id;
        r.position[0] = 3;
        r.position[1] = 1;
        r.scale = 2.5f;
        EXPECT_EQ(SpawnEffectById(r), nullptr) << id;
        const auto smokes = live_of<efEffect::CSmokeTest>();
        ASSERT_EQ(smokes.size(), 1u) << id;
        // No update has run, so the smoke has made no puffs yet and is the one live effect.
        EXPECT_EQ(LiveEffectCount(), 1u) << id;
        EXPECT_FLOAT_EQ(smokes[0]->m_position[0], 3.0f);
        EXPECT_FLOAT_EQ(smokes[0]->m_scale, 2.5f);
        EXPECT_EQ(smokes[0]->m_group, kEffectUpdateOnlyGroup);
    }
}

TEST_F(EffectSpawner, TheUnwiredListMatchesTheTable)
{
    // The comparison works in both directions: it fails for a wired id that is still listed and
    // for an unwired id that is not. Adding or removing a recipe therefore means changing the list
    // as well.
    for (int id = 1; id <= kEffectIdCount; ++id)
        EXPECT_EQ(IsEffectIdWired(id), !listed_unwired(id)) << "effect id " << id;
    // Ids outside the table must give false and not read beyond it.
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
    // The size is drawn at random, so the test accepts 0.8 to 1.2 at scale 2.
    EXPECT_GE(first->m_params.size[0], 0.8f);
    EXPECT_LE(first->m_params.size[0], 1.2f);
    EXPECT_TRUE(live_of<efEffect::CSmokeTest>().empty());
}

TEST_F(EffectSpawner, IdThreeStartsASmokeColumnPartWayIn)
{
    const float at[3] = {0, 1, 0};
    EXPECT_EQ(SpawnEffectByIdUnscaled(3, at), nullptr);
    const auto columns = live_of<efEffect::CSmoke>();
    ASSERT_EQ(columns.size(), 1u);
    // The column starts with 0.4 s already elapsed, so it skips the early part of its run.
    EXPECT_DOUBLE_EQ(columns[0]->m_elapsed, 0.4);
    // The unscaled entry point acts as scale 1: the given height of 1 plus a quarter of the scale
    // makes 1.25.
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
    // A null target has to come out as zeros. The fields that this entry point does not take are
    // checked too, because recipes read them from every request.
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
    // The switch is a global read at spawn time, so it affects the spawns that follow and not
    // those already made.
    g_effectMask2Spawn = true;
    SpawnEffectByIdUnscaled(0, at);
    SpawnEffectByIdUnscaled(2, at);
    // Switched off again for the third spawn, and so that the setting does not leak into later
    // tests.
    g_effectMask2Spawn = false;
    SpawnEffectByIdUnscaled(738, at);
    const auto smokes = live_of<efEffect::CSmokeTest>();
    ASSERT_EQ(smokes.size(), 2u);
    // The smokes come in spawn order: the first is from id 0 with the switch on, the second from
    // id 738 with it off.
    EXPECT_EQ(smokes[0]->m_updateMask, kEffectMaskActor);
    EXPECT_EQ(smokes[1]->m_updateMask, kEffectMaskPlain);
    // Sprites carry a mask of their own, so the two puffs of id 2 must have taken the actor mask
    // as well.
    for (const CBillboard* b : g_vertexMgrs[2]->m_billboards)
        EXPECT_EQ(b->m_updateMask, kEffectMaskActor);
}

TEST_F(EffectSpawner, SingleShotsFlyFromThePositionToTheTarget)
{
    struct case_t {
        int id;
        int hit;
        std::uint8_t bolt;
    };
    // The ids share one shot recipe and differ in hit level and in whether the shot is a bolt; the
    // values checked below that do not come from the case are common to all seven.
    for (const case_t c : {case_t{78, 1, 0}, case_t{79, 2, 0}, case_t{80, 3, 0}, case_t{249, 2, 0},
                           case_t{275, 1, 1}, case_t{383, 3, 0}, case_t{610, 1, 1}}) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = c.id;
        r.position[0] = -5.0f;
        r.target[0] = 5.0f;
        r.scale = 2.0f;
        r.param1 = 0.4f;  // flight time
        r.param2 = 3.0f;  // arc height
        EXPECT_EQ(SpawnEffectById(r), nullptr) << c.id;
        const auto arrows = live_of<efEffect::CArrow>();
        ASSERT_EQ(arrows.size(), 1u) << c.id;
        EXPECT_EQ(arrows[0]->m_hitLevel, c.hit) << c.id;
        EXPECT_EQ(arrows[0]->m_bolt, c.bolt) << c.id;
        EXPECT_EQ(arrows[0]->m_sparkImpact, 0);
        EXPECT_DOUBLE_EQ(arrows[0]->m_duration, static_cast<double>(0.4f));
        // The flight starts and ends at height 0, so the middle point's height is the arc height
        // itself.
        EXPECT_FLOAT_EQ(arrows[0]->m_middle[1], 3.0f);
        EXPECT_FLOAT_EQ(arrows[0]->m_target[0], 5.0f);
        EXPECT_FLOAT_EQ(arrows[0]->m_size, 2.0f);
    }
}

TEST_F(EffectSpawner, LastingHealsAndAriasAreReturned)
{
    const float at[3] = {0, 0, 0};
    CEffect* heal = SpawnEffectByIdUnscaled(285, at);
    ASSERT_NE(dynamic_cast<efEffect::CSimpleHeal*>(heal), nullptr);
    // The flag is clear, so the engine will not free this heal and the test deletes it below.
    EXPECT_EQ(heal->m_flags & EFFECT_REGISTERED, 0u) << "its caller registers it";
    const auto* simple = static_cast<efEffect::CSimpleHeal*>(heal);
    EXPECT_EQ(simple->m_rgb, 0x5050F0u);
    EXPECT_EQ(simple->m_alpha, 200);
    EXPECT_EQ(simple->m_flashCount, 2);
    delete heal;
    for (int id : {133, 336}) {
        EffectSpawnRequest r;
        r.id = id;
        // Set to 3 to show that these two ids ignore it: the duration stays 1.2. Id 670, in
        // contrast, takes its duration from param1.
        r.param1 = 3.0f;
        auto* aria = dynamic_cast<efEffect::CAria*>(SpawnEffectById(r));
        ASSERT_NE(aria, nullptr) << id;
        EXPECT_NE(aria->m_flags & EFFECT_REGISTERED, 0u);
        EXPECT_EQ(aria->m_colour1, 0x64F064u);
        EXPECT_DOUBLE_EQ(aria->m_duration, 1.2);
    }
}

TEST_F(EffectSpawner, IdOneRingsExplosionPuffsOutToTheScale)
{
    const float at[3] = {0, 0, 0};
    EXPECT_EQ(SpawnEffectByIdScaled(1, at, 10.0f, nullptr), nullptr);
    const auto explosions = live_of<efEffect::CExplode>();
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(explosions[0]->m_colour, 0x8CC85032u);
    // The end radius is the scale itself, while the puffs shrink with the scale until they reach a
    // floor: 3.0 at scale 10 and 1.3 at scale 1.
    EXPECT_FLOAT_EQ(explosions[0]->m_endRadius, 10.0f);
    EXPECT_FLOAT_EQ(explosions[0]->m_puffSize, 3.0f);
    EXPECT_FALSE(explosions[0]->m_threeD);
    EXPECT_DOUBLE_EQ(explosions[0]->m_duration, 0.800000011920929);
    // A small explosion keeps its puffs at 1.3.
    ResetEffectEngine();
    EXPECT_EQ(SpawnEffectByIdScaled(1, at, 1.0f, nullptr), nullptr);
    ASSERT_EQ(live_of<efEffect::CExplode>().size(), 1u);
    EXPECT_FLOAT_EQ(live_of<efEffect::CExplode>()[0]->m_puffSize, 1.3f);
}

TEST_F(EffectSpawner, IdSixPulsesTwiceInTheVariantsColourWhateverTheScale)
{
    const struct {
        int variant;
        std::uint32_t ring;
    } cases[] = {{0, 0x64FFFFFFu}, {3, 0x64C86432u}, {7, 0x64FFFFFFu}};
    // A negative value marks the size as not yet known; the first case fills it in and the others
    // must match it exactly.
    float first_size = -1.0f;
    for (const auto& c : cases) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = 6;
        r.scale = c.variant == 3 ? 9.0f : 1.0f;
        r.variant = c.variant;
        EXPECT_EQ(SpawnEffectById(r), nullptr);
        ASSERT_NE(g_vertexMgrs[5], nullptr);
        std::vector<const CBillboard*> made;
        // Entries of the sprite list can be null, so they are filtered out before anything is
        // counted or indexed.
        for (const CBillboard* b : g_vertexMgrs[5]->m_billboards)
            if (b)
                made.push_back(b);
        ASSERT_EQ(made.size(), 6u) << c.variant;
        // Rings in the pulses' order, 0.08 s apart within a pulse and 0.1 s between pulses.
        const double ring_delays[4] = {0.0, -0.08, -0.1, -0.18};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(made[size_t(i)]->m_params.color, c.ring) << c.variant << " ring " << i;
            EXPECT_NEAR(made[size_t(i)]->m_elapsed, ring_delays[i], 1e-12) << c.variant << " ring " << i;
        }
        // The two sprites after the rings, one for each pulse, stay white whatever the variant;
        // the second waits 0.1 s like its pulse.
        EXPECT_EQ(made[4]->m_params.color, 0x64FFFFFFu);
        EXPECT_NEAR(made[5]->m_elapsed, -0.1, 1e-12);
        // The scale (9 with variant 3, else 1) changes nothing.
        if (first_size < 0)
            first_size = made[0]->m_params.size[0];
        EXPECT_EQ(made[0]->m_params.size[0], first_size) << c.variant;
        const auto gathers = live_of<efEffect::CConcentrate>();
        // Each pulse also brings one gathering effect, and the later one carries the same 0.1 s
        // delay.
        ASSERT_EQ(gathers.size(), 2u);
        EXPECT_EQ(gathers[0]->m_colour, 0x786464C8u);
        EXPECT_FLOAT_EQ(gathers[0]->m_length, 40.0f);
        EXPECT_DOUBLE_EQ(gathers[1]->m_elapsed, -0.1);
    }
}

TEST_F(EffectSpawner, ComboStreamIdsMakeTwoBurstsAStreamAndTheirSounds)
{
    const struct {
        int id;
        std::uint32_t first[2], second[2];
    } cases[] = {
        {7, {0x64C85050u, 0x78C83232u}, {0x64000000u, 0x78000000u}},
        {8, {0x643232C8u, 0x783232C8u}, {0x32FFFFFFu, 0x3CFFFFFFu}},
        {10, {0x64C85050u, 0x78C83232u}, {0x64C86432u, 0x78502814u}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(spawn_fresh(c.id), nullptr);
        const auto combos = live_of<efEffect::CCombo>();
        // The two bursts are told apart by their order, so the colour pairs below also fix which
        // one is made first.
        ASSERT_EQ(combos.size(), 2u) << c.id;
        EXPECT_EQ(combos[0]->m_colour1, c.first[0]) << c.id;
        EXPECT_EQ(combos[0]->m_colour2, c.first[1]) << c.id;
        EXPECT_EQ(combos[1]->m_colour1, c.second[0]) << c.id;
        EXPECT_EQ(combos[1]->m_colour2, c.second[1]) << c.id;
        // The bursts themselves have no sprites of this kind at spawn, otherwise the count would
        // be above 30.
        EXPECT_EQ(billboards(5), 30u) << c.id;  // one stream of thirty balls
        EXPECT_TRUE(effect_test::played(L"ef082")) << c.id;
        EXPECT_TRUE(effect_test::played(L"ef109")) << c.id;
    }
}

TEST_F(EffectSpawner, IdNineTurnsTwoMagicSquaresApartOverThreeStreams)
{
    EXPECT_EQ(spawn_fresh(9), nullptr);
    const auto squares = live_of<efEffect::CMagicSquare>();
    ASSERT_EQ(squares.size(), 2u);
    EXPECT_EQ(squares[0]->m_colour, 0x286464C8u);
    // Opposite signs make the squares turn against each other. They share one colour, but the
    // second has twice the alpha, 0x50 against 0x28.
    EXPECT_EQ(squares[0]->m_spin, -1.0f);
    EXPECT_EQ(squares[1]->m_colour, 0x506464C8u);
    EXPECT_EQ(squares[1]->m_spin, 1.0f);
    EXPECT_FLOAT_EQ(squares[0]->m_size, 2.6f);
    EXPECT_DOUBLE_EQ(squares[0]->m_duration, 1.0);
    // Three streams of thirty balls each.
    EXPECT_EQ(billboards(5), 90u);
    EXPECT_TRUE(effect_test::played(L"ef805"));
}

TEST_F(EffectSpawner, FirePuffBurstsPlayTheirOwnSoundsAndStreaksOnlyWithThem)
{
    const struct {
        int id;
        bool streaks;
    } cases[] = {{289, false}, {290, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(spawn_fresh(c.id), nullptr);
        for (const wchar_t* sound : {L"sb002", L"sb005", L"ef064"})
            EXPECT_TRUE(effect_test::played(sound)) << c.id;
        // This sound belongs to the streaks, so it must be heard with id 290 and be absent with id
        // 289.
        EXPECT_EQ(effect_test::played(L"ef060"), c.streaks) << c.id;
        EXPECT_FALSE(effect_test::played(L"ef061")) << "the fire burst's own sound, id " << c.id;
        // A lower bound suffices here, since the test is about the sounds and needs no exact
        // number of puffs.
        EXPECT_GT(billboards(5), 20u) << c.id;
    }
}

TEST_F(EffectSpawner, OneBuilderIdsMakeTheirPiecesInsteadOfTheSmoke)
{
    for (int id : {12, 46, 57, 58, 143, 164, 165, 166, 167, 170, 171, 173, 174, 175, 177, 178, 337, 338, 339,
                   343, 344, 493, 504, 505, 508, 514, 527, 533, 534, 535, 596, 686, 689, 690, 694, 706}) {
        EXPECT_EQ(spawn_fresh(id), nullptr) << id;
        EXPECT_TRUE(live_of<efEffect::CSmokeTest>().empty()) << id;
        // A recipe may leave live effects, sprites or both, so the two are added up before testing
        // that anything was made.
        std::uint32_t pieces = LiveEffectCount();
        for (CVertexMgr* manager : g_vertexMgrs)
            pieces += manager ? manager->LiveCount() : 0;
        EXPECT_GT(pieces, 0u) << id;
    }
}

TEST_F(EffectSpawner, RequestBuilderIdsHandBackWhatTheirBuilderMade)
{
    const int returning[] = {100, 102, 103, 107, 108, 125, 126, 127, 128, 129, 140, 146, 149, 150, 151, 153, 157};
    for (int id : returning) {
        CEffect* made = spawn_fresh(id);
        ASSERT_NE(made, nullptr) << id;
        // Those that come back unregistered are handed to the engine, so that the next fresh spawn
        // does not leave them without an owner.
        if (!(made->m_flags & EFFECT_REGISTERED))
            made->Register(1);
        EXPECT_TRUE(live_of<efEffect::CSmokeTest>().empty()) << id;
    }
    // These ids build their effects too but return null, so a caller has nothing to register or
    // delete.
    for (int id : {132, 134, 136, 138, 139, 154, 155, 156}) {
        EXPECT_EQ(spawn_fresh(id), nullptr) << id;
        EXPECT_TRUE(live_of<efEffect::CSmokeTest>().empty()) << id;
    }
}

// What a spawn left on a fresh engine and random state: every piece's colour, place, size and
// start, the live effects and the sounds.
struct spawn_picture_t {
    std::vector<std::vector<double>> pieces;
    std::uint32_t effects = 0;
    std::vector<std::wstring> sounds;
    bool operator==(const spawn_picture_t&) const = default;
};

spawn_picture_t picture_of(int id)
{
    ResetEffectEngine();
    effect_test::played_sounds().clear();
    // Every picture starts from the same random state; without this even one id taken twice could
    // differ.
    xorshift128_state = {1, 2, 3, 4};
    EffectSpawnRequest r;
    r.id = id;
    r.scale = 2.0f;
    r.target[0] = 8.0f;
    r.param1 = 0.5f;
    CEffect* made = SpawnEffectById(r);
    // Registering comes before the count of effects, so that a returned effect is included whether
    // or not its recipe registered it.
    if (made && !(made->m_flags & EFFECT_REGISTERED))
        made->Register(1);
    spawn_picture_t p;
    for (CVertexMgr* manager : g_vertexMgrs)
        if (manager)
            for (const CBillboard* b : manager->m_billboards)
                if (b)
                    p.pieces.push_back({double(b->m_params.color), b->m_params.position[0], b->m_params.position[1],
                                        b->m_params.position[2], b->m_params.size[0], b->m_elapsed});
    p.effects = LiveEffectCount();
    for (const auto& sound : effect_test::played_sounds())
        p.sounds.push_back(sound.path);
    return p;
}

TEST_F(EffectSpawner, IdsThatShareARecipeLeaveTheSamePieces)
{
    const std::vector<std::vector<int>> shared = {
        {11, 164},       {12, 165, 465},   {49, 342, 569}, {106, 131},     {120, 162},
        {241, 278, 331}, {242, 279, 332},  {243, 280, 333}, {485, 491},
        {276, 598},      {46, 338},
    };
    for (const auto& ids : shared) {
        const spawn_picture_t first = picture_of(ids[0]);
        // Two empty pictures would be equal, so the first one must show something for the
        // comparison to mean anything.
        EXPECT_TRUE(!first.pieces.empty() || first.effects > 0) << ids[0];
        for (std::size_t i = 1; i < ids.size(); ++i)
            EXPECT_TRUE(picture_of(ids[i]) == first) << ids[i] << " against " << ids[0];
    }
    // Rows that differ only in a colour leave different pictures.
    EXPECT_FALSE(picture_of(632) == picture_of(660));
    EXPECT_FALSE(picture_of(497) == picture_of(498));
}

TEST_F(EffectSpawner, EveryWiredIdPlaysASecondAndLetsGo)
{
    for (int id = 1; id <= kEffectIdCount; ++id) {
        if (!IsEffectIdWired(id))
            continue;
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = id;
        r.target[0] = 8.0f;
        r.param1 = 0.5f;
        r.param2 = 2.0f;
        CEffect* made = SpawnEffectById(r);
        // An unregistered effect would be skipped by the updates below and missed by the release
        // at the end.
        if (made && !(made->m_flags & EFFECT_REGISTERED))
            made->Register(1);
        // The zero step is the first update, after which sixty frames of 1/60 s make one second.
        UpdateEffects(0.0);
        for (int frame = 0; frame < 60; ++frame)
            UpdateEffects(1.0 / 60);
        for (CVertexMgr* manager : g_vertexMgrs) {
            if (!manager)
                continue;
            for (const CBillboard* b : manager->m_billboards)
                if (b) {
                    // A division by zero or a bad parameter in a recipe would show up here as NaN
                    // or infinity. The x components stand for the whole vectors, and the message
                    // names the id.
                    ASSERT_TRUE(std::isfinite(b->m_current.position[0]) && std::isfinite(b->m_current.size[0]))
                        << "effect id " << id;
                }
        }
        // After the release no effect may remain, including those that were still waiting for
        // their start.
        ReleaseAllEffects();
        EXPECT_EQ(LiveEffectCount(), 0u) << "effect id " << id;
    }
}

TEST_F(EffectSpawner, HealsTakeTheirColoursAndCrossHealsCountParamOneFlashes)
{
    const float at[3] = {0, 0, 0};
    EXPECT_EQ(SpawnEffectByIdUnscaled(322, at), nullptr);
    const auto plain = live_of<efEffect::CHeal>();
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0]->m_color, 0xC828C828u);
    EXPECT_EQ(plain[0]->m_cross, 0);
    EffectSpawnRequest r;
    r.id = 353;
    r.param1 = 4.0f;
    auto* cross = dynamic_cast<efEffect::CHeal*>(SpawnEffectById(r));
    ASSERT_NE(cross, nullptr);
    // For a cross heal param1 is a count: 4.0 becomes four flashes.
    EXPECT_EQ(cross->m_flashCount, 4);
    EXPECT_EQ(cross->m_cross, 1);
    EXPECT_EQ(cross->m_rgb, 0x9664F0u);
    // Converting NaN to an integer is undefined in C++, so the recipe must deal with it first; the
    // agreed result is no flashes.
    r.param1 = std::nanf("");
    auto* none = dynamic_cast<efEffect::CHeal*>(SpawnEffectById(r));
    // The heal is still created and returned when its count is zero.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->m_flashCount, 0);
}

TEST_F(EffectSpawner, FacingThrustsReturnTheirLastPart)
{
    EffectSpawnRequest r;
    r.id = 141;
    r.scale = 2.0f;
    r.rotation[0] = 0.5f;
    auto* thrust = dynamic_cast<efEffect::CHitThrust2*>(SpawnEffectById(r));
    ASSERT_NE(thrust, nullptr);
    EXPECT_NE(thrust->m_flags & EFFECT_REGISTERED, 0u);
    // The thrust takes its direction from the request's rotation, not from the target.
    EXPECT_FLOAT_EQ(thrust->m_direction[0], 0.5f);
    EXPECT_FLOAT_EQ(thrust->m_size, 2.0f);

    // The flare is the caller's to step and delete; the thrust before it lives on its own.
    ResetEffectEngine();
    r.id = 148;
    r.start_time = -0.25;
    CEffect* made = SpawnEffectById(r);
    auto* flare = dynamic_cast<efEffect::CFlareBurst*>(made);
    ASSERT_NE(flare, nullptr);
    EXPECT_EQ(flare->m_flags & EFFECT_REGISTERED, 0u);
    // The start time becomes the elapsed time, so -0.25 delays the flare by a quarter of a second.
    EXPECT_DOUBLE_EQ(flare->m_elapsed, -0.25);
    // One thrust was made besides the flare, and the engine holds it, so deleting the flare leaves
    // it running.
    EXPECT_EQ(live_of<efEffect::CHitThrust2>().size(), 1u);
    delete made;
}

TEST_F(EffectSpawner, MarkersAreReturnedForTheirCallersToRegister)
{
    const float at[3] = {0, 0, 0};
    for (int id : {717, 718, 719, 720}) {
        // Starting afresh for each marker keeps the sprite count of id 719 free of what the others
        // made.
        ResetEffectEngine();
        CEffect* marker = SpawnEffectByIdScaled(id, at, 2.0f, nullptr);
        ASSERT_NE(marker, nullptr) << id;
        EXPECT_EQ(marker->m_flags & EFFECT_REGISTERED, 0u) << id;
        if (id == 719) {
            EXPECT_NE(dynamic_cast<efEffect::CMagicBarrier*>(marker), nullptr);
            EXPECT_EQ(billboards(5), 60u) << "the barrier's sparks";
        }
        if (id == 720) {
            EXPECT_NE(dynamic_cast<efEffect::CEncount*>(marker), nullptr);
        }
        // An unregistered marker is not in the engine's slots, so it can be deleted directly.
        delete marker;
    }
}

TEST_F(EffectSpawner, CriticalHitsAndWaveImpactsPlayTheirSounds)
{
    const float at[3] = {0, 0, 0};
    EXPECT_EQ(SpawnEffectByIdScaled(512, at, 0.5f, nullptr), nullptr);
    // There is no reset between the two spawns, so the hits are found in order: index 0 is id 512
    // and index 1 is id 513.
    EXPECT_EQ(SpawnEffectByIdScaled(513, at, 0.5f, nullptr), nullptr);
    const auto hits = live_of<efEffect::CCriticalHit>();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0]->m_slashColour, 0x7864B4DCu);
    EXPECT_EQ(hits[1]->m_flashColour, 0xA0C83232u);
    EXPECT_FLOAT_EQ(hits[1]->m_size, 0.5f);
    // The sounds of both hits are in the list by now, so this shows that the pair plays all three,
    // not which id plays which.
    for (const wchar_t* name : {L"ef933", L"sb023", L"sb024"})
        EXPECT_TRUE(effect_test::played(name));
    EXPECT_EQ(SpawnEffectByIdScaled(556, at, 6.0f, nullptr), nullptr);
    const auto waves = live_of<efEffect::CWaveImpact>();
    ASSERT_EQ(waves.size(), 1u);
    // Two of its parts exist straight after the spawn, before any update.
    EXPECT_EQ(waves[0]->m_made, 2);
    EXPECT_TRUE(effect_test::played(L"ef073"));
}

} // namespace

namespace {

// Uses a plain TEST without the fixture, since these functions only map numbers to colours and
// need no engine.
TEST(EffectSpawnColours, VariantsAndElementSetsFallBackToTheirDefaults)
{
    using namespace effect_spawn;
    EXPECT_EQ(VariantColor(2, 0x64FFFFFFu), 0x646464C8u);
    EXPECT_EQ(VariantColor(6, 0x64FFFFFFu), 0x78643296u);
    // Values just outside the range, 0 and 7, and a negative one hand back the caller's own
    // default unchanged.
    for (int other : {0, 7, -1})
        EXPECT_EQ(VariantColor(other, 0x64FFFFFFu), 0x64FFFFFFu);
    std::uint32_t c1 = 0, c3 = 0, c4 = 0;
    // Each output may be null when the caller does not want that colour; the second one is left
    // out here.
    GetElementColorsA(3, &c1, nullptr, &c3, &c4);
    EXPECT_EQ(c1, 0x7864F064u);
    EXPECT_EQ(c3, 0x8C32C832u);
    // For the element sets, unlike the variants, the fallback colours are built in: 0 and 7 must
    // give the same set.
    for (int other : {0, 7}) {
        GetElementColorsB(other, &c1, nullptr, nullptr, &c4);
        EXPECT_EQ(c1, 0x8CC86432u);
        EXPECT_EQ(c4, 0xF0C85032u);
        // The variable c1 is reused and now receives the second colour of this set, not the first.
        GetElementColorsC(other, nullptr, &c1, nullptr, nullptr);
        EXPECT_EQ(c1, 0x506464C8u);
    }
}

} // namespace
