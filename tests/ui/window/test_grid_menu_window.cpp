// The grid menu on a real device: a three-column menu of 40 rows with row and column headers,
// frame, scroll bar, arrows and the pulsing cursor, read back before and after scrolling and
// dragging the thumb, and drawn behind a second menu with and without the stencil clipping.
#include <windows.h>
#include <d3d9.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/graphic/device_link.h"
#include "foundation/files/folders.h"
#include "graphics/font.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"
#include "tests/ui/window/toolkit_window.h"
#include "ui/menu2/appearance.h"
#include "ui/menu2/menu2.h"
#include "ui/menu2/widgets.h"
#include "ui/ui_host.h"

using graphics_test::kHeight;
using graphics_test::kWidth;
using graphics_test::near_colour;
using namespace menu2;

namespace {

std::uint32_t blue(UINT, UINT) { return 0xFF000080; }
std::uint32_t green(UINT, UINT) { return 0xFF00C000; }
std::uint32_t yellow(UINT, UINT) { return 0xFFC0C000; }
std::uint32_t red(UINT, UINT) { return 0xFFC00000; }
// Upper half: end caps magenta (left), thumb body cyan (right); lower half: white arrows.
std::uint32_t thumb_and_arrows(UINT x, UINT y)
{
    if (y < 16)
        return x < 16 ? 0xFFFF00FF : 0xFF00FFFF;
    return 0xFFFFFFFF;
}
std::uint32_t white(UINT, UINT) { return 0xFFFFFFFF; }

class GridWindowTest : public graphics_test::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        if (!device_ok)
            return;
        static const bool folders = (RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial"), true);
        (void)folders;
        std::wstring& folder = ui_window_test::picture_folder();
        folder = marovel::test::scratch_folder(L"ui_grid_window");
        using graphics_test::write_picture;
        write_picture(folder, L"frame0.png", GUID_ContainerFormatPng, 64, 64, blue);
        write_picture(folder, L"frame1.png", GUID_ContainerFormatPng, 16, 16, green);
        write_picture(folder, L"frame2.png", GUID_ContainerFormatPng, 16, 16, yellow);
        write_picture(folder, L"frame3.png", GUID_ContainerFormatPng, 16, 16, red);
        write_picture(folder, L"frame4.png", GUID_ContainerFormatPng, 32, 32, thumb_and_arrows);
        write_picture(folder, L"frame5.png", GUID_ContainerFormatPng, 32, 16, white);
        ui::reset_host();
        ui::host().screen_width = int(kWidth);
        ui::host().screen_height = int(kHeight);
        ui::host().visible_screen = RECT{0, 0, LONG(kWidth), LONG(kHeight)};
        ui::host().input_present = [] { return true; };
        ui::set_resource_hooks({ui_window_test::load_from_folder, ui_window_test::exists_in_folder, nullptr});
        static const MainFrameMetrics zero{};
        SetFrameMetricsForTests(&zero);
        tovel::graphic::set_current_device(device());
        CWidgets::GetInstance().ResetForTests();
    }
    void TearDown() override
    {
        menu.reset();
        front.reset();
        SetStencilProbe(nullptr);
        CWidgets::GetInstance().ResetForTests();
        SetFrameMetricsForTests(nullptr);
        tovel::graphic::set_current_device(nullptr);
        ui::set_resource_hooks({});
        ui::reset_host();
        ReleaseAllFonts();
        DeviceTest::TearDown();
    }
    // At (40, 16), 150 x 96: row headers 30 wide, column headers 16 high, cells of 40 x 16, so
    // five rows of three columns show; every fifth row says "W".
    void make_grid()
    {
        menu = std::make_shared<CMenu2>(40.0f, 16.0f, 150.0f, 96.0f);
        menu->SetFont(12, 7);
        menu->SetColumnCount(3);
        menu->SetHeaderSize(30, 16);
        menu->SetFixedCellSize(40, 16);
        for (int c = 0; c < 3; ++c) {
            menu->SetInsertionColumn(c);
            for (int r = 0; r < 40; ++r)
                menu->AppendItem(CMenu2Item(0, r % 5 == 0 ? L"W" : L"", any::CAny(std::int32_t(r))));
            menu->SetColumnHeader(CMenu2Item(0, std::wstring(1, wchar_t(L'A' + c)), any::CAny()), c);
        }
        menu->SetInsertionColumn(-1);
        for (int r = 0; r < 40; ++r)
            menu->AppendItem(CMenu2Item(0, L"R", any::CAny()));
    }
    std::vector<std::uint32_t> frame(double dt)
    {
        CAdvancables::GetInstance().AdvanceAll(dt);
        begin_frame(0xFF000000);
        CWidgets::GetInstance().Draw();
        CWidgets::GetInstance().StepDrawGeneration();
        auto image = read_back();
        end_frame();
        return image;
    }
    // Whether some pixel of the box has a red channel above the frame's blue background.
    bool has_text(const std::vector<std::uint32_t>& image, int x0, int y0, int x1, int y1) const
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (((pixel(image, x, y) >> 16) & 0xFF) > 0x60)
                    return true;
        return false;
    }

    std::shared_ptr<CMenu2> menu, front;
};

TEST_F(GridWindowTest, ThreeColumnMenuScrollsAndFollowsTheThumb)
{
    ASSERT_TRUE(device_ok);
    make_grid();
    frame(0);
    // A quarter turn of the cursor's pulse: full strength.
    auto image = frame(std::acos(-1.0) / 4);
    auto px = [&](int x, int y) { return pixel(image, x, y); };

    EXPECT_TRUE(near_colour(px(35, 12), 0xC00000, 8)) << std::hex << px(35, 12) << " top-left corner";
    EXPECT_TRUE(near_colour(px(145, 57), 0x000080, 8)) << std::hex << px(145, 57) << " background";
    EXPECT_GE(px(105, 45) & 0xFF, 0xE0u) << std::hex << px(105, 45) << " the cursor adds blue";
    EXPECT_TRUE(has_text(image, 110, 32, 150, 48)) << "row 0 of column 1";
    EXPECT_FALSE(has_text(image, 110, 48, 150, 64)) << "row 1 is empty";
    EXPECT_TRUE(has_text(image, 70, 16, 110, 32)) << "column header";
    EXPECT_TRUE(has_text(image, 40, 32, 70, 48)) << "row header";
    // The thumb's body at the top of the bar right of the frame, the down arrow below the menu.
    EXPECT_TRUE(near_colour(px(206, 44), 0x00FFFF, 8)) << std::hex << px(206, 44);
    EXPECT_TRUE(near_colour(px(206, 36), 0xFF00FF, 8)) << std::hex << px(206, 36) << " top cap";
    EXPECT_TRUE(near_colour(px(115, 119), 0xFFFFFF, 8)) << std::hex << px(115, 119) << " down arrow";
    EXPECT_FALSE(near_colour(px(115, 9), 0xFFFFFF, 8)) << "no up arrow at the top";

    menu->SetScroll(0, 1000);
    image = frame(0);
    EXPECT_EQ(menu->origin_cell.row, 35);
    EXPECT_FALSE(near_colour(px(206, 44), 0x00FFFF, 8)) << std::hex << px(206, 44);
    EXPECT_TRUE(near_colour(px(206, 100), 0x00FFFF, 8)) << std::hex << px(206, 100) << " thumb at the bottom";
    EXPECT_TRUE(near_colour(px(115, 9), 0xFFFFFF, 8)) << std::hex << px(115, 9) << " up arrow";
    EXPECT_TRUE(has_text(image, 110, 32, 150, 48)) << "row 35";

    menu->SetScroll(0, 0);
    frame(0);
    // Press on the thumb and drag it 28 pixels down: over a travel of 56 pixels that is half the
    // 560 pixels the content is taller than the view.
    EXPECT_EQ(menu->HitTest(206, 44, false), (HitResult{HIT_THUMB, 0}));
    menu->OnInput(InputEvent{INPUT_MOUSE_LEFT, EVENT_DOWN, 206, 44}, 0);
    menu->OnInput(InputEvent{INPUT_POINTER, 0, 206, 72}, 0);
    EXPECT_EQ(menu->requested_y, 280.0f);
    image = frame(0);
    EXPECT_TRUE(near_colour(px(206, 72), 0x00FFFF, 8)) << std::hex << px(206, 72) << " thumb under the pointer";
    EXPECT_EQ(menu->origin_cell.row, 18);
    menu->OnInput(InputEvent{INPUT_MOUSE_LEFT, 0, 206, 72}, 0);
}

TEST_F(GridWindowTest, MenuBehindAnotherLooksTheSameWithAndWithoutStencil)
{
    ASSERT_TRUE(device_ok);
    make_grid();
    front = std::make_shared<CMenu2>(150.0f, 60.0f, 60.0f, 32.0f);
    front->SetFont(12, 7);
    front->AppendItem(CMenu2Item(0, L"", any::CAny()));
    CWidgets::GetInstance().BringToFront(front.get());
    auto draw = [&](bool stencil) {
        SetStencilProbe(stencil ? nullptr : +[] { return 0; });
        CWidgets::GetInstance().stencil_state = 0;
        frame(0);
        return frame(0);
    };
    const auto with = draw(true);
    EXPECT_EQ(CWidgets::GetInstance().stencil_state, 1);
    const auto without = draw(false);
    EXPECT_EQ(CWidgets::GetInstance().stencil_state, -1);
    EXPECT_TRUE(near_colour(pixel(with, 180, 76), 0x000080, 8)) << std::hex << pixel(with, 180, 76);
    EXPECT_TRUE(near_colour(pixel(with, 35, 12), 0xC00000, 8));
    int differing = 0;
    for (int y = 0; y < int(kHeight); ++y)
        for (int x = 0; x < int(kWidth); ++x)
            if (!near_colour(pixel(with, x, y), pixel(without, x, y), 4))
                ++differing;
    EXPECT_EQ(differing, 0);
}

} // namespace
