// A widget menu on a real device: a captioned two-column menu with a close button, laid out
// and drawn through its draw node, read back at the caption, the value column and the button.
#include <windows.h>
#include <d3d9.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "data/file_loading.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/shared_values.h"
#include "foundation/files/folders.h"
#include "graphics/font.h"
#include "tests/data/data_test_support.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"
#include "tests/ui/window/toolkit_window.h"
#include "ui/menu2/appearance.h"
#include "ui/menu2/widgets.h"
#include "ui/ui_host.h"
#include "ui/widget/menu.h"

using graphics_test::kHeight;
using graphics_test::kWidth;
using graphics_test::near_colour;
using namespace tovel::widget;

namespace {

std::uint32_t blue(UINT, UINT) { return 0xFF000080; }
std::uint32_t grey(UINT, UINT) { return 0xFF404040; }
// The close button's three states side by side: magenta, cyan, yellow.
std::uint32_t close_states(UINT x, UINT) { return x < 24 ? 0xFFFF00FF : x < 48 ? 0xFF00FFFF : 0xFFFFFF00; }

class WidgetMenuWindowTest : public graphics_test::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        if (!device_ok)
            return;
        static const bool folders = (RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial"), true);
        (void)folders;
        std::wstring& folder = ui_window_test::picture_folder();
        folder = marovel::test::scratch_folder(L"widget_menu_window");
        using graphics_test::write_picture;
        write_picture(folder, L"frame0.png", GUID_ContainerFormatPng, 64, 64, blue);
        for (const wchar_t* name : {L"frame1.png", L"frame2.png", L"frame3.png"})
            write_picture(folder, name, GUID_ContainerFormatPng, 16, 16, grey);
        write_picture(folder, L"frame4.png", GUID_ContainerFormatPng, 32, 32, grey);
        write_picture(folder, L"frame5.png", GUID_ContainerFormatPng, 32, 16, grey);
        write_picture(folder, L"close.png", GUID_ContainerFormatPng, 72, 24, close_states);

        data_test::bytes_t images;
        for (int i = 0; i < 3; ++i) {
            imageinf_t r{};
            r.id = 1021 + i;
            r.anchor_x = r.anchor_y = std::nanf("");
            r.left = float(24 * i);
            r.right = r.left + 24;
            r.bottom = 24;
            std::strcpy(r.file, "close");
            data_test::put_record(images, r);
        }
        const std::wstring data = marovel::test::scratch_folder(L"widget_menu_window_data");
        data_test::write_file(data + L"\\btImage.dat", data_test::fld1(images, 64, 3));
        tovel::data::set_data_folder(data);
        image_table().reset();

        ui::reset_host();
        ui::host().screen_width = int(kWidth);
        ui::host().screen_height = int(kHeight);
        ui::host().visible_screen = RECT{0, 0, LONG(kWidth), LONG(kHeight)};
        ui::host().input_present = [] { return true; };
        ui::set_resource_hooks({ui_window_test::load_from_folder, ui_window_test::exists_in_folder, nullptr});
        static const MainFrameMetrics zero{};
        menu2::SetFrameMetricsForTests(&zero);
        tovel::graphic::set_current_device(device());
        menu2::CWidgets::GetInstance().ResetForTests();
    }
    void TearDown() override
    {
        menu.reset();
        menu2::CWidgets::GetInstance().ResetForTests();
        menu2::SetFrameMetricsForTests(nullptr);
        tovel::data::reset_data_folder();
        image_table().reset();
        tovel::graphic::set_current_device(nullptr);
        ui::set_resource_hooks({});
        ui::reset_host();
        ReleaseAllFonts();
        DeviceTest::TearDown();
    }
    std::vector<std::uint32_t> frame()
    {
        tovel::draw::context_t c;
        c.base = tovel::graphic::identity_matrix();
        menu->prepare(c);
        menu2::CWidgets::GetInstance().RestoreOrder();
        begin_frame(0xFF000000);
        menu->draw(c);
        auto image = read_back();
        end_frame();
        return image;
    }
    // Whether some pixel of the box is brighter than the frame's background in red.
    bool has_text(const std::vector<std::uint32_t>& image, int x0, int y0, int x1, int y1) const
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (((pixel(image, x, y) >> 16) & 0xFF) > 0x80)
                    return true;
        return false;
    }
    std::shared_ptr<menu::menu_t> menu;
};

TEST_F(WidgetMenuWindowTest, CaptionValueColumnAndCloseButton)
{
    ASSERT_TRUE(device_ok);
    menu = menu::menu_t::create(0, 16, true, vector2_t{30, 30}, 160.0f, -1, align_t{-1, -1});
    menu->add_caption(L"Title");
    menu->add_pair(L"Gold", L"120", any::CAny(std::int32_t(0)));
    menu->add_pair(L"Level", L"7", any::CAny(std::int32_t(1)));
    menu->add_close_button(any::CAny(std::int32_t(9)));
    frame();
    auto image = frame();

    menu2::CMenu2& g = menu->grid();
    EXPECT_EQ(g.x(), 30.0f);
    EXPECT_EQ(g.y(), 30.0f);
    const int S = 120 * 16 / 100;
    EXPECT_EQ(g.height(), float(3 * S)); // a caption strip and two rows
    const menu2::FloatRect v = g.GetVisibleRect();
    const int left = int(v.left), right = int(v.right), middle = int((v.left + v.right) / 2);
    // The caption in the header strip, the labels on the left, the values on the right.
    EXPECT_TRUE(has_text(image, left, int(g.y()), right, int(g.y()) + S)) << "caption";
    EXPECT_TRUE(has_text(image, left, int(v.top), middle, int(v.top) + S)) << "label of row 0";
    EXPECT_TRUE(has_text(image, middle, int(v.top) + S, right, int(v.top) + 2 * S)) << "value of row 1";
    // The close button is centred on the top-right corner of the grid.
    const auto* b = menu->aux_button(0);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->current, nullptr) << "the close button was placed";
    const int bx = int(std::lround(b->hit.left + 12)), by = int(std::lround(b->hit.top + 12));
    EXPECT_NEAR(bx, right, 1);
    EXPECT_TRUE(near_colour(pixel(image, bx, by), 0xFF00FF, 8)) << std::hex << pixel(image, bx, by);
}

} // namespace
