// Model bodies on a real device, with the demo model "knight" (body parts Hand_R, Blade_Tip and
// Head with the face material) and its accessory "sword".
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/field/field_model.h"
#include "graphics/mesh/d3d_object.h"
#include "puppet/face_build.h"
#include "puppet/parts.h"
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
    auto p = knight();
    implement_t& k = *p->raw;
    CModel* model = k.body->body_model();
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
