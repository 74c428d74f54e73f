// Model shapes on a real device with the demo model "knight": placed once for a camera, left alone
// while nothing changes, placed again when the point moves, and the closer framing of mode 1.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3dx9.h>

#include <cmath>
#include <cstring>

#include "battle_view/actor/actor_info.h"
#include "battle_view/actor/shapes.h"
#include "engine/core/rendered_camera.h"
#include "engine/host/host.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/field/field_model.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"

using namespace tovel::Interface;

namespace {

// Sets up the demo data folders, one model record and a fixed camera, so that the only things that
// vary are what each test does to its shapes.
class ModelShape : public graphics_test::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // The override comes before the data folders are registered, so they are set up with the
        // demo folder in place.
        files_local::set_program_folder_override(marovel::test::build_path(L"demo") + L"\\");
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        tovel::host::reset();
        record_ = actorinf_t{};
        record_.id = 2;
        record_.kind = 'M';
        std::strcpy(record_.model_name, "..\\knight");
        record_.scale = 1.0f;
        // A camera 30 units away looking down at the origin, on a 1280 x 720 viewport.
        D3DXMATRIX view, projection;
        const D3DXVECTOR3 eye(0, 20, -30), at(0, 0, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        // The field of view is 45 degrees in radians, and the aspect ratio matches the viewport
        // set below.
        D3DXMatrixPerspectiveFovLH(&projection, 0.785398f, 1280.0f / 720.0f, 1.0f, 1000.0f);
        // Copied as raw floats in the same row order; the size is taken from the destination, so
        // both must be 4 x 4 floats.
        std::memcpy(camera_.view.m, &view.m[0][0], sizeof camera_.view.m);
        std::memcpy(camera_.projection.m, &projection.m[0][0], sizeof camera_.projection.m);
        camera_.viewport = {0, 0, 1280, 720, 0.0f, 1.0f};
    }
    // The length of the matrix's first row. Rotation does not change it, so what is left is the
    // scale: a row of (0, 1.2, 1.6) gives 2.
    static float scale_of(const float world[16]) { return std::sqrt(world[0] * world[0] + world[1] * world[1] + world[2] * world[2]); }

    actorinf_t record_{};
    tovel::graphic::rendered_camera_t camera_{};
};

} // namespace

TEST_F(ModelShape, PlacedOnceAndLeftAloneUntilThePointMoves)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    model_shape_t shape(record_, 0, nullptr);
    ASSERT_TRUE(shape.model);
    EXPECT_EQ(shape.model->flags & MODEL_SHOWN, 0) << "not drawn before it is placed";
    shape.set_position(640.0f, 400.0f);
    shape.prepare(camera_);
    EXPECT_NE(shape.model->flags & MODEL_SHOWN, 0);
    EXPECT_EQ(std::memcmp(&shape.model->world(), shape.world, sizeof shape.world), 0);
    EXPECT_GT(scale_of(shape.world), 0.0f);

    // Nothing changed: the model's matrix is not written again.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The identity serves as a marker: if prepare wrote the matrix again, the 1 and 0 checked
    // below would be gone.
    shape.model->SetWorldMatrix(identity);
    shape.prepare(camera_);
    EXPECT_EQ(shape.model->world()._11, 1.0f);
    EXPECT_EQ(shape.model->world()._42, 0.0f);
    EXPECT_NE(shape.model->flags & MODEL_SHOWN, 0) << "the field renderer keeps drawing it";

    // A new alpha alone leaves the matrix alone too.
    shape.set_alpha(0.5);
    shape.prepare(camera_);
    // Half alpha becomes 128, which shows that the new alpha was applied although the matrix still
    // holds the marker.
    EXPECT_EQ(shape.applied_alpha, 128);
    EXPECT_EQ(shape.model->world()._11, 1.0f);

    // A new point is a reason to place the model again, so the marker must now be overwritten by
    // the shape's own matrix.
    shape.set_position(300.0f, 600.0f);
    shape.prepare(camera_);
    EXPECT_EQ(std::memcmp(&shape.model->world(), shape.world, sizeof shape.world), 0) << "placed again";
}

TEST_F(ModelShape, ModeOneFramesTheModelCloser)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    // The two shapes differ only in the mode and get the same point and size, so the ratio of
    // their scales comes from the mode alone.
    model_shape_t normal(record_, 0, nullptr), close(record_, 1, nullptr);
    ASSERT_TRUE(normal.model && close.model);
    for (model_shape_t* shape : {&normal, &close}) {
        shape->set_position(640.0f, 360.0f);
        shape->set_size(2.0f);
        shape->prepare(camera_);
    }
    // Mode 1 gives about 0.651 times the scale of mode 0.
    EXPECT_NEAR(scale_of(close.world) / scale_of(normal.world), 1.4f / 2.15f, 1e-4f);
}

TEST_F(ModelShape, AModelThatDoesNotLoadIsNotRegistered)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    std::strcpy(record_.model_name, "no_such_model");
    auto shape = make_model_shape(nullptr, record_, 0);
    // A failed load still returns a shape, with a null model, so callers have to test the model
    // and not only the shape.
    ASSERT_TRUE(shape);
    EXPECT_FALSE(shape->model);
}
