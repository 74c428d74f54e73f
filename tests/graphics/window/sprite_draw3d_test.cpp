// Sprites in the 3D scene on a real device: the quad lands around the projected anchor with the
// size the camera gives it, the screen rectangles agree with it, sprites behind the eye or out of
// the depth range draw nothing, lit sprites draw, and the device states come back.
#include <gtest/gtest.h>

#include <wincodec.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/sprite/sprite.h"
#include "graphics/sprite/sprite_writer.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"

using namespace graphics_test;

namespace {

// A single colour for the whole picture, so a sample anywhere inside a quad has the same expected
// value.
uint32_t red(UINT, UINT)
{
    return 0xFFFF0000u;
}

// Sets up a camera 10 units in front of the origin, and the expected sizes in the tests rest on
// that distance. Sprites are built in memory, written to a scratch folder and loaded from there,
// next to the picture they name.
class SpriteDraw3DTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // Leaves the camera unset when there is no device; the tests then stop at their own check
        // of device_ok.
        if (!device_ok)
            return;
        D3DVIEWPORT9 viewport{0, 0, kWidth, kHeight, 0.0f, 1.0f};
        D3D_SetViewport(viewport);
        // The eye at z = -10 looks along +z, so a larger depth is farther away and anything below
        // -10 is behind the eye.
        D3D_SetLookAt(D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
        D3D_SetPerspective(float(D3DX_PI / 4), float(kWidth) / float(kHeight), 1.0f, 100.0f);
        // Comes last, after the viewport, view and projection it depends on have been set.
        D3D_UpdateScreenTransform();
    }

    // One 16 x 16 red part whose offset centres it on the sprite's origin.
    std::wstring write_sprite(const char* signature)
    {
        SpriteSource s;
        s.signature = signature;
        s.parts = {{0, 1, 0, 0, 16, 16, -8, -8}};
        // The first four characters of the signature also name the file, so it must have at least
        // four; each signature gets its own file.
        return write_source(std::wstring(signature, signature + 4), s);
    }

    // Fills in the texture, point list and animation, replacing whatever the caller put there;
    // signature, parts and transforms stay as given. The source is passed by value, so the
    // caller's own copy does not change.
    std::wstring write_source(const std::wstring& name, SpriteSource s)
    {
        const std::wstring folder = marovel::test::scratch_folder(L"sprite_draw3d");
        write_picture(folder, L"red.png", GUID_ContainerFormatPng, 16, 16, red);
        s.textures = {{"red.png", 0}};
        s.point_lists = {{1}};
        s.animations = {{"still", "p1"}};
        const std::wstring path = folder + L"\\" + name + L".spr";
        const std::vector<uint8_t> bytes = BuildSpriteFile(s);
        FILE* file = _wfopen(path.c_str(), L"wb");
        // A fatal check cannot be used in a function that returns a value, so a failed open is
        // noted and the path is still returned.
        EXPECT_NE(file, nullptr);
        if (file) {
            fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
        return path;
    }

    void draw(ISprite& sprite, int kind)
    {
        begin_frame();
        EXPECT_EQ(sprite.Draw3D(kind), S_OK);
        end_frame();
    }
};

} // namespace

TEST_F(SpriteDraw3DTest, QuadSitsAroundTheProjectedAnchorAndMatchesItsScreenRect)
{
    ASSERT_TRUE(device_ok);
    for (const char* signature : {"SPA4", "SPX3", "SPX5"}) {
        ISprite sprite;
        ASSERT_EQ(sprite.LoadFile(write_sprite(signature).c_str(), 1), 1) << signature;
        ASSERT_EQ(sprite.SetAnimation("still", SPRITE_PLAYING, 0.0), 1);
        // With no offset the anchor stays exactly 10 units from the eye, which the size worked out
        // below counts on.
        sprite.camera_offset = 0.0f;
        draw(sprite, SPRITE_BLEND_BY_TEXTURE);
        const auto image = read_back();
        EXPECT_TRUE(near_colour(pixel(image, kWidth / 2, kHeight / 2), 0xFF0000, 8)) << signature;
        EXPECT_TRUE(near_colour(pixel(image, 4, 4), 0x000000, 8)) << signature;

        std::vector<D3DRectF> rects;
        const float depth = sprite.CollectScreenRects(SPRITE_BLEND_BY_TEXTURE, &rects);
        ASSERT_EQ(rects.size(), 1u) << signature;
        EXPECT_GT(depth, 0.0f);
        EXPECT_LT(depth, 1.0f);
        const D3DRectF& r = rects[0];
        EXPECT_NEAR((r.left + r.right) * 0.5f, kWidth / 2.0f, 0.5f);
        EXPECT_NEAR((r.top + r.bottom) * 0.5f, kHeight / 2.0f, 0.5f);
        // A quarter world unit (16 of 64 pixels a unit) seen from 10 units away.
        const float expected = 16.0f * D3D_GetApplication()->pixel_scale / (10.0f * 64.0f);
        // The part is 16 / 64 = 0.25 units wide, and at distance 10 that makes 0.025 of
        // pixel_scale: a scale of 1000 would give 25 pixels.
        EXPECT_NEAR(r.right - r.left, expected, 0.05f);
        // The drawn quad covers that rectangle: inside is red, just outside is not.
        const int inside_x = int(r.right) - 2, outside_x = int(std::ceil(r.right)) + 2;
        // Sampling about two pixels either side of the edge leaves room for how the rasteriser
        // rounds it.
        EXPECT_TRUE(near_colour(pixel(image, inside_x, kHeight / 2), 0xFF0000, 8)) << signature;
        EXPECT_TRUE(near_colour(pixel(image, outside_x, kHeight / 2), 0x000000, 8)) << signature;
    }
}

TEST_F(SpriteDraw3DTest, SpritesOutOfRangeOrOfAnotherBlendDrawNothing)
{
    ASSERT_TRUE(device_ok);
    ISprite sprite;
    ASSERT_EQ(sprite.LoadFile(write_sprite("SPX4").c_str(), 1), 1);
    ASSERT_EQ(sprite.SetAnimation("still", SPRITE_PLAYING, 0.0), 1);
    std::vector<D3DRectF> rects;
    struct Case {
        const char* what;
        float depth;
        int kind;
        uint32_t colour;
    };
    // With the eye at -10, depth -20 is 10 units behind it, and depth 200 is 210 units away, past
    // the far plane at 100. The last two cases sit in plain view and are held back by blend kind
    // or alpha alone.
    const Case cases[] = {
        {"behind the eye", -20.0f, SPRITE_BLEND_BY_TEXTURE, 0xFFFFFFFF},
        {"beyond the far plane", 200.0f, SPRITE_BLEND_BY_TEXTURE, 0xFFFFFFFF},
        {"another blend kind", 0.0f, 2, 0xFFFFFFFF},
        {"fully transparent", 0.0f, SPRITE_BLEND_BY_TEXTURE, 0x00FFFFFF},
    };
    for (const Case& c : cases) {
        sprite.depth = c.depth;
        sprite.colour = c.colour;
        draw(sprite, c.kind);
        const auto image = read_back();
        EXPECT_TRUE(near_colour(pixel(image, kWidth / 2, kHeight / 2), 0x000000, 8)) << c.what;
        rects.clear();
        // Rectangles are asked for only if the colour has some alpha; for the transparent case
        // just the drawing is tested.
        if (c.colour >> 24)
            sprite.CollectScreenRects(c.kind, &rects);
        EXPECT_TRUE(rects.empty()) << c.what;
    }
    // Flag 0x10000 draws beyond the depth range too (scaled up: so far away it would be a dot).
    sprite.depth = 200.0f;
    // Unscaled, the part would be 0.25 / 210 of pixel_scale, about 1.2 pixels at a scale of 1000;
    // a hundred times larger it safely covers the centre pixel.
    sprite.scale_x = sprite.scale_y = 100.0f;
    sprite.colour = 0xFFFFFFFF;
    sprite.flags |= SPRITE_ANY_DEPTH;
    draw(sprite, SPRITE_BLEND_BY_TEXTURE);
    EXPECT_TRUE(near_colour(pixel(read_back(), kWidth / 2, kHeight / 2), 0xFF0000, 8));
}

TEST_F(SpriteDraw3DTest, LitAndCornerProjectedSpritesDrawAndStatesComeBack)
{
    ASSERT_TRUE(device_ok);
    ISprite sprite;
    ASSERT_EQ(sprite.LoadFile(write_sprite("SPX5").c_str(), 1), 1);
    ASSERT_EQ(sprite.SetAnimation("still", SPRITE_PLAYING, 0.0), 1);
    sprite.camera_offset = 0.0f;
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    // Shines along +z, the way the camera looks, so it falls on the side of the sprite that is
    // seen.
    light.Direction = D3DVECTOR{0, 0, 1};
    device()->SetLight(0, &light);
    device()->LightEnable(0, TRUE);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Fixed-function lighting works from the matrices held by the device, so the camera's are set
    // there as well.
    device()->SetTransform(D3DTS_WORLD, &identity);
    device()->SetTransform(D3DTS_VIEW, &D3D_GetApplication()->view);
    device()->SetTransform(D3DTS_PROJECTION, &D3D_GetApplication()->projection);

    for (uint32_t flags : {SPRITE_LIT, SPRITE_PLACE_TILTED, SPRITE_SUBPIXEL}) {
        // Assigned rather than added, so each round tests one flag by itself while the animation
        // keeps playing.
        sprite.flags = SPRITE_PLAYING | flags;
        begin_frame();
        // Clockwise is not the Direct3D default, so finding it again after the draw shows that the
        // caller's state was put back and not merely reset.
        device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        device()->SetRenderState(D3DRS_LIGHTING, (flags & SPRITE_LIT) != 0);
        EXPECT_EQ(sprite.Draw3D(SPRITE_BLEND_BY_TEXTURE), S_OK) << flags;
        // 0 is no valid cull mode, so a query that wrote nothing would fail the comparison.
        DWORD cull = 0;
        device()->GetRenderState(D3DRS_CULLMODE, &cull);
        EXPECT_EQ(cull, DWORD(D3DCULL_CW)) << flags;
        end_frame();
        const auto image = read_back();
        const uint32_t centre = pixel(image, kWidth / 2, kHeight / 2);
        // Red, whatever the light makes of it.
        EXPECT_GT((centre >> 16) & 0xFF, 0x40u) << flags;
        EXPECT_LT(centre & 0xFFFF, 0x2020u) << flags;
    }
    device()->LightEnable(0, FALSE);
    device()->SetRenderState(D3DRS_LIGHTING, FALSE);
}

TEST_F(SpriteDraw3DTest, PartScaleAndMirroringShapeTheQuad)
{
    ASSERT_TRUE(device_ok);
    // The part lies right of the origin; its transform doubles it about its centre.
    SpriteSource source;
    source.signature = "SPX5";
    // The part spans x 0 to 16. Doubled about its centre at 8 it spans -8 to 24, or -0.5 to 1.5
    // part widths; mirrored about the origin that becomes -1.5 to 0.5.
    source.parts = {{0, 1, 0, 0, 16, 16, 0, -8}};
    SpriteSourceTransform doubled;
    doubled.frame = 1;
    doubled.scale[0] = doubled.scale[1] = 2.0f;
    source.transforms = {doubled};
    ISprite sprite;
    ASSERT_EQ(sprite.LoadFile(write_source(L"scaled", source).c_str(), 1), 1);
    ASSERT_EQ(sprite.SetAnimation("still", SPRITE_PLAYING, 0.0), 1);
    sprite.camera_offset = 0.0f;
    const float c = kWidth / 2.0f;
    // The width in pixels of the undoubled part, used as the unit for the edges below.
    const float size = 16.0f * D3D_GetApplication()->pixel_scale / (10.0f * 64.0f);

    struct Case {
        bool mirrored;
        float left, right;  // in part widths from the centre
    };
    for (const Case& k : {Case{false, -0.5f, 1.5f}, Case{true, -1.5f, 0.5f}}) {
        sprite.flags = SPRITE_PLAYING | (k.mirrored ? SPRITE_MIRROR_X : 0u);
        std::vector<D3DRectF> rects;
        sprite.CollectScreenRects(SPRITE_BLEND_BY_TEXTURE, &rects);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_NEAR(rects[0].left, c + k.left * size, 0.05f) << k.mirrored;
        EXPECT_NEAR(rects[0].right, c + k.right * size, 0.05f) << k.mirrored;
        EXPECT_NEAR(rects[0].bottom - rects[0].top, 2.0f * size, 0.05f) << k.mirrored;

        draw(sprite, SPRITE_BLEND_BY_TEXTURE);
        const auto image = read_back();
        const int y = kHeight / 2;
        // Both edges are sampled from inside and outside, since the centre is red either way.
        // Unmirrored, the points lie at -0.3 and 1.3 widths inside and at 1.8 and -0.8 outside.
        EXPECT_TRUE(near_colour(pixel(image, int(c + (k.left + 0.2f) * size), y), 0xFF0000, 8)) << k.mirrored;
        EXPECT_TRUE(near_colour(pixel(image, int(c + (k.right - 0.2f) * size), y), 0xFF0000, 8)) << k.mirrored;
        EXPECT_TRUE(near_colour(pixel(image, int(c + (k.right + 0.3f) * size), y), 0x000000, 8)) << k.mirrored;
        EXPECT_TRUE(near_colour(pixel(image, int(c + (k.left - 0.3f) * size), y), 0x000000, 8)) << k.mirrored;
    }
}
