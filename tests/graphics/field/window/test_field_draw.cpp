// A field drawn on a real device: the three-panel model loaded through a field map with its
// material text, blend kinds and layers on screen, and a pass callback that stops the pass.
#include <gtest/gtest.h>

#include <wincodec.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "graphics/field/field_map.h"
#include "graphics/field/field_material.h"
#include "graphics/field/field_model.h"
#include "graphics/field/field_scene.h"
#include "graphics/field/field_setting.h"
#include "graphics/field/field_state.h"
#include "graphics/field/material_extend.h"
#include "graphics/mesh/d3d_object.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"

using namespace graphics_test;

namespace {

uint32_t cyan(UINT, UINT) { return 0xFF00FFFF; }

D3DXMATRIX translation(float x, float y, float z)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

D3DXMATRIX scaling(float x, float y, float z)
{
    D3DXMATRIX m;
    D3DXMatrixScaling(&m, x, y, z);
    return m;
}

// A model's own placement is its mesh's matrix times the one its load is given: loading it again
// with another is the one way it changes (the mesh stays loaded while another model holds it).
void load_placed(CModel& model, const std::wstring& path, const D3DXMATRIX& matrix)
{
    ASSERT_EQ(model.Load(path.c_str(), nullptr, &matrix, 0, 0, nullptr), S_OK);
}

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

namespace {

int g_prepared = 0;
int count_preparation(CModel*, D3DFrame*, D3DMesh*, FieldSubset*, void*)
{
    ++g_prepared;
    return 0;
}

// Every subset in every pass, of blend kind `kind` (1 unless a test says).
template <int kind>
int draw_in_every_pass_as(CModel*, D3DFrame*, D3DMesh*, FieldSubset* subset, void*)
{
    subset->flags = 0xFFFFFFFFu;
    subset->blend = kind;
    return 0;
}
constexpr FieldPrepareCallback draw_in_every_pass = draw_in_every_pass_as<1>;

// What the draw routine saw: its calls and the cull mode while it drew.
std::vector<DWORD> g_cull_modes;
int note_cull_mode(CModel*, D3DFrame*, D3DMesh*, FieldSubset*, void*)
{
    DWORD mode = 0;
    D3D_GetDevice()->GetRenderState(D3DRS_CULLMODE, &mode);
    g_cull_modes.push_back(mode);
    return 1;
}

std::vector<int> g_hook_calls;
int refusing_hook(CModel*, int active, int, int, std::uint32_t, void*, void*)
{
    g_hook_calls.push_back(active);
    return active;
}

void give_draw_routine(CModel& model, FieldDrawRoutine routine)
{
    std::vector<D3DFrame*> frames{model.mesh->root};
    while (!frames.empty()) {
        D3DFrame* frame = frames.back();
        frames.pop_back();
        if (frame == nullptr)
            continue;
        for (auto* c = static_cast<D3DMesh*>(frame->pMeshContainer); c != nullptr;
             c = static_cast<D3DMesh*>(c->pNextMeshContainer))
            if (FieldContainerData* data = GetFieldContainerData(c))
                for (FieldSubset& subset : data->subsets)
                    subset.drawRoutine = routine;
        frames.push_back(static_cast<D3DFrame*>(frame->pFrameSibling));
        frames.push_back(static_cast<D3DFrame*>(frame->pFrameFirstChild));
    }
}

} // namespace

// Two models of one file share its mesh, prepared once; a forced duplicate has a mesh of its own.
TEST_F(FieldDrawTest, TwoModelsOfOneFileShareItsMeshPreparedOnce)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    g_prepared = 0;
    CModel first, second, third;
    ASSERT_EQ(first.Load(model_path.c_str(), nullptr, nullptr, 0, 0, count_preparation), S_OK);
    const int prepared = g_prepared;
    EXPECT_GT(prepared, 0);
    EXPECT_EQ(second.Load(model_path.c_str(), nullptr, nullptr, 0, 0, count_preparation), S_OK);
    EXPECT_EQ(second.mesh, first.mesh);
    EXPECT_EQ(first.mesh->refcount, 2);
    EXPECT_EQ(g_prepared, prepared) << "the shared mesh is not prepared again";
    EXPECT_EQ(third.Load(model_path.c_str(), nullptr, nullptr, 1, 0, count_preparation), S_OK);
    EXPECT_NE(third.mesh, first.mesh) << "a forced duplicate";
    EXPECT_EQ(first.mesh->refcount, 2);
}

// A model's field data is its mesh's buffer only while that buffer is a block the field made,
// however often it was asked before: another layer's data put in the buffer is not field data,
// the field's own block put back is, and a block let go as the mesh lets it go is no more.
TEST_F(FieldDrawTest, AModelsFieldDataIsItsMeshsBufferOnlyWhileTheFieldMadeIt)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CModel model;
    ASSERT_EQ(model.Load(model_path.c_str(), nullptr, nullptr, 1, 0, nullptr), S_OK);
    MeshFieldData* const data = model.fieldData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(static_cast<void*>(data), model.mesh->user_buffer.get());
    EXPECT_EQ(data, model.fieldData());
    const std::shared_ptr<void> own = model.mesh->user_buffer;
    model.mesh->user_buffer = std::make_shared<int>(7);
    EXPECT_EQ(model.fieldData(), nullptr) << "another layer's data";
    model.mesh->user_buffer = own;
    EXPECT_EQ(model.fieldData(), data) << "the field's block put back";
    model.mesh->release_callback(model.mesh, model.mesh->release_user);
    EXPECT_EQ(model.fieldData(), nullptr) << "let go";
    model.mesh->user_buffer = own;
    EXPECT_EQ(model.fieldData(), nullptr) << "a block the field let go is no more its own";
    model.mesh->user_buffer.reset();
}

// A model's walks take each of its containers' field data as the field holds it at that walk: a
// mesh the model held before the field had prepared it draws its subsets once the model takes it
// over and the field prepares it.
TEST_F(FieldDrawTest, AModelsWalksFindTheFieldDataItsContainersGotSinceItsLastWalk)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    HRESULT hr = E_FAIL;
    D3DObject* object = D3D_LoadObject(model_path.c_str(), 0, &hr);
    ASSERT_NE(object, nullptr);
    CModel model;
    // Held before its field data is made: the advance walks containers the field knows nothing of.
    model.mesh = object;
    object->AddRef();
    model.Advance(0.0, nullptr);
    ASSERT_EQ(model.Adopt(object, nullptr, nullptr, draw_in_every_pass), S_OK);
    give_draw_routine(model, note_cull_mode);
    std::size_t subsets = 0;
    for (auto* c = static_cast<D3DMesh*>(model.mesh->root->pMeshContainer); c != nullptr;
         c = static_cast<D3DMesh*>(c->pNextMeshContainer))
        if (const FieldContainerData* data = GetFieldContainerData(c))
            for (const FieldSubset& subset : data->subsets)
                subsets += subset.ranges.empty() ? 0 : 1;
    ASSERT_GT(subsets, 0u);
    begin_frame();
    camera();
    g_cull_modes.clear();
    EXPECT_EQ(model.DrawLayer(1, FIELD_ANY_LAYER, 0xFFFFFFFFu, nullptr), S_OK);
    EXPECT_EQ(g_cull_modes.size(), subsets) << "every subset of the root's containers drawn";
    end_frame();
}

// A mirrored model with the cull flag draws with the swapped cull mode and puts the old one back;
// every layer of a blend kind no subset uses draws nothing; a draw hook that refuses before the
// draw skips the model and its after call.
TEST_F(FieldDrawTest, TheLayerDrawSwapsCullingSkipsUnusedKindsAndObeysItsHook)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CModel model;
    ASSERT_EQ(model.Load(model_path.c_str(), nullptr, nullptr, 0, 0, draw_in_every_pass), S_OK);
    give_draw_routine(model, note_cull_mode);
    begin_frame();
    camera();
    model.SetWorldMatrix(scaling(-1.0f, 1.0f, 1.0f));
    device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    struct case_t {
        std::uint8_t flags;
        DWORD during;
    } cases[] = {{MODEL_SHOWN, D3DCULL_CCW}, {MODEL_SHOWN | MODEL_SWAP_CULL, D3DCULL_CW}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(int(c.flags));
        model.flags = c.flags;
        g_cull_modes.clear();
        EXPECT_EQ(model.DrawLayer(1, FIELD_ANY_LAYER, 0xFFFFFFFFu, nullptr), S_OK);
        ASSERT_FALSE(g_cull_modes.empty()) << "the panels' kind is drawn";
        for (const DWORD mode : g_cull_modes)
            EXPECT_EQ(mode, c.during);
        DWORD after = 0;
        device()->GetRenderState(D3DRS_CULLMODE, &after);
        EXPECT_EQ(after, DWORD(D3DCULL_CCW)) << "the cull mode is back";
    }
    g_cull_modes.clear();
    EXPECT_EQ(model.DrawLayer(5, FIELD_ANY_LAYER, 0xFFFFFFFFu, nullptr), 0);
    EXPECT_TRUE(g_cull_modes.empty()) << "no subset of that kind";

    g_hook_calls.clear();
    model.drawHook = refusing_hook;
    EXPECT_EQ(model.DrawLayer(1, FIELD_ANY_LAYER, 0xFFFFFFFFu, nullptr), 0);
    EXPECT_TRUE(g_cull_modes.empty()) << "the hook refused the draw";
    EXPECT_EQ(g_hook_calls, std::vector<int>{1}) << "no after call";
    end_frame();
}

// A layer draw asks a model for a blend kind and layer its subsets hold (the panels: kind 1,
// layer 0), and passes over a layer above its highest or a kind none of them uses; a model with a
// draw hook is asked for every kind, as its hook may draw whatever it holds. The far-to-near
// draw of a kind and layer collects and draws the same subsets.
TEST_F(FieldDrawTest, ALayerDrawAsksAModelForWhatItHoldsAndAHookedModelForEveryKind)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CModel model;
    ASSERT_EQ(model.Load(model_path.c_str(), nullptr, nullptr, 0, 0, draw_in_every_pass), S_OK);
    give_draw_routine(model, note_cull_mode);
    model.flags = MODEL_SHOWN;
    begin_frame();
    camera();
    struct case_t {
        int kind, layer;
        bool hooked, drawn;
        std::vector<int> hook_calls;
    } cases[] = {
        {1, 0, false, true, {}},
        {1, FIELD_ANY_LAYER, false, true, {}},
        {1, 1, false, false, {}},
        {5, 0, false, false, {}},
        {1, 0, true, false, {1}},
        {5, FIELD_ANY_LAYER, true, false, {1}},
        {5, 3, true, false, {1}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.kind);
        SCOPED_TRACE(c.layer);
        SCOPED_TRACE(c.hooked);
        model.drawHook = c.hooked ? refusing_hook : nullptr;
        g_cull_modes.clear();
        g_hook_calls.clear();
        model.DrawLayer(c.kind, c.layer, 0xFFFFFFFFu, nullptr);
        EXPECT_EQ(!g_cull_modes.empty(), c.drawn);
        EXPECT_EQ(g_hook_calls, c.hook_calls);
        if (!c.hooked) {
            g_cull_modes.clear();
            DrawFieldLayerSorted(c.kind, c.layer, 0xFFFFFFFFu, nullptr);
            EXPECT_EQ(!g_cull_modes.empty(), c.drawn) << "drawn far to near";
        }
    }
    model.drawHook = nullptr;
    end_frame();
}

namespace {

std::vector<const CModel*> g_drawn_models;
int note_model(CModel* model, D3DFrame*, D3DMesh*, FieldSubset*, void*)
{
    if (g_drawn_models.empty() || g_drawn_models.back() != model)
        g_drawn_models.push_back(model);
    return 1;
}

// Two shown models of the panels that note their draws, the near one at z 5 and the far one (a
// copy of the mesh) at z 50, both drawn in every pass.
void load_near_and_far(const std::wstring& path, CModel& near_model, CModel& far_model)
{
    ASSERT_EQ(near_model.Load(path.c_str(), nullptr, nullptr, 0, 0, draw_in_every_pass), S_OK);
    ASSERT_EQ(far_model.Load(path.c_str(), nullptr, nullptr, 1, 0, draw_in_every_pass), S_OK);
    give_draw_routine(near_model, note_model);
    give_draw_routine(far_model, note_model);
    near_model.flags = far_model.flags = MODEL_SHOWN;
    near_model.SetWorldMatrix(translation(0.0f, 0.0f, 5.0f));
    far_model.SetWorldMatrix(translation(0.0f, 0.0f, 50.0f));
}

} // namespace

// The far-to-near draw tests its models against the fog as the device holds it when the draw
// begins, as the layer draw tests each against the fog at its own test: a model wholly past the
// fog's end is left out of both, and drawn by both with the fog off or ending past it.
TEST_F(FieldDrawTest, BothLayerDrawsLeaveOutAModelPastTheFogsEnd)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CModel near_model, far_model;
    ASSERT_NO_FATAL_FAILURE(load_near_and_far(model_path, near_model, far_model));
    begin_frame();
    camera(); // eye at z -5, near 1, far 100
    struct case_t {
        const char* what;
        bool fog;
        float end;
        std::vector<const CModel*> drawn; // far to near
    } cases[] = {
        {"no fog", false, 30.0f, {&far_model, &near_model}},
        {"the fog ends between them", true, 30.0f, {&near_model}},
        {"the fog ends past both", true, 90.0f, {&far_model, &near_model}},
        {"the fog ends before both", true, 2.0f, {}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        DWORD bits = 0;
        std::memcpy(&bits, &c.end, sizeof bits);
        device()->SetRenderState(D3DRS_FOGEND, bits);
        device()->SetRenderState(D3DRS_FOGENABLE, c.fog ? TRUE : FALSE);
        g_drawn_models.clear();
        DrawFieldLayerSorted(1, 0, 0xFFFFFFFFu, nullptr);
        EXPECT_EQ(g_drawn_models, c.drawn) << "drawn far to near";
        g_drawn_models.clear();
        DrawFieldLayer(1, 0, 0xFFFFFFFFu, nullptr);
        std::vector<const CModel*> in_order(c.drawn.rbegin(), c.drawn.rend());
        EXPECT_EQ(g_drawn_models, in_order) << "drawn in the models' order";
    }
    device()->SetRenderState(D3DRS_FOGENABLE, FALSE);
    end_frame();
}

namespace {

// Every subset in every pass as the "copy" kind, each on the layer of its material's number (the
// panels: layers 0 to 2).
int draw_layered_by_material(CModel*, D3DFrame*, D3DMesh*, FieldSubset* subset, void*)
{
    subset->flags = 0xFFFFFFFFu;
    subset->blend = 1;
    subset->layer = subset->material;
    return 0;
}

void set_fog(bool on, float end)
{
    DWORD bits = 0;
    std::memcpy(&bits, &end, sizeof bits);
    D3D_GetDevice()->SetRenderState(D3DRS_FOGEND, bits);
    D3D_GetDevice()->SetRenderState(D3DRS_FOGENABLE, on ? TRUE : FALSE);
}

// Turns the fog on with its end between the near models and the far one.
void fog_between()
{
    set_fog(true, 30.0f);
}

int fog_between_after_drawing(CModel*, int active, int, int, std::uint32_t, void*, void*)
{
    if (active == 0)
        fog_between();
    return 0;
}

int fog_between_and_draw(CModel*, D3DFrame*, D3DMesh*, FieldSubset*, void*)
{
    fog_between();
    return 0;
}

// Three shown models drawn by default in layers 0 to 2, in the list's order: the first and second
// near (z 5, the second of another file), the third far (z 50, a copy of the first's mesh).
void load_two_near_and_far(const std::wstring& folder, const std::wstring& model_path, CModel& first, CModel& second,
                           CModel& far_model)
{
    const std::wstring other_path = folder + L"\\three_materials_other.x";
    std::filesystem::copy_file(std::filesystem::path(model_path), std::filesystem::path(other_path),
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(first.Load(model_path.c_str(), nullptr, nullptr, 0, 0, draw_layered_by_material), S_OK);
    ASSERT_EQ(second.Load(other_path.c_str(), nullptr, nullptr, 0, 0, draw_layered_by_material), S_OK);
    ASSERT_EQ(far_model.Load(model_path.c_str(), nullptr, nullptr, 1, 0, draw_layered_by_material), S_OK);
    for (CModel* model : {&first, &second, &far_model})
        model->flags = MODEL_SHOWN;
    first.SetWorldMatrix(translation(0.0f, 0.0f, 5.0f));
    second.SetWorldMatrix(translation(0.0f, 0.0f, 5.0f));
    far_model.SetWorldMatrix(translation(0.0f, 0.0f, 50.0f));
}

// The subsets of a model's mesh that draw something.
std::vector<FieldSubset*> drawn_subsets(CModel& model)
{
    std::vector<FieldSubset*> subsets;
    model.mesh->ForEachMeshContainer(
        [](D3DObject*, D3DFrame*, D3DMesh* container, void* parameter) {
            if (FieldContainerData* data = GetFieldContainerData(container))
                for (FieldSubset& subset : data->subsets)
                    if (!subset.ranges.empty())
                        static_cast<std::vector<FieldSubset*>*>(parameter)->push_back(&subset);
            return 1;
        },
        &subsets);
    return subsets;
}

// Draws the near models and the far one (z 5 and 50, the eye at z -5) as the camera of
// FieldDrawTest::camera() but with the far plane at 30, between them.
void far_plane_between()
{
    D3D_SetPerspective(2.0f * std::atan(0.25f), 2.0f, 1.0f, 30.0f);
}

int far_plane_between_after_drawing(CModel*, int active, int, int, std::uint32_t, void*, void*)
{
    if (active == 0)
        far_plane_between();
    return 0;
}

int far_plane_between_and_draw(CModel*, D3DFrame*, D3DMesh*, FieldSubset*, void*)
{
    far_plane_between();
    return 0;
}

} // namespace

// A layer draw holds the view (the camera, projection, viewport and back buffer) from one sight
// test to the next while only the field's own work runs between them, so each test must still
// meet the view as it stands: after a draw hook or a draw routine of another's that moved it.
// Three models in the list's order: the first and second near (z 5, the second of another file,
// whose subsets its case draws), the third far (z 50, a copy of the first's mesh); the second's
// draw pulls the far plane in between them where its case says.
TEST_F(FieldDrawTest, EachModelOfALayerDrawMeetsTheViewTheDrawsBeforeItLeft)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CModel first, second, far_model;
    ASSERT_NO_FATAL_FAILURE(load_two_near_and_far(folder, model_path, first, second, far_model));
    const std::vector<FieldSubset*> second_subsets = drawn_subsets(second);
    ASSERT_EQ(second_subsets.size(), 3u);
    struct case_t {
        const char* what;
        std::function<void()> give; // what the second model's draw does
        unsigned draws;             // subset draws of the layer draw
    } cases[] = {
        {"nothing but default draws", [] {}, 9},
        {"the second model's draw hook pulls the far plane in", [&] { second.drawHook = far_plane_between_after_drawing; },
         6},
        {"a draw routine of the second model's pulls the far plane in",
         [&] {
             for (FieldSubset* subset : second_subsets)
                 subset->drawRoutine = far_plane_between_and_draw;
         },
         6},
    };
    device()->SetRenderState(D3DRS_FOGENABLE, FALSE);
    begin_frame();
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        second.drawHook = nullptr;
        for (FieldSubset* subset : second_subsets)
            subset->drawRoutine = nullptr;
        c.give();
        // A subset's draw routine is its preparation's: the table is told when one changes.
        FieldLayersChanged();
        UpdateFieldLayers();
        ASSERT_EQ(GetFieldLayerDepth(1), 2);
        camera(); // eye at z -5, near 1, far 100
        D3D_TakeMeshDrawCount();
        DrawFieldLayer(1, FIELD_ANY_LAYER, 0xFFFFFFFFu, nullptr);
        EXPECT_EQ(D3D_TakeMeshDrawCount(), c.draws);
    }
    second.drawHook = nullptr;
    camera();
    end_frame();
}

// A walk over the field's models holds the fog from one sight test to the next while only the
// field's own work runs between them, so each test must still meet the fog as the device holds
// it: after a draw hook or a draw routine of another's that set it, and after a material that
// turns it off for its own draw and puts it back. Three models in the list's order: the first
// and second near (z 5, the second of another file, whose subsets its case draws), the third far
// (z 50, a copy of the first's mesh); the fog ends at 30, between them, from where its case says.
TEST_F(FieldDrawTest, EachModelOfAWalkMeetsTheFogTheDrawsBeforeItLeft)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CModel first, second, far_model;
    ASSERT_NO_FATAL_FAILURE(load_two_near_and_far(folder, model_path, first, second, far_model));
    // The second model's subsets (its file's own).
    const std::vector<FieldSubset*> second_subsets = drawn_subsets(second);
    ASSERT_EQ(second_subsets.size(), 3u);
    struct case_t {
        const char* what;
        bool fog_at_start;
        std::function<void()> give; // what the second model's draw does
        // Subset draws: the layer draw, then the far-to-near draw (the far model's three or
        // none; its draw of each layer is collected before any of that layer is drawn).
        unsigned layer_draws, sorted_draws;
    } cases[] = {
        {"nothing but default draws, without fog", false, [] {}, 9, 9},
        {"nothing but default draws, the fog ending between", true, [] {}, 6, 6},
        {"the second model's draw hook turns the fog on", false,
         [&] { second.drawHook = fog_between_after_drawing; }, 6, 7},
        {"a draw routine of the second model's turns the fog on", false,
         [&] {
             for (FieldSubset* subset : second_subsets)
                 subset->drawRoutine = fog_between_and_draw;
         },
         6, 7},
        {"the second model's materials turn the fog off for their draws", true,
         [&] {
             for (FieldSubset* subset : second_subsets) {
                 subset->flags = MATERIAL_OPAQUE | MATERIAL_FOG_DISABLE;
                 subset->extension = std::make_unique<SFieldMaterialExtend>();
                 subset->drawRoutine = DrawFieldMaterial;
             }
         },
         6, 6},
    };
    begin_frame();
    camera(); // eye at z -5, near 1, far 100
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        second.drawHook = nullptr;
        for (FieldSubset* subset : second_subsets) {
            subset->flags = 0xFFFFFFFFu;
            subset->drawRoutine = nullptr;
            subset->extension.reset();
        }
        c.give();
        // A subset's draw routine is its preparation's: the table is told when one changes.
        FieldLayersChanged();
        UpdateFieldLayers();
        ASSERT_EQ(GetFieldLayerDepth(1), 2);
        set_fog(c.fog_at_start, 30.0f);
        D3D_TakeMeshDrawCount();
        DrawFieldLayer(1, FIELD_ANY_LAYER, 0xFFFFFFFFu, nullptr);
        EXPECT_EQ(D3D_TakeMeshDrawCount(), c.layer_draws) << "drawn in the models' order";
        set_fog(c.fog_at_start, 30.0f);
        DrawFieldLayerSorted(1, FIELD_ANY_LAYER, 0xFFFFFFFFu, nullptr);
        EXPECT_EQ(D3D_TakeMeshDrawCount(), c.sorted_draws) << "drawn far to near";
        DWORD fog = 0;
        device()->GetRenderState(D3DRS_FOGENABLE, &fog);
        EXPECT_EQ(fog != FALSE, c.fog_at_start || c.layer_draws < 9) << "the fog as the draws left it";
    }
    second.drawHook = nullptr;
    for (FieldSubset* subset : second_subsets)
        subset->extension.reset();
    set_fog(false, 30.0f);
    end_frame();
}

// The far-to-near draw tests its models under the camera, projection and screen as they stand
// when it collects them, as the layer draw tests each under them at its own test: each draw
// answers for the view it meets, whatever view the draws before it met.
TEST_F(FieldDrawTest, BothLayerDrawsTestTheirModelsUnderTheViewAsItStandsAtEachDraw)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CModel near_model, far_model;
    ASSERT_NO_FATAL_FAILURE(load_near_and_far(model_path, near_model, far_model));
    device()->SetRenderState(D3DRS_FOGENABLE, FALSE);
    begin_frame();
    const auto ahead = [] { D3D_SetLookAt(D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0)); };
    const auto far_plane = [](float z_near, float z_far) {
        D3D_SetPerspective(2.0f * std::atan(0.25f), 2.0f, z_near, z_far);
    };
    camera(); // eye at z -5, near 1, far 100
    struct step_t {
        const char* what;
        std::function<void()> act;
        std::vector<const CModel*> drawn; // far to near
    } steps[] = {
        {"ahead of the camera", ahead, {&far_model, &near_model}},
        {"the camera turned round",
         [] { D3D_SetLookAt(D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 1, 0)); }, {}},
        {"the camera turned back", ahead, {&far_model, &near_model}},
        {"the far plane drawn in between them", [&] { far_plane(1.0f, 30.0f); }, {&near_model}},
        {"the near plane moved past the near one", [&] { far_plane(30.0f, 100.0f); }, {&far_model}},
        {"both planes put back", [&] { far_plane(1.0f, 100.0f); }, {&far_model, &near_model}},
        {"the camera stepped past the near one", [] {
             D3D_SetLookAt(D3DXVECTOR3(0, 0, 20), D3DXVECTOR3(0, 0, 30), D3DXVECTOR3(0, 1, 0));
         }, {&far_model}},
    };
    for (const step_t& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        g_drawn_models.clear();
        DrawFieldLayerSorted(1, 0, 0xFFFFFFFFu, nullptr);
        EXPECT_EQ(g_drawn_models, step.drawn) << "drawn far to near";
        g_drawn_models.clear();
        DrawFieldLayer(1, 0, 0xFFFFFFFFu, nullptr);
        const std::vector<const CModel*> in_order(step.drawn.rbegin(), step.drawn.rend());
        EXPECT_EQ(g_drawn_models, in_order) << "drawn in the models' order";
    }
    camera();
    end_frame();
}

namespace {

// The kinds a hooked model was asked for, before its draw; it lets the draw go on.
std::vector<int> g_hooked_kinds;
int noting_hook(CModel*, int active, int blend, int, std::uint32_t, void*, void*)
{
    if (active != 0)
        g_hooked_kinds.push_back(blend);
    return 0;
}

} // namespace

// Both layer draws draw every shown model that holds the kind and layer, in the models' order
// (far to near: the same place keeps it), and the layer draw asks a hooked model for a kind it
// holds nothing of as well; so it is whether a model joined since the field's layers were last
// built (a model sharing a mesh prepared before) or they were built again, hidden or gone.
TEST_F(FieldDrawTest, TheLayerDrawsAskEachModelThatHoldsTheKindAndEachHookedOneInTheModelsOrder)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CModel first, fifth, hooked;
    ASSERT_EQ(first.Load(model_path.c_str(), nullptr, nullptr, 0, 0, draw_in_every_pass), S_OK);
    ASSERT_EQ(fifth.Load(model_path.c_str(), nullptr, nullptr, 1, 0, draw_in_every_pass_as<5>), S_OK);
    ASSERT_EQ(hooked.Load(model_path.c_str(), nullptr, nullptr, 1, 0, draw_in_every_pass), S_OK);
    auto sharing = std::make_unique<CModel>();
    ASSERT_EQ(sharing->Load(model_path.c_str(), nullptr, nullptr, 0, 0, draw_in_every_pass), S_OK);
    ASSERT_EQ(sharing->mesh, first.mesh) << "shares the mesh, prepared before";
    for (CModel* model : {&first, &fifth, &hooked})
        give_draw_routine(*model, note_model);
    for (CModel* model : {&first, &fifth, &hooked, sharing.get()})
        model->flags = MODEL_SHOWN;
    hooked.drawHook = noting_hook;
    begin_frame();
    camera();
    struct case_t {
        int kind, layer;
        bool sorted;
        std::vector<const CModel*> drawn;
        std::vector<int> hooked_kinds;
    };
    const auto check = [&](const std::vector<case_t>& cases) {
        for (const case_t& c : cases) {
            SCOPED_TRACE(c.kind);
            SCOPED_TRACE(c.layer);
            SCOPED_TRACE(c.sorted ? "far to near" : "in the models' order");
            g_drawn_models.clear();
            g_hooked_kinds.clear();
            if (c.sorted)
                DrawFieldLayerSorted(c.kind, c.layer, 0xFFFFFFFFu, nullptr);
            else
                DrawFieldLayer(c.kind, c.layer, 0xFFFFFFFFu, nullptr);
            EXPECT_EQ(g_drawn_models, c.drawn);
            EXPECT_EQ(g_hooked_kinds, c.hooked_kinds);
        }
    };
    const std::vector<case_t> all_shown = {
        {1, 0, false, {&first, &hooked, sharing.get()}, {1}},
        {1, FIELD_ANY_LAYER, false, {&first, &hooked, sharing.get()}, {1}},
        {5, 0, false, {&fifth}, {5}},
        {5, FIELD_ANY_LAYER, false, {&fifth}, {5}},
        {1, 1, false, {}, {1}},
        {3, 0, false, {}, {3}},
        {1, 0, true, {&first, &hooked, sharing.get()}, {1, 1, 1}}, // once for each of its panels
        {5, FIELD_ANY_LAYER, true, {&fifth}, {}},
        {3, 0, true, {}, {}},
    };
    {
        SCOPED_TRACE("a model joined since the layers were built");
        check(all_shown);
    }
    UpdateFieldLayers();
    {
        SCOPED_TRACE("the layers built again");
        check(all_shown);
    }
    hooked.flags = 0;
    {
        SCOPED_TRACE("the hooked model hidden");
        check({
            {1, 0, false, {&first, sharing.get()}, {}},
            {5, 0, false, {&fifth}, {}},
            {1, 0, true, {&first, sharing.get()}, {}},
        });
    }
    sharing.reset();
    hooked.flags = MODEL_SHOWN;
    {
        SCOPED_TRACE("the sharing model gone");
        check({
            {1, 0, false, {&first, &hooked}, {1}},
            {5, 0, false, {&fifth}, {5}},
            {1, 0, true, {&first, &hooked}, {1, 1, 1}},
        });
    }
    end_frame();
}

namespace {

// A hook that runs its model's errand (held in the hook's data) once, before the model's first
// draw after it was given, and lets the draw go on.
int errand_hook(CModel*, int active, int, int, std::uint32_t, void*, void* data)
{
    auto& errand = *static_cast<std::function<void()>*>(data);
    if (active != 0 && errand) {
        const std::function<void()> run = std::move(errand);
        errand = nullptr;
        run();
    }
    return 0;
}

} // namespace

// A layer draw asks the models that stood in the list when it began, as they stand at each ask:
// a model that a draw makes joins the list's end and is drawn from the next draw on, and a model
// that a draw lets go is not asked, whether it stood before the drawing model or after it, while
// every other model still is, in the list's order; so it is whether the walk asks every model
// (the layers not built since the models joined) or the kind's list. A draw that makes and loads
// models until the list outgrows its room moves the list: the walk goes on through the list
// itself, never through the room it left (which the draw fills with other pointers once freed).
TEST_F(FieldDrawTest, ALayerDrawAsksTheModelsThatStoodInTheListWhenItBeganAndStandThereStill)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    begin_frame();
    camera();
    const auto shown = [&](CModel& model) {
        ASSERT_EQ(model.Load(model_path.c_str(), nullptr, nullptr, 0, 0, draw_in_every_pass), S_OK);
        give_draw_routine(model, note_model);
        model.flags = MODEL_SHOWN;
    };
    enum errand_t { make_one, make_past_the_room, let_go_the_one_before, let_go_the_one_after };
    struct case_t {
        const char* what;
        errand_t errand;
        bool layers_built;
    };
    const case_t cases[] = {
        {"a draw makes a model", make_one, false},
        {"a draw makes a model, the layers built", make_one, true},
        {"a draw makes and loads models past the list's room", make_past_the_room, false},
        {"a draw makes and loads models past the list's room, the layers built", make_past_the_room, true},
        {"a draw lets go the model before", let_go_the_one_before, false},
        {"a draw lets go the model before, the layers built", let_go_the_one_before, true},
        {"a draw lets go the model after", let_go_the_one_after, false},
        {"a draw lets go the model after, the layers built", let_go_the_one_after, true},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        auto before = std::make_unique<CModel>();
        CModel errand_model;
        auto after = std::make_unique<CModel>();
        CModel last;
        std::vector<std::unique_ptr<CModel>> made;
        // Blocks of the size of the room the list left, filled with the errand's model.
        std::vector<std::vector<CModel*>> fill;
        for (CModel* model : {before.get(), &errand_model, after.get(), &last})
            shown(*model);
        if (c.layers_built)
            UpdateFieldLayers();
        const CModel* const before_at = before.get();
        const CModel* const after_at = after.get();
        std::function<void()> errand;
        std::vector<const CModel*> first_walk, second_walk;
        switch (c.errand) {
        case make_one:
            errand = [&] {
                made.push_back(std::make_unique<CModel>());
                shown(*made.back());
            };
            first_walk = {before_at, &errand_model, after_at, &last};
            break;
        case make_past_the_room:
            errand = [&] {
                const std::vector<CModel*>& list = field_models();
                CModel* const* const room = list.data();
                const std::size_t room_size = list.capacity();
                made.reserve(room_size + 1);
                while (list.data() == room)
                    made.push_back(std::make_unique<CModel>());
                fill.reserve(64);
                for (int i = 0; i < 64; ++i)
                    fill.emplace_back(room_size, &errand_model);
                for (const std::unique_ptr<CModel>& model : made)
                    shown(*model);
            };
            first_walk = {before_at, &errand_model, after_at, &last};
            break;
        case let_go_the_one_before:
            errand = [&] { before.reset(); };
            first_walk = {before_at, &errand_model, after_at, &last};
            second_walk = {&errand_model, after_at, &last};
            break;
        case let_go_the_one_after:
            errand = [&] { after.reset(); };
            first_walk = {before_at, &errand_model, &last};
            second_walk = {before_at, &errand_model, &last};
            break;
        }
        errand_model.drawHook = errand_hook;
        errand_model.drawHookData = &errand;
        g_drawn_models.clear();
        DrawFieldLayer(1, 0, 0xFFFFFFFFu, nullptr);
        EXPECT_EQ(g_drawn_models, first_walk) << "the walk the errand ran in";
        EXPECT_FALSE(errand) << "the errand ran";
        if (c.errand == make_one || c.errand == make_past_the_room) {
            ASSERT_FALSE(made.empty());
            second_walk = {before_at, &errand_model, after_at, &last};
            for (const std::unique_ptr<CModel>& model : made)
                second_walk.push_back(model.get());
        }
        g_drawn_models.clear();
        DrawFieldLayer(1, 0, 0xFFFFFFFFu, nullptr);
        EXPECT_EQ(g_drawn_models, second_walk) << "the next walk";
        errand_model.drawHook = nullptr;
        errand_model.drawHookData = nullptr;
    }
    end_frame();
}

// A model is out of sight behind the near plane, beyond the far plane and beyond the fog's end.
TEST_F(FieldDrawTest, AModelBehindTheNearPlaneBeyondTheFarPlaneOrTheFogIsNotVisible)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CModel model;
    ASSERT_EQ(model.Load(model_path.c_str(), nullptr, nullptr, 0, 0, nullptr), S_OK);
    camera(); // eye at z -5, near 1, far 100
    struct case_t {
        float z;
        bool fog;
        bool visible;
    } cases[] = {{0.0f, false, true}, {-20.0f, false, false}, {200.0f, false, false},
                 {50.0f, false, true}, {50.0f, true, false}, {5.0f, true, true}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.z);
        SCOPED_TRACE(c.fog);
        model.SetWorldMatrix(translation(0.0f, 0.0f, c.z));
        device()->SetRenderState(D3DRS_FOGENABLE, c.fog ? TRUE : FALSE);
        const float fog_end = 30.0f;
        DWORD bits = 0;
        std::memcpy(&bits, &fog_end, sizeof bits);
        device()->SetRenderState(D3DRS_FOGEND, bits);
        EXPECT_EQ(model.IsVisible(), c.visible);
    }
    device()->SetRenderState(D3DRS_FOGENABLE, FALSE);
}

// The field's passes test a model again and again in one frame: each test answers for the model,
// camera, screen and fog as they stand at that test, whatever moved since the one before.
TEST_F(FieldDrawTest, AModelTestedAgainAnswersForWhatMovedSinceTheTestBefore)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CModel model, keeper;
    ASSERT_EQ(model.Load(model_path.c_str(), nullptr, nullptr, 0, 0, nullptr), S_OK);
    ASSERT_EQ(keeper.Load(model_path.c_str(), nullptr, nullptr, 0, 0, nullptr), S_OK);
    ASSERT_EQ(keeper.mesh, model.mesh) << "one mesh for both";
    D3DApplication* app = D3D_GetApplication();
    ASSERT_NE(app, nullptr);
    const D3DVIEWPORT9 kept_viewport = app->viewport;
    const UINT kept_width = app->present_params.BackBufferWidth;
    ASSERT_NE(model.fieldData(), nullptr);
    const D3DXVECTOR3 kept_centre = model.fieldData()->centre;
    auto set_fog = [&](bool on, float end) {
        DWORD bits = 0;
        std::memcpy(&bits, &end, sizeof bits);
        device()->SetRenderState(D3DRS_FOGEND, bits);
        device()->SetRenderState(D3DRS_FOGENABLE, on ? TRUE : FALSE);
    };
    auto reset = [&] {
        camera(); // eye at z -5, near 1, far 100
        app->viewport = kept_viewport;
        app->present_params.BackBufferWidth = kept_width;
        model.fieldData()->centre = kept_centre;
        model.SetWorldMatrix(translation(0, 0, 20));
        load_placed(model, model_path, translation(0, 0, 0));
        set_fog(false, 60.0f);
    };
    struct case_t {
        const char* what;
        std::function<void()> before, move;
    } cases[] = {
        {"the model's world moves out past the far plane", [] {}, [&] { model.SetWorldMatrix(translation(0, 0, 200)); }},
        {"the model's own placement moves it behind the eye", [] {},
         [&] { load_placed(model, model_path, translation(0, 0, -60)); }},
        {"the model moves off the screen's side", [] {}, [&] { model.SetWorldMatrix(translation(300, 0, 20)); }},
        {"the camera turns away", [] {},
         [&] { D3D_SetLookAt(D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 1, 0)); }},
        {"the near plane moves past the model", [] {},
         [&] { D3D_SetPerspective(2.0f * std::atan(0.25f), 2.0f, 80.0f, 100.0f); }},
        {"the eye moves aside with the view along it", [] {},
         [&] { D3D_SetLookAt(D3DXVECTOR3(200, 0, -5), D3DXVECTOR3(200, 0, 1), D3DXVECTOR3(0, 1, 0)); }},
        {"the viewport widens far past the screen with the model near its right", [&] {
             model.SetWorldMatrix(translation(10, 0, 20));
         }, [&] { app->viewport.Width = 100000; }},
        {"the back buffer narrows with the model near the screen's right", [&] {
             model.SetWorldMatrix(translation(10, 0, 20));
         }, [&] { app->present_params.BackBufferWidth = 1; }},
        {"the mesh's bounds move past the far plane", [] {}, [&] { model.fieldData()->centre.z += 500.0f; }},
        {"the fog comes on, ending before the model", [] {}, [&] { set_fog(true, 10.0f); }},
        {"the fog's end comes nearer than the model", [&] { set_fog(true, 60.0f); }, [&] { set_fog(true, 10.0f); }},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        c.before();
        ASSERT_TRUE(model.IsVisible()) << "in sight before the move";
        ASSERT_TRUE(model.IsVisible()) << "and tested again with nothing moved";
        c.move();
        EXPECT_FALSE(model.IsVisible()) << "out of sight after the move";
        reset();
        c.before();
        EXPECT_TRUE(model.IsVisible()) << "in sight again once it is put back";
    }
    reset();
}

// A frame's passes test a model under the camera's view and others (the shadow's light) in
// turn: going back to a view answers for the model as it stands then, moved or not while the
// other view was asked.
TEST_F(FieldDrawTest, AModelTestedUnderTwoViewsInTurnAnswersForWhereItStandsAtEachTest)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CModel model;
    ASSERT_EQ(model.Load(model_path.c_str(), nullptr, nullptr, 0, 0, nullptr), S_OK);
    device()->SetRenderState(D3DRS_FOGENABLE, FALSE);
    camera(); // eye at z -5 looking along z, near 1, far 100
    const auto ahead = [] { D3D_SetLookAt(D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0)); };
    const auto behind = [] { D3D_SetLookAt(D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 1, 0)); };
    model.SetWorldMatrix(translation(0, 0, 20));
    struct step_t {
        const char* what;
        std::function<void()> act;
        bool visible;
    } steps[] = {
        {"ahead of the camera", ahead, true},
        {"the camera turned round", behind, false},
        {"the camera turned back", ahead, true},
        {"turned round again", behind, false},
        {"the model moved behind the eye meanwhile", [&] { model.SetWorldMatrix(translation(0, 0, -20)); }, true},
        {"the camera turned back to it", ahead, false},
        {"the model moved ahead again", [&] { model.SetWorldMatrix(translation(0, 0, 20)); }, true},
        {"and the camera turned round once more", behind, false},
    };
    for (const step_t& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(model.IsVisible(), step.visible);
        EXPECT_EQ(model.IsVisible(), step.visible) << "asked again";
    }
    camera();
}

// A model on the field's clock steps by the clock's advance: a second advance in the same field
// frame steps by nothing.
TEST_F(FieldDrawTest, AModelOnTheFieldClockStepsOncePerFieldFrame)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CModel model;
    ASSERT_EQ(model.Load(model_path.c_str(), nullptr, nullptr, 0, 0, nullptr), S_OK);
    model.flags |= MODEL_FOLLOW_FIELD_CLOCK;
    model.time = FieldClock() - 0.25;
    model.Advance(1.0 / 60.0, nullptr);
    EXPECT_DOUBLE_EQ(field_draw_state().step, 0.25) << "the clock's advance, not the frame's step";
    model.Advance(1.0 / 60.0, nullptr);
    EXPECT_DOUBLE_EQ(field_draw_state().step, 0.0);
    model.flags &= ~MODEL_FOLLOW_FIELD_CLOCK;
    model.Advance(1.0 / 60.0, nullptr);
    EXPECT_DOUBLE_EQ(field_draw_state().step, 1.0 / 60.0);
}

namespace {

// The first frame of the model's tree whose combined matrix is not its own matrix times its
// parent's, from the model's placement (its own times its world) at the root: empty when every
// frame stands where a draw of the model must place its meshes and bones.
std::string FrameOffThePlacement(const CModel& model)
{
    const D3DXMATRIX placed = model.local() * model.world();
    std::string off;
    auto walk = [&](auto&& self, const D3DFrame* frame, const D3DXMATRIX& parent) -> void {
        for (; frame != nullptr; frame = static_cast<const D3DFrame*>(frame->pFrameSibling)) {
            D3DXMATRIX expected;
            D3DXMatrixMultiply(&expected, &frame->TransformationMatrix, &parent);
            if (off.empty() && std::memcmp(&expected, &frame->combined, sizeof expected) != 0)
                off = frame->Name != nullptr ? frame->Name : "(unnamed)";
            self(self, static_cast<const D3DFrame*>(frame->pFrameFirstChild), expected);
        }
    };
    walk(walk, model.mesh->root, placed);
    return off;
}

// What a draw routine met at each subset draw: the model, the frame off its placement (if any)
// and whether the device's world transform was the one the container draws by (its frame's
// matrix, or none for a skinned container).
struct PlacedDraw {
    const CModel* model;
    std::string off;
    bool world_of_frame;
};
std::vector<PlacedDraw> g_placed_draws;
int note_placement(CModel* model, D3DFrame* frame, D3DMesh* container, FieldSubset*, void*)
{
    D3DXMATRIX world, expected;
    D3D_GetDevice()->GetTransform(D3DTS_WORLD, &world);
    if (container->pSkinInfo != nullptr)
        D3DXMatrixIdentity(&expected);
    else
        expected = frame->combined;
    g_placed_draws.push_back({model, FrameOffThePlacement(*model), std::memcmp(&world, &expected, sizeof world) == 0});
    return 1;
}

} // namespace

// A model's frames are brought up to date at each of its draws, in a layer draw and in a draw far
// to near, for whatever changed since its last: its placement, its animation's advance, and
// another model that shares its mesh and placed it elsewhere in between, or moved the shared
// mesh's frames while this model's placement stood.
TEST_F(FieldDrawTest, EachDrawOfAModelPlacesItsFramesForWhatChangedSinceItsLast)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CModel first, second, figure;
    ASSERT_EQ(first.Load(model_path.c_str(), nullptr, nullptr, 0, 0, draw_in_every_pass), S_OK);
    ASSERT_EQ(second.Load(model_path.c_str(), nullptr, nullptr, 0, 0, draw_in_every_pass), S_OK);
    ASSERT_EQ(second.mesh, first.mesh) << "one mesh for both";
    const std::wstring character = marovel::test::source_path(L"tests/graphics/data/character.x");
    ASSERT_EQ(figure.Load(character.c_str(), nullptr, nullptr, 0, 0, draw_in_every_pass), S_OK);
    ASSERT_TRUE(figure.mesh->HasAnimation());
    ASSERT_EQ(figure.mesh->SetAnimation(figure.mesh->FindAnimation("Wave"), 0), S_OK);
    give_draw_routine(first, note_placement);
    give_draw_routine(figure, note_placement);
    D3DFrame* spine = D3DObject::FindFrame(figure.mesh->root, "Spine");
    ASSERT_NE(spine, nullptr);
    device()->SetRenderState(D3DRS_FOGENABLE, FALSE);
    first.SetWorldMatrix(translation(-2, 0, 20));
    second.SetWorldMatrix(translation(2, 0, 30));
    figure.SetWorldMatrix(translation(0, -1, 15));
    // Turned a quarter about y, the panels of a model stand one behind another; the second model
    // half a panel further, so that far to near their subsets come in turn.
    const auto turned = [](CModel& model, float z) {
        D3DXMATRIX turn, at;
        D3DXMatrixRotationY(&turn, D3DX_PI / 2);
        D3DXMatrixTranslation(&at, 0, 0, z);
        model.SetWorldMatrix(turn * at);
    };
    struct step_t {
        const char* what;
        std::function<void()> act;
        std::vector<CModel*> drawn; // each by a layer draw; none: every model far to near
        bool advances = false;      // the step moves the figure's animation on
        std::size_t turns = 1;      // at least that many runs of one model's draws in turn
    } steps[] = {
        {"the first model placed", [] {}, {&first}},
        {"drawn again with nothing changed", [] {}, {&first}},
        {"its world moved", [&] { first.SetWorldMatrix(translation(1, 0, 20)); }, {&first}},
        {"its own placement moved", [&] { load_placed(first, model_path, translation(0, 1, 0)); }, {&first}},
        {"the model sharing its mesh drawn in between", [] {}, {&second, &first}},
        {"the sharing model's world set without a draw", [&] {
             D3DXMATRIX at;
             D3DXMatrixTranslation(&at, 0, 2, 25);
             second.SetWorldMatrix(at);
         }, {&first}},
        {"both drawn in turn again", [] {}, {&second, &first}},
        {"a frame of the shared mesh moved and marked while both placements stand", [&] {
             first.mesh->root->TransformationMatrix._42 += 0.5f;
             first.mesh->flags |= kObjectFramesDirty;
         }, {&second, &first}},
        {"both drawn in turn with nothing changed", [] {}, {&second, &first, &second}},
        {"both turned and drawn far to near", [&] {
             load_placed(first, model_path, translation(0, 0, 0));
             turned(first, 20);
             turned(second, 21);
         }, {}, false, 5},
        {"the figure drawn", [] {}, {&figure}},
        {"the figure's animation advanced", [&] { figure.Advance(0.25, nullptr); }, {&figure}, true},
        {"the figure's animation advanced by its mesh alone", [&] { figure.mesh->AdvanceTime(0.25); }, {&figure}, true},
        {"the figure moved", [&] { figure.SetWorldMatrix(translation(1, -1, 15)); }, {&figure}},
        {"the figure advanced and drawn far to near", [&] { figure.Advance(0.25, nullptr); }, {}, true},
    };
    begin_frame();
    camera();
    D3DXMATRIX pose = spine->TransformationMatrix;
    for (const step_t& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        g_placed_draws.clear();
        std::vector<const CModel*> expected_order;
        if (step.drawn.empty()) {
            DrawFieldLayerSorted(1, FIELD_ANY_LAYER, 0xFFFFFFFFu, nullptr);
        } else {
            for (CModel* model : step.drawn) {
                EXPECT_EQ(model->DrawLayer(1, FIELD_ANY_LAYER, 0xFFFFFFFFu, nullptr), S_OK);
                expected_order.push_back(model);
            }
        }
        ASSERT_FALSE(g_placed_draws.empty()) << "drawn";
        std::vector<const CModel*> order;
        for (const PlacedDraw& draw : g_placed_draws) {
            EXPECT_EQ(draw.off, "") << "a frame of the drawn model off its placement";
            EXPECT_TRUE(draw.world_of_frame) << "the device's world transform at the draw";
            if (order.empty() || order.back() != draw.model)
                order.push_back(draw.model);
        }
        if (!step.drawn.empty()) {
            EXPECT_EQ(order, expected_order);
        }
        EXPECT_GE(order.size(), step.turns) << "the models' subsets in turn";
        if (step.advances) {
            EXPECT_NE(std::memcmp(&pose, &spine->TransformationMatrix, sizeof pose), 0) << "the animation moved";
        }
        pose = spine->TransformationMatrix;
    }
    end_frame();
}

namespace {

// What an advance hook met: its model and subset, the step it was given, and whether the device's
// world transform was its container's frame matrix.
struct AdvanceCall {
    const CModel* model;
    const FieldSubset* subset;
    double seconds;
    bool world_of_frame;
};
std::vector<AdvanceCall> g_advance_calls;
int note_advance(CModel* model, D3DFrame* frame, D3DMesh* container, FieldSubset* subset, void*, double seconds)
{
    D3DXMATRIX world;
    D3D_GetDevice()->GetTransform(D3DTS_WORLD, &world);
    g_advance_calls.push_back(
        {model, subset, seconds, container->pSkinInfo == nullptr && std::memcmp(&world, &frame->combined, sizeof world) == 0});
    return 0;
}

// Every subset of the model steps with the advance: its hook notes each step.
int step_every_subset(CModel*, D3DFrame*, D3DMesh*, FieldSubset* subset, void*)
{
    subset->flags = MATERIAL_TRANS;
    subset->advanceHook = note_advance;
    return 0;
}

// The subsets of the model's containers that have faces, in its walks' order.
std::vector<const FieldSubset*> faced_subsets(const CModel& model)
{
    std::vector<const FieldSubset*> out;
    auto walk = [&](auto&& self, const D3DFrame* frame) -> void {
        for (; frame != nullptr; frame = static_cast<const D3DFrame*>(frame->pFrameSibling)) {
            for (auto* c = static_cast<D3DMesh*>(frame->pMeshContainer); c != nullptr;
                 c = static_cast<D3DMesh*>(c->pNextMeshContainer))
                if (const FieldContainerData* data = GetFieldContainerData(c))
                    for (const FieldSubset& subset : data->subsets)
                        if (!subset.ranges.empty())
                            out.push_back(&subset);
            self(self, static_cast<const D3DFrame*>(frame->pFrameFirstChild));
        }
    };
    walk(walk, model.mesh->root);
    return out;
}

// The vertices of the model's skinned containers as they are drawn.
std::vector<BYTE> skinned_vertices(const CModel& model)
{
    std::vector<BYTE> out;
    std::vector<const D3DFrame*> frames{model.mesh->root};
    while (!frames.empty()) {
        const D3DFrame* frame = frames.back();
        frames.pop_back();
        if (frame == nullptr)
            continue;
        for (auto* c = static_cast<D3DMesh*>(frame->pMeshContainer); c != nullptr;
             c = static_cast<D3DMesh*>(c->pNextMeshContainer)) {
            ID3DXMesh* mesh = c->MeshData.pMesh;
            void* data = nullptr;
            if (c->pSkinInfo != nullptr && SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data))) {
                const auto* bytes = static_cast<const BYTE*>(data);
                out.insert(out.end(), bytes, bytes + std::size_t(mesh->GetNumVertices()) * mesh->GetNumBytesPerVertex());
                mesh->UnlockVertexBuffer();
            }
        }
        frames.push_back(static_cast<const D3DFrame*>(frame->pFrameSibling));
        frames.push_back(static_cast<const D3DFrame*>(frame->pFrameFirstChild));
    }
    return out;
}

} // namespace

// The field's advance moves every animated model's clock, skins each skinned figure for its new
// pose and calls each stepping subset's hook with the model's step under its container's world
// transform, in the models' order; a model takes the steps its mesh has as its containers' field
// data stands at each advance: a mesh it took over since its last advance and the field then
// prepared with steps of its own steps at the next one, and so does a mesh loaded in place of one
// without.
TEST_F(FieldDrawTest, TheFieldsAdvanceTakesEachModelsStepsAsItsMeshHoldsThemAtThatAdvance)
{
    if (!device_ok)
        GTEST_SKIP() << "no device";
    CModel plain, stepping, adopting, reloaded, figure;
    ASSERT_EQ(plain.Load(model_path.c_str(), nullptr, nullptr, 0, 0, nullptr), S_OK);
    // A mesh of its own, prepared with steps (the plain model's has none).
    ASSERT_EQ(stepping.Load(model_path.c_str(), nullptr, nullptr, 1, 0, step_every_subset), S_OK);
    stepping.speed = 2.0;
    ASSERT_EQ(reloaded.Load(model_path.c_str(), nullptr, nullptr, 1, 0, nullptr), S_OK);
    const std::wstring character = marovel::test::source_path(L"tests/graphics/data/character.x");
    ASSERT_EQ(figure.Load(character.c_str(), nullptr, nullptr, 0, 0, nullptr), S_OK);
    ASSERT_EQ(figure.mesh->SetAnimation(figure.mesh->FindAnimation("Wave"), 0), S_OK);
    // Held before the field has prepared it: a mesh of the same file loaded after the plain
    // model's, which the models' loads find first.
    HRESULT hr = E_FAIL;
    D3DObject* object = D3D_LoadObject(model_path.c_str(), 0, &hr);
    ASSERT_NE(object, nullptr);
    adopting.mesh = object;
    object->AddRef();
    for (CModel* model : {&plain, &stepping, &reloaded})
        model->SetWorldMatrix(translation(0, 0, 20));
    const std::vector<const FieldSubset*> stepping_subsets = faced_subsets(stepping);
    ASSERT_FALSE(stepping_subsets.empty());

    struct step_t {
        const char* what;
        std::function<void()> act;
        std::vector<const CModel*> stepped; // each with every subset it has faces of, in turn
    } steps[] = {
        {"the first advance", [] {}, {&stepping}},
        {"the next, nothing changed", [] {}, {&stepping}},
        {"a model took over its mesh, which the field prepared with steps", [&] {
             ASSERT_EQ(adopting.Adopt(object, nullptr, nullptr, step_every_subset), S_OK);
             adopting.SetWorldMatrix(translation(0, 0, 20));
         }, {&stepping, &adopting}},
        {"a model loaded a mesh with steps in place of its own", [&] {
             ASSERT_EQ(reloaded.Load(model_path.c_str(), nullptr, nullptr, 1, 0, step_every_subset), S_OK);
         }, {&stepping, &adopting, &reloaded}},
        {"a model let its mesh with steps go for one without", [&] {
             ASSERT_EQ(stepping.Load(model_path.c_str(), nullptr, nullptr, 1, 0, nullptr), S_OK);
         }, {&adopting, &reloaded}},
    };
    const double seconds = 0.25;
    for (const step_t& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        const double before = plain.time;
        const std::vector<BYTE> pose = skinned_vertices(figure);
        ASSERT_FALSE(pose.empty()) << "the figure's skinned vertices";
        g_advance_calls.clear();
        CFieldMap::Advance(nullptr, seconds);
        EXPECT_DOUBLE_EQ(plain.time, before + seconds) << "the clock of a model without steps";
        EXPECT_TRUE(skinned_vertices(figure) != pose) << "the figure skinned for its new pose";
        std::vector<AdvanceCall> expected;
        for (const CModel* model : step.stepped)
            for (const FieldSubset* subset : faced_subsets(*model))
                expected.push_back({model, subset, seconds * model->speed, true});
        ASSERT_EQ(g_advance_calls.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(g_advance_calls[i].model, expected[i].model);
            EXPECT_EQ(g_advance_calls[i].subset, expected[i].subset);
            EXPECT_DOUBLE_EQ(g_advance_calls[i].seconds, expected[i].seconds);
            EXPECT_TRUE(g_advance_calls[i].world_of_frame) << "the container's world transform before the hook";
        }
    }
}
