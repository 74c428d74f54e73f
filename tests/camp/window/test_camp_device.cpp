// On a real device: the solid flash read back at 0, 0.25 and 0.5 s, and menu nodes with the
// toolkit's grid menus.
#include <gtest/gtest.h>

#include <cstdlib>

#include "camp/core/camp_io.h"
#include "camp/core/solid_flash.h"
#include "engine/graphic/device_link.h"
#include "tests/camp/camp_test_support.h"
#include "tests/support/d3d_window.h"
#include "ui/widget/menu.h"

namespace {

constexpr UINT width = 320, height = 180;

// The window and the device are opened on the first call and shared by later ones, as is a
// failure. The current device is set again on each call, because every test here clears it when it
// ends.
bool device_ready()
{
    static HWND window = marovel::test::make_window(L"camp_flash", width, height);
    static bool ok = marovel::test::open_device(window, width, height);
    if (ok)
        tovel::graphic::set_current_device(D3D_GetDevice());
    return ok;
}

// The green channel at a few places after drawing the flash over black.
std::vector<int> drawn_at(double elapsed)
{
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    // Over opaque black, the green channel directly measures how strongly the white flash covers
    // the pixel.
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    d->BeginScene();
    // Constructing the flash is enough to put it in the top-level list, so it must still be alive
    // when that list is drawn. Its elapsed time is set by hand instead of being advanced.
    tovel::camp::solid_flash_t flash;
    flash.elapsed = elapsed;
    tovel::camp::draw_toplevel_list();
    d->EndScene();
    const auto pixels = marovel::test::read_back_buffer(width, height);
    std::vector<int> out;
    // Two opposite corners and the centre show that the flash covers the whole picture.
    for (auto [x, y] : {std::pair<UINT, UINT>{0, 0}, {width / 2, height / 2}, {width - 1, height - 1}})
        out.push_back(int((pixels[size_t(y) * width + x] >> 8) & 0xFF));
    return out;
}

} // namespace

TEST(CampSolidFlashWindow, FadesFromWhiteToNothing)
{
    ASSERT_TRUE(device_ready());
    // The fade is linear over half a second: at 0.25 s half of 255 is left, about 127. The check
    // allows 3 levels for rounding.
    const std::pair<double, int> cases[] = {{0.0, 255}, {0.25, 127}, {0.5, 0}};
    for (const auto& [elapsed, expected] : cases)
        for (int value : drawn_at(elapsed))
            EXPECT_LE(std::abs(value - expected), 3) << "at " << elapsed << " s";
    tovel::graphic::set_current_device(nullptr);
}


namespace {
class CampToolkitMenus : public camp_test::CampTest {
protected:
    void SetUp() override
    {
        CampTest::SetUp();
        tovel::camp::set_toolkit_menus(true);
    }
};
} // namespace

TEST_F(CampToolkitMenus, MenuNodesBuildTheirGridMenus)
{
    // The device comes before the camp and its nodes, as the grid menus are built on it.
    ASSERT_TRUE(device_ready());
    ASSERT_EQ(tovel::camp::start_camp(std::make_shared<tovel::camp::camp_io_t>(),
                                      std::make_shared<camp_test::test_facility_t>(false, true, false)),
              1);
    auto system = tovel::camp::current_system();
    auto menu = tovel::camp::make_node<camp_test::test_menu_t>(*system, nullptr, L"grid", false,
                                                               std::vector<std::int32_t>{0, 1, 2, 3});
    ASSERT_TRUE(menu->menu);
    EXPECT_EQ(menu->menu->item_count(), 4);
    menu->set_cursor(2);
    EXPECT_EQ(menu->menu->grid().GetCursor().row, 2);
    // A rebuild makes a new grid menu at the same row.
    menu->relayout();
    ASSERT_TRUE(menu->menu);
    EXPECT_EQ(menu->cursor, 2);
    frame(1.0 / 60.0);
    // The test still holds the node, yet removing it already drops its grid menu.
    tovel::camp::remove_node(*menu);
    EXPECT_FALSE(menu->menu);
    // The camp is released while the device is still current.
    tovel::camp::release_camp();
    tovel::graphic::set_current_device(nullptr);
}
