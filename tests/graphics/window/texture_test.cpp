// Textures on a real device: loading pictures through the path cache, the quality divisor,
// drawing with source rectangles, and content kept across a device reset.
#include <gtest/gtest.h>

#include <wincodec.h>

#include <string>

#include "graphics/image_cache.h"
#include "graphics/texture.h"
#include "graphics/wic.h"
#include "foundation/files/pak.h"
#include "foundation/files/pak_format.h"
#include "foundation/platform/program_facts.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"

using namespace graphics_test;

namespace {

// Left half red, right half blue.
uint32_t halves(UINT x, UINT) { return x < 32 ? 0xFFFF0000 : 0xFF0000FF; }
// For a 1000 x 600 picture: red at the top left, green at the bottom left, blue over the right
// half. Three areas let a wrong offset in either direction show up as a wrong colour.
uint32_t quarters(UINT x, UINT y) { return x < 500 ? (y < 300 ? 0xFFFF0000 : 0xFF00FF00) : 0xFF0000FF; }

// The divisor and the image cache switch are settings of the whole process, so each test starts
// with the cache off and TearDown puts both back. That also covers a test that an ASSERT ended
// early.
class TextureTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        folder = marovel::test::scratch_folder(L"graphics_textures");
        SetImageCacheEnabled(false);
    }
    void TearDown() override
    {
        D3D_SetTextureDivisor(1);
        SetImageCacheEnabled(true);
        DeviceTest::TearDown();
    }
    std::wstring folder;
};

} // namespace

TEST_F(TextureTest, PicturesOfEachFormatLoadAndDraw)
{
    struct Case { const wchar_t* name; GUID container; int tolerance; };
    // JPEG is lossy and smears colour near the edge between the halves, so it gets a much wider
    // tolerance than the two exact formats.
    const Case cases[] = {
        {L"a.png", GUID_ContainerFormatPng, 2},
        {L"a.bmp", GUID_ContainerFormatBmp, 2},
        {L"a.jpg", GUID_ContainerFormatJpeg, 40},
    };
    for (const Case& c : cases) {
        const std::wstring path = write_picture(folder, c.name, c.container, 64, 32, halves);
        ASSERT_FALSE(path.empty()) << c.name;
        D3DTexture* tex = nullptr;
        ASSERT_EQ(D3D_LoadTexture(&tex, path.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED), S_OK) << c.name;
        ASSERT_NE(tex->texture.get(), nullptr);
        EXPECT_EQ(tex->source_width, 64u);
        EXPECT_EQ(tex->image_height, 32u);
        EXPECT_EQ(tex->pool, D3DPOOL_DEFAULT) << "managed requests live in the default pool";
        EXPECT_EQ(tex->name, c.name);

        begin_frame();
        // The four numbers are left, top, right and bottom. No source rectangle means the whole
        // picture, and the white tint leaves its colours as they are.
        ASSERT_EQ(D3DTexture::DrawRectF(tex, D3DRectF{0, 0, 64, 32}, nullptr, 0xFFFFFFFF, 0), S_OK);
        end_frame();
        const auto image = read_back();
        // x = 8 and x = 56 lie far from the change of colour at x = 32, where filtering would mix
        // the two.
        EXPECT_TRUE(near_colour(pixel(image, 8, 16), 0xFF0000, c.tolerance)) << c.name;
        EXPECT_TRUE(near_colour(pixel(image, 56, 16), 0x0000FF, c.tolerance)) << c.name;
        tex->Release();
    }
}

TEST_F(TextureTest, OnePathSharesOneTextureWhateverTheLetterCase)
{
    const std::wstring path = write_picture(folder, L"Shared.png", GUID_ContainerFormatPng, 16, 16, halves);
    D3DTexture* a = nullptr;
    D3DTexture* b = nullptr;
    D3DTexture* c = nullptr;
    ASSERT_EQ(D3D_LoadTexture(&a, path.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
    std::wstring upper = path;
    // Changes the letters in place and keeps the length, so the two paths differ in case alone.
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    ASSERT_EQ(D3D_LoadTexture(&b, upper.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
    EXPECT_EQ(a, b);
    // Both loads gave the same object and each took a reference, so it needs one release for each.
    EXPECT_EQ(a->refcount, 2);
    // The flag skips the lookup but still files the new object under the same key, so a key can
    // have more than one texture.
    ASSERT_EQ(D3D_LoadTexture(&c, path.c_str(), D3DLOAD_ALWAYS_NEW, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
    EXPECT_NE(a, c);
    EXPECT_EQ(c->key, a->key);

    // A cached texture of another format is not handed out for a format that differs.
    EXPECT_EQ(D3D_FindTexture(path.c_str(), true, D3DFMT_R5G6B5), nullptr);
    EXPECT_NE(D3D_FindTexture(path.c_str(), true, D3DFMT_UNKNOWN), nullptr);

    // Re-created empty, a texture is never returned for its old path.
    ASSERT_EQ(c->Create(8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
    a->Release();
    b->Release(); // the shared texture is gone; only the re-created one is under the key
    D3DTexture* d = nullptr;
    // At this point c is the only texture left with this key, but its content is an empty 8 x 8
    // surface. Handing it out would show a blank in place of the picture, so the load has to make
    // a new one.
    ASSERT_EQ(D3D_LoadTexture(&d, path.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
    EXPECT_NE(d, c);
    d->Release();
    c->Release();
}

TEST_F(TextureTest, MissingFileFailsAndUndecodableFileGivesAnEmptySharedObject)
{
    // Starts as a pointer that is not null and is never followed, to show that a failing load sets
    // the result to null.
    D3DTexture* tex = reinterpret_cast<D3DTexture*>(1);
    const std::wstring missing = folder + L"\\missing.png";
    EXPECT_EQ(D3D_LoadTexture(&tex, missing.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), E_FAIL);
    EXPECT_EQ(tex, nullptr);

    const std::wstring junk = folder + L"\\junk.png";
    const char bytes[] = "not a picture at all";
    ASSERT_TRUE(SaveFileCreatingFolder(junk.c_str(), bytes, sizeof bytes));
    // The file exists, so the load succeeds although its bytes are no picture. S_OK therefore does
    // not promise pixels: callers that need them must look at texture as well.
    ASSERT_EQ(D3D_LoadTexture(&tex, junk.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->texture.get(), nullptr);
    // Nothing to draw: a failure, not a white rectangle.
    begin_frame();
    EXPECT_EQ(D3DTexture::DrawRectF(tex, D3DRectF{0, 0, 8, 8}, nullptr, 0xFFFFFFFF, 0), E_FAIL);
    end_frame();
    D3DTexture* again = nullptr;
    ASSERT_EQ(D3D_LoadTexture(&again, junk.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
    // The empty object is kept under its path like any other, so a second request gets it back and
    // does not create another.
    EXPECT_EQ(again, tex);
    again->Release();
    tex->Release();
}

TEST_F(TextureTest, DivisorHalvesTheTextureButSourceRectanglesStayInPicturePixels)
{
    const std::wstring path = write_picture(folder, L"big.png", GUID_ContainerFormatPng, 1000, 600, quarters);
    // The divisor counts at load time. It goes back to 1 right after the load, and the draw below
    // shows that the texture still maps picture pixels correctly.
    D3D_SetTextureDivisor(2);
    D3DTexture* tex = nullptr;
    ASSERT_EQ(D3D_LoadTexture(&tex, path.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
    D3D_SetTextureDivisor(1);
    ASSERT_NE(tex->texture.get(), nullptr);
    EXPECT_EQ(tex->source_width, 1000u);
    EXPECT_EQ(tex->source_height, 600u);
    // 1000 / 2 = 500 is the least it can be. The range leaves room for a device that rounds sizes
    // up, to 512 for instance, but not for the full width.
    EXPECT_GE(tex->tex_width, 500u);
    EXPECT_LT(tex->tex_width, 1000u);
    EXPECT_EQ(tex->filter, static_cast<DWORD>(D3DX_FILTER_LINEAR));

    // The green quarter (x < 500, y >= 300) named in the picture's own pixels.
    begin_frame();
    // In the halved texture this area is x 50 to 200 and y 175 to 275. Taken as texture pixels, y
    // from 350 to 550 would lie below a texture about 300 high.
    const D3DRectF src{100, 350, 400, 550};
    ASSERT_EQ(D3DTexture::DrawRectF(tex, D3DRectF{0, 0, 32, 32}, &src, 0xFFFFFFFF, 0), S_OK);
    end_frame();
    EXPECT_TRUE(near_colour(pixel(read_back(), 16, 16), 0x00FF00, 8));
    tex->Release();
}

TEST_F(TextureTest, DefaultPoolContentSurvivesAReset)
{
    const std::wstring path = write_picture(folder, L"kept.png", GUID_ContainerFormatPng, 64, 32, halves);
    D3DTexture* tex = nullptr;
    ASSERT_EQ(D3D_LoadTexture(&tex, path.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED), S_OK);
    D3DTexture* sys = nullptr;
    ASSERT_EQ(D3D_CreateTexture(16, 16, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &sys), S_OK);
    // Only the address is remembered. Direct3D 9 keeps system memory textures through a reset, so
    // the same object must still be there, while default pool ones have to be released and made
    // again.
    IDirect3DBaseTexture9* untouched = sys->texture.get();

    ASSERT_EQ(D3D_GetApplication()->Reset(nullptr), S_OK);
    ASSERT_NE(tex->texture.get(), nullptr);
    EXPECT_EQ(sys->texture.get(), untouched);

    begin_frame();
    ASSERT_EQ(D3DTexture::DrawRectF(tex, D3DRectF{0, 0, 64, 32}, nullptr, 0xFFFFFFFF, 0), S_OK);
    end_frame();
    const auto image = read_back();
    // The texture object alone would not prove much after the reset, since it could be blank. The
    // colours show that the picture was filled in again.
    EXPECT_TRUE(near_colour(pixel(image, 8, 16), 0xFF0000, 2));
    EXPECT_TRUE(near_colour(pixel(image, 56, 16), 0x0000FF, 2));
    sys->Release();
    tex->Release();
}

TEST_F(TextureTest, RotatedAndColourFilledTexturesDraw)
{
    D3DTexture* tex = nullptr;
    ASSERT_EQ(D3D_CreateTexture(32, 32, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &tex), S_OK);
    EXPECT_NE(tex->flags & D3DTEX_CREATED_EMPTY, 0u);
    D3DTexture* staging = nullptr;
    ASSERT_EQ(D3D_CreateTexture(32, 32, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging), S_OK);
    // ColorFill needs a default-pool surface; clipping keeps a rectangle past the edge inside.
    const RECT too_big{-10, -10, 100, 100};
    // The rectangle is cut down to 0, 0, 32, 32, so the whole texture turns green.
    EXPECT_EQ(tex->ColorFill(&too_big, 0xFF00FF00), S_OK);
    begin_frame();
    // Unturned, the rectangle covers x 100 to 164 and y 40 to 72. Turned about its centre it
    // covers x 116 to 148 and y 24 to 88. The two pixels below are each inside only one of these,
    // so they tell the two cases apart.
    ASSERT_EQ(D3DTexture::DrawRectF(tex, D3DRectF{100, 40, 164, 72}, nullptr, 0xFFFFFFFF, 3.14159265f / 2), S_OK);
    end_frame();
    const auto image = read_back();
    // A 64 x 32 rectangle turned a quarter becomes 32 x 64 about its centre (132, 56).
    EXPECT_TRUE(near_colour(pixel(image, 132, 30), 0x00FF00, 2));
    // Inside the unturned rectangle but outside the turned one, so the background must show.
    EXPECT_EQ(pixel(image, 105, 56), 0u);
    staging->Release();
    tex->Release();
}

TEST_F(TextureTest, PicturesLoadFromAMountedArchive)
{
    // The archive is made from tree, so the picture is stored as gfxpak\archived.png. That is the
    // same relative path the load below uses under the program folder.
    const std::wstring tree = folder + L"\\tree\\gfxpak";
    ASSERT_FALSE(write_picture(tree, L"archived.png", GUID_ContainerFormatPng, 64, 32, halves).empty());
    const std::wstring archive = folder + L"\\graphics_test.pak";
    std::wstring error;
    ASSERT_TRUE(pak::write_archive(folder + L"\\tree", archive, &error));
    ASSERT_TRUE(MountArchive(archive.c_str(), nullptr));
    // Not on disk below the program folder: only the archive has it.
    const std::wstring path = GetProgramFolder() + L"gfxpak\\archived.png";
    // Guards the test itself: with a real file at this path the load could succeed without the
    // archive.
    ASSERT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    // Runs with the image cache off and then on. D3DLOAD_ALWAYS_NEW makes each round load again
    // and not take a texture already held for the path.
    for (bool cached : {false, true}) {
        SetImageCacheEnabled(cached);
        D3DTexture* tex = nullptr;
        ASSERT_EQ(D3D_LoadTexture(&tex, path.c_str(), D3DLOAD_ALWAYS_NEW, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
        ASSERT_NE(tex->texture.get(), nullptr);
        begin_frame();
        ASSERT_EQ(D3DTexture::DrawRectF(tex, D3DRectF{0, 0, 64, 32}, nullptr, 0xFFFFFFFF, 0), S_OK);
        end_frame();
        const auto image = read_back();
        EXPECT_TRUE(near_colour(pixel(image, 8, 16), 0xFF0000, 2)) << cached;
        EXPECT_TRUE(near_colour(pixel(image, 56, 16), 0x0000FF, 2)) << cached;
        tex->Release();
    }
    // Mounted archives are also known to the whole process, so the table is emptied before other
    // tests run.
    ResetArchiveTable();
}
