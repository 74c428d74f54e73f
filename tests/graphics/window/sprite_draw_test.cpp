// Sprites on a real device: every signature loads its texture sheet, plays and draws; sprites of
// one file share the data; mirroring and bounds.
#include <gtest/gtest.h>

#include <wincodec.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/sprite/sprite.h"
#include "graphics/sprite/sprite_data.h"
#include "graphics/sprite/sprite_writer.h"
#include "graphics/texture.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"

using namespace graphics_test;

namespace {

// Returns void because the ASSERT macros can only be used in such a function. A failed open ends
// this helper alone, so the caller goes on and its own load check then fails.
void write_bytes(const std::wstring& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// Left half red, right half green.
uint32_t halves(UINT x, UINT)
{
    return x < 16 ? 0xFFFF0000u : 0xFF00FF00u;
}

// Each test writes its own picture and sprite file, loads them through ISprite and judges the
// result by the pixels read back. The file has two 16 x 16 parts, one per frame, so the colour on
// screen tells which frame was drawn.
class SpriteDrawTest : public DeviceTest {
protected:
    std::wstring write_sprite(const std::string& signature)
    {
        // The signature goes into the folder name because each sprite file is called x.spr.
        // Different folders give the signatures different paths, so a load cannot be answered with
        // data kept for another one.
        const std::wstring folder = marovel::test::scratch_folder(L"sprite_draw_" + std::wstring(signature.begin(), signature.end()));
        // At 32 x 16 the colour change at x = 16 falls exactly between the two parts, which leaves
        // each part a single colour.
        write_picture(folder, L"sheet.png", GUID_ContainerFormatPng, 32, 16, halves);
        SpriteSource s;
        s.signature = signature;
        s.textures = {{"sheet.png", 0}};
        s.point_lists = {{1, 2}};
        // Frame 1 shows the red half, frame 2 the green half.
        s.parts = {{0, 1, 0, 0, 16, 16, 0, 0}, {0, 2, 16, 0, 16, 16, 0, 0}};
        s.animations = {{"blink", "s30 p1 a (nosound) p2"}};
        const std::wstring path = folder + L"\\x.spr";
        write_bytes(path, BuildSpriteFile(s));
        return path;
    }
};

} // namespace

TEST_F(SpriteDrawTest, EverySignatureLoadsPlaysAndDraws)
{
    ASSERT_TRUE(device_ok);
    for (const char* signature : {"SPA2", "SPA3", "SPA4", "SPA5", "SPX0", "SPX3", "SPX4", "SPX5"}) {
        const std::wstring path = write_sprite(signature);
        ISprite sprite;
        ASSERT_EQ(sprite.LoadFile(path.c_str(), 1), 1) << signature;
        ASSERT_EQ(sprite.SetAnimation("blink", SPRITE_PLAYING, 0.0), 1);
        // The frame's part has no offset, so it covers x 40 to 56 and y 20 to 36. The pixel tested
        // below, (48, 28), is its middle, away from edges where filtering could blend colours.
        sprite.x = 40;
        sprite.y = 20;
        begin_frame();
        EXPECT_EQ(sprite.Draw(true), S_OK);
        end_frame();
        auto image = read_back();
        EXPECT_TRUE(near_colour(pixel(image, 48, 28), 0xFF0000, 8)) << signature;
        RECT bounds;
        // Bounds come from the drawn part, with right and bottom one past the last pixel: 40 + 16
        // = 56 and 20 + 16 = 36.
        sprite.GetBounds(&bounds);
        EXPECT_EQ(bounds.left, 40);
        EXPECT_EQ(bounds.top, 20);
        EXPECT_EQ(bounds.right, 56);
        EXPECT_EQ(bounds.bottom, 36);

        // 31 milliseconds is just past the 30 of the script's first step, so p2 has to be current
        // now. The sheet's other half is then drawn at the same place.
        sprite.Advance(0.031);
        EXPECT_EQ(sprite.current_frame, 2);
        begin_frame();
        sprite.Draw(true);
        end_frame();
        image = read_back();
        EXPECT_TRUE(near_colour(pixel(image, 48, 28), 0x00FF00, 8)) << signature;
    }
}

TEST_F(SpriteDrawTest, SpritesOfOneFileShareTheirData)
{
    ASSERT_TRUE(device_ok);
    const std::wstring path = write_sprite("SPA4");
    // On the heap, so that it can be deleted while the second sprite is still in use.
    auto* first = new ISprite;
    ISprite second;
    ASSERT_EQ(first->LoadFile(path.c_str(), 1), 1);
    ASSERT_EQ(second.LoadFile(path.c_str(), 1), 1);
    EXPECT_EQ(first->data, second.data);
    EXPECT_EQ(second.data->refcount, 2);
    // Takes away one of the two references. The second sprite must still be able to play and draw
    // from the shared data afterwards.
    delete first;
    second.SetAnimation("blink", SPRITE_PLAYING, 0.0);
    second.flags |= SPRITE_MIRROR_X;
    second.x = 100;
    begin_frame();
    EXPECT_EQ(second.Draw(true), S_OK);
    end_frame();
    RECT bounds;
    // With x = 100 the part's span of 0 to 16 is flipped to -16 to 0, giving 84 to 100. The pixel
    // checked below, x = 92, is the middle of that span.
    second.GetBounds(&bounds);
    // Mirrored: the part lies left of the position.
    EXPECT_EQ(bounds.left, 84);
    EXPECT_EQ(bounds.right, 100);
    const auto image = read_back();
    EXPECT_TRUE(near_colour(pixel(image, 92, 8), 0xFF0000, 8));
}

TEST_F(SpriteDrawTest, MissingTextureFailsTheLoad)
{
    ASSERT_TRUE(device_ok);
    const std::wstring folder = marovel::test::scratch_folder(L"sprite_draw_missing");
    SpriteSource s;
    s.textures = {{"absent.png", 0}};
    const std::wstring path = folder + L"\\m.spr";
    write_bytes(path, BuildSpriteFile(s));
    // Counted before the load, so that the comparison shows a failed load leaving no half-made
    // entry in the cache.
    const std::size_t before = SpriteDataCacheCount();
    ISprite sprite;
    EXPECT_EQ(sprite.LoadFile(path.c_str(), 1), 0);
    EXPECT_EQ(SpriteDataCacheCount(), before);
}

TEST_F(SpriteDrawTest, FrameWithoutPartsLeavesTheEmptyBounds)
{
    ASSERT_TRUE(device_ok);
    const std::wstring path = write_sprite("SPX3");
    // No animation is set on this sprite, so the draw below has no part to show and nothing widens
    // the bounds.
    ISprite sprite;
    ASSERT_EQ(sprite.LoadFile(path.c_str(), 1), 1);
    begin_frame();
    sprite.Draw(true);
    end_frame();
    RECT bounds;
    sprite.GetBounds(&bounds);
    // The empty rectangle is inside out: a minimum or maximum taken with a real rectangle gives
    // that rectangle. Test left > right before working out a width, since right - left would be
    // -4294967294, which does not fit a LONG.
    EXPECT_EQ(bounds.left, 0x7FFFFFFF);
    EXPECT_EQ(bounds.right, -0x7FFFFFFF);
}

TEST_F(SpriteDrawTest, FrameStepDrawsShownSpritesNobodyDrewOnce)
{
    ASSERT_TRUE(device_ok);
    const std::wstring path = write_sprite("SPA4");
    // Three sprites side by side: shown, hidden, and shown but drawn by its owner.
    ISprite shown, hidden, owned;
    for (ISprite* sprite : {&shown, &hidden, &owned}) {
        ASSERT_EQ(sprite->LoadFile(path.c_str(), 1), 1);
        sprite->SetAnimation("blink", SPRITE_PLAYING, 0.0);
        sprite->y = 20;
    }
    shown.x = 0;
    shown.shown = true;
    hidden.x = 40;
    owned.x = 80;
    owned.shown = true;
    owned.owner_drawn = true;
    ISprite_UpdateAll(0); // a new frame: nothing drawn yet

    begin_frame();
    ISprite_DrawGlobal();
    end_frame();
    const auto image = read_back();
    EXPECT_TRUE(shown.drawn);
    EXPECT_FALSE(hidden.drawn);
    EXPECT_FALSE(owned.drawn);
    // The sprites start at x = 0, 40 and 80 and are 16 wide, so their middles are at 8, 48 and 88.
    EXPECT_TRUE(near_colour(pixel(image, 8, 28), 0xFF0000, 8));
    EXPECT_FALSE(near_colour(pixel(image, 48, 28), 0xFF0000, 8));
    EXPECT_FALSE(near_colour(pixel(image, 88, 28), 0xFF0000, 8));

    // Already drawn this frame: the walk leaves it alone until the marks are cleared.
    shown.x = 120;
    // The sprite was moved first because a second draw at the old place would look the same as the
    // first one. At x = 120 a repeated draw would show red at 128.
    begin_frame();
    ISprite_DrawGlobal();
    end_frame();
    EXPECT_FALSE(near_colour(pixel(read_back(), 128, 28), 0xFF0000, 8));
}
