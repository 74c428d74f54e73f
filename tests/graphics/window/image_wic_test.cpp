// WIC encoding and the file-image cache: BMP round trips, clipping, hits and misses, letter
// case, eviction by the byte budget and the bypass switch.
#include <gtest/gtest.h>

#include <wincodec.h>

#include <cstring>
#include <string>
#include <vector>

#include <d3dx9.h>

#include "graphics/image_cache.h"
#include "graphics/wic.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"

using namespace graphics_test;

namespace {

// The three channels follow different rules, so swapped channels or a shifted row show up. For
// example (4, 2) gives red 28, green 26 and blue 6, which is 0xFF1C1A06. Alpha is full everywhere.
uint32_t pattern(UINT x, UINT y) { return 0xFF000000 | (x * 7 & 0xFF) << 16 | (y * 13 & 0xFF) << 8 | ((x + y) & 0xFF); }

// Decodes an encoded image back into 32-bit BGRA pixels.
std::vector<uint32_t> decode(const void* bytes, uint32_t size, UINT& width, UINT& height)
{
    std::vector<uint32_t> out;
    ComRef<IWICBitmapSource> source;
    // Bytes that cannot be decoded give an empty vector and leave width and height as the caller
    // set them.
    if (FAILED(DecodeImage(bytes, size, source))) return out;
    source->GetSize(&width, &height);
    ComRef<IWICImagingFactory> factory;
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                     reinterpret_cast<void**>(factory.put()));
    // Converting to one fixed layout lets the tests compare pixels whatever format the file
    // stored.
    ComRef<IWICFormatConverter> converter;
    factory->CreateFormatConverter(converter.put());
    converter->Initialize(source.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                          WICBitmapPaletteTypeCustom);
    out.resize(size_t(width) * height);
    converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(out.size() * 4), reinterpret_cast<BYTE*>(out.data()));
    return out;
}

// An encoded image's pixels, and whether it is a BMP.
std::vector<uint32_t> decode_encoded(const EncodedImage& image, UINT& width, UINT& height, bool& bmp)
{
    // The block stays locked until decode has copied the pixels out, because the decoder reads
    // straight from this address.
    const void* bytes = GlobalLock(image.memory->handle);
    bmp = std::memcmp(bytes, "BM", 2) == 0;
    auto pixels = decode(bytes, image.size, width, height);
    GlobalUnlock(image.memory->handle);
    return pixels;
}

// Adds to the device fixture a scratch folder and an empty, enabled cache. The cache is shared by
// the whole process, so what a test changes in it must be undone here, or the counts and evictions
// in later tests would differ.
class ImageTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        folder = marovel::test::scratch_folder(L"graphics_images");
        // Tests compare lookups, hits and entries with exact numbers, so each starts from a
        // cleared cache.
        ClearFileImageCache();
        SetImageCacheEnabled(true);
        SetImageCacheBypass(false);
        // Remembered because a test may shrink the budget; TearDown puts this value back.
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
    // The two null arguments are the clip rectangle and the target pixel format; without a clip
    // the whole 40 by 24 picture is encoded.
    ASSERT_EQ(EncodePixelsAsBmp(pixels.data(), 40 * 4, 40, 24, GUID_WICPixelFormat32bppBGRA, nullptr, nullptr, bmp),
              S_OK);
    ASSERT_TRUE(bmp.memory);
    UINT w = 0, h = 0;
    bool is_bmp = false;
    const auto back = decode_encoded(bmp, w, h, is_bmp);
    EXPECT_TRUE(is_bmp);
    ASSERT_EQ(w, 40u);
    ASSERT_EQ(h, 24u);
    // Alpha is masked off on both sides, so only the colour channels have to survive.
    for (size_t i = 0; i < back.size(); ++i) ASSERT_EQ(back[i] & 0xFFFFFF, pixels[i] & 0xFFFFFF) << i;

    // A clip rectangle keeps its part; one of negative width keeps the whole.
    const RECT clip{4, 2, 14, 8};
    // The rectangle runs from 4 to 14 and from 2 to 8, with right and bottom excluded, which gives
    // 10 by 6 pixels. Its first pixel must be the source's (4, 2), so an offset lost on either
    // axis is noticed. The same EncodedImage is used again and then holds the new result.
    ASSERT_EQ(EncodePixelsAsBmp(pixels.data(), 40 * 4, 40, 24, GUID_WICPixelFormat32bppBGRA, &clip,
                                &GUID_WICPixelFormat24bppBGR, bmp), S_OK);
    const auto part = decode_encoded(bmp, w, h, is_bmp);
    EXPECT_EQ(w, 10u);
    EXPECT_EQ(h, 6u);
    ASSERT_FALSE(part.empty());
    EXPECT_EQ(part[0] & 0xFFFFFF, pattern(4, 2) & 0xFFFFFF);
    const RECT negative{10, 0, 5, 24};
    // Right minus left is 5 - 10 = -5. Such a rectangle is treated as no clip rather than as an
    // error, so the width is again 40.
    ASSERT_EQ(EncodePixelsAsBmp(pixels.data(), 40 * 4, 40, 24, GUID_WICPixelFormat32bppBGRA, &negative, nullptr, bmp),
              S_OK);
    decode_encoded(bmp, w, h, is_bmp);
    EXPECT_EQ(w, 40u);
}

// A picture file's bytes encode as a BMP of the same pixels.
TEST_F(ImageTest, APngFileEncodesAsABmpOfTheSameSize)
{
    const std::wstring path = write_picture(folder, L"plain.png", GUID_ContainerFormatPng, 24, 16, pattern);
    DWORD size = 0;
    // Read with the cache flag off, so these are the PNG's own bytes and the conversion to BMP is
    // left to the call under test.
    FileImage file = ReadFileImage(path.c_str(), false, &size);
    ASSERT_GT(size, 0u);
    EncodedImage bmp;
    ASSERT_EQ(EncodeImageAsBmp(file.data(), size, bmp), S_OK);
    ASSERT_TRUE(bmp.memory);
    UINT w = 0, h = 0;
    bool is_bmp = false;
    const auto back = decode_encoded(bmp, w, h, is_bmp);
    EXPECT_TRUE(is_bmp);
    EXPECT_EQ(w, 24u);
    EXPECT_EQ(h, 16u);
    ASSERT_EQ(back.size(), size_t(24 * 16));
    // Row 5, column 7 is index 127. Its colour is red 49, green 65 and blue 12, so a picture
    // stored upside down or transposed would not match.
    EXPECT_EQ(back[5 * 24 + 7] & 0xFFFFFF, pattern(7, 5) & 0xFFFFFF);
    const char junk[] = "not a picture";
    EncodedImage none;
    // Bytes of no known picture format must come back as a failure code.
    EXPECT_TRUE(FAILED(EncodeImageAsBmp(junk, sizeof junk, none)));
}

TEST_F(ImageTest, CachedReadsHandOutTheBmpAndCountHits)
{
    const std::wstring path = write_picture(folder, L"Pic.png", GUID_ContainerFormatPng, 30, 20, pattern);
    DWORD size = 0;
    // The size belongs to the bytes handed out, here the converted BMP and not the PNG on disk.
    FileImage first = ReadFileImage(path.c_str(), true, &size);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first.cached());
    EXPECT_EQ(std::memcmp(first.data(), "BM", 2), 0);
    std::wstring upper = path;
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    DWORD size2 = 0;
    // The same path in capitals must find the entry made by the first read. If letter case
    // mattered, there would be two entries and no hit.
    FileImage second = ReadFileImage(upper.c_str(), true, &size2);
    EXPECT_EQ(size2, size);
    const auto stats = FileImageCache::GetStats();
    // The first read was a miss that filled the cache and the second was a hit.
    EXPECT_EQ(stats.lookups, 2u);
    EXPECT_EQ(stats.hits, 1u);
    EXPECT_EQ(stats.entries, 1u);

    SetImageCacheBypass(true);
    // The bypass overrules the enabled switch that SetUp turned on.
    EXPECT_FALSE(ImageCacheWanted());
    SetImageCacheBypass(false);

    FileImage direct = ReadFileImage(path.c_str(), false, &size2);
    EXPECT_FALSE(direct.cached());
    // An uncached read hands out the file as stored, so the bytes start with the PNG signature.
    // The hex escape ends before the P, which is not a hex digit.
    EXPECT_EQ(std::memcmp(direct.data(), "\x89PNG", 4), 0);
    // Still 2: a read that does not want the cache is not counted as a lookup.
    EXPECT_EQ(FileImageCache::GetStats().lookups, 2u);

    // Starts at 1 so that the zero expected below must have been written by the failed read.
    DWORD none = 1;
    FileImage missing = ReadFileImage((folder + L"\\missing.png").c_str(), true, &none);
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(none, 0u);
}

// Half the pixels see-through, in steps, so a lost alpha channel shows.
static uint32_t translucent(UINT x, UINT y) { return uint32_t((x * 37 + y * 11) & 0xFF) << 24 | (pattern(x, y) & 0xFFFFFF); }

// The picture's pixels as D3DX loads them from the given bytes, as A8R8G8B8.
static std::vector<uint32_t> load_with_d3dx(IDirect3DDevice9* device, const void* bytes, DWORD size, UINT width, UINT height)
{
    // Stays empty if a step fails, which callers notice by checking the number of pixels.
    std::vector<uint32_t> out;
    ComRef<IDirect3DSurface9> surface;
    if (FAILED(device->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, surface.put(),
                                                   nullptr)))
        return out;
    // No filter means no scaling or blending, and the 0 before the last argument turns the colour
    // key off, so the pixels arrive exactly as decoded.
    if (FAILED(D3DXLoadSurfaceFromFileInMemory(surface.get(), nullptr, nullptr, bytes, size, nullptr,
                                               D3DX_FILTER_NONE, 0, nullptr)))
        return out;
    D3DLOCKED_RECT locked{};
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return out;
    for (UINT y = 0; y < height; ++y) {
        // Rows are found by the surface's pitch, which may be larger than width times 4; copying
        // the whole block at once could take in padding.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
        out.insert(out.end(), row, row + width);
    }
    surface->UnlockRect();
    return out;
}

TEST_F(ImageTest, TranslucentPicturesKeepTheirAlphaThroughTheCache)
{
    ASSERT_TRUE(device_ok);
    const std::wstring path = write_picture(folder, L"glass.png", GUID_ContainerFormatPng, 24, 16, translucent);
    DWORD size = 0;
    FileImage cached = ReadFileImage(path.c_str(), true, &size);
    ASSERT_TRUE(cached.cached());
    // A picture that really uses its alpha is cached as DDS instead of BMP, in a format that D3DX
    // reports as A8R8G8B8.
    EXPECT_EQ(std::memcmp(cached.data(), "DDS ", 4), 0);
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(cached.data(), size, &info), S_OK);
    EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(info.Width, 24u);
    EXPECT_EQ(info.Height, 16u);
    const auto through_cache = load_with_d3dx(device(), cached.data(), size, 24, 16);
    DWORD direct_size = 0;
    FileImage direct = ReadFileImage(path.c_str(), false, &direct_size);
    const auto from_file = load_with_d3dx(device(), direct.data(), direct_size, 24, 16);
    ASSERT_EQ(through_cache.size(), size_t(24 * 16));
    ASSERT_EQ(from_file.size(), through_cache.size());
    for (UINT y = 0; y < 16; ++y)
        for (UINT x = 0; x < 24; ++x) {
            // All four channels are compared. For example (1, 0) must come back as 0x25070001,
            // with alpha 37.
            ASSERT_EQ(through_cache[y * 24 + x], translucent(x, y)) << x << "," << y;
            // The picture must look the same to D3DX whether it came through the cache or straight
            // from the file.
            ASSERT_EQ(from_file[y * 24 + x], through_cache[y * 24 + x]) << x << "," << y;
        }

    // A picture with an alpha channel that is opaque everywhere stays a BMP.
    const std::wstring opaque = write_picture(folder, L"solid.png", GUID_ContainerFormatPng, 8, 8, pattern);
    FileImage solid = ReadFileImage(opaque.c_str(), true, &size);
    // The choice follows the pixels and not the file's format: this PNG has an alpha channel too,
    // but its alpha is 255 throughout.
    EXPECT_EQ(std::memcmp(solid.data(), "BM", 2), 0);
}

TEST_F(ImageTest, BudgetEvictsTheOldestAndHoldersKeepTheirBytes)
{
    // Both pictures have the same size and pixels, so their cached copies take the same room and
    // the budget below can be worked out from the first alone.
    const std::wstring a = write_picture(folder, L"a.png", GUID_ContainerFormatPng, 64, 64, pattern);
    const std::wstring b = write_picture(folder, L"b.png", GUID_ContainerFormatPng, 64, 64, pattern);
    DWORD size = 0;
    FileImage held = ReadFileImage(a.c_str(), true, &size);
    ASSERT_TRUE(held.cached());
    // Room for one picture only.
    FileImageCache::SetBudget(size + size / 2);
    // A copy taken before the eviction, to compare with what the holder sees afterwards.
    std::vector<unsigned char> copy(static_cast<const unsigned char*>(held.data()),
                                    static_cast<const unsigned char*>(held.data()) + size);
    // With a budget of one and a half pictures, adding an equal second one goes over it, so the
    // first entry has to go while held still refers to its bytes.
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
    // The reads of a, b and a again were three lookups without a hit: the third would have been
    // one if a had stayed in the cache.
    EXPECT_EQ(stats.hits, 0u);
    EXPECT_EQ(stats.lookups, 3u);
}

TEST_F(ImageTest, FilesWicCannotDecodeAreHandedOutAsTheyAre)
{
    const std::wstring path = folder + L"\\text.png";
    const char bytes[] = "plain text";
    // The size includes the terminating zero, so 11 bytes are written and the same 11 must be
    // handed out.
    ASSERT_TRUE(SaveFileCreatingFolder(path.c_str(), bytes, sizeof bytes));
    DWORD size = 0;
    FileImage image = ReadFileImage(path.c_str(), true, &size);
    ASSERT_FALSE(image.empty());
    // The caller gets the file's own bytes instead of an error, and the cache keeps no entry for
    // them.
    EXPECT_FALSE(image.cached());
    EXPECT_EQ(size, sizeof bytes);
    EXPECT_EQ(FileImageCache::GetStats().entries, 0u);
}

TEST_F(ImageTest, SavingCreatesMissingFolders)
{
    // Two folder levels are missing, so creating just the last one would not be enough.
    const std::wstring path = folder + L"\\new\\deeper\\shot.bmp";
    const char bytes[] = "BM";
    // The length 2 leaves the string's terminating zero out of the file.
    EXPECT_TRUE(SaveFileCreatingFolder(path.c_str(), bytes, 2));
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}
