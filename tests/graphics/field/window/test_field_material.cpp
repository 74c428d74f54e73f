// Field materials drawn through the field effect on a real device: which technique each material
// text gets, the normal map dropped while bumps are off, "@normal_light" normals that follow light
// 0 and "@trace" panels that turn to the camera.
#include <gtest/gtest.h>

#include <wincodec.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/files/folders.h"
#include "graphics/effect.h"
#include "graphics/texture.h"
#include "graphics/field/field_map.h"
#include "graphics/field/field_material.h"
#include "graphics/field/field_model.h"
#include "graphics/field/field_scene.h"
#include "graphics/field/field_setting.h"
#include "graphics/field/field_state.h"
#include "graphics/field/material_extend.h"
#include "graphics/field/shadow_map.h"
#include "graphics/mesh/d3d_object.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/graphics/window/recording_effect.h"
#include "tests/support/program_folder.h"
#include "tests/support/test_paths.h"

using namespace graphics_test;

namespace {

uint32_t cyan(UINT, UINT) { return 0xFF00FFFF; }
// A normal map of a surface that faces straight out.
uint32_t flat_normal(UINT, UINT) { return 0xFF8080FF; }

std::string read_all(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void replace(std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// Three panels side by side (x in [-3, 3]) named A, B and C, each textured with "panel.bmp", in a
// folder that also holds the field effect and a flat normal map "normal.bmp".
class FieldMaterialTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        static const bool folders = (RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial"), true);
        (void)folders;
        folder = marovel::test::scratch_folder(L"graphics_field_material");
        std::string x = read_all(marovel::test::source_path(L"tests/graphics/data/three_materials.x"));
        replace(x, "\"panel.bmp\"", "\"panel#A.bmp\"");
        replace(x, "\"#Green.png\"", "\"panel#B.bmp\"");
        replace(x, "\"missing.bmp#Blue.dds\";", "\"panel#C.bmp\";");
        // Normals facing the camera.
        replace(x, "  MeshMaterialList {",
                "  MeshNormals {\n   1;\n   0.0; 0.0; -1.0;;\n   6;\n   3; 0, 0, 0;,\n   3; 0, 0, 0;,\n"
                "   3; 0, 0, 0;,\n   3; 0, 0, 0;,\n   3; 0, 0, 0;,\n   3; 0, 0, 0;;\n  }\n\n  MeshMaterialList {");
        model_path = folder + L"\\panels.x";
        std::ofstream(std::filesystem::path(model_path), std::ios::binary) << x;
        write_picture(folder, L"panel.bmp", GUID_ContainerFormatBmp, 8, 8, cyan);
        write_picture(folder, L"normal.bmp", GUID_ContainerFormatBmp, 8, 8, flat_normal);
        std::filesystem::create_directories(std::filesystem::path(folder + L"\\shader"));
        std::ofstream(std::filesystem::path(folder + L"\\shader\\NormalMap.fx"), std::ios::binary)
            << read_all(marovel::test::source_path(L"graphics/shaders/NormalMap.fx"));
        marovel::test::use_program_folder(folder);
        kept_options = field_options();
        settings.bgColor = 0xFF400000;
        settings.lightEnable[0] = 0;
    }
    void TearDown() override
    {
        for (D3DEffect* effect : effects)
            effect->Release();
        field_options() = kept_options;
        marovel::test::use_program_folder(L"");
        D3D_ReleaseObjects();
        DeviceTest::TearDown();
    }
    // The field drawn into a begun frame, which the caller ends (after reading it back, if it will).
    // A shadow map on a target every device takes as a render target (Wine's software device has
    // no floating-point one), and its effect: the shadow effect's shaders need more than the test
    // device compiles, so the map loads an empty effect under the shadow effect's name and a
    // recording effect stands in inside it. The recorder (the map's effect owns it), or null when
    // the map or its effect is missing; `map` is the map made.
    RecordingEffect* recording_shadow_map(CFieldShadowMap*& map)
    {
        WriteEmptyEffect(folder + L"\\shader\\ShadowMap.fxo");
        map = CFieldShadowMap::Create(256, D3DFMT_A8R8G8B8);
        D3DEffect* loaded = map ? D3D_FindEffect(CreateFileName(ReadFolderTable, kReadShader, L"ShadowMap")) : nullptr;
        if (!loaded)
            return nullptr;
        auto* recorder = new RecordingEffect({"RenderShadowScene"});
        loaded->effect.reset(recorder);
        return recorder;
    }

    void render(CFieldMap& map)
    {
        begin_frame();
        D3D_SetLookAt(D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
        D3D_SetPerspective(2.0f * std::atan(0.25f), 2.0f, 1.0f, 100.0f);
        device()->SetRenderState(D3DRS_LIGHTING, TRUE);
        device()->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
        const RECT rect{0, 0, LONG(kWidth), LONG(kHeight)};
        CFieldMap::RenderFrame(nullptr, &settings, &rect, &map);
    }
    void draw(CFieldMap& map)
    {
        render(map);
        end_frame();
    }
    // Loads the panels (or the model of path) into map with a material text.
    bool load(CFieldMap& map, const std::string& text) { return load(map, model_path, text); }
    bool load(CFieldMap& map, const std::wstring& path, const std::string& text)
    {
        CXFileExtend extension;
        return extension.Parse(text.data(), text.size()) &&
               map.Load(path.c_str(), &extension, &settings, nullptr, 0, 0) != nullptr;
    }
    // Gives the panels white vertex colours on every corner (a "@trans" fade writes their alpha).
    void colour_the_panels_white()
    {
        std::string x = read_all(model_path);
        std::string colours = "  MeshVertexColors {\n   12;\n";
        for (int i = 0; i < 12; ++i)
            colours += "   " + std::to_string(i) + "; 1.0; 1.0; 1.0; 1.0;;" + (i < 11 ? ",\n" : ";\n");
        colours += "  }\n\n  MeshMaterialList {";
        replace(x, "  MeshMaterialList {", colours);
        std::ofstream(std::filesystem::path(model_path), std::ios::binary) << x;
    }
    // Registers a recording field effect under the name the renderer loads (one reference, dropped
    // by TearDown); the renderer takes it up at its next frame. An earlier one goes first: the
    // renderer finds one effect of that name, and which of two it finds depends on their addresses.
    RecordingEffect* record_field_effect()
    {
        for (D3DEffect* effect : effects)
            effect->Release();
        effects.clear();
        std::vector<std::string> names;
        for (int t = 0; t < 8; ++t)
            names.emplace_back(FieldTechniqueName(t));
        auto* recorder = new RecordingEffect(names);
        D3DEffect* effect =
            MakeRecordedEffect(folder, CreateFileName(ReadFolderTable, kReadShader, L"NormalMap"), recorder);
        if (effect == nullptr)
            return nullptr;
        effects.push_back(effect);
        return recorder;
    }
    // The per-material records of the loaded model by material name.
    static std::map<std::string, FieldSubset*> subsets(CFieldMap& map)
    {
        std::map<std::string, FieldSubset*> found;
        if (map.model == nullptr || map.model->mesh == nullptr)
            return found;
        map.model->mesh->ForEachMeshContainer(
            [](D3DObject*, D3DFrame*, D3DMesh* container, void* parameter) {
                auto& out = *static_cast<std::map<std::string, FieldSubset*>*>(parameter);
                if (FieldContainerData* data = GetFieldContainerData(container))
                    for (FieldSubset& subset : data->subsets)
                        if (static_cast<std::size_t>(subset.material) < container->material_names.size())
                            out[container->material_names[static_cast<std::size_t>(subset.material)]] = &subset;
                return 1;
            },
            &found);
        return found;
    }
    std::wstring folder, model_path;
    SFieldSetting settings;
    FieldOptions kept_options;
    std::vector<D3DEffect*> effects;
};


} // namespace

TEST_F(FieldMaterialTest, EachMaterialTextGetsItsTechnique)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    struct Case {
        const char* text;
        int a, b, c; // technique of panels A, B and C (-1: fixed stages only)
    };
    const Case cases[] = {
        // Height 0 normal map, a parallax height, and a plain neighbour on the default technique.
        {"@material A @normalmap normal.bmp\n@material B @normalmap normal.bmp 0.04\n", 2, 3, 0},
        // A reflecting surface, water without an under wave, water over what lies beneath.
        {"@material A @normalmap normal.bmp @reflect\n@material B @water 0.06 0 @normalmap normal.bmp @reflect\n"
         "@material C @water 0.06 0.02 @normalmap normal.bmp\n",
         4, 5, 6},
        // Reflecting water over what lies beneath; "@reflect" without a normal map; a normal map
        // that cannot be loaded falls back to the default technique.
        {"@material A @water 0.06 0.02 @normalmap normal.bmp @reflect\n@material B @reflect\n"
         "@material C @normalmap nothing.bmp 0.04\n",
         7, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        D3D_ReleaseObjects();
        CFieldMap map;
        ASSERT_TRUE(load(map, c.text));
        RecordingEffect* recorder = record_field_effect();
        ASSERT_NE(recorder, nullptr);
        draw(map);
        ASSERT_NE(field_state().effect, nullptr);
        ASSERT_EQ(field_state().effect->effect.get(), recorder);
        // Every draw ended its technique.
        EXPECT_EQ(recorder->open, 0);
        EXPECT_EQ(recorder->passes, 0);
        auto found = subsets(map);
        ASSERT_EQ(found.size(), 3u);
        EXPECT_EQ(found["A"]->extension->technique, c.a);
        EXPECT_EQ(found["B"]->extension->technique, c.b);
        EXPECT_EQ(found["C"]->extension->technique, c.c);
        for (const auto& [name, subset] : found) {
            const int t = subset->extension->technique;
            // A technique past the defaults always has its normal map in place.
            EXPECT_EQ(t >= 2, subset->extension->normalTexture != nullptr) << name;
        }
    }
}

TEST_F(FieldMaterialTest, WaterSamplesTheImagesOfItsFrame)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CFieldMap map;
    ASSERT_TRUE(load(map, "@material A @water 0.05 0.03 @normalmap normal.bmp 0.02 @reflect\n"
                             "@material C @normalmap nothing.bmp\n"));
    RecordingEffect* recorder = record_field_effect();
    ASSERT_NE(recorder, nullptr);
    draw(map);
    auto found = subsets(map);
    const FieldSharedState& s = field_state();
    ASSERT_NE(s.reflect, nullptr);
    ASSERT_NE(s.under, nullptr);
    EXPECT_EQ(found["A"]->extension->technique, 7);
    ASSERT_NE(found["A"]->extension->normalTexture, nullptr);
    // The water is the last normal-mapped draw: its images, waves and height went to the effect.
    EXPECT_EQ(recorder->textures["ReflectMap"], s.reflect->texture.get());
    EXPECT_EQ(recorder->textures["UnderMap"], s.under->texture.get());
    EXPECT_EQ(recorder->textures["NormalMap"], found["A"]->extension->normalTexture->texture.get());
    EXPECT_TRUE(recorder->bools["ReflectEnable"]);
    EXPECT_FLOAT_EQ(recorder->floats["WaterWave"], 0.05f);
    EXPECT_FLOAT_EQ(recorder->floats["UnderWave"], 0.03f);
    EXPECT_FLOAT_EQ(recorder->floats["HeightScale"], 0.02f);
    // The water is drawn in neither image; the other panels are.
    int water_draws = 0;
    for (const std::string& name : recorder->chosen)
        water_draws += name == "WaterUnderMap";
    EXPECT_EQ(water_draws, 1);
    // The picture that cannot be loaded is not asked for again.
    EXPECT_EQ(found["C"]->flags & MATERIAL_NORMALMAP, 0u);
    draw(map);
    EXPECT_EQ(found["C"]->flags & MATERIAL_NORMALMAP, 0u);
    EXPECT_EQ(found["C"]->extension->technique, 0);
}

TEST_F(FieldMaterialTest, BumpsOffDropTheNormalMapAtTheNextDraw)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CFieldMap map;
    ASSERT_TRUE(load(map, "@material A @normalmap normal.bmp\n"));
    ASSERT_NE(record_field_effect(), nullptr);
    draw(map);
    FieldSubset* a = subsets(map)["A"];
    EXPECT_EQ(a->extension->technique, 2);
    ASSERT_NE(a->extension->normalTexture, nullptr);

    field_options().BumpEnable = 0;
    draw(map);
    EXPECT_EQ(a->extension->normalTexture, nullptr);
    EXPECT_LT(a->extension->technique, 2);
    // The switch stays: bumps on again bring the map back.
    field_options().BumpEnable = 1;
    draw(map);
    EXPECT_EQ(a->extension->technique, 2);
    EXPECT_NE(a->extension->normalTexture, nullptr);
}

TEST_F(FieldMaterialTest, NormalLightRewritesNormalsOnlyWhenLightZeroTurns)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CFieldMap map;
    ASSERT_TRUE(load(map, "@material B @normal_light\n"));
    auto found = subsets(map);
    FieldSubset* b = found["B"];
    ASSERT_NE(b, nullptr);
    ASSERT_FALSE(b->vertices.empty());
    D3DMesh* container = nullptr;
    map.model->mesh->ForEachMeshContainer(
        [](D3DObject*, D3DFrame*, D3DMesh* c, void* out) {
            *static_cast<D3DMesh**>(out) = c;
            return 0;
        },
        &container);
    ASSERT_NE(container, nullptr);
    ID3DXMesh* mesh = container->MeshData.pMesh;
    const int offset = FindVertexElementOffset(mesh, D3DDECLUSAGE_NORMAL, 0);
    ASSERT_GE(offset, 0);
    auto normal_of = [&](std::uint32_t v) {
        D3DXVECTOR3 n;
        BYTE* data = nullptr;
        mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&data));
        std::memcpy(&n, data + std::size_t(v) * mesh->GetNumBytesPerVertex() + offset, sizeof n);
        mesh->UnlockVertexBuffer();
        return n;
    };
    auto set_light = [&](const D3DXVECTOR3& direction) {
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 1};
        light.Direction = direction;
        device()->SetLight(0, &light);
        device()->LightEnable(0, TRUE);
    };
    const std::uint32_t v = b->vertices.front();
    const auto draw_lit = [&](const D3DXVECTOR3& direction) {
        begin_frame();
        set_light(direction);
        DrawFieldMaterial(map.model, nullptr, container, b, nullptr);
        end_frame();
    };
    draw_lit(D3DXVECTOR3(0, 0, 1));
    EXPECT_FLOAT_EQ(normal_of(v).z, -1.0f);
    for (const std::uint32_t w : b->vertices)
        EXPECT_FLOAT_EQ(normal_of(w).z, -1.0f) << w;
    // Marked by hand: the same light does not write again.
    SetSubsetNormals(container, {v}, D3DXVECTOR3(1, 0, 0));
    draw_lit(D3DXVECTOR3(0, 0, 1));
    EXPECT_FLOAT_EQ(normal_of(v).x, 1.0f);
    // The light turns: every vertex follows it.
    draw_lit(D3DXVECTOR3(0, -1, 0));
    EXPECT_FLOAT_EQ(normal_of(v).x, 0.0f);
    EXPECT_FLOAT_EQ(normal_of(v).y, 1.0f);
    // Vertices of the other panels keep their own normals.
    const FieldSubset* a = found["A"];
    EXPECT_FLOAT_EQ(normal_of(a->vertices.front()).y, 0.0f);
}

TEST_F(FieldMaterialTest, TheDemoWaterReflectsAndWavesOverWhatLiesBeneath)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    const std::wstring map_folder = marovel::test::build_path(L"demo") + L"\\mesh\\map\\demo";
    const std::wstring water = map_folder + L"\\field_water01a.x";
    if (!std::filesystem::exists(std::filesystem::path(water)))
        GTEST_SKIP() << "the demo data is not built";
    const std::string text = read_all(map_folder + L"\\field_water01a.txt");
    CXFileExtend extension;
    ASSERT_TRUE(extension.Parse(text.data(), text.size()));
    CFieldMap map;
    ASSERT_NE(map.Load(water.c_str(), &extension, &settings, nullptr, 0, 0), nullptr);
    ASSERT_NE(record_field_effect(), nullptr);
    begin_frame();
    D3D_SetLookAt(D3DXVECTOR3(0, 5, -10), D3DXVECTOR3(0, -0.5f, 0), D3DXVECTOR3(0, 1, 0));
    D3D_SetPerspective(0.8f, 2.0f, 1.0f, 100.0f);
    const RECT rect{0, 0, LONG(kWidth), LONG(kHeight)};
    CFieldMap::RenderFrame(nullptr, &settings, &rect, &map);
    end_frame();
    FieldSubset* surface = subsets(map)["Water"];
    ASSERT_NE(surface, nullptr);
    // Its normal map was found beside it and both images of the frame were drawn for it.
    ASSERT_NE(surface->extension->normalTexture, nullptr);
    EXPECT_EQ(surface->extension->technique, 7);
}

TEST_F(FieldMaterialTest, NormalMappedMaterialsDrawnWithoutTheEffectKeepTheirTranslucency)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    // Panel B half transparent and unlit-white: over the dark red background it shows both.
    std::string x = read_all(model_path);
    const std::string green = "0.0; 1.0; 0.0; 1.0;;";
    const std::size_t at = x.find(green);
    ASSERT_NE(at, std::string::npos);
    x.replace(at, green.size(), "0.0; 1.0; 0.0; 0.5;;");
    std::ofstream(std::filesystem::path(model_path), std::ios::binary) << x;
    for (const int bump : {1, 0}) {
        SCOPED_TRACE(bump);
        field_options().BumpEnable = bump;
        CFieldMap map;
        ASSERT_TRUE(load(map, "@material B @blend alpha @normalmap normal.bmp\n"));
        render(map);
        const auto image = read_back();
        end_frame();
        if (subsets(map)["B"]->extension->technique >= 2)
            continue; // the effect drew it
        // Half the background's red and half the panel's green.
        EXPECT_TRUE(near_colour(pixel(image, kWidth / 2, kHeight / 2), 0x207F00, 12))
            << std::hex << pixel(image, kWidth / 2, kHeight / 2);
    }
}

TEST_F(FieldMaterialTest, TracedPanelsFaceACameraFromTheSide)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    // The green panel B seen from 45 degrees to its left: as loaded it is foreshortened; traced
    // about the vertical ("@trace 0 1 0") it turns its front to the camera and shows wider.
    auto green_width = [&](const char* text) {
        CFieldMap map;
        EXPECT_TRUE(load(map, text));
        begin_frame();
        D3D_SetLookAt(D3DXVECTOR3(-6, 0, -6), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
        D3D_SetPerspective(0.6f, 2.0f, 1.0f, 100.0f);
        device()->SetRenderState(D3DRS_LIGHTING, TRUE);
        device()->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
        const RECT rect{0, 0, LONG(kWidth), LONG(kHeight)};
        CFieldMap::RenderFrame(nullptr, &settings, &rect, &map);
        const auto image = read_back();
        end_frame();
        int width = 0;
        for (UINT x = 0; x < kWidth; ++x) {
            const uint32_t c = pixel(image, int(x), kHeight / 2);
            width += ((c >> 8) & 0xFF) > 0x80 && (c & 0xFF) < 0x40 && ((c >> 16) & 0xFF) < 0x40;
        }
        return width;
    };
    const int plain = green_width("@material B @blend copy\n");
    const int traced = green_width("@material B @trace 0 1 0\n");
    EXPECT_GT(plain, 0);
    // Face-on against cos(45 degrees) of it, give or take the perspective.
    EXPECT_GT(traced, plain * 5 / 4) << plain << " " << traced;
    // The turn is the panel's alone: its world is back for what is drawn after it.
    D3DXMATRIX world;
    device()->GetTransform(D3DTS_WORLD, &world);
    EXPECT_FLOAT_EQ(world._11, 1.0f);
    EXPECT_FLOAT_EQ(world._13, 0.0f);
}

// The shadow texture is floating-point: a device that takes neither R16F nor R32F as a render
// target gets no shadow map, so its fields draw without shadows (Wine's software device is one);
// a device that takes either gets its map.
TEST_F(FieldMaterialTest, AShadowMapNeedsAFloatingPointRenderTarget)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    WriteEmptyEffect(folder + L"\\shader\\ShadowMap.fxo");
    D3DApplication* app = D3D_GetApplication();
    ASSERT_NE(app, nullptr);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(device()->GetDisplayMode(0, &mode), S_OK);
    auto device_takes = [&](D3DFORMAT format) {
        return SUCCEEDED(app->d3d->CheckDeviceFormat(app->adapter, D3DDEVTYPE_HAL, mode.Format, D3DUSAGE_RENDERTARGET,
                                                     D3DRTYPE_TEXTURE, format));
    };
    const bool takes = device_takes(D3DFMT_R16F) || device_takes(D3DFMT_R32F);
    CFieldShadowMap* map = CFieldShadowMap::Create(64);
    EXPECT_EQ(map != nullptr, takes) << (takes ? "a floating-point target, no map" : "no floating-point target, a map");
    delete map;
    CFieldShadowMap* given = CFieldShadowMap::Create(64, D3DFMT_A8R8G8B8);
    EXPECT_NE(given, nullptr) << "with a format the device takes";
    delete given;
}

// The format of the shadow texture, whatever the test device takes: R16F first, then R32F, and
// none (no map) when the adapter takes neither.
TEST(ShadowMapFormat, TheFirstFloatingPointTargetTheAdapterTakes)
{
    struct case_t {
        std::vector<D3DFORMAT> taken;
        D3DFORMAT chosen;
    } cases[] = {
        {{D3DFMT_R16F, D3DFMT_R32F}, D3DFMT_R16F},
        {{D3DFMT_R32F}, D3DFMT_R32F},
        {{D3DFMT_R16F}, D3DFMT_R16F},
        {{D3DFMT_A8R8G8B8, D3DFMT_A16B16G16R16F}, D3DFMT_UNKNOWN},
        {{}, D3DFMT_UNKNOWN},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.taken.size());
        const auto takes = [&](D3DFORMAT f) { return std::find(c.taken.begin(), c.taken.end(), f) != c.taken.end(); };
        EXPECT_EQ(ChooseShadowMapFormat(takes), c.chosen);
    }
    EXPECT_EQ(ChooseShadowMapFormat(nullptr), D3DFMT_UNKNOWN);
}

// The shadow map's depth surface is one of the device's registered surfaces: a device reset lets
// it go with the other default-pool surfaces and makes it again, and the shadow's depth round
// after the reset draws into the new surface, of the map's size. The map's texture here is one
// every device takes as a render target (Wine's software device has no floating-point one).
TEST_F(FieldMaterialTest, TheShadowDepthRoundDrawsAfterADeviceReset)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CFieldShadowMap* map = nullptr;
    ASSERT_NE(recording_shadow_map(map), nullptr);
    // The depth surface bound by each round, with a reference of the test's own.
    IDirect3DSurface9* bound[2] = {};
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "after a reset" : "before");
        if (reset) {
            ASSERT_EQ(D3D_GetApplication()->Reset(nullptr), S_OK);
        }
        begin_frame();
        ID3DXEffect* fx = map->effect();
        ASSERT_NE(fx, nullptr);
        ASSERT_EQ(fx->SetTechnique("RenderShadowScene"), S_OK);
        UINT passes = 0;
        ASSERT_EQ(fx->Begin(&passes, 0), S_OK);
        IDirect3DSurface9* screen_depth = nullptr;
        device()->GetDepthStencilSurface(&screen_depth);
        ASSERT_EQ(map->BeginShadowDepth(), S_OK);
        IDirect3DSurface9*& depth = bound[reset ? 1 : 0];
        ASSERT_EQ(device()->GetDepthStencilSurface(&depth), S_OK);
        ASSERT_NE(depth, nullptr);
        EXPECT_NE(depth, screen_depth) << "the round draws into the map's own depth surface";
        D3DSURFACE_DESC desc{};
        depth->GetDesc(&desc);
        EXPECT_EQ(desc.Width, 256u);
        EXPECT_EQ(desc.Height, 256u);
        EXPECT_EQ(desc.Format, D3DFMT_D24X8);
        EXPECT_EQ(device()->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), S_OK) << "the depth surface takes drawing";
        EXPECT_EQ(map->EndShadowDepth(), S_OK);
        IDirect3DSurface9* restored = nullptr;
        device()->GetDepthStencilSurface(&restored);
        EXPECT_EQ(restored, screen_depth) << "the screen's depth surface is back after the round";
        if (restored != nullptr)
            restored->Release();
        if (screen_depth != nullptr)
            screen_depth->Release();
        fx->End();
        end_frame();
    }
    ASSERT_NE(bound[0], nullptr);
    ASSERT_NE(bound[1], nullptr);
    // The first surface is still alive through the test's reference, so a new one cannot share
    // its address.
    EXPECT_NE(bound[1], bound[0]) << "the reset made the depth surface again";
    EXPECT_EQ(bound[0]->Release(), 0u) << "the reset let the map's first depth surface go";
    EXPECT_EQ(bound[1]->Release(), 1u) << "the map holds the new one";
    delete map;
}

// A "@trans" panel between the camera and the point it looks at fades: the advance writes the
// faded alpha into the panel's vertex colours, which the draw takes for its diffuse colour, so
// the dark red background shows through it.
TEST_F(FieldMaterialTest, ATranslucentWallInTheWayFadesByItsVertexAlpha)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    colour_the_panels_white();
    field_options().BumpEnable = 0;
    std::uint32_t shown[2] = {};
    for (const bool faded : {false, true}) {
        SCOPED_TRACE(faded ? "faded" : "opaque");
        CFieldMap map;
        ASSERT_TRUE(load(map, "@material B @trans\n"));
        draw(map); // places the camera the advance looks along
        if (faded)
            CFieldMap::Advance(&map, 1.0);
        FieldSubset* wall = subsets(map)["B"];
        ASSERT_NE(wall, nullptr);
        ASSERT_NE(wall->extension, nullptr);
        EXPECT_FLOAT_EQ(wall->extension->fadeAlpha, faded ? 0.4f : 1.0f);
        render(map);
        const auto image = read_back();
        end_frame();
        shown[faded ? 1 : 0] = pixel(image, kWidth / 2, kHeight / 2);
    }
    // How far a colour lies from the background, over the three channels.
    const auto from_background = [](std::uint32_t c) {
        int sum = 0;
        for (const int shift : {16, 8, 0})
            sum += std::abs(int((c >> shift) & 0xFF) - int((0x400000u >> shift) & 0xFF));
        return sum;
    };
    EXPECT_GT(from_background(shown[0]), 60) << std::hex << shown[0] << ": the opaque panel";
    // At alpha 0.4 the faded panel lies 0.4 of the way from the background to the opaque one.
    EXPECT_NEAR(from_background(shown[1]), 0.4 * from_background(shown[0]), 24)
        << std::hex << shown[0] << " " << shown[1];
}

// The field layer table, and the models each pass asks, hold after every change the game makes to
// the field's models and their kinds, each drawn again: a "@trans" wall in the way turns to the
// alpha kind as it starts to fade and back to its own kind as it clears; a second model joins with
// a subtracted panel on a layer of its own, is hidden (its kinds stay in the table, as every
// loaded model's do), shown again, and leaves.
TEST_F(FieldMaterialTest, TheLayerTableFollowsEachChangeOfTheFieldsModelsAndTheirKinds)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    colour_the_panels_white();
    field_options().BumpEnable = 0;
    // A copy of the panels under another name: a mesh of its own, prepared with its own text.
    const std::wstring other_path = folder + L"\\panels_beside.x";
    std::ofstream(std::filesystem::path(other_path), std::ios::binary) << read_all(model_path);
    CFieldMap map;
    ASSERT_TRUE(load(map, "@material B @trans @layer 2\n"));
    const int y = kHeight / 2;
    struct Seen {
        std::uint32_t wall, right;
    };
    const auto shot = [&] {
        render(map);
        const auto image = read_back();
        end_frame();
        return Seen{pixel(image, kWidth / 2, y), pixel(image, kWidth * 5 / 6, y)};
    };
    const auto depths = [](std::initializer_list<int> kinds) {
        std::vector<int> out;
        for (const int kind : kinds)
            out.push_back(GetFieldLayerDepth(kind));
        return out;
    };
    const std::initializer_list<int> kinds = {FIELD_BLEND_COPY, FIELD_BLEND_ALPHA, FIELD_BLEND_SUB};
    const auto from_background = [](std::uint32_t c) {
        int sum = 0;
        for (const int shift : {16, 8, 0})
            sum += std::abs(int((c >> shift) & 0xFF) - int((0x400000u >> shift) & 0xFF));
        return sum;
    };

    EXPECT_EQ(depths(kinds), (std::vector<int>{2, -1, -1})) << "loaded";
    const Seen opaque = shot(); // and places the camera the advance looks along
    ASSERT_GT(from_background(opaque.wall), 60) << std::hex << opaque.wall;

    CFieldMap::Advance(&map, 1.0);
    EXPECT_EQ(depths(kinds), (std::vector<int>{0, 2, -1})) << "the wall fades";
    const Seen fading = shot();
    EXPECT_NEAR(from_background(fading.wall), 0.4 * from_background(opaque.wall), 24)
        << std::hex << opaque.wall << " " << fading.wall << ": the faded wall drawn in the alpha pass";

    // Looking away, the wall clears in one step of a second.
    D3D_SetLookAt(D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, -6), D3DXVECTOR3(0, 1, 0));
    CFieldMap::Advance(&map, 1.0);
    EXPECT_EQ(depths(kinds), (std::vector<int>{2, -1, -1})) << "the wall cleared";
    EXPECT_TRUE(near_colour(shot().wall, opaque.wall, 8)) << "the cleared wall drawn opaque again";

    auto* beside = new CFieldMap();
    ASSERT_TRUE(load(*beside, other_path, "@material A @blend none\n@material B @blend none\n@material C @blend sub @layer 3\n"));
    EXPECT_EQ(depths(kinds), (std::vector<int>{2, -1, 3})) << "a model joined";
    // The subtracted panel takes the whole colour of the one it lies on.
    EXPECT_TRUE(near_colour(shot().right, 0x000000, 8)) << "the joined model's panel subtracted";
    beside->model->flags &= ~MODEL_SHOWN;
    EXPECT_EQ(depths(kinds), (std::vector<int>{2, -1, 3})) << "a model hidden";
    EXPECT_TRUE(near_colour(shot().right, opaque.right, 8)) << "the hidden model not drawn";
    beside->model->flags |= MODEL_SHOWN;
    EXPECT_TRUE(near_colour(shot().right, 0x000000, 8)) << "the model shown again";
    beside->Release();
    EXPECT_EQ(depths(kinds), (std::vector<int>{2, -1, -1})) << "the model left";
    EXPECT_TRUE(near_colour(shot().right, opaque.right, 8)) << "only the panels left";
}

// A material's depth and cull options: its panel draws as its own options say whatever the device
// held before (a cull mode of its own, or both faces for a translucent kind), and the draw leaves
// the device's states as it found them, whether it had to change them or found them as it wants
// them already.
TEST_F(FieldMaterialTest, AMaterialsDepthAndCullOptionsDrawAsTheySayAndLeaveTheStatesAsFound)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    field_options().BumpEnable = 0;
    struct States {
        DWORD cull, z, write, src, dest;
    };
    const D3DRENDERSTATETYPE kinds[] = {D3DRS_CULLMODE, D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_SRCBLEND,
                                        D3DRS_DESTBLEND};
    const States starts[] = {
        {D3DCULL_NONE, TRUE, TRUE, D3DBLEND_ONE, D3DBLEND_ZERO},
        {D3DCULL_CW, FALSE, FALSE, D3DBLEND_ZERO, D3DBLEND_ONE},
        {D3DCULL_CCW, TRUE, FALSE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
    };
    struct Case {
        const char* text;
        bool own_faces; // the panel's faces are the material's to choose, not the device's
    };
    const Case cases[] = {
        {"@material B @cull cw\n", true},     {"@material B @cull ccw\n", true},
        {"@material B @cull cw_ccw\n", true}, {"@material B @cull ccw_cw\n", true},
        {"@material B @blend alpha\n", true}, {"@material B @zwrite false\n", false},
        {"@material B @zwrite only\n", false}, {"@material B @zenable false\n", false},
        {"@material B @blend copya\n", false},
    };
    std::map<std::string, bool> shown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CFieldMap map;
        ASSERT_TRUE(load(map, c.text));
        FieldSubset* panel = subsets(map)["B"];
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->drawRoutine, nullptr);
        // The container and frame that hold the panel.
        struct Found {
            FieldSubset* subset;
            D3DFrame* frame = nullptr;
            D3DMesh* container = nullptr;
        } found{panel};
        map.model->mesh->ForEachMeshContainer(
            [](D3DObject*, D3DFrame* frame, D3DMesh* container, void* parameter) {
                auto& f = *static_cast<Found*>(parameter);
                if (FieldContainerData* data = GetFieldContainerData(container))
                    for (FieldSubset& subset : data->subsets)
                        if (&subset == f.subset) {
                            f.frame = frame;
                            f.container = container;
                        }
                return 1;
            },
            &found);
        ASSERT_NE(found.container, nullptr);
        std::vector<std::uint32_t> centres;
        for (const States& start : starts) {
            SCOPED_TRACE(start.cull);
            begin_frame();
            D3D_SetLookAt(D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
            D3D_SetPerspective(2.0f * std::atan(0.25f), 2.0f, 1.0f, 100.0f);
            device()->SetRenderState(D3DRS_LIGHTING, FALSE);
            device()->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            const DWORD values[] = {start.cull, start.z, start.write, start.src, start.dest};
            for (std::size_t k = 0; k < std::size(kinds); ++k)
                device()->SetRenderState(kinds[k], values[k]);
            map.model->UpdateFrames();
            ASSERT_EQ(D3DMesh::SetWorldTransform(found.container, found.frame), S_OK);
            panel->drawRoutine(map.model, found.frame, found.container, panel, nullptr);
            for (std::size_t k = 0; k < std::size(kinds); ++k) {
                DWORD after = 0;
                device()->GetRenderState(kinds[k], &after);
                EXPECT_EQ(after, values[k]) << "state " << kinds[k] << " left as found";
            }
            const auto image = read_back();
            end_frame();
            centres.push_back(pixel(image, kWidth / 2, kHeight / 2));
        }
        if (c.own_faces) {
            EXPECT_EQ(centres[1], centres[0]) << std::hex << centres[0] << " " << centres[1];
            EXPECT_EQ(centres[2], centres[0]) << std::hex << centres[0] << " " << centres[2];
        }
        shown[c.text] = !near_colour(centres[0], 0x000000, 8);
    }
    // One face of the panel is towards the camera: one of the single cull modes hides it.
    EXPECT_NE(shown["@material B @cull cw\n"], shown["@material B @cull ccw\n"]);
    EXPECT_TRUE(shown["@material B @cull cw_ccw\n"]);
    EXPECT_TRUE(shown["@material B @cull ccw_cw\n"]);
    EXPECT_TRUE(shown["@material B @blend alpha\n"]) << "both faces drawn";
}

// A far-to-near draw keeps what its material draws find of the cull mode and depth writes, so a
// draw after another does not read them again: each still puts back what it met, whatever ran
// between two of them (another draw routine, a draw hook) and set either.
TEST_F(FieldMaterialTest, AFarToNearDrawsMaterialsEachPutBackTheCullAndDepthWritesTheyMet)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    field_options().BumpEnable = 0;
    CFieldMap map;
    ASSERT_TRUE(load(map, "@material A @blend alpha @zwrite false\n@material B @blend alpha @zwrite false\n"
                          "@material C @blend alpha @zwrite false\n"));
    std::map<std::string, FieldSubset*> panels = subsets(map);
    ASSERT_EQ(panels.size(), 3u);
    for (auto& [name, panel] : panels)
        ASSERT_EQ(panel->drawRoutine, DrawFieldMaterial) << name;
    UpdateFieldLayers();
    ASSERT_GE(GetFieldLayerDepth(FIELD_BLEND_ALPHA), 0);
    auto states = [this] {
        DWORD cull = 0, write = 0;
        device()->GetRenderState(D3DRS_CULLMODE, &cull);
        device()->GetRenderState(D3DRS_ZWRITEENABLE, &write);
        return std::pair<DWORD, DWORD>(cull, write);
    };
    // The far-to-near draw of the alpha kind as a scene pass starts it: both faces drawn, no
    // depth writes.
    auto draw_far_to_near = [&] {
        begin_frame();
        D3D_SetLookAt(D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
        D3D_SetPerspective(2.0f * std::atan(0.25f), 2.0f, 1.0f, 100.0f);
        device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device()->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        DrawFieldLayerSorted(FIELD_BLEND_ALPHA, FIELD_ANY_LAYER, 0xFFFFFFFFu, nullptr);
    };

    // One panel at a time drawn by a routine of its own that sets both states and draws the
    // subset by default: every material drawn after it puts back what that routine left.
    for (const char* name : {"A", "B", "C"}) {
        SCOPED_TRACE(name);
        FieldSubset* own = panels[name];
        own->drawRoutine = [](CModel*, D3DFrame*, D3DMesh*, FieldSubset*, void*) {
            IDirect3DDevice9Ex* device = D3D_GetDevice();
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
            device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
            return 0;
        };
        draw_far_to_near();
        EXPECT_EQ(states(), std::make_pair(DWORD(D3DCULL_CW), DWORD(TRUE)));
        end_frame();
        own->drawRoutine = DrawFieldMaterial;
    }

    // A draw hook that sets both before each subset's draw, to another pair each time: after the
    // draw the device holds what the hook set.
    struct Hooked {
        int drawn = 0, checked = 0, met = 0;
    } hooked;
    map.model->drawHookData = &hooked;
    map.model->drawHook = [](CModel*, int active, int, int, std::uint32_t, void*, void* data) {
        auto& h = *static_cast<Hooked*>(data);
        IDirect3DDevice9Ex* device = D3D_GetDevice();
        const DWORD culls[] = {D3DCULL_CW, D3DCULL_CCW, D3DCULL_NONE};
        const DWORD cull = culls[h.drawn % 3], write = DWORD(h.drawn % 2);
        if (active != 0) {
            device->SetRenderState(D3DRS_CULLMODE, cull);
            device->SetRenderState(D3DRS_ZWRITEENABLE, write);
            return 0;
        }
        DWORD now_cull = 0, now_write = 0;
        device->GetRenderState(D3DRS_CULLMODE, &now_cull);
        device->GetRenderState(D3DRS_ZWRITEENABLE, &now_write);
        ++h.checked;
        if (now_cull == cull && now_write == write)
            ++h.met;
        ++h.drawn;
        return 0;
    };
    draw_far_to_near();
    end_frame();
    map.model->drawHook = nullptr;
    EXPECT_EQ(hooked.checked, 3);
    EXPECT_EQ(hooked.met, hooked.checked) << "each subset's draw put back what the hook set before it";
}

// A far-to-near draw's record of what its material draws met is forgotten where one of them begins
// an effect's pass, which may set any state, and where it ends it (each is enough here): each draw
// through the field effect puts back the cull mode its pass set, not what the draw before it met
// (the recording effect's passes set a different one each time).
TEST_F(FieldMaterialTest, AFarToNearDrawForgetsWhatItHeldWhereAMaterialBeginsOrEndsAnEffectsPass)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    RecordingEffect* recorder = record_field_effect();
    ASSERT_NE(recorder, nullptr);
    CFieldMap map;
    // The normal map makes the frame take up the field effect; the plain panels draw through its
    // default technique.
    ASSERT_TRUE(load(map, "@material A @blend alpha @zwrite false\n@material B @blend alpha @zwrite false\n"
                          "@material C @blend alpha @zwrite false @normalmap normal.bmp\n"));
    draw(map);
    ASSERT_NE(field_state().effect, nullptr) << "the frame took up the field effect";
    UpdateFieldLayers();
    ASSERT_GE(GetFieldLayerDepth(FIELD_BLEND_ALPHA), 0);
    struct Pass {
        DWORD set = 0, at_end = 0;
    };
    std::vector<Pass> passes;
    recorder->on_call = [&passes](const char* call) {
        IDirect3DDevice9Ex* device = D3D_GetDevice();
        if (std::strcmp(call, "BeginPass") == 0) {
            const DWORD culls[] = {D3DCULL_CW, D3DCULL_CCW};
            passes.push_back({culls[passes.size() % 2], 0});
            device->SetRenderState(D3DRS_CULLMODE, passes.back().set);
        } else if (std::strcmp(call, "End") == 0 && !passes.empty()) {
            device->GetRenderState(D3DRS_CULLMODE, &passes.back().at_end);
        }
    };
    begin_frame();
    D3D_SetLookAt(D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
    D3D_SetPerspective(2.0f * std::atan(0.25f), 2.0f, 1.0f, 100.0f);
    device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device()->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    DrawFieldLayerSorted(FIELD_BLEND_ALPHA, FIELD_ANY_LAYER, 0xFFFFFFFFu, nullptr);
    end_frame();
    recorder->on_call = nullptr;
    ASSERT_EQ(passes.size(), 3u) << "each panel drawn through the effect";
    for (std::size_t i = 0; i < passes.size(); ++i)
        EXPECT_EQ(passes[i].at_end, passes[i].set) << "panel " << i << " put back the cull mode its pass set";
}

// In the shadow's depth round the shadow effect's pass is begun before the far-to-near draw, and a
// material's commit of the effect's changes may set any state: the draw's record of the fog is
// forgotten there, so a later material that turns the fog off for its draw meets the fog the
// commit left (the recording effect's commits turn it off) and leaves it so.
TEST_F(FieldMaterialTest, AFarToNearDrawForgetsTheFogItHeldWhereAMaterialCommitsAnEffectsChanges)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CFieldShadowMap* shadow = nullptr;
    RecordingEffect* recorder = recording_shadow_map(shadow);
    ASSERT_NE(recorder, nullptr);
    field_options().BumpEnable = 0;
    CFieldMap map;
    ASSERT_TRUE(load(map, "@material A @blend copya @caster 1\n@material B @blend copya @caster 1 @fog_disable\n"));
    UpdateFieldLayers();
    ASSERT_GE(GetFieldLayerDepth(FIELD_BLEND_COPYA), 0);
    int commits = 0;
    recorder->on_call = [&commits](const char* call) {
        if (std::strcmp(call, "CommitChanges") == 0) {
            ++commits;
            D3D_GetDevice()->SetRenderState(D3DRS_FOGENABLE, FALSE);
        }
    };
    FieldSharedState& s = field_state();
    CFieldShadowMap* const kept_shadow = std::exchange(s.shadow, shadow);
    begin_frame();
    D3D_SetLookAt(D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
    D3D_SetPerspective(2.0f * std::atan(0.25f), 2.0f, 1.0f, 100.0f);
    // The fog on, ending past the panels.
    const float fog_end = 90.0f;
    DWORD end_bits = 0;
    std::memcpy(&end_bits, &fog_end, sizeof end_bits);
    device()->SetRenderState(D3DRS_FOGEND, end_bits);
    device()->SetRenderState(D3DRS_FOGENABLE, TRUE);
    s.pass_flags |= FIELD_PASS_SHADOW_DEPTH;
    DrawFieldLayerSorted(FIELD_BLEND_COPYA, FIELD_ANY_LAYER, 0xFFFFFFFFu, nullptr);
    s.pass_flags &= ~FIELD_PASS_SHADOW_DEPTH;
    DWORD fog = TRUE;
    device()->GetRenderState(D3DRS_FOGENABLE, &fog);
    end_frame();
    recorder->on_call = nullptr;
    s.shadow = kept_shadow;
    delete shadow;
    EXPECT_EQ(commits, 2) << "both panels drawn into the shadow";
    EXPECT_EQ(fog, DWORD(FALSE)) << "the fog as the commits left it";
}

// A far-to-near draw keeps what its material draws find of the diffuse colour source: a
// normal-mapped material drawn by the fixed stages takes its colour from the material and puts
// the source back as it met it, whatever a draw hook set before each subset's draw.
TEST_F(FieldMaterialTest, AFarToNearDrawsNormalMappedMaterialsEachPutBackTheDiffuseSourceTheyMet)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    // Bumps off: the normal-mapped materials draw by the fixed stages.
    field_options().BumpEnable = 0;
    CFieldMap map;
    ASSERT_TRUE(load(map, "@material A @blend alpha @normalmap normal.bmp\n@material B @blend alpha @normalmap normal.bmp\n"
                          "@material C @blend alpha @normalmap normal.bmp\n"));
    UpdateFieldLayers();
    ASSERT_GE(GetFieldLayerDepth(FIELD_BLEND_ALPHA), 0);
    struct Hooked {
        int drawn = 0, met = 0;
    } hooked;
    map.model->drawHookData = &hooked;
    map.model->drawHook = [](CModel*, int active, int, int, std::uint32_t, void*, void* data) {
        auto& h = *static_cast<Hooked*>(data);
        IDirect3DDevice9Ex* device = D3D_GetDevice();
        const DWORD sources[] = {D3DMCS_COLOR1, D3DMCS_COLOR2, D3DMCS_MATERIAL};
        const DWORD source = sources[h.drawn % 3];
        if (active != 0) {
            device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, source);
            return 0;
        }
        DWORD now = 0;
        device->GetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, &now);
        if (now == source)
            ++h.met;
        ++h.drawn;
        return 0;
    };
    begin_frame();
    D3D_SetLookAt(D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
    D3D_SetPerspective(2.0f * std::atan(0.25f), 2.0f, 1.0f, 100.0f);
    device()->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    DrawFieldLayerSorted(FIELD_BLEND_ALPHA, FIELD_ANY_LAYER, 0xFFFFFFFFu, nullptr);
    end_frame();
    map.model->drawHook = nullptr;
    EXPECT_EQ(hooked.drawn, 3);
    EXPECT_EQ(hooked.met, hooked.drawn) << "each subset's draw put back what the hook set before it";
}
