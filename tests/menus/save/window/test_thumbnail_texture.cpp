// Thumbnails through a real device: a captured texture saved as the slot's BMP comes back as a
// texture clamped to 16:9 with its caption and mosaic mark; no texture deletes the thumbnail.
#include "menus/save/thumbnail_texture.h"

#include "foundation/files/folders.h"
#include "graphics/texture.h"
#include "menus/save/save_slots.h"
#include "menus/save/thumbnails.h"
#include "tests/graphics/window/graphics_fixture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class ThumbnailTexture : public graphics_test::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        RegisterDataFolders(L"marovel_4_tests\\save_thumbnail_texture");
        path_ = SaveSlotFilePath(3, L".bmp");
        std::wstring folder = path_.substr(0, path_.rfind(L'\\'));
        CreateDirectoryW(GetWriteBaseFolder(1).c_str(), nullptr);
        CreateDirectoryW(folder.c_str(), nullptr);
        DeleteFileW(path_.c_str());
    }
    void TearDown() override
    {
        SetWriteSubfolder(1, L"");
        DeviceTest::TearDown();
    }
    std::wstring path_;
};

TEST_F(ThumbnailTexture, ACaptureComesBackClampedTo16By9)
{
    ASSERT_TRUE(device_ok);
    D3DTexture* capture = nullptr;
    ASSERT_TRUE(SUCCEEDED(D3D_CreateTexture(320, 240, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &capture)));
    ASSERT_NE(capture, nullptr);
    capture->ColorFill(nullptr, 0xFF336699);
    EXPECT_EQ(SaveThumbnail(3, capture, true, L"{A/B} [tag]hi"), 0);
    capture->Release();
    ASSERT_NE(GetFileAttributesW(path_.c_str()), INVALID_FILE_ATTRIBUTES);
    D3DTexture* loaded = nullptr;
    bool mosaic = false;
    std::wstring caption;
    ASSERT_EQ(LoadThumbnail(3, &loaded, &mosaic, 0, &caption), 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->image_width, 320u);
    EXPECT_EQ(loaded->image_height, 180u);
    EXPECT_TRUE(mosaic);
    EXPECT_EQ(caption, L"A hi");
    loaded->Release();
    // Another slot does not show it; no texture deletes the file.
    D3DTexture* other = nullptr;
    EXPECT_EQ(LoadThumbnail(4, &other, &mosaic, 0, &caption), 1);
    EXPECT_EQ(other, nullptr);
    EXPECT_TRUE(caption.empty());
    EXPECT_EQ(SaveThumbnail(3, nullptr, false, L"x"), 2);
    EXPECT_EQ(GetFileAttributesW(path_.c_str()), INVALID_FILE_ATTRIBUTES);
}

} // namespace

namespace {

// An uncompressed BMP of 4 x 2 pixels: the given bits, rows bottom-up (or top-down when height
// is negative), every pixel red except the first of the top row, which is blue.
std::vector<uint8_t> tiny_bmp(int bits, int height, uint32_t compression = 0)
{
    const int width = 4, rows = height < 0 ? -height : height;
    const int row = ((width * bits + 31) / 32) * 4;
    const int palette = bits == 8 ? 2 * 4 : 0;
    std::vector<uint8_t> b(size_t(54 + palette + row * rows), 0);
    auto put = [&b](size_t at, uint32_t v, int n) {
        for (int k = 0; k < n; ++k)
            b[at + size_t(k)] = uint8_t(v >> (8 * k));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, uint32_t(b.size()), 4);
    put(10, uint32_t(54 + palette), 4);
    put(14, 40, 4);
    put(18, uint32_t(width), 4);
    put(22, uint32_t(height), 4);
    put(26, 1, 2);
    put(28, uint32_t(bits), 2);
    put(30, compression, 4);
    if (bits == 8) {
        put(46, 2, 4);
        put(54, 0x00FF0000, 4); // index 0 red
        put(58, 0x000000FF, 4); // index 1 blue
    }
    for (int y = 0; y < rows; ++y) {
        const bool top = height > 0 ? y == rows - 1 : y == 0;
        for (int x = 0; x < width; ++x) {
            const size_t at = size_t(54 + palette + y * row + x * bits / 8);
            const bool blue = top && x == 0;
            if (bits == 8)
                b[at] = blue ? 1 : 0;
            else
                put(at, blue ? 0x0000FF : 0xFF0000, 3);
        }
    }
    return b;
}

} // namespace

TEST_F(ThumbnailTexture, PlainBmpsAreCopiedStraightIntoATexture)
{
    ASSERT_TRUE(device_ok);
    struct row_t {
        const char* what;
        std::vector<uint8_t> bmp;
        bool made;
    } rows[] = {
        {"24 bits, bottom-up", tiny_bmp(24, 2), true},
        {"24 bits, top-down", tiny_bmp(24, -2), true},
        {"32 bits", tiny_bmp(32, 2), true},
        {"8 bits with a palette", tiny_bmp(8, 2), true},
        {"run-length compressed", tiny_bmp(8, 2, 1), false},
        {"16 bits", tiny_bmp(16, 2), false},
    };
    for (row_t& r : rows) {
        SCOPED_TRACE(r.what);
        D3DTexture* t = ThumbnailTextureFromPlainBmp(r.bmp);
        ASSERT_EQ(t != nullptr, r.made);
        if (!t)
            continue;
        EXPECT_EQ(t->image_width, 4u);
        EXPECT_EQ(t->image_height, 2u);
        D3DLOCKED_RECT locked{};
        ASSERT_TRUE(SUCCEEDED(t->texture2d()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)));
        const auto* top = static_cast<const uint32_t*>(locked.pBits);
        const auto* bottom = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + locked.Pitch);
        EXPECT_EQ(top[0] & 0xFFFFFF, 0x0000FFu) << "the top row's first pixel is blue";
        EXPECT_EQ(top[1] & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(bottom[0] & 0xFFFFFF, 0xFF0000u);
        t->texture2d()->UnlockRect(0);
        t->Release();
    }
    // Cut short: the rows are not all there.
    std::vector<uint8_t> cut = tiny_bmp(24, 2);
    cut.resize(cut.size() - 4);
    EXPECT_EQ(ThumbnailTextureFromPlainBmp(cut), nullptr);
    EXPECT_EQ(ThumbnailTextureFromPlainBmp(std::vector<uint8_t>(10, 'B')), nullptr);
}

namespace {

// An uncompressed 24-bit BMP of width x 2 pixels in one colour (0xRRGGBB).
std::vector<uint8_t> solid_bmp(uint32_t colour, int width)
{
    const int row = ((width * 24 + 31) / 32) * 4;
    std::vector<uint8_t> b = tiny_bmp(24, 2);
    b.resize(54);
    b.resize(size_t(54 + row * 2), 0);
    auto put = [&b](size_t at, uint32_t v, int n) {
        for (int k = 0; k < n; ++k)
            b[at + size_t(k)] = uint8_t(v >> (8 * k));
    };
    put(2, uint32_t(b.size()), 4);
    put(18, uint32_t(width), 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width; ++x)
            put(size_t(54 + y * row + x * 3), colour, 3);
    return b;
}

uint32_t first_pixel(D3DTexture* t)
{
    D3DLOCKED_RECT locked{};
    if (!t || FAILED(t->texture2d()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
        return 0xDEADBEEF;
    const uint32_t pixel = *static_cast<const uint32_t*>(locked.pBits) & 0xFFFFFF;
    t->texture2d()->UnlockRect(0);
    return pixel;
}

FILETIME write_time_of(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA a{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a);
    return a.ftLastWriteTime;
}

// Writes the thumbnail file as another program would (no game call knows of it) and gives it
// the write time asked for.
void write_outside_the_game(const std::wstring& path, const std::vector<uint8_t>& bmp, FILETIME time)
{
    const std::vector<uint8_t> file = BuildThumbnailFile(3, L"outside", bmp.data(), bmp.size(), false);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, file.data(), DWORD(file.size()), &written, nullptr);
    SetFileTime(h, nullptr, nullptr, &time);
    CloseHandle(h);
}

} // namespace

// The menus keep a slot's thumbnail texture from one opening to the next, and never show a
// stale one: a file written over by the game, changed by another program (its time or its size)
// or deleted is read again.
TEST_F(ThumbnailTexture, AKeptThumbnailIsReadAgainOnceItsFileChanges)
{
    ASSERT_TRUE(device_ok);
    std::wstring caption;
    bool mosaic = true;
    auto shown = [&](uint32_t* colour) {
        D3DTexture* t = nullptr;
        const int result = LoadKeptThumbnail(3, &t, &mosaic, 0, &caption);
        *colour = result == 0 ? first_pixel(t) : 0;
        return std::make_pair(result, t);
    };
    uint32_t colour = 0;
    const std::vector<uint8_t> red = solid_bmp(0xFF0000, 4);
    ASSERT_TRUE(WriteThumbnailFile(path_, 3, L"first", red.data(), red.size(), false));
    auto [r1, first] = shown(&colour);
    ASSERT_EQ(r1, 0);
    EXPECT_EQ(colour, 0xFF0000u);
    EXPECT_EQ(caption, L"first");
    EXPECT_FALSE(mosaic);
    auto [r2, again] = shown(&colour);
    EXPECT_EQ(again, first) << "an unchanged file keeps its texture";
    EXPECT_EQ(caption, L"first");
    first->Release();
    again->Release();

    // Saved over by the game, at the same size.
    const std::vector<uint8_t> blue = solid_bmp(0x0000FF, 4);
    ASSERT_TRUE(WriteThumbnailFile(path_, 3, L"second", blue.data(), blue.size(), true));
    auto [r3, saved_over] = shown(&colour);
    EXPECT_EQ(colour, 0x0000FFu);
    EXPECT_EQ(caption, L"second");
    EXPECT_TRUE(mosaic);
    saved_over->Release();

    // Another program writes the same size under a later time, then a larger file under the
    // time the last one had.
    FILETIME later = write_time_of(path_);
    later.dwHighDateTime += 1;
    write_outside_the_game(path_, solid_bmp(0x00FF00, 4), later);
    auto [r4, outside] = shown(&colour);
    EXPECT_EQ(colour, 0x00FF00u);
    EXPECT_EQ(caption, L"outside");
    outside->Release();
    write_outside_the_game(path_, solid_bmp(0xFFFF00, 8), later);
    auto [r5, larger] = shown(&colour);
    EXPECT_EQ(colour, 0xFFFF00u);
    larger->Release();

    // Deleted: no thumbnail.
    ASSERT_TRUE(DeleteThumbnail(3));
    auto [r6, gone] = shown(&colour);
    EXPECT_EQ(r6, 1);
    EXPECT_EQ(gone, nullptr);
    EXPECT_TRUE(caption.empty());
}
