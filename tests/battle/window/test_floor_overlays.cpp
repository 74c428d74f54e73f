// Floor overlays and the radar drawn on a real device with a fixed camera looking straight down
// on a plain 10 x 10 floor; the back buffer is read back and looked at.
#include <gtest/gtest.h>
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>
#include <objbase.h>

#include <vector>

#include "engine/host/host.h"
#include "battle/floor/floor.h"
#include "battle/floor/overlays.h"
#include "engine/core/frame_record.h"
#include "engine/core/rendered_camera.h"
#include "engine/graphic/device_link.h"
#include "engine/node/containers.h"
#include "foundation/platform/com_ref.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"
#include "tests/support/d3d_window.h"
#include "tests/support/log_capture.h"

using namespace tovel::stratum;

namespace {

constexpr UINT width = 256;
constexpr UINT height = 128;

HWND test_window()
{
    static HWND window = marovel::test::make_window(L"marovel_floor_test", width, height);
    return window;
}

struct rgb_t {
    int r, g, b;
};

class FloorOverlays : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(marovel::test::open_device(test_window(), width, height));
        tovel::graphic::set_current_device(D3D_GetDevice());
        tovel::host::reset();
        tovel::host::record.game_area = {0, 0, LONG(width), LONG(height)};
        tovel::host::record.display_scale = 1.0;
        floor = std::make_unique<implement_t>(&advancers, &drawers,
                                              [](ROGUE::CRogueMap& m) { fill_plain_map(m, 10, 10); });
        // Straight down on the floor: world x to the right, world z up the screen, 80 x 80 units.
        IDirect3DDevice9Ex* d = D3D_GetDevice();
        D3DXMATRIX view, projection;
        D3DXVECTOR3 eye(0, 100, 0), at(0, 0, 0), up(0, 0, 1);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixOrthoLH(&projection, 80, 80, 1, 200);
        d->SetTransform(D3DTS_VIEW, &view);
        d->SetTransform(D3DTS_PROJECTION, &projection);
        tovel::graphic::capture_rendered_camera();
    }

    void TearDown() override
    {
        floor.reset();
        tovel::graphic::set_current_device(nullptr);
        tovel::host::reset();
        D3D_ReleaseApplication();
    }

    // One frame: every node of the floor's draw container prepared and drawn.
    std::vector<uint32_t> frame(D3DCOLOR clear = 0xFF000000)
    {
        IDirect3DDevice9Ex* d = D3D_GetDevice();
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
        d->BeginScene();
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        tovel::draw::context_t context = tovel::draw::make_context();
        drawers.prepare_all(context);
        drawers.draw_all(context);
        d->EndScene();
        return read_back();
    }

    std::vector<uint32_t> read_back() { return marovel::test::read_back_buffer(width, height); }

    static rgb_t at(const std::vector<uint32_t>& image, int x, int y)
    {
        uint32_t p = image[size_t(y) * width + size_t(x)];
        return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    }
    // Screen position of a cell centre with this camera: 3.2 pixels a world unit across, 1.6 down.
    static POINT cell_pixel(int x, int y)
    {
        const world_point_t w = grid_point_to_world({x, y});
        return {LONG((w.x + 40.0f) / 80.0f * width), LONG((40.0f - w.z) / 80.0f * height)};
    }
    template <typename Test>
    static int count(const std::vector<uint32_t>& image, int x0, int y0, int x1, int y1, Test test)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(at(image, x, y));
        return n;
    }

    tovel::advancer::container_t advancers;
    tovel::draw::container_t drawers;
    std::unique_ptr<implement_t> floor;
};

bool lit(const rgb_t& c)
{
    return c.r + c.g + c.b > 60;
}

} // namespace

TEST_F(FloorOverlays, GridLinesCoverTheFloorOnly)
{
    auto grid = floor->grid_lines();
    EXPECT_EQ(floor->grid_lines(), grid);
    ASSERT_NE(grid->drawer(1), nullptr);
    EXPECT_EQ(grid->drawer(1)->order, 6);
    auto image = frame();
    const POINT a = cell_pixel(2, 2), b = cell_pixel(11, 11);
    EXPECT_GT(count(image, a.x, a.y, b.x, b.y, lit), 200);
    // Outside the open area (x 2-11, y 2-11) nothing is drawn.
    EXPECT_EQ(count(image, 0, 0, 20, height, lit), 0);
    EXPECT_EQ(count(image, 0, 0, width, 10, lit), 0);
}

TEST_F(FloorOverlays, RayStopsAtTheWall)
{
    auto ray = floor->grid_ray(grid_cell_index(grid_point_t{2, 5}), 2, 0xFFFF0000u);
    EXPECT_EQ(ray->visible_points().size(), 0u); // not projected before a frame
    auto image = frame();
    EXPECT_EQ(ray->visible_points().size(), 9u * 5u);
    auto red = [](const rgb_t& c) { return c.r > 60 && c.g < 30 && c.b < 30; };
    const POINT start = cell_pixel(2, 5), end = cell_pixel(11, 5);
    EXPECT_EQ(count(image, start.x - 6, start.y - 5, start.x + 6, start.y + 5, red), 0);
    EXPECT_GT(count(image, start.x + 10, start.y - 5, end.x + 7, start.y + 5, red), 50);
    EXPECT_EQ(count(image, end.x + 9, 0, width, height, red), 0);
    // A ray into rock from the start has only its empty strip.
    auto blocked = floor->grid_ray(grid_cell_index(grid_point_t{2, 5}), 6, 0xFFFF0000u);
    frame();
    EXPECT_TRUE(blocked->visible_points().empty());
}

// The diagonals of a rectangle: four yellow rays from its corners outwards (top right 1, bottom
// right 3, bottom left 5, top left 7), one group a rectangle while it lives.
TEST_F(FloorOverlays, DiagonalsRunFromTheFourCornersOfTheRectangle)
{
    const grid_rect_t rect{4, 4, 7, 8};
    auto diagonals = floor->grid_diagonals(rect);
    EXPECT_EQ(floor->grid_diagonals(rect), diagonals);
    EXPECT_NE(floor->grid_diagonals(grid_rect_t{4, 4, 6, 8}), diagonals);
    struct Ray {
        int x, y;
        dir_no direction;
    };
    const Ray expected[] = {{6, 4, 1}, {6, 7, 3}, {4, 7, 5}, {4, 4, 7}};
    ASSERT_EQ(diagonals->rays.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const auto& ray = diagonals->rays[i];
        EXPECT_EQ(ray->key_start, grid_cell_index(grid_point_t{expected[i].x, expected[i].y})) << i;
        EXPECT_EQ(ray->key_direction, expected[i].direction) << i;
        EXPECT_EQ(ray->key_colour, 0xffffff00u) << i;
        EXPECT_EQ(floor->grid_ray(ray->key_start, ray->key_direction, 0xffffff00u), ray) << i;
    }
    frame();
    for (const auto& ray : diagonals->rays)
        EXPECT_FALSE(ray->visible_points().empty());
}

TEST_F(FloorOverlays, BoxesTintTheirCellsAndPulse)
{
    auto boxes = floor->grid_boxes({grid_cell_index(grid_point_t{5, 5})});
    EXPECT_EQ(floor->grid_boxes({grid_cell_index(grid_point_t{5, 5})}), boxes);
    auto image = frame();
    const POINT c = cell_pixel(5, 5);
    rgb_t centre = at(image, c.x, c.y);
    EXPECT_GT(centre.r, 60);
    EXPECT_LT(centre.b, 20);
    EXPECT_EQ(count(image, cell_pixel(7, 7).x - 3, cell_pixel(7, 7).y - 3, cell_pixel(7, 7).x + 3,
                    cell_pixel(7, 7).y + 3, lit),
              0);
    // A quarter period on: |cos| is 0 and the box fades out; a held mode keeps the pulse.
    tovel::core::frame_record_t record;
    record.running = 1;
    record.advance_time = 3.14159265358979 / 4;
    advancers.advance_all(record);
    EXPECT_NEAR(boxes->drawer(0)->pulse, 0.0, 1e-6);
    record.running = 0;
    advancers.advance_all(record);
    EXPECT_NEAR(boxes->drawer(0)->pulse, 0.0, 1e-6);
    image = frame();
    centre = at(image, c.x, c.y);
    EXPECT_LT(centre.r, 10);
}

TEST_F(FloorOverlays, EnclosedFrameAndExpiry)
{
    const grid_rect_t rect{4, 4, 6, 6};
    auto frame_a = floor->grid_frame(rect);
    EXPECT_EQ(floor->grid_frame(rect), frame_a);
    // One-cell rectangles: quad 0 spans 2 x 0.575 x 5 world units.
    auto single = floor->grid_frame({3, 3, 4, 4});
    EXPECT_FLOAT_EQ(single->vertices[2].x - single->vertices[0].x, 5.75f);
    EXPECT_FLOAT_EQ(single->vertices[6].x - single->vertices[4].x, 7.0f);
    auto image = frame(0xFF404040);
    const POINT c = cell_pixel(4, 4);
    const rgb_t inside = at(image, c.x + 8, c.y + 4);
    EXPECT_NE(inside.r, 0x40);
    EXPECT_EQ(at(image, 2, 2).r, 0x40);
    grid_enclosed_t* old = frame_a.get();
    frame_a.reset();
    auto again = floor->grid_frame(rect);
    EXPECT_NE(again.get(), nullptr);
    (void)old;
}

// The radar shows the explored cells only; it is built without an error line, the cells marked
// reach its textures in one copy each, and a device reset draws it anew with the same cells shown.
TEST_F(FloorOverlays, RadarShowsExploredCellsAcrossAReset)
{
    ROGUE::CRogueMap& map = floor->map();
    marovel::test::LogCapture log(L"radar_reset");
    ASSERT_TRUE(map.radar_build(8, true));
    ASSERT_NE(map.radar_texture, nullptr);
    ASSERT_NE(map.open_texture, nullptr);
    auto draw_radar = [&] {
        IDirect3DDevice9Ex* d = D3D_GetDevice();
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        d->BeginScene();
        d->SetRenderState(D3DRS_ZENABLE, FALSE);
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        d->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        d->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        map.radar_draw(8.0f, 1);
        d->EndScene();
        return read_back();
    };
    // 14 x 15 cells of 8 texels at scale 8 x 1 / 8: 112 x 120 pixels in the middle.
    auto hidden = draw_radar();
    EXPECT_FLOAT_EQ(map.radar_drawn_width, 112.0f);
    auto blue = [](const rgb_t& c) { return c.b > 80 && c.b > c.r + 40; };
    EXPECT_EQ(count(hidden, 0, 0, width, height, blue), 0);
    std::vector<grid_no> all;
    for (int y = 2; y <= 6; ++y)
        for (int x = 2; x <= 11; ++x)
            all.push_back(grid_cell_index(grid_point_t{x, y}));
    // Fifty cells marked one by one reach each texture in one copy (a copy waits on the device).
    const unsigned long uploads = D3D_TexturePixelUploads();
    floor->mark_cells(all);
    const int left = (int(width) - 112) / 2, top = (int(height) - 120) / 2;
    for (bool reset : {false, true}) {
        const char* when = reset ? "after the reset" : "before the reset";
        if (reset) {
            ASSERT_EQ(D3D_GetApplication()->Reset(nullptr), S_OK);
        }
        auto shown = draw_radar();
        if (!reset) {
            EXPECT_LE(D3D_TexturePixelUploads() - uploads, 2u) << "copies into the radar's textures";
        }
        // Explored rows 2-6 show, rows 8 and below stay hidden.
        EXPECT_GT(count(shown, left + 2 * 8, top + 2 * 8, left + 12 * 8, top + 7 * 8, blue), 40 * 40) << when;
        EXPECT_EQ(count(shown, left, top + 9 * 8, left + 112, top + 15 * 8, blue), 0) << when;
    }
    EXPECT_FALSE(log.contains(L"RadarMap")) << "the radar logged an error";
    EXPECT_FALSE(log.contains(L"OpenMap")) << "the radar's mask logged an error";
}
