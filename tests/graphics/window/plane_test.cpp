// Screen planes on a real device: texture quads with transform and colour, mirrors, snapping,
// vertex formats, callbacks and image surfaces across a reset.
#include <gtest/gtest.h>

#include <wincodec.h>

#include <string>

#include "graphics/image_cache.h"
#include "graphics/plane.h"
#include "graphics/texture.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"

using namespace graphics_test;

namespace {

// Opaque red for columns 0 to 15 and opaque blue from column 16 on; the two halves differ, so a
// left-to-right swap shows in the pixels.
uint32_t halves(UINT x, UINT) { return x < 16 ? 0xFFFF0000 : 0xFF0000FF; }

// Sizes, sample points and bounds in the tests are worked out from the 32 x 16 picture that SetUp
// writes, so changing the picture means recalculating them.
class PlaneTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        folder = marovel::test::scratch_folder(L"graphics_planes");
        picture = write_picture(folder, L"halves.png", GUID_ContainerFormatPng, 32, 16, halves);
        ASSERT_FALSE(picture.empty());
    }
    std::wstring folder, picture;
};

// Adds the time step to the double behind data, so the sum shows that the step arrived as well as
// that the call was made. Non-zero reports success.
int count_calls(D3DPlane*, double seconds, void* data)
{
    *static_cast<double*>(data) += seconds;
    return 1;
}

// Returns 0 to report failure, but counts first, so a test can tell whether the plane is still
// called after it has failed.
int failing_callback(D3DPlane*, double, void* data)
{
    ++*static_cast<int*>(data);
    return 0;
}

} // namespace

TEST_F(PlaneTest, TexturePlaneDrawsAtItsPositionAndMirrors)
{
    D3DPlane* plane = nullptr;
    ASSERT_EQ(D3D_CreatePlane(picture.c_str(), &plane, true, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
    EXPECT_EQ(plane->width, 32);
    EXPECT_EQ(plane->height, 16);
    EXPECT_EQ(plane->name, L"halves.png");
    plane->position[0] = 40;
    plane->position[1] = 20;
    // The position is written straight into the fields, so the flag is raised along with it to
    // have Draw move the vertices.
    plane->flags |= D3DPLANE_DIRTY_POSITION;
    begin_frame();
    ASSERT_EQ(plane->Draw(true), S_OK);
    end_frame();
    auto image = read_back();
    // The plane spans x 40 to 72 and y 20 to 36, with red up to x 56. So 44 falls in the red half,
    // 68 in the blue half and 36 just left of the plane.
    EXPECT_TRUE(near_colour(pixel(image, 44, 28), 0xFF0000, 2));
    EXPECT_TRUE(near_colour(pixel(image, 68, 28), 0x0000FF, 2));
    EXPECT_EQ(pixel(image, 36, 28), 0u);

    // Mirrored left to right about the pivot (the picture's centre).
    plane->pivot[0] = 16;
    plane->pivot[1] = 8;
    // With x scaled by -1 about pivot 16, column 0 lands at 56 + 16 = 72 and column 32 at 56 - 16
    // = 40. The plane covers the same rectangle as before with its colours swapped.
    plane->scale[0] = -1;
    plane->position[0] = 56;
    plane->position[1] = 28;
    plane->flags |= D3DPLANE_DIRTY_POSITION;
    begin_frame();
    ASSERT_EQ(plane->Draw(true), S_OK);
    end_frame();
    image = read_back();
    EXPECT_TRUE(near_colour(pixel(image, 44, 28), 0x0000FF, 2));
    EXPECT_TRUE(near_colour(pixel(image, 68, 28), 0xFF0000, 2));
    EXPECT_EQ(plane->Release(), 0);
}

TEST_F(PlaneTest, ColourAndAlphaBitsRecolourTheVertices)
{
    D3DTexture* tex = nullptr;
    ASSERT_EQ(D3D_LoadTexture(&tex, picture.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
    D3DPlane* plane = nullptr;
    const RECT left_half{0, 0, 16, 16};
    // Only the red half is used, so the expected results follow from the vertex colour alone.
    ASSERT_EQ(D3D_CreatePlaneFromTexture(tex, &plane, &left_half), S_OK);
    // One reference belongs to the loader of the texture and one to the plane; the count must fall
    // back to 1 once the plane is released.
    EXPECT_EQ(tex->refcount, 2);
    plane->colour = 0x80FFFFFF;
    plane->flags |= D3DPLANE_DIRTY_ALPHA;
    begin_frame(0xFF000000);
    ASSERT_EQ(plane->Draw(true), S_OK);
    end_frame();
    // Half-transparent red over black.
    EXPECT_TRUE(near_colour(pixel(read_back(), 8, 8), 0x800000, 3));

    plane->colour = 0xFF00FF00;
    plane->flags |= D3DPLANE_DIRTY_COLOUR;
    begin_frame(0xFF000000);
    ASSERT_EQ(plane->Draw(true), S_OK);
    end_frame();
    // Red texture tinted green: black.
    EXPECT_EQ(pixel(read_back(), 8, 8), 0u);
    plane->Release();
    EXPECT_EQ(tex->refcount, 1);
    tex->Release();
}

TEST_F(PlaneTest, SnappedQuadStaysOnItsPixelsAfterAWholePixelMove)
{
    D3DPlane* plane = nullptr;
    ASSERT_EQ(D3D_CreatePlane(picture.c_str(), &plane, true, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
    plane->flags |= D3DPLANE_SNAP | D3DPLANE_DIRTY_POSITION;
    plane->position[0] = 3;
    plane->position[1] = 2;
    ASSERT_EQ(plane->UpdateVB(false), S_OK);
    // The edges lie half a pixel before the whole position, as Direct3D 9 needs to line texels up
    // with pixels: 3 - 0.5 = 2.5 on the left and 3 + 32 - 0.5 = 34.5 on the right.
    EXPECT_FLOAT_EQ(plane->bounds[0], 2.5f);
    EXPECT_FLOAT_EQ(plane->bounds[1], 1.5f);
    EXPECT_FLOAT_EQ(plane->bounds[2], 34.5f);
    EXPECT_FLOAT_EQ(plane->bounds[3], 17.5f);
    plane->Release();
}

TEST_F(PlaneTest, InvalidVertexFormatLeavesThePlaneWithoutVertices)
{
    D3DPlane* plane = new D3DPlane();
    const float vertices[4 * 6] = {};
    // A refused format must leave nothing half done: neither the flag nor any copied vertices may
    // remain for Draw to find.
    EXPECT_EQ(plane->CreateVB(D3DPT_TRIANGLESTRIP, 0x142, vertices, 4, 0, D3DPOOL_SYSTEMMEM), E_INVALIDARG);
    EXPECT_EQ(plane->flags & D3DPLANE_VB, 0u);
    EXPECT_TRUE(plane->vertices.empty());
    // Nothing to draw, and no crash trying.
    EXPECT_EQ(plane->Draw(true), E_FAIL);
    plane->Release();
}

TEST_F(PlaneTest, SecondTextureCoordinatesRepeatTheFirst)
{
    D3DPlane* plane = nullptr;
    ASSERT_EQ(D3D_CreatePlane(picture.c_str(), &plane, true, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
    ASSERT_EQ(plane->ConvertToTex2(), S_OK);
    EXPECT_EQ(plane->fvf, D3DPLANE_FVF_TEX2);
    EXPECT_EQ(plane->stride, 36u);
    // Vertices are kept as raw bytes, so the fourth one starts at byte 108. Of its nine 4-byte
    // values, 5 and 6 are the first coordinate pair and 7 and 8 the second.
    const float* last = reinterpret_cast<const float*>(plane->vertices.data() + 3 * 36);
    EXPECT_FLOAT_EQ(last[5], last[7]);
    EXPECT_FLOAT_EQ(last[6], last[8]);
    begin_frame();
    EXPECT_EQ(plane->Draw(true), S_OK);
    end_frame();
    plane->Release();
}

TEST_F(PlaneTest, CallbacksRunOncePerFrameAndFailuresKeepThemCalled)
{
    D3DPlane* counted = new D3DPlane();
    D3DPlane* failing = new D3DPlane();
    double total = 0;
    int failures = 0;
    counted->callback = count_calls;
    counted->callback_data = &total;
    failing->callback = failing_callback;
    failing->callback_data = &failures;
    // The planes were only constructed, never drawn or registered by the test, and are still
    // reached by this call.
    D3D_CallPlaneCallbacks(0.5);
    D3D_CallPlaneCallbacks(0.25);
    EXPECT_DOUBLE_EQ(total, 0.75);
    // Checked before the direct call below, which runs the callback a third time.
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(failing->CallUpdateCallback(0.1), E_FAIL);
    counted->Release();
    failing->Release();
}

TEST_F(PlaneTest, ImageSurfaceIsRestoredAfterAReset)
{
    D3DPlane* plane = nullptr;
    ASSERT_EQ(D3D_CreatePlane(picture.c_str(), &plane, false, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
    ASSERT_NE(plane->surface.get(), nullptr);
    ASSERT_NE(plane->system_surface.get(), nullptr);
    EXPECT_EQ(plane->width, 32);
    ASSERT_EQ(D3D_GetApplication()->Reset(nullptr), S_OK);
    ASSERT_NE(plane->surface.get(), nullptr);

    // The restored surface still holds the picture.
    ComRef<IDirect3DSurface9> back;
    // Fetched only after the reset, because Direct3D 9 refuses to reset while a back buffer
    // reference is still held.
    ASSERT_EQ(device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.put()), S_OK);
    // An empty frame comes first, so that the colours found later come from the copy and not from
    // what the buffer held before.
    begin_frame();
    end_frame();
    const RECT dst{0, 0, 32, 16};
    // Source and target are both 32 x 16, so pixels are copied one to one and columns 4 and 28
    // keep their colours.
    ASSERT_EQ(device()->StretchRect(plane->surface.get(), nullptr, back.get(), &dst, D3DTEXF_NONE), S_OK);
    const auto image = read_back();
    EXPECT_TRUE(near_colour(pixel(image, 4, 8), 0xFF0000, 2));
    EXPECT_TRUE(near_colour(pixel(image, 28, 8), 0x0000FF, 2));
    plane->Release();

    D3DPlane* none = nullptr;
    const std::wstring missing = folder + L"\\missing.png";
    EXPECT_EQ(D3D_CreatePlane(missing.c_str(), &none, false, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), E_FAIL);
    if (none) none->Release();
}

TEST_F(PlaneTest, FrameStepDrawsOnlyPlanesMarkedForIt)
{
    D3DPlane* marked = nullptr;
    D3DPlane* plain = nullptr;
    ASSERT_EQ(D3D_CreatePlane(picture.c_str(), &marked, true, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
    ASSERT_EQ(D3D_CreatePlane(picture.c_str(), &plain, true, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
    marked->flags |= D3DPLANE_GLOBAL_DRAW | D3DPLANE_DIRTY_POSITION;
    plain->position[0] = 64;
    plain->flags |= D3DPLANE_DIRTY_POSITION;
    begin_frame();
    D3D_DrawGlobalPlanes();
    end_frame();
    const auto image = read_back();
    EXPECT_TRUE(near_colour(pixel(image, 4, 8), 0xFF0000, 2));
    // The unmarked plane would have its red half at x 64 to 80, so black at 68 shows that it was
    // skipped.
    EXPECT_EQ(pixel(image, 68, 8), 0u);
    EXPECT_EQ(marked->Release(), 0);
    EXPECT_EQ(plain->Release(), 0);
}
