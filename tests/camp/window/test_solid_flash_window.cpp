// The solid flash drawn on a real device and read back at 0, 0.25 and 0.5 s.
#include <gtest/gtest.h>

#include <cstdlib>

#include "camp/core/solid_flash.h"
#include "engine/graphic/device_link.h"
#include "tests/support/d3d_window.h"

namespace {

// Draws the flash over a cleared black back buffer at chosen elapsed times and reads pixels back
// to check its fade. The window and device are opened once and kept in statics, and drawn_at needs
// device_ready to have succeeded first.
constexpr UINT width = 320, height = 180;

bool device_ready()
{
    static HWND window = marovel::test::make_window(L"camp_flash", width, height);
    static bool ok = marovel::test::open_device(window, width, height);
    // A failed open is remembered too, so later calls return false without trying again.
    if (ok)
        tovel::graphic::set_current_device(D3D_GetDevice());
    return ok;
}

// The green channel at a few places after drawing the flash over black.
std::vector<int> drawn_at(double elapsed)
{
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    d->BeginScene();
    tovel::camp::solid_flash_t flash;
    flash.elapsed = elapsed;
    // The flash is not passed in, so it must still be alive, with elapsed set, when the list is
    // drawn.
    tovel::camp::draw_toplevel_list();
    d->EndScene();
    const auto pixels = marovel::test::read_back_buffer(width, height);
    std::vector<int> out;
    for (auto [x, y] : {std::pair<UINT, UINT>{0, 0}, {width / 2, height / 2}, {width - 1, height - 1}})
        out.push_back(int((pixels[size_t(y) * width + x] >> 8) & 0xFF));
    return out;
}

} // namespace

TEST(CampSolidFlashWindow, FadesFromWhiteToNothing)
{
    ASSERT_TRUE(device_ready());
    const std::pair<double, int> cases[] = {{0.0, 255}, {0.25, 127}, {0.5, 0}};
    // Halfway through the 0.5 s fade, 255 * 0.5 is 127.5, hence 127 with a tolerance of 3.
    for (const auto& [elapsed, expected] : cases)
        for (int value : drawn_at(elapsed))
            EXPECT_LE(std::abs(value - expected), 3) << "at " << elapsed << " s";
    tovel::graphic::set_current_device(nullptr);
}
