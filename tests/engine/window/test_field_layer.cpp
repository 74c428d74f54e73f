// A core's 3D layer drawing the demo field on a real device: scenery pieces loaded through the
// field work, the field's pass points calling the layer back, a round shadow drawn once per frame,
// and the debug overlay's text page over the scene.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/field_work.h"
#include "engine/core/has_3d.h"
#include "engine/debugdraw/debug_draw.h"
#include "engine/graphic/device_link.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/d3d_app.h"
#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"
#include "graphics/field/field_setting.h"
#include "graphics/field/material_extend.h"
#include "graphics/font.h"
#include "graphics/mesh/d3d_object.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_paths.h"

using namespace tovel;

namespace {

constexpr UINT kWidth = 320;
constexpr UINT kHeight = 180;

LRESULT CALLBACK plain_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

HWND layer_window()
{
    static HWND window = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = plain_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"marovel_field_layer_test";
        RegisterClassW(&wc);
        return CreateWindowW(wc.lpszClassName, L"field layer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, int(kWidth) + 16,
                             int(kHeight) + 39, nullptr, nullptr, wc.hInstance, nullptr);
    }();
    return window;
}

std::vector<std::uint32_t> read_back(IDirect3DDevice9* d)
{
    std::vector<std::uint32_t> image;
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* copy = nullptr;
    if (SUCCEEDED(d->GetRenderTarget(0, &target)) &&
        SUCCEEDED(d->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        SUCCEEDED(d->GetRenderTargetData(target, copy))) {
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            image.resize(size_t(kWidth) * kHeight);
            for (UINT y = 0; y < kHeight; ++y)
                for (UINT x = 0; x < kWidth; ++x)
                    image[size_t(y) * kWidth + x] =
                        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.pBits) +
                                                               size_t(y) * size_t(locked.Pitch))[x] &
                        0xFFFFFF;
            copy->UnlockRect();
        }
    }
    if (copy)
        copy->Release();
    if (target)
        target->Release();
    return image;
}

class FieldLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphic::set_current_device(nullptr);
        files_local::set_program_folder_override(marovel::test::build_path(L"demo") + L"\\");
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        HWND window = layer_window();
        ASSERT_NE(window, nullptr);
        D3D_SetMainWindow(window);
        ASSERT_TRUE(D3D_CreateApplication(false));
        const D3DPRESENT_PARAMETERS pp = D3D_WindowedParameters(window, kWidth, kHeight, true);
        ASSERT_EQ(D3DApp::SetDevice(&pp, D3DDEVTYPE_HAL), S_OK);
        GdiplusInitialize();
    }
    void TearDown() override
    {
        files_local::set_program_folder_override(L"");
        D3D_ReleaseObjects();
        D3D_ReleaseApplication();
    }
};

} // namespace

TEST_F(FieldLayer, DrawsTheFieldWithShadowsAndTheOverlay)
{
    core::has_3d_t layer;
    auto& l = layer.implementation();
    l.width = int(kWidth);
    l.height = int(kHeight);
    const bool loaded = l.set_field([](auto& scene, CFieldMap& map, std::vector<CModel*>& models) {
        core::field_work_t work(scene, map, models);
        bool ok = work.load_environment("demo\\field_env.txt");
        for (int x = -2; x <= 2; ++x)
            ok = work.load_piece(x == 0 ? "demo\\field_05b" : "demo\\field_05a", float(x) * 5.0f, 0.0f, 0.0f) && ok;
        ok = work.load_piece("demo\\field_01a", 0.0f, 0.0f, 10.0f) && ok;
        return ok;
    });
    ASSERT_TRUE(loaded);
    // The four plain floor cells stand as one model a block of the floor: two here.
    ASSERT_EQ(l.models.size(), 4u);
    EXPECT_GT(l.scene.env.fogEnd, 0.0f);

    auto shadow = std::make_shared<core::ROUND_SHADOW::shadow_t>();
    l.round_shadows.push_back(shadow);
    tovel::draw::container_t draw_nodes;
    debugdraw::debug_t overlay(&draw_nodes, debugdraw::text_draw_t::area_t{0, 0, float(kWidth), float(kHeight)});
    overlay.add_supplier(std::static_pointer_cast<debugdraw::supplier_t>(layer.shared()));

    IDirect3DDevice9* d = graphic::current_device();
    ASSERT_NE(d, nullptr);
    std::vector<core::has_3d_t::LAYER> layers;
    for (int frame = 0; frame < 2; ++frame) {
        shadow->vertices = {{-2, 0.05f, -2, 0x80FFFFFF, 0, 0}, {2, 0.05f, -2, 0x80FFFFFF, 1, 0},
                            {-2, 0.05f, 2, 0x80FFFFFF, 0, 1}, {2, 0.05f, 2, 0x80FFFFFF, 1, 1}};
        shadow->indices = {0, 2, 1, 1, 2, 3};
        core::frame_record_t record;
        record.time = record.advance_time = 1.0 / 60;
        l.advance(record);
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        d->BeginScene();
        layer.draw([] {}, [&](core::has_3d_t::LAYER which) { layers.push_back(which); });
        overlay.implementation->text_page->draw(*std::make_unique<tovel::draw::context_t>());
        d->EndScene();
    }
    const auto image = read_back(d);
    ASSERT_EQ(image.size(), size_t(kWidth) * kHeight);
    // The floor fills the middle of the picture; something brighter than the black clear.
    EXPECT_NE(image[size_t(kHeight / 2) * kWidth + kWidth / 2], 0u);
    // Each frame: the scene's 2D layer at the field's first pass point, the overlay layer last.
    EXPECT_EQ(layers, (std::vector<core::has_3d_t::LAYER>{core::has_3d_t::LAYER_SCENE, core::has_3d_t::LAYER_OVERLAY,
                                                          core::has_3d_t::LAYER_SCENE,
                                                          core::has_3d_t::LAYER_OVERLAY}));
    // The shadow was drawn once a frame and handed its geometry back.
    EXPECT_EQ(shadow->draws, 1);
    EXPECT_TRUE(shadow->indices.empty());
    // The overlay box and the camera lines sit at the bottom of the picture.
    EXPECT_EQ(overlay.implementation->text_page->lines.size(), 2u);
    EXPECT_EQ(l.frame, 2);
}

namespace {

struct placement_t {
    const char* name;
    float x, z;
};

// Plain floor cells, moss cells (a translucent layer drawn far to near, cell by cell) and a wall.
const placement_t kCells[] = {{"demo\\field_05a", -10, 0}, {"demo\\field_05a", -5, 0}, {"demo\\field_05b", 0, 0},
                              {"demo\\field_05a", 5, 0},   {"demo\\field_05a", 10, 0}, {"demo\\field_05b", 0, 5},
                              {"demo\\field_05a", 5, 5},   {"demo\\field_01a", 0, 10}};

// The field of kCells drawn twice; the picture and the number of models. `merged`: through the
// field work, as the game loads a floor; else one model a placement.
std::vector<std::uint32_t> draw_cells(bool merged, std::size_t* model_count)
{
    core::has_3d_t layer;
    auto& l = layer.implementation();
    l.width = int(kWidth);
    l.height = int(kHeight);
    l.set_field([merged](auto& scene, CFieldMap& map, std::vector<CModel*>& models) {
        core::field_work_t work(scene, map, models);
        bool ok = work.load_environment("demo\\field_env.txt");
        for (const placement_t& cell : kCells) {
            if (merged) {
                ok = work.load_piece(cell.name, cell.x, 0.0f, cell.z) && ok;
                continue;
            }
            const std::wstring path = create_file_name_narrow(kReadMapMesh, cell.name);
            std::unique_ptr<CXFileExtend> extension(LoadMaterialExtensionFor(path.c_str()));
            D3DXMATRIX world;
            D3DXMatrixTranslation(&world, cell.x, 0.0f, cell.z);
            CModel* model = map.Load(path.c_str(), extension.get(), &scene.env_loaded, &world, 0, 0);
            ok = model != nullptr && ok;
            if (model != nullptr) {
                model->AddRef();
                models.push_back(model);
            }
        }
        return ok;
    });
    *model_count = l.models.size();
    IDirect3DDevice9* d = graphic::current_device();
    for (int frame = 0; frame < 2; ++frame) {
        core::frame_record_t record;
        record.time = record.advance_time = 1.0 / 60;
        l.advance(record);
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        d->BeginScene();
        layer.draw([] {}, [](core::has_3d_t::LAYER) {});
        d->EndScene();
    }
    return read_back(d);
}

} // namespace

TEST_F(FieldLayer, APieceOnManyCellsDrawsAsOneModelAndLooksTheSame)
{
    std::size_t one_each = 0, merged = 0;
    const auto expected = draw_cells(false, &one_each);
    const auto image = draw_cells(true, &merged);
    EXPECT_EQ(one_each, std::size(kCells));
    // The plain cells as one model a block of the floor (x below 0, and the rest), the two moss
    // cells as another, and the wall.
    EXPECT_EQ(merged, 4u);
    ASSERT_EQ(image.size(), expected.size());
    ASSERT_FALSE(image.empty());
    std::size_t differing = 0, lit = 0;
    for (std::size_t i = 0; i < image.size(); ++i) {
        lit += image[i] != 0;
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((image[i] >> shift) & 0xFF) - int((expected[i] >> shift) & 0xFF)) > 8) {
                ++differing;
                break;
            }
    }
    EXPECT_GT(lit, image.size() / 4);
    // Edges may round a pixel the other way; nothing more.
    EXPECT_LE(differing, image.size() / 1000);
}

// A piece whose first animation cannot start says so in the debug log and stays in the field.
TEST_F(FieldLayer, AFailedAnimationStartIsLoggedAndThePieceStays)
{
    const marovel::test::LogCapture capture(L"field_layer_animation");
    core::has_3d_t layer;
    auto& l = layer.implementation();
    const bool loaded = l.set_field([](auto& scene, CFieldMap& map, std::vector<CModel*>& models) {
        const std::wstring path = marovel::test::source_path(L"tests/graphics/data/character.x");
        D3DXMATRIX world;
        D3DXMatrixIdentity(&world);
        CModel* model = map.Load(path.c_str(), nullptr, &scene.env_loaded, &world, 0, 0);
        if (model == nullptr || model->mesh == nullptr || !model->mesh->HasAnimation())
            return false;
        // A track the controller does not have: the first set cannot be placed on it.
        model->mesh->current_track = 7;
        model->AddRef();
        models.push_back(model);
        return true;
    });
    ASSERT_TRUE(loaded);
    EXPECT_EQ(l.models.size(), 1u) << "the piece stays";
    const std::wstring log = capture.text();
    const size_t line = log.find(L"D3DObject::SetAnimation: ");
    ASSERT_NE(line, std::wstring::npos) << log;
    EXPECT_NE(log.find(L":(NULL)\"", line), std::wstring::npos) << "the layer's own line names the object\n" << log;
}
