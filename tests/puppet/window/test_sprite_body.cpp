// Sprite bodies on a real device: which render pass draws which blend group of a sprite, and which
// of them fade into the field's linear fog with their distance from the eye.
#include <gtest/gtest.h>

#include <wincodec.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/d3d_app.h"
#include "graphics/sprite/sprite_writer.h"
#include "engine/core/has_3d.h"
#include "engine/core/rendered_camera.h"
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

    // A 3D layer without a field whose camera looks at the origin from 12 units before it.
    static tovel::core::has_3d_t::implement_t& set_up_layer(tovel::core::has_3d_t& layer)
    {
        auto& l = layer.implementation();
        l.width = int(kWidth);
        l.height = int(kHeight);
        l.scene.env.camera = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 12.0f};
        l.scene.env.perspective = {float(D3DX_PI / 4), float(kWidth) / float(kHeight), 1.0f, 100.0f};
        l.scene.env.fogEnable = 0;
        return l;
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
        set_up_layer(layer);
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

namespace {

// A node of the 3D layer's walk in the figures' render layer: it sets some render states and
// reads the states the figures' draws keep, each time it is drawn.
struct state_node_t : tovel::render::node_t {
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> sets;
    std::vector<std::map<DWORD, DWORD>> seen;
    bool draws_in_layer(std::int32_t layer) const override { return layer == 1; }
    void draw(tovel::render::context_t&) override;
};

// The states a figure's main draw sets or reads in its pass.
const D3DRENDERSTATETYPE kept_states[] = {
    D3DRS_ALPHAREF, D3DRS_ALPHABLENDENABLE, D3DRS_ALPHATESTENABLE, D3DRS_ALPHAFUNC, D3DRS_ZWRITEENABLE,
    D3DRS_FOGENABLE, D3DRS_BLENDOP, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_STENCILENABLE, D3DRS_STENCILMASK,
    D3DRS_STENCILWRITEMASK, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILREF, D3DRS_STENCILFUNC,
    D3DRS_STENCILPASS, D3DRS_ZENABLE, D3DRS_CULLMODE, D3DRS_SPECULARENABLE, D3DRS_LIGHTING};

void state_node_t::draw(tovel::render::context_t&)
{
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    for (const auto& [state, value] : sets)
        d->SetRenderState(state, value);
    std::map<DWORD, DWORD> now;
    for (D3DRENDERSTATETYPE state : kept_states) {
        DWORD v = 0xDEADBEEF;
        d->GetRenderState(state, &v);
        now[DWORD(state)] = v;
    }
    seen.push_back(now);
}

} // namespace

// A walk of figures puts back, after each figure's draw, the states it found, whether the figures
// follow one another straight or another node between them changes some of those states (the
// figures after it put back what it set and draw with their own states), in and out of the
// field's linear fog; each figure draws its half-covering pixels blended once.
TEST_F(SpriteBodyPasses, AWalkOfFiguresPutsBackTheStatesEachFigureMet)
{
    ASSERT_TRUE(device_ok);
    using states_t = std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>>;
    // What the walk's first node leaves on the device: none of it what a figure sets.
    const states_t before = {
        {D3DRS_ALPHAREF, 5},
        {D3DRS_ALPHABLENDENABLE, FALSE},
        {D3DRS_ALPHATESTENABLE, FALSE},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_ZWRITEENABLE, FALSE},
        {D3DRS_FOGENABLE, TRUE},
        {D3DRS_BLENDOP, D3DBLENDOP_ADD},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_STENCILENABLE, FALSE},
        {D3DRS_STENCILMASK, 0x0F},
        {D3DRS_STENCILWRITEMASK, 0xF0},
        {D3DRS_STENCILFAIL, D3DSTENCILOP_ZERO},
        {D3DRS_STENCILZFAIL, D3DSTENCILOP_INCR},
        {D3DRS_STENCILREF, 3},
        {D3DRS_STENCILFUNC, D3DCMP_LESS},
        {D3DRS_STENCILPASS, D3DSTENCILOP_INVERT},
        {D3DRS_ZENABLE, TRUE},
        {D3DRS_CULLMODE, D3DCULL_CW},
        {D3DRS_SPECULARENABLE, TRUE},
        {D3DRS_LIGHTING, TRUE},
    };
    // Some of them set to what a figure sets them to, some to others.
    const states_t between = {
        {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_ALPHABLENDENABLE, TRUE},
        {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
        {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_ALPHAREF, 128},
        {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
        {D3DRS_CULLMODE, D3DCULL_NONE},
    };
    const states_t none;
    // What stands between two figures in the walk: "r" a node that only reads the states, "s" one
    // that sets some of them first, "e" the puppet of an effect (its draw leaves the device alone),
    // "es" that puppet and then a node that sets some states, "se" the other way round.
    struct case_t {
        const char* what;
        bool fog;               // the field's linear fog, the figures fading into it
        const char* after[2];   // what follows the first and the second figure
    } cases[] = {
        {"three figures one after another", false, {"", ""}},
        {"a node between the first two sets some states", false, {"s", ""}},
        {"a node after each figure", false, {"r", "r"}},
        {"an effect's puppet between the first two", false, {"e", ""}},
        {"an effect's puppet and a node that sets some states between the first two", false, {"es", "r"}},
        {"a node that sets some states and an effect's puppet between the first two", false, {"se", ""}},
        {"in the fog, three figures one after another", true, {"", ""}},
        {"in the fog, a node between the first two sets some states", true, {"s", ""}},
        {"in the fog, a node after each figure", true, {"r", "r"}},
        {"in the fog, an effect's puppet and a node that sets some states between the first two", true, {"es", ""}},
        {"in the fog, a node that sets some states and an effect's puppet between the first two", true, {"se", "e"}},
    };
    for (const case_t& c : cases) {
        tovel::core::has_3d_t layer;
        auto& l = set_up_layer(layer);
        // Farthest first: the figures stand left to right, each nearer than the one before.
        const float xs[3] = {-4.0f, 0.0f, 4.0f}, zs[3] = {2.0f, 0.0f, -2.0f};
        std::vector<std::unique_ptr<puppet_t>> figures;
        for (int i = 0; i < 3; ++i) {
            auto body = make_sprite_body(make_shared_wstring(L"green_figure"), 0);
            ASSERT_TRUE(body->play(u8string_t("still"), 0.0, false));
            body->set_fog_fade(true);
            body->update(0.0);
            figures.push_back(std::make_unique<puppet_t>(&layer, 'S', make_shared_wstring(L"green_figure"), 1.0f,
                                                         std::move(body), false, false));
            figures.back()->raw->base_position[0] = xs[i];
            figures.back()->raw->base_position[2] = zs[i];
        }
        // An effect's puppet (of no effect) halfway between the figures where the case has one.
        puppet_t effects[2];
        for (int i = 0; i < 2; ++i)
            if (std::strchr(c.after[i], 'e')) {
                make_effect_puppet(effects[i], &layer, 0, false, 0, 1.0f, 0.0f, 0.0f, 0);
                effects[i].raw->base_position[2] = (zs[i] + zs[i + 1]) * 0.5f;
            }
        // The puppets' depth keys, as a first draw gives them.
        begin_frame();
        layer.draw([] {}, [](tovel::core::has_3d_t::LAYER) {});
        end_frame();
        const float keys[3] = {figures[0]->raw->key, figures[1]->raw->key, figures[2]->raw->key};
        ASSERT_GT(keys[0], keys[1]) << c.what;
        ASSERT_GT(keys[1], keys[2]) << c.what;
        // The nodes' keys: before the farthest figure, between the puppets' and after the nearest.
        auto node = [&](const states_t& sets, float key) {
            auto n = std::make_shared<state_node_t>();
            n->sets = sets;
            n->key = key;
            l.render_nodes.push(std::shared_ptr<tovel::render::node_t>(n));
            return n;
        };
        states_t first = before;
        if (c.fog) {
            first.push_back({D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR});
            first.push_back({D3DRS_FOGSTART, float_bits(20.0f)});
            first.push_back({D3DRS_FOGEND, float_bits(40.0f)});
        }
        auto start = node(first, 2.0f);
        std::shared_ptr<state_node_t> middle[2];
        for (int i = 0; i < 2; ++i) {
            const std::string gap = c.after[i];
            const std::size_t e = gap.find('e');
            const char kind = e == 0 ? (gap.size() > 1 ? gap[1] : 0) : (gap.empty() ? 0 : gap[0]);
            if (kind == 0)
                continue;
            float from = keys[i], to = keys[i + 1];
            if (e != std::string::npos) {
                const float effect = effects[i].raw->key;
                ASSERT_GT(keys[i], effect) << c.what;
                ASSERT_GT(effect, keys[i + 1]) << c.what;
                (e == 0 ? from : to) = effect;
            }
            middle[i] = node(kind == 's' ? between : none, (from + to) * 0.5f);
        }
        auto end = node(none, -1.0f);
        begin_frame();
        layer.draw([] {}, [](tovel::core::has_3d_t::LAYER) {});
        end_frame();
        const auto image = read_back();
        device()->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);

        // What each reading node must see: the first node's states, with what the nodes before it
        // set.
        std::map<DWORD, DWORD> expected;
        for (const auto& [state, value] : before)
            expected[DWORD(state)] = value;
        auto check = [&](const state_node_t& n, const char* where) {
            ASSERT_EQ(n.seen.size(), 1u) << c.what << ", " << where;
            for (const auto& [state, value] : expected)
                EXPECT_EQ(n.seen[0].at(state), value) << c.what << ", " << where << ": state " << state;
        };
        check(*start, "the first node");
        for (int i = 0; i < 2; ++i)
            if (middle[i]) {
                for (const auto& [state, value] : middle[i]->sets)
                    expected[DWORD(state)] = value;
                check(*middle[i], i == 0 ? "after the first figure" : "after the second figure");
            }
        check(*end, "after the walk");
        // Each figure's half-covering green, blended once over the black.
        for (int i = 0; i < 3; ++i) {
            const auto screen = tovel::graphic::project_point(tovel::graphic::rendered_camera(), xs[i], 0.0f, zs[i]);
            const uint32_t p = pixel(image, int(screen.x), int(screen.y));
            const int green = int((p >> 8) & 0xFF);
            EXPECT_GT(green, 0x70) << c.what << ", figure " << i << std::hex << ": 0x" << p;
            EXPECT_LT(green, 0x90) << c.what << ", figure " << i << std::hex << ": 0x" << p;
            EXPECT_LT(int((p >> 16) & 0xFF), 0x10) << c.what << ", figure " << i << std::hex << ": 0x" << p;
        }
    }
}
