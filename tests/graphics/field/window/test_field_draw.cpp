// A field drawn on a real device: the three-panel model loaded through a field map with its
// material text, blend kinds and layers on screen, and a pass callback that stops the pass.
#include <gtest/gtest.h>

#include <wincodec.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"
#include "graphics/field/field_scene.h"
#include "graphics/field/field_setting.h"
#include "graphics/field/material_extend.h"
#include "graphics/mesh/d3d_object.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"

using namespace graphics_test;

namespace {

uint32_t cyan(UINT, UINT) { return 0xFF00FFFF; }

class FieldDrawTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        folder = marovel::test::scratch_folder(L"graphics_field");
        const std::wstring path = folder + L"\\three_materials.x";
        std::ifstream in(std::filesystem::path(marovel::test::source_path(L"tests/graphics/data/three_materials.x")),
                         std::ios::binary);
        std::ofstream(std::filesystem::path(path), std::ios::binary)
            << std::string(std::istreambuf_iterator<char>(in), {});
        write_picture(folder, L"panel.bmp", GUID_ContainerFormatBmp, 8, 8, cyan);
        model_path = path;
        settings.bgColor = 0xFF400000;
        settings.lightEnable[0] = 0;
    }
    void TearDown() override
    {
        D3D_ReleaseObjects();
        DeviceTest::TearDown();
    }
    // Looks at the panels (x in [-3, 3] across the width) with the materials' ambient light.
    void camera()
    {
        D3D_SetLookAt(D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
        D3D_SetPerspective(2.0f * std::atan(0.25f), 2.0f, 1.0f, 100.0f);
        device()->SetRenderState(D3DRS_LIGHTING, TRUE);
        device()->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    }
    std::vector<uint32_t> draw(CFieldMap& map)
    {
        begin_frame();
        camera();
        const RECT rect{0, 0, LONG(kWidth), LONG(kHeight)};
        CFieldMap::RenderFrame(nullptr, &settings, &rect, &map);
        auto image = read_back();
        end_frame();
        return image;
    }
    std::wstring folder, model_path;
    SFieldSetting settings;
};

} // namespace

TEST_F(FieldDrawTest, DefaultMaterialsDrawOverTheBackground)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CFieldMap map;
    ASSERT_NE(map.Load(model_path.c_str(), nullptr, &settings, nullptr, 0, 0), nullptr);
    EXPECT_NE(field_state().features & FIELD_FEATURE_FRAME, 0u);
    const auto image = draw(map);
    const int y = kHeight / 2;
    EXPECT_TRUE(near_colour(pixel(image, kWidth / 6, y), 0x00FFFF, 8)) << std::hex << pixel(image, kWidth / 6, y);
    EXPECT_TRUE(near_colour(pixel(image, kWidth / 2, y), 0x00FF00, 8)) << std::hex << pixel(image, kWidth / 2, y);
    EXPECT_TRUE(near_colour(pixel(image, kWidth / 2, 2), 0x400000, 8)) << std::hex << pixel(image, kWidth / 2, 2);
}

TEST_F(FieldDrawTest, AddedMaterialsDrawUnlitOverWhatIsBehind)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CXFileExtend extension;
    const std::string text = "@material Green @blend add @layer 2\n@material Blue @blend none\n";
    ASSERT_TRUE(extension.Parse(text.data(), text.size()));
    CFieldMap map;
    ASSERT_NE(map.Load(model_path.c_str(), &extension, &settings, nullptr, 0, 0), nullptr);
    EXPECT_EQ(GetFieldLayerDepth(FIELD_BLEND_ADD), 2);
    const auto image = draw(map);
    const int y = kHeight / 2;
    // Added kinds draw unlit: the untextured panel adds white.
    EXPECT_TRUE(near_colour(pixel(image, kWidth / 2, y), 0xFFFFFF, 8)) << std::hex << pixel(image, kWidth / 2, y);
    // Blend kind "none" is never drawn.
    EXPECT_TRUE(near_colour(pixel(image, kWidth * 5 / 6, y), 0x400000, 8))
        << std::hex << pixel(image, kWidth * 5 / 6, y);
}

TEST_F(FieldDrawTest, APassCallbackThatStopsAtTheStartDrawsNoModel)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CFieldMap map;
    ASSERT_NE(map.Load(model_path.c_str(), nullptr, &settings, nullptr, 0, 0), nullptr);
    static std::vector<int> stages;
    stages.clear();
    CFieldMap::SetPassCallback(
        [](int stage, std::uint32_t, CFieldMap*) {
            stages.push_back(stage);
            return stage == 32 ? 0 : 1;
        },
        nullptr);
    const auto image = draw(map);
    EXPECT_TRUE(near_colour(pixel(image, kWidth / 2, kHeight / 2), 0x400000, 8));
    EXPECT_EQ(stages, (std::vector<int>{32, 15}));
}
