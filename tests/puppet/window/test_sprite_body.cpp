// Sprite bodies on a real device: which render pass draws which blend group of a sprite, and which
// of them fade into the field's linear fog with their distance from the eye.
#include <gtest/gtest.h>

#include <wincodec.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/d3d_app.h"
#include "graphics/sprite/sprite_writer.h"
#include "engine/core/has_3d.h"
#include "puppet/holder.h"
#include "puppet/puppet.h"
#include "puppet/sprite_body.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"

using namespace tovel::puppet;
using namespace graphics_test;

namespace {

uint32_t red(UINT, UINT) { return 0xFFFF0000u; }
uint32_t green(UINT, UINT) { return 0xFF00FF00u; }
// Half-covering pixels: the figures' soft edges, blended without depth.
uint32_t soft_green(UINT, UINT) { return 0x8000FF00u; }
uint32_t soft_blue(UINT, UINT) { return 0x800000FFu; }

struct plain_param_t : render_param_t {
    bool check_invert() override { return false; }
    bool has_param() const override { return false; }
    void get_param(placement_t&) const override {}
};

DWORD float_bits(float v)
{
    DWORD bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

class SpriteBodyPasses : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        if (!device_ok)
            return;
        // A sprite "passes" in the data's sprite folder: one frame of two 64 x 64 parts over the
        // sprite's origin, a red one of blend kind 4 and a green one of blend kind 3.
        const std::wstring root = marovel::test::scratch_folder(L"sprite_body_passes");
        const std::wstring folder = root + L"\\sprite";
        CreateDirectoryW(folder.c_str(), nullptr);
        write_picture(folder, L"red.png", GUID_ContainerFormatPng, 64, 64, red);
        write_picture(folder, L"green.png", GUID_ContainerFormatPng, 64, 64, green);
        SpriteSource s;
        s.textures = {{"red.png", 4}, {"green.png", 3}};
        s.parts = {{0, 1, 0, 0, 64, 64, -32, -32}, {1, 1, 0, 0, 64, 64, -32, -32}};
        s.point_lists = {{1}};
        s.animations = {{"still", "p1"}};
        write_sprite(folder + L"\\passes.spr", s);
        // Two figures of one half-covering part each, a green one and a blue one.
        write_picture(folder, L"soft_green.png", GUID_ContainerFormatPng, 64, 64, soft_green);
        write_picture(folder, L"soft_blue.png", GUID_ContainerFormatPng, 64, 64, soft_blue);
        SpriteSource figure;
        figure.textures = {{"soft_green.png", 0}};
        figure.parts = {{0, 1, 0, 0, 64, 64, -32, -32}};
        figure.point_lists = {{1}};
        figure.animations = {{"still", "p1"}};
        write_sprite(folder + L"\\green_figure.spr", figure);
        figure.textures = {{"soft_blue.png", 0}};
        write_sprite(folder + L"\\blue_figure.spr", figure);
        files_local::set_program_folder_override(root + L"\\");
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");

        D3DVIEWPORT9 viewport{0, 0, kWidth, kHeight, 0.0f, 1.0f};
        D3D_SetViewport(viewport);
        D3D_SetLookAt(D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
        D3D_SetPerspective(float(D3DX_PI / 4), float(kWidth) / float(kHeight), 1.0f, 100.0f);
        D3D_UpdateScreenTransform();
    }

    static void write_sprite(const std::wstring& path, const SpriteSource& source)
    {
        const std::vector<uint8_t> bytes = BuildSpriteFile(source);
        FILE* file = _wfopen(path.c_str(), L"wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }

    // The centre pixel after the body drew render pass `layer` with the field's linear fog from
    // `fog_start` to `fog_end` (the body stands 10 units from the eye).
    uint32_t drawn_centre(holder_t& body, std::int32_t layer, float fog_start, float fog_end)
    {
        begin_frame();
        IDirect3DDevice9Ex* d = device();
        d->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        d->SetRenderState(D3DRS_FOGSTART, float_bits(fog_start));
        d->SetRenderState(D3DRS_FOGEND, float_bits(fog_end));
        tovel::core::render_context_t pass;
        pass.layer = layer;
        plain_param_t param;
        body.draw(pass, 255, param);
        end_frame();
        const auto image = read_back();
        d->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
        return pixel(image, kWidth / 2, kHeight / 2);
    }
};

} // namespace

TEST_F(SpriteBodyPasses, GroupFourShowsWholeInTheFogWhereGroupThreeFades)
{
    ASSERT_TRUE(device_ok);
    std::unique_ptr<holder_t> body = make_sprite_body(make_shared_wstring(L"passes"), 0);
    ASSERT_TRUE(body->play(u8string_t("still"), 0.0, false));
    body->set_fog_fade(true);
    body->update(0.0);
    const float at[3] = {0, 0, 0};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    body->place(nullptr, at, 1.0f, 1.0f, 0.0f, nan, nan, 0xFFFFFFFFu);

    struct case_t {
        const char* what;
        std::int32_t layer;
        float fog_start, fog_end;
        uint32_t lowest, highest;  // the centre's colour, channel by channel
    } cases[] = {
        {"pass 6, nearer than the fog", 6, 20.0f, 40.0f, 0xF00000, 0xFF0808},
        {"pass 6, half into the fog", 6, 0.0f, 20.0f, 0xF00000, 0xFF0808},
        {"pass 6, beyond the fog's end", 6, 2.0f, 6.0f, 0xF00000, 0xFF0808},
        {"pass 3, nearer than the fog", 3, 20.0f, 40.0f, 0x00F000, 0x08FF08},
        {"pass 3, half into the fog", 3, 0.0f, 20.0f, 0x006000, 0x08A008},
        {"pass 3, beyond the fog's end", 3, 2.0f, 6.0f, 0x000000, 0x080808},
    };
    for (const case_t& c : cases) {
        const uint32_t centre = drawn_centre(*body, c.layer, c.fog_start, c.fog_end);
        for (int shift : {16, 8, 0}) {
            const uint32_t v = (centre >> shift) & 0xFF;
            EXPECT_GE(v, (c.lowest >> shift) & 0xFF) << c.what << std::hex << ": 0x" << centre;
            EXPECT_LE(v, (c.highest >> shift) & 0xFF) << c.what << std::hex << ": 0x" << centre;
        }
    }
}

// Battle figures are drawn farthest first whatever order they were pushed in: the nearer figure's
// blended pixels cover the farther one where the two overlap.
TEST_F(SpriteBodyPasses, FiguresDrawFarthestFirstWhateverTheirPushOrder)
{
    ASSERT_TRUE(device_ok);
    struct case_t {
        const char* what;
        float green_z, blue_z;  // the green figure is pushed first
        bool green_nearer;
    } cases[] = {
        {"the green figure nearer, pushed first", -3.0f, 3.0f, true},
        {"the blue figure nearer, pushed second", 3.0f, -3.0f, false},
    };
    for (const case_t& c : cases) {
        tovel::core::has_3d_t layer;
        auto& l = layer.implementation();
        l.width = int(kWidth);
        l.height = int(kHeight);
        l.scene.env.camera = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 12.0f};
        l.scene.env.perspective = {float(D3DX_PI / 4), float(kWidth) / float(kHeight), 1.0f, 100.0f};
        l.scene.env.fogEnable = 0;
        auto figure = [&](const wchar_t* name, float z) {
            auto body = make_sprite_body(make_shared_wstring(name), 0);
            EXPECT_TRUE(body->play(u8string_t("still"), 0.0, false));
            body->update(0.0);
            auto p = std::make_unique<puppet_t>(&layer, 'S', make_shared_wstring(name), 1.0f, std::move(body), false,
                                                false);
            p->raw->base_position[2] = z;
            return p;
        };
        auto green_figure = figure(L"green_figure", c.green_z);
        auto blue_figure = figure(L"blue_figure", c.blue_z);
        begin_frame();
        layer.draw([] {}, [](tovel::core::has_3d_t::LAYER) {});
        end_frame();
        // Where the two overlap the one drawn last (the nearer) keeps half its colour, the other a
        // quarter.
        const uint32_t centre = pixel(read_back(), kWidth / 2, kHeight / 2);
        const int green = int((centre >> 8) & 0xFF), blue = int(centre & 0xFF);
        const int nearer = c.green_nearer ? green : blue, farther = c.green_nearer ? blue : green;
        EXPECT_GT(nearer, 0x70) << c.what << std::hex << ": 0x" << centre;
        EXPECT_LT(farther, 0x50) << c.what << std::hex << ": 0x" << centre;
        EXPECT_GT(farther, 0x30) << c.what << std::hex << ": 0x" << centre;
    }
}
