// The effects that show field models, on a real device: the five models the demo data holds load
// through the field renderer with their material texts, the quil strike, the iceberg and the
// tempest play with them, and over a data folder that lacks them each takes its missing-model path.
#include "tests/graphics/window/graphics_fixture.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect.h"
#include "effect_engine/effect_camera.h"
#include "effect_engine/effect_sound.h"
#include "effect_engine/field_model.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/light_fade.h"
#include "effect/visual2/iceberg.h"
#include "effect/visual2/quil_strike.h"
#include "effect/visual2/stone_storm.h"
#include "engine/graphic/device_link.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"
#include "graphics/field/material_extend.h"
#include "graphics/mesh/d3d_object.h"
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"
#include "tests/support/test_paths.h"

#include <set>
#include <string>

namespace {

using namespace effect_test;

// Based on the fixture with a real device, as the models need one to load. It therefore has to
// prepare the effect engine itself: camera, sound recorder, random state and data folder are set
// before each test and mostly undone after it.
class FieldModelEffects : public graphics_test::DeviceTest {
protected:
    void SetUp() override
    {
        // A static local is initialised once, so the folders are registered a single time although
        // SetUp runs before each test. The comma expression is there to give the call a value to
        // store.
        static const bool folders = (RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial"), true);
        (void)folders;
        DeviceTest::SetUp();
        use_demo_data();
        tovel::graphic::set_current_device(nullptr);
        SetEffectFallbackCamera(test_camera());
        ResetEffectEngine();
        sound::ResetLevels();
        played_sounds().clear();
        SetEffectSoundPlayer(record_sound);
        // The random state is a global. It is saved, then seeded with fixed numbers so that each
        // run draws the same sequence, and TearDown puts the saved state back.
        saved_random_ = xorshift128_state;
        xorshift128_state = {1, 2, 3, 4};
    }
    void TearDown() override
    {
        // The effects go first and the device last, because effects may still hold models that
        // were loaded on it.
        ResetEffectEngine();
        SetEffectSoundPlayer(nullptr);
        sound::ResetLevels();
        xorshift128_state = saved_random_;
        files_local::set_program_folder_override(L"");
        DeviceTest::TearDown();
    }
    static void use_demo_data()
    {
        // The override is a folder path that must end in a backslash, which build_path is not
        // relied on to add.
        files_local::set_program_folder_override(marovel::test::build_path(L"demo") + L"\\");
    }
    // A data folder with nothing in it: every field model is missing, as from a damaged copy.
    static void use_data_without_models()
    {
        files_local::set_program_folder_override(marovel::test::scratch_folder(L"effect_no_field_models") + L"\\");
    }

private:
    xorshift128_t saved_random_{};
};

// Id 212 at scale 7: the jelly at its own size.
efEffect::CQuilStrike* spawn_quil_strike()
{
    // The effect is looked up in the table afterwards and not taken from the spawner's result.
    // This finds the first quil strike there, so call it when no older one is alive.
    EffectSpawnRequest r;
    r.id = 212;
    r.scale = 7.0f;
    SpawnEffectById(r);
    return first_effect<efEffect::CQuilStrike>();
}

// Gathers the blend kinds of one model. A set is enough, since the test asks whether a kind occurs
// and not how often.
struct BlendWalk {
    std::set<int> blends;
};

// Called once for each mesh container. The untyped pointer must be the BlendWalk given to
// ForEachMeshContainer, and containers without field data are passed over.
int collect_blends(D3DObject*, D3DFrame*, D3DMesh* container, void* out)
{
    if (const FieldContainerData* data = GetFieldContainerData(container))
        for (const FieldSubset& subset : data->subsets)
            static_cast<BlendWalk*>(out)->blends.insert(subset.blend);
    return 1;
}

TEST_F(FieldModelEffects, TheDemoModelsLoadWithTheirMaterialTextsAndTheMovingOnesPose)
{
    ASSERT_TRUE(device_ok);
    struct Case {
        const wchar_t* name;
        int folder;
        bool animated;
        // The model may use other blends besides this one; the check below wants it in at least
        // one subset.
        int blend;  // a blend kind the material text gives
    };
    const Case cases[] = {
        {L"effect\\obj033", kReadMesh, false, FIELD_BLEND_ALPHA},
        {L"ice04", kReadEffectMesh, true, FIELD_BLEND_ALPHA},
        {L"eftest_tornad", kReadEffectMesh, true, FIELD_BLEND_ALPHA},
        {L"effect\\space_stone01", kReadMesh, false, FIELD_BLEND_COPY},
        {L"effect\\space_stone02", kReadMesh, false, FIELD_BLEND_COPY},
    };
    for (const Case& c : cases) {
        // Narrows the name one character at a time, which works because these names are plain
        // ASCII.
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        EffectFieldModel holder;
        ASSERT_TRUE(LoadEffectFieldModel(holder, c.name, c.folder, true));
        CModel* model = holder.fieldMap->model;
        ASSERT_NE(model, nullptr);
        // A minimum below the maximum shows that real geometry was measured and the bounds were
        // not left empty.
        EXPECT_LT(holder.boundsMin[1], holder.boundsMax[1]);
        EXPECT_LT(holder.boundsMin[0], holder.boundsMax[0]);
        EXPECT_EQ(model->mesh->HasAnimation(), c.animated);
        if (c.animated) {
            // Setting the animation is tried just on the models that have one.
            EXPECT_TRUE(SUCCEEDED(SetModelAnimation(model, 0.0, 0)));
            EXPECT_EQ(model->mesh->animation, 0);
        }
        BlendWalk walk;
        model->mesh->ForEachMeshContainer(collect_blends, &walk);
        EXPECT_EQ(walk.blends.count(c.blend), 1u);
    }
}

// The berg starts out of sight below the ground, rises in about 1.27 s and stays up.
TEST_F(FieldModelEffects, TheIcebergModelRisesOnceAndStaysUp)
{
    ASSERT_TRUE(device_ok);
    EffectFieldModel holder;
    ASSERT_TRUE(LoadEffectFieldModel(holder, L"ice04", kReadEffectMesh, true));
    CModel* model = holder.fieldMap->model;
    ASSERT_TRUE(SUCCEEDED(SetModelAnimation(model, 0.0, 0)));
    const D3DFrame* berg = D3DObject::FindFrame(model->mesh->root, "Berg");
    ASSERT_NE(berg, nullptr);
    // Advancing by zero moves no time but works out the frame matrices, which have to be current
    // before combined is read.
    model->Advance(0.0, nullptr);
    // In a Direct3D matrix _42 is the vertical translation, so the berg starts 60 below the
    // ground.
    EXPECT_NEAR(berg->combined._42, -60.0f, 0.01f);
    model->Advance(1.0, nullptr);
    EXPECT_GT(berg->combined._42, -60.0f);
    EXPECT_LT(berg->combined._42, -10.0f);
    // These steps reach 1.5, 2.0, 2.5 and 3.0 s, well past the end of the rise. An animation that
    // looped would drop the berg again.
    for (int i = 0; i < 4; ++i) {
        model->Advance(0.5, nullptr);
        EXPECT_NEAR(berg->combined._42, 0.0f, 0.01f) << "held at the top, not risen again";
    }
}

TEST_F(FieldModelEffects, WithItsModelTheQuilStrikeLandsAndEndsAtOneAndAHalfSeconds)
{
    ASSERT_TRUE(device_ok);
    efEffect::CQuilStrike* strike = spawn_quil_strike();
    ASSERT_NE(strike, nullptr);
    ASSERT_NE(strike->m_model.fieldMap, nullptr);
    // The slot is read while the strike is certainly alive. After it ends the object may be
    // deleted, so it must not be asked for its slot then.
    const std::int32_t slot = strike->m_slot;
    // An effect's first update gets a zero step whatever is passed, so it is spent here and the
    // times below count from zero.
    UpdateEffects(0.0);
    ASSERT_TRUE(still_registered(strike, slot));
    UpdateEffects(0.6);
    EXPECT_TRUE(played(L"ef803")) << "it landed";
    // This brings the time to 0.6 + 0.89 = 1.49 s, just short of the end, and the next 0.02
    // carries it to 1.51 s, just past it.
    UpdateEffects(0.89);
    ASSERT_TRUE(still_registered(strike, slot));
    UpdateEffects(0.02);
    EXPECT_FALSE(still_registered(strike, slot));
}

TEST_F(FieldModelEffects, TheIcebergHidesItsModelBeforeItEnds)
{
    ASSERT_TRUE(device_ok);
    const float at[3] = {0, 0, 0};
    auto* berg = SpawnIceberg(at, 1.0f);
    ASSERT_NE(berg->m_model.fieldMap, nullptr);
    // The pointer belongs to the berg's holder, so it is good for as long as the berg is. That is
    // why the test checks that the berg is still registered before it reads the flags.
    CModel* model = berg->m_model.fieldMap->model;
    const std::int32_t slot = berg->m_slot;
    UpdateEffects(0.0);
    for (int i = 0; i < 61; ++i)
        UpdateEffects(0.1);
    ASSERT_TRUE(still_registered(berg, slot));
    EXPECT_TRUE(model->flags & MODEL_SHOWN) << "6.1 s: still standing";
    // At 6.3 s the model is hidden while the effect itself lives on, so the two ends are separate
    // steps and the model goes first.
    UpdateEffects(0.2);
    ASSERT_TRUE(still_registered(berg, slot));
    EXPECT_FALSE(model->flags & MODEL_SHOWN) << "6.3 s: gone from the scene";
    EXPECT_FALSE(berg->m_model.visible);
}

// The height is not a fixed number: it is the scale of 0.5 times the height measured from the
// loaded model's bounds, so it follows the model if that changes.
TEST_F(FieldModelEffects, TheTempestSizesItselfByItsTornado)
{
    ASSERT_TRUE(device_ok);
    const float at[3] = {0, 0, 0};
    auto* storm = new efEffect::CTempest(at, 0.5f);
    ASSERT_NE(storm->m_model.fieldMap, nullptr);
    EXPECT_TRUE(played(L"ef077b"));
    const float height = storm->m_model.boundsMax[1] - storm->m_model.boundsMin[1];
    EXPECT_GT(height, 0.0f);
    EXPECT_FLOAT_EQ(storm->m_height, 0.5f * height);
    EXPECT_GT(storm->m_radius, 0.0f);
    const std::int32_t slot = storm->m_slot;
    UpdateEffects(0.0);
    UpdateEffects(1.0);
    EXPECT_TRUE(still_registered(storm, slot));
}

// Each of the three ends in its first update when its model is missing; the iceberg and the
// tempest still give the camera back and brighten the field as they go.
TEST_F(FieldModelEffects, OverDataWithoutTheModelsEachTakesItsMissingModelPath)
{
    ASSERT_TRUE(device_ok);
    const float at[3] = {0, 0, 0};
    struct Case {
        const char* name;
        // The lambdas name CEffect* as their return type because each makes a different class, and
        // they capture nothing so that they fit a plain function pointer.
        CEffect* (*make)(const float* at);
        int fades;
    };
    const Case cases[] = {
        {"quil strike", [](const float*) -> CEffect* { return spawn_quil_strike(); }, 0},
        {"iceberg", [](const float* p) -> CEffect* { return SpawnIceberg(p, 2.0f); }, 1},
        {"tempest", [](const float* p) -> CEffect* { return new efEffect::CTempest(p, 1.2f); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEffectEngine();
        played_sounds().clear();
        // The folder has to be switched before the effect is made, since the model is loaded
        // during creation.
        use_data_without_models();
        // The camera counts its holders. Comparing with the count from before creation shows that
        // an effect which took the camera has let go of it.
        const int holders = GetEffectCamera().m_holders;
        CEffect* effect = c.make(at);
        ASSERT_NE(effect, nullptr);
        const std::int32_t slot = effect->m_slot;
        UpdateEffects(0.0);
        EXPECT_FALSE(still_registered(effect, slot));
        EXPECT_EQ(GetEffectCamera().m_holders, holders);
        EXPECT_EQ(count_effects<efEffect::CFieldFade>(), c.fades);
        // Whatever is alive now must be the fade counted above: none for the quil strike, one for
        // each of the other two.
        EXPECT_EQ(LiveEffectCount(), static_cast<std::uint32_t>(c.fades)) << "nothing of the timeline";
        use_demo_data();
    }
}

} // namespace
