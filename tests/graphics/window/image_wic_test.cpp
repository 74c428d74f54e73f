// WIC encoding and the file-image cache: BMP round trips, clipping, hits and misses, letter
// case, eviction by the byte budget and the bypass switch.
#include <gtest/gtest.h>

#include <wincodec.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/image_cache.h"
#include "graphics/wic.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"

using namespace graphics_test;

namespace {

uint32_t pattern(UINT x, UINT y) { return 0xFF000000 | (x * 7 & 0xFF) << 16 | (y * 13 & 0xFF) << 8 | ((x + y) & 0xFF); }

// Decodes an encoded image back into 32-bit BGRA pixels.
std::vector<uint32_t> decode(const void* bytes, uint32_t size, UINT& width, UINT& height)
{
    std::vector<uint32_t> out;
    ComRef<IWICBitmapSource> source;
    if (FAILED(DecodeImage(bytes, size, source))) return out;
    source->GetSize(&width, &height);
    ComRef<IWICImagingFactory> factory;
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                     reinterpret_cast<void**>(factory.put()));
    ComRef<IWICFormatConverter> converter;
    factory->CreateFormatConverter(converter.put());
    converter->Initialize(source.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                          WICBitmapPaletteTypeCustom);
    out.resize(size_t(width) * height);
    converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(out.size() * 4), reinterpret_cast<BYTE*>(out.data()));
    return out;
}

class ImageTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        folder = marovel::test::scratch_folder(L"graphics_images");
        ClearFileImageCache();
        SetImageCacheEnabled(true);
        SetImageCacheBypass(false);
        budget = FileImageCache::GetStats().budget;
    }
    void TearDown() override
    {
        FileImageCache::SetBudget(budget);
        SetImageCacheBypass(false);
        ClearFileImageCache();
        DeviceTest::TearDown();
    }
    std::wstring folder;
    int64_t budget = 0;
};

} // namespace

TEST_F(ImageTest, PixelsEncodedAsBmpDecodeToTheSamePixels)
{
    std::vector<uint32_t> pixels(40 * 24);
    for (UINT y = 0; y < 24; ++y)
        for (UINT x = 0; x < 40; ++x) pixels[y * 40 + x] = pattern(x, y);
    EncodedImage bmp;
    ASSERT_EQ(EncodePixelsAsBmp(pixels.data(), 40 * 4, 40, 24, GUID_WICPixelFormat32bppBGRA, nullptr, nullptr, bmp),
              S_OK);
    ASSERT_TRUE(bmp.memory);
    const void* bytes = GlobalLock(bmp.memory->handle);
    EXPECT_EQ(std::memcmp(bytes, "BM", 2), 0);
    UINT w = 0, h = 0;
    const auto back = decode(bytes, bmp.size, w, h);
    GlobalUnlock(bmp.memory->handle);
    ASSERT_EQ(w, 40u);
    ASSERT_EQ(h, 24u);
    for (size_t i = 0; i < back.size(); ++i) ASSERT_EQ(back[i] & 0xFFFFFF, pixels[i] & 0xFFFFFF) << i;

    // A clip rectangle keeps its part; one of negative width keeps the whole.
    const RECT clip{4, 2, 14, 8};
    ASSERT_EQ(EncodePixelsAsBmp(pixels.data(), 40 * 4, 40, 24, GUID_WICPixelFormat32bppBGRA, &clip,
                                &GUID_WICPixelFormat24bppBGR, bmp), S_OK);
    bytes = GlobalLock(bmp.memory->handle);
    const auto part = decode(bytes, bmp.size, w, h);
    GlobalUnlock(bmp.memory->handle);
    EXPECT_EQ(w, 10u);
    EXPECT_EQ(h, 6u);
    ASSERT_FALSE(part.empty());
    EXPECT_EQ(part[0] & 0xFFFFFF, pattern(4, 2) & 0xFFFFFF);
    const RECT negative{10, 0, 5, 24};
    ASSERT_EQ(EncodePixelsAsBmp(pixels.data(), 40 * 4, 40, 24, GUID_WICPixelFormat32bppBGRA, &negative, nullptr, bmp),
              S_OK);
    bytes = GlobalLock(bmp.memory->handle);
    decode(bytes, bmp.size, w, h);
    GlobalUnlock(bmp.memory->handle);
    EXPECT_EQ(w, 40u);
}

TEST_F(ImageTest, CachedReadsHandOutTheBmpAndCountHits)
{
    const std::wstring path = write_picture(folder, L"Pic.png", GUID_ContainerFormatPng, 30, 20, pattern);
    DWORD size = 0;
    FileImage first = ReadFileImage(path.c_str(), true, &size);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first.cached());
    EXPECT_EQ(std::memcmp(first.data(), "BM", 2), 0);
    std::wstring upper = path;
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    DWORD size2 = 0;
    FileImage second = ReadFileImage(upper.c_str(), true, &size2);
    EXPECT_EQ(size2, size);
    const auto stats = FileImageCache::GetStats();
    EXPECT_EQ(stats.lookups, 2u);
    EXPECT_EQ(stats.hits, 1u);
    EXPECT_EQ(stats.entries, 1u);

    SetImageCacheBypass(true);
    EXPECT_FALSE(ImageCacheWanted());
    SetImageCacheBypass(false);

    FileImage direct = ReadFileImage(path.c_str(), false, &size2);
    EXPECT_FALSE(direct.cached());
    EXPECT_EQ(std::memcmp(direct.data(), "\x89PNG", 4), 0);
    EXPECT_EQ(FileImageCache::GetStats().lookups, 2u);

    DWORD none = 1;
    FileImage missing = ReadFileImage((folder + L"\\missing.png").c_str(), true, &none);
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(none, 0u);
}

TEST_F(ImageTest, TranslucentPicturesAreCachedAsTheirOwnFileAndKeepTheirAlpha)
{
    const std::wstring path = write_picture(folder, L"Glass.png", GUID_ContainerFormatPng, 16, 8,
                                            [](UINT x, UINT) { return x < 8 ? 0x00000000u : 0xFF2040C0u; });
    DWORD size = 0;
    FileImage image = ReadFileImage(path.c_str(), true, &size);
    ASSERT_FALSE(image.empty());
    EXPECT_TRUE(image.cached());
    EXPECT_EQ(std::memcmp(image.data(), "\x89PNG", 4), 0);
    UINT w = 0, h = 0;
    const auto pixels = decode(image.data(), size, w, h);
    ASSERT_EQ(pixels.size(), 16u * 8u);
    EXPECT_EQ(pixels[0] >> 24, 0u);
    EXPECT_EQ(pixels[15] >> 24, 0xFFu);
    EXPECT_EQ(FileImageCache::GetStats().entries, 1u);
}

TEST_F(ImageTest, BudgetEvictsTheOldestAndHoldersKeepTheirBytes)
{
    const std::wstring a = write_picture(folder, L"a.png", GUID_ContainerFormatPng, 64, 64, pattern);
    const std::wstring b = write_picture(folder, L"b.png", GUID_ContainerFormatPng, 64, 64, pattern);
    DWORD size = 0;
    FileImage held = ReadFileImage(a.c_str(), true, &size);
    ASSERT_TRUE(held.cached());
    // Room for one picture only.
    FileImageCache::SetBudget(size + size / 2);
    std::vector<unsigned char> copy(static_cast<const unsigned char*>(held.data()),
                                    static_cast<const unsigned char*>(held.data()) + size);
    FileImage other = ReadFileImage(b.c_str(), true, &size);
    ASSERT_TRUE(other.cached());
    auto stats = FileImageCache::GetStats();
    EXPECT_EQ(stats.entries, 1u);
    EXPECT_LE(stats.bytes_used, stats.budget);
    // The evicted picture's holder still reads the same bytes.
    EXPECT_EQ(std::memcmp(held.data(), copy.data(), copy.size()), 0);
    // Reading it again is a miss.
    FileImage again = ReadFileImage(a.c_str(), true, &size);
    stats = FileImageCache::GetStats();
    EXPECT_EQ(stats.hits, 0u);
    EXPECT_EQ(stats.lookups, 3u);
}

TEST_F(ImageTest, FilesWicCannotDecodeAreHandedOutAsTheyAre)
{
    const std::wstring path = folder + L"\\text.png";
    const char bytes[] = "plain text";
    ASSERT_TRUE(SaveFileCreatingFolder(path.c_str(), bytes, sizeof bytes));
    DWORD size = 0;
    FileImage image = ReadFileImage(path.c_str(), true, &size);
    ASSERT_FALSE(image.empty());
    EXPECT_FALSE(image.cached());
    EXPECT_EQ(size, sizeof bytes);
    EXPECT_EQ(FileImageCache::GetStats().entries, 0u);
}

TEST_F(ImageTest, SavingCreatesMissingFolders)
{
    const std::wstring path = folder + L"\\new\\deeper\\shot.bmp";
    const char bytes[] = "BM";
    EXPECT_TRUE(SaveFileCreatingFolder(path.c_str(), bytes, 2));
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}
