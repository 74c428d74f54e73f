// Model bodies on a real device, with the demo model "knight" (body parts Hand_R, Blade_Tip and
// Head with the face material) and its accessory "sword".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/field/field_model.h"
#include "graphics/mesh/d3d_object.h"
#include "puppet/face_build.h"
#include "puppet/parts.h"
#include "engine/core/has_3d.h"
#include "engine/core/rendered_camera.h"
#include "puppet/holder.h"
#include "puppet/puppet.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"

using namespace tovel::puppet;

namespace {

class ModelBody : public graphics_test::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        files_local::set_program_folder_override(marovel::test::build_path(L"demo") + L"\\");
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        reset_puppet_state();
    }
    void TearDown() override
    {
        reset_puppet_state();
        DeviceTest::TearDown();
    }
    std::unique_ptr<puppet_t> knight()
    {
        return std::make_unique<puppet_t>(nullptr, 'M', make_shared_wstring(L"KNIGHT"), 1.0f, 0, true);
    }
    // The knight with its loaded figure (null when it did not load).
    std::unique_ptr<puppet_t> knight_model(CModel*& model)
    {
        auto p = knight();
        model = p->raw->body->body_model();
        return p;
    }
};

} // namespace

TEST_F(ModelBody, LocatersFollowTheirFrameAndOutliveTheirPuppetAsIdentity)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    auto p = knight();
    ASSERT_TRUE(p->raw->body->body_model());
    p->raw->prepare_with(nullptr, nullptr);
    std::unique_ptr<locater_t> hand = p->raw->make_locater(u8string_t("Hand_R"));
    ASSERT_TRUE(hand);
    // The model is drawn turned half a circle: the right hand at x -1.4 comes to +1.4.
    EXPECT_NEAR(1.4f, hand->position()[0], 1e-4);
    EXPECT_NEAR(3.0f, hand->position()[1], 1e-4);
    EXPECT_FALSE(p->raw->make_locater(u8string_t("NoSuchPart")));
    p.reset();
    EXPECT_EQ(0.0f, hand->position()[0]);
    EXPECT_EQ(-1.0f, hand->direction()[2]);
    EXPECT_EQ(1.0f, hand->scale()[1]);
    EXPECT_EQ(1.0f, hand->rotation()[3]);
    float s[3], r[4], t[3];
    EXPECT_FALSE(hand->decompose(s, r, t));
}

TEST_F(ModelBody, ABodyLeavesItsCachedModelUndrawnAndWithoutItsHook)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    keep_alive_t kept;
    CModel* model = nullptr;
    {
        auto p = knight();
        model = p->raw->body->body_model();
        ASSERT_TRUE(model);
        p->raw->body->keep_alive(kept);
        EXPECT_TRUE(model->drawHook);
        p->raw->prepare_with(nullptr, nullptr);
        tovel::core::render_context_t pass;
        pass.layer = 1;
        p->raw->draw_pass(pass);
        EXPECT_TRUE(model->flags & MODEL_SHOWN);
    }
    EXPECT_FALSE(model->drawHook);
    EXPECT_FALSE(model->flags & (MODEL_SHOWN | MODEL_ANIMATED));
}

TEST_F(ModelBody, AccessoriesShowWhileTheirMotionPlays)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    auto p = knight();
    implement_t& k = *p->raw;
    k.set_accessory(1, make_shared_wstring(L"sword"), false); // slot 1 has no body part
    EXPECT_FALSE(k.accessories && k.accessories->size() > 1 && (*k.accessories)[1]);
    k.set_accessory(0, make_shared_wstring(L"sword"), false);
    ASSERT_TRUE(k.accessories && (*k.accessories)[0]);
    accessory_t& sword = *(*k.accessories)[0];
    ASSERT_TRUE(sword.model);
    k.prepare_with(nullptr, nullptr);
    EXPECT_FALSE(sword.shown);
    k.play_motion(u8string_t("POSE"), -1, false, false, 0.0);
    k.prepare_with(nullptr, nullptr);
    EXPECT_TRUE(sword.shown);
    // Shown, it is placed on the hand at the next step and drawn from then on.
    k.advance_by(1.0 / 60.0, true);
    k.prepare_with(nullptr, nullptr);
    EXPECT_TRUE(sword.placed);
    EXPECT_TRUE(sword.model->flags & MODEL_SHOWN);
    k.play_motion(u8string_t("STAND"), -1, false, false, 0.0);
    k.prepare_with(nullptr, nullptr);
    EXPECT_FALSE(sword.shown);
    EXPECT_FALSE(sword.model->flags & MODEL_SHOWN);
}

TEST_F(ModelBody, TheFaceMaterialShowsFaceFiveThenRequestedFaces)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    auto p = knight();
    implement_t& k = *p->raw;
    ASSERT_TRUE(k.definition->faces);
    auto table = std::make_shared<face_t::fallback_table_t>();
    k.face = make_face(tovel::puppet::wstring_t(), k.definition->faces.get(), k.body->body_model(), table);
    ASSERT_TRUE(k.face);
    ASSERT_TRUE(k.face->initial_texture);
    EXPECT_EQ(5, k.face->current_id);
    void* calm = k.face->applied_texture;
    EXPECT_NE(k.face->initial_texture, calm);
    auto angry = k.face->push_face(3);
    EXPECT_NE(calm, k.face->applied_texture);
    angry.reset();
    k.face->reselect_face();
    EXPECT_EQ(calm, k.face->applied_texture);
    // Face 2 has no entry and no fallback: the material's own texture comes back.
    auto missing = k.face->push_face(2);
    EXPECT_EQ(k.face->initial_texture, k.face->applied_texture);
    // A model without the face material gets no face.
    faces_t other;
    other.text = u8string_t("NoSuchMaterial");
    EXPECT_FALSE(make_face(tovel::puppet::wstring_t(), &other, k.body->body_model(), table));
}

TEST_F(ModelBody, TheSkinnedKnightSwingsItsBladeThroughAttack)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CModel* model = nullptr;
    auto p = knight_model(model);
    implement_t& k = *p->raw;
    ASSERT_TRUE(model && model->mesh);
    D3DObject& object = *model->mesh;
    // One skinned body over the bones, and the motions as animation sets of the figure.
    auto* root = static_cast<D3DFrame*>(D3DXFrameFind(object.root, "Root"));
    ASSERT_TRUE(root && root->pMeshContainer);
    EXPECT_TRUE(root->pMeshContainer->pSkinInfo);
    ASSERT_TRUE(object.HasAnimation());
    for (const char* name : {"STAND", "BASIC", "MOVE", "ATTACK", "HUG", "HUG_LOOP", "HUG_OFF", "DAMAGE"})
        EXPECT_GE(object.FindAnimation(name), 0) << name;
    EXPECT_NEAR(1.0, object.GetAnimationPeriod(object.FindAnimation("ATTACK")), 1e-6);

    k.play_motion(u8string_t("ATTACK"), -1, false, false, 0.0);
    k.prepare_with(nullptr, nullptr);
    std::unique_ptr<locater_t> tip = k.make_locater(u8string_t("Blade_Tip"));
    ASSERT_TRUE(tip);
    k.advance_by(1.0 / 60.0, true);
    k.prepare_with(nullptr, nullptr);
    const float start[3] = {tip->position()[0], tip->position()[1], tip->position()[2]};
    // A third of a second in, the arm has swung the blade's tip well across.
    for (int step = 0; step < 20; ++step) {
        k.advance_by(1.0 / 60.0, true);
        k.prepare_with(nullptr, nullptr);
    }
    const float* now = tip->position();
    const float moved = std::sqrt((now[0] - start[0]) * (now[0] - start[0]) + (now[1] - start[1]) * (now[1] - start[1]) +
                                  (now[2] - start[2]) * (now[2] - start[2]));
    EXPECT_GT(moved, 1.0f);
}

TEST_F(ModelBody, AKnightMadeOnTheDeviceHoldsItsTrailsPictureAndItsSwingsDrawWithIt)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    tovel::core::has_3d_t layer;
    auto p = std::make_unique<puppet_t>(&layer, 'M', make_shared_wstring(L"KNIGHT"), 1.0f, 0, true);
    implement_t& k = *p->raw;
    // From its making, before any swing: the default trail's picture is loaded and kept.
    ASSERT_TRUE(k.loci);
    ASSERT_TRUE(k.loci->cached_valid);
    const std::shared_ptr<D3DTexture> kept = k.loci->cached.texture;
    ASSERT_TRUE(kept);
    EXPECT_EQ(1, k.loci->cached.mode);
    // The attack's trail (begun 0.1 s in) draws with that picture, and so does the next one.
    for (int swing = 0; swing < 2; ++swing) {
        k.play_motion(u8string_t("ATTACK"), -1, true, false, 0.0);
        for (int step = 0; step < 12; ++step)
            k.advance_by(1.0 / 60.0, true);
        ASSERT_FALSE(k.loci->list.empty()) << "swing " << swing;
        EXPECT_EQ(kept, k.loci->list.back()->texture) << "swing " << swing;
    }
    // A figure without a layer draws no trail and loads nothing for one.
    EXPECT_FALSE(knight()->raw->loci);
}

namespace {

// The lights of the device that are on, among the first eight.
std::vector<DWORD> lights_on(IDirect3DDevice9* device)
{
    std::vector<DWORD> on;
    for (DWORD i = 0; i < 8; ++i) {
        BOOL enabled = FALSE;
        if (SUCCEEDED(device->GetLightEnable(i, &enabled)) && enabled)
            on.push_back(i);
    }
    return on;
}

} // namespace

TEST_F(ModelBody, ALiveBlockerDrawsTheBodyWithoutLightsForEachPass)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CModel* model = nullptr;
    auto p = knight_model(model);
    implement_t& k = *p->raw;
    ASSERT_TRUE(model);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {0.0f, -1.0f, 0.0f};
    // The field's lights are numbered from 0 on: the scan ends at the first index never set.
    for (DWORD i : {0u, 1u}) {
        ASSERT_TRUE(SUCCEEDED(device()->SetLight(i, &light)));
        ASSERT_TRUE(SUCCEEDED(device()->LightEnable(i, TRUE)));
    }
    const std::vector<DWORD> both = {0, 1};
    // No blocker: a pass leaves the lights alone.
    k.render_callback_hook(model, true, 1, 0, 0);
    EXPECT_EQ(lights_on(device()), both);
    k.render_callback_hook(model, false, 1, 0, 0);
    auto token = std::make_shared<int>(0);
    k.body->add_light_blocker(token);
    k.render_callback_hook(model, true, 1, 0, 0);
    EXPECT_TRUE(lights_on(device()).empty()) << "the pass draws the body unlit";
    k.render_callback_hook(model, false, 1, 0, 0);
    EXPECT_EQ(lights_on(device()), both) << "the lights come back after the pass";
    token.reset();
    k.render_callback_hook(model, true, 1, 0, 0);
    EXPECT_EQ(lights_on(device()), both) << "a blocker that is gone blocks nothing";
    k.render_callback_hook(model, false, 1, 0, 0);
}

TEST_F(ModelBody, TheOwnersRenderCallbackSeesEveryPassAndInversionTakesItsStages)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CModel* model = nullptr;
    auto p = knight_model(model);
    implement_t& k = *p->raw;
    ASSERT_TRUE(model);
    std::vector<std::int32_t> seen;
    bool take_over = false;
    k.set_render_callback([&](const render_callback_param_t& base) {
        const auto& param = static_cast<const model_render_callback_param_t&>(base);
        EXPECT_EQ(param.owner, p.get());
        EXPECT_EQ(param.word_a, 7u);
        EXPECT_EQ(param.word_b, 9u);
        seen.push_back(param.begin ? param.stage : -param.stage);
        return take_over;
    });
    auto inverted = std::make_shared<bool>(true);
    k.push_invert(inverted);
    // Which stages of a pass draw the body inverted: 1 to 3 and 8 to 11.
    for (std::int32_t stage = 0; stage <= 12; ++stage) {
        SCOPED_TRACE(stage);
        EXPECT_FALSE(k.render_callback_hook(model, true, stage, 7, 9));
        const bool inverting = (stage >= 1 && stage <= 3) || (stage >= 8 && stage <= 11);
        EXPECT_EQ(bool(k.invert_guard), inverting);
        DWORD op = 0;
        device()->GetTextureStageState(0, D3DTSS_COLOROP, &op);
        EXPECT_EQ(op == D3DTOP_SUBTRACT, inverting) << "white minus the texture";
        EXPECT_FALSE(k.render_callback_hook(model, false, stage, 7, 9));
        EXPECT_FALSE(k.invert_guard);
        device()->GetTextureStageState(0, D3DTSS_COLOROP, &op);
        EXPECT_NE(op, DWORD(D3DTOP_SUBTRACT)) << "the pass's end restores the stages";
    }
    EXPECT_EQ(seen.size(), 26u);
    EXPECT_EQ(seen[2], 1);
    EXPECT_EQ(seen[3], -1);
    // A callback that takes the pass over: no inversion of its own.
    take_over = true;
    EXPECT_TRUE(k.render_callback_hook(model, true, 2, 7, 9));
    EXPECT_FALSE(k.invert_guard);
    // A puppet without an owner calls nothing.
    seen.clear();
    k.owner = nullptr;
    EXPECT_FALSE(k.render_callback_hook(model, true, 2, 7, 9));
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(k.invert_guard);
}

TEST_F(ModelBody, TheRenderParametersPullTheBodyTowardsTheEye)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    auto p = knight();
    implement_t& k = *p->raw;
    tovel::graphic::rendered_camera_t camera;
    k.base_scale = 2.0f;
    k.pull = 0.0f;
    placement_t out;
    k.prepare_with(&camera, nullptr);
    EXPECT_FALSE(k.has_param()) << "no parameter pull, no record";
    k.param_pull = 1.0f;
    struct pull_case_t {
        float distance, drawn, scale;
    };
    // Scale 2 and a pull of 1: two units nearer, never nearer than 5, never outwards.
    for (const pull_case_t c : {pull_case_t{20.0f, 18.0f, 1.8f}, pull_case_t{6.0f, 5.0f, 2.0f * 5.0f / 6.0f},
                                pull_case_t{3.0f, 3.0f, 2.0f}}) {
        SCOPED_TRACE(c.distance);
        k.base_position[2] = c.distance;
        k.prepare_with(&camera, nullptr);
        ASSERT_TRUE(k.has_param());
        k.get_param(out);
        EXPECT_NEAR(out.position[2], c.drawn, 1e-4);
        EXPECT_NEAR(out.scale_x, c.scale, 1e-4);
        EXPECT_NEAR(out.scale_y, c.scale, 1e-4);
    }
    k.param_pull = 0.0f;
    k.prepare_with(&camera, nullptr);
    EXPECT_FALSE(k.has_param());
}

namespace {

// The alpha of the first vertex colour of a model's first mesh: what its last mesh-alpha write
// left there (-1 when the meshes carry no colour).
int first_vertex_alpha(CModel* model)
{
    int alpha = -1;
    model->mesh->ForEachMeshContainer(
        [](D3DObject*, D3DFrame*, D3DMesh* container, void* out) {
            ID3DXMesh* mesh = container->pSkinInfo ? container->source_mesh : container->MeshData.pMesh;
            const int offset = mesh ? FindVertexElementOffset(mesh, D3DDECLUSAGE_COLOR, 0) : -1;
            void* data = nullptr;
            if (offset < 0 || FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data)))
                return 1;
            DWORD colour = 0;
            std::memcpy(&colour, static_cast<const BYTE*>(data) + offset, sizeof colour);
            mesh->UnlockVertexBuffer();
            *static_cast<int*>(out) = int(colour >> 24);
            return 0;
        },
        &alpha);
    return alpha;
}

} // namespace

// The model's meshes keep the alpha last written into them in one cell per loaded figure: a pass
// writes the body's alpha into the meshes only when it differs from what the cell says is there.
TEST_F(ModelBody, APassWritesTheBodysAlphaIntoItsMeshesOnlyWhenItChanged)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CModel* model = nullptr;
    auto p = knight_model(model);
    implement_t& k = *p->raw;
    ASSERT_TRUE(model && model->mesh);
    auto half = k.push_opacity(0.5);
    k.prepare_with(nullptr, nullptr);
    k.render_callback_hook(model, true, 1, 0, 0);
    const int written = first_vertex_alpha(model);
    ASSERT_GE(written, 0) << "the meshes carry their alpha in the vertex colours";
    EXPECT_NEAR(written, 128, 2);
    half.reset();
    k.prepare_with(nullptr, nullptr);
    k.render_callback_hook(model, true, 1, 0, 0);
    EXPECT_EQ(first_vertex_alpha(model), 255) << "opaque again";
    // The cell says the meshes hold 255: meshes written behind its back keep what they hold.
    model->mesh->ForEachMeshContainer(&SetAlphaCallback, reinterpret_cast<void*>(std::intptr_t(64)));
    k.render_callback_hook(model, true, 1, 0, 0);
    EXPECT_NEAR(first_vertex_alpha(model), 64, 2) << "an unchanged alpha is not written again";
}
