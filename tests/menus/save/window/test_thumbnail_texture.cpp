// Thumbnails through a real device: a captured texture saved as the slot's BMP comes back as a
// texture clamped to 16:9 with its caption and mosaic mark; no texture deletes the thumbnail.
#include "menus/save/thumbnail_texture.h"

#include "foundation/files/folders.h"
#include "graphics/texture.h"
#include "menus/save/save_slots.h"
#include "tests/graphics/window/graphics_fixture.h"

#include <windows.h>

#include <gtest/gtest.h>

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
