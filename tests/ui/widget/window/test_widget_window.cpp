// The node widgets on a real device: an image text of digits from hand-made tables and
// pictures, and the vector boxes, read back pixel by pixel.
#include <windows.h>
#include <d3d9.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <string>

#include "data/file_loading.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/shared_values.h"
#include "foundation/files/folders.h"
#include "graphics/font.h"
#include "graphics/texture.h"
#include "tests/data/data_test_support.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"
#include "ui/legacy/menu_resources.h"
#include "ui/widget/image_text.h"
#include "ui/widget/primitives.h"

using graphics_test::kHeight;
using graphics_test::kWidth;
using namespace tovel::widget;

namespace {

// Folder holding the generated digits.png. SetUp writes it and load_picture reads it: the hook
// receives only the requested path, so the folder has to be kept where the function can reach it.
std::wstring g_pictures;

// Maps whatever path the widgets ask for to a file of the scratch folder. Only the base name
// counts: "digits" and "digits.jpg" both become digits.png there. A missing file or a failed load
// gives null.
ui::texture_ref load_picture(const wchar_t* path)
{
    std::wstring name(path);
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name = name.substr(slash + 1);
    // The bitmap folder falls back to ".jpg" for a picture it does not hold; these are PNG.
    const size_t dot = name.find_last_of(L'.');
    // The folder part is already cut off, so a dot in a folder name cannot shorten the result; a
    // name without a dot is kept whole.
    if (dot != std::wstring::npos)
        name.resize(dot);
    name += L".png";
    const std::wstring file = g_pictures + L"\\" + name;
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
        return nullptr;
    D3DTexture* t = nullptr;
    if (FAILED(D3D_LoadTexture(&t, file.c_str(), D3DLOAD_ALWAYS_NEW, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED)))
        return nullptr;
    return ui::adopt_texture(t);
}

// Eleven 16 x 16 cells, each in its own colour: cell d is the glyph of code d.
const std::uint32_t cell_colours[11] = {0xFF800000, 0xFF008000, 0xFF000080, 0xFF808000, 0xFF800080, 0xFF008080,
                                        0xFFC04000, 0xFF40C000, 0xFF0040C0, 0xFFC0C0C0, 0xFFFF00FF};
// The picture is 176 pixels wide, so x / 16 runs from 0 to 10; x = 35 gives cell 2. The clamp
// keeps a larger x inside the eleven colours.
std::uint32_t digit_cells(UINT x, UINT) { return cell_colours[std::min<UINT>(x / 16, 10)]; }

// The identity base leaves widget coordinates equal to pixel coordinates, so a glyph placed at x =
// 20 is read back from column 20 on.
tovel::draw::context_t context()
{
    tovel::draw::context_t c;
    c.base = tovel::graphic::identity_matrix();
    return c;
}

class WidgetWindowTest : public graphics_test::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        if (!device_ok)
            return;
        // The initialiser of a function-local static runs once per process, however many tests use
        // the fixture.
        static const bool folders = (RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial"), true);
        (void)folders;
        g_pictures = marovel::test::scratch_folder(L"widget_window");
        graphics_test::write_picture(g_pictures, L"digits.png", GUID_ContainerFormatPng, 176, 16, digit_cells);
        ui::set_resource_hooks({load_picture, nullptr, nullptr});
        tovel::graphic::set_current_device(device());

        // Glyph d: picture 100 + d, standing on the baseline; advance 16, symbol 10 kerned -4
        // before a 1.
        data_test::bytes_t images, codes;
        // The anchor of -16 lifts a picture by its full height: text at y = 60 covers rows 44 to
        // 59. left and right cut one cell out of the shared picture, so glyph 3 takes columns 48
        // to 63.
        for (int d = 0; d <= 10; ++d) {
            imageinf_t r{};
            r.id = 100 + d;
            r.anchor_y = -16;
            r.left = float(d * 16);
            r.right = float(d * 16 + 16);
            r.bottom = 16;
            std::strcpy(r.file, "digits");
            data_test::put_record(images, r);
        }
        // A record has six entries: codes 0 to 5 fill the first, 6 to 10 the second, whose last
        // slot (code 11) carries the kerning pair.
        for (int first : {0, 6}) {
            charcodeinf_t r{};
            r.font_id = 1;
            for (int i = 0; i < 6; ++i) {
                const int code = first + i;
                if (code <= 10) {
                    glyph_entry_t g{code, 100 + code, 0.0f, 16.0f, 16.0f};
                    std::memcpy(r.entries[i], &g, sizeof g);
                } else if (code == 11) {
                    kerning_entry_t k{-1, 10, 1, -4.0f, {}};
                    std::memcpy(r.entries[i], &k, sizeof k);
                } else {
                    kerning_entry_t k{-1, 0, 0, 0.0f, {}};
                    std::memcpy(r.entries[i], &k, sizeof k);
                }
            }
            data_test::put_record(codes, r);
        }
        const std::wstring data = marovel::test::scratch_folder(L"widget_window_data");
        data_test::write_file(data + L"\\btImage.dat", data_test::fld1(images, 64, 11));
        data_test::write_file(data + L"\\btChCode.dat", data_test::fld1(codes, 124, 2));
        tovel::data::set_data_folder(data);
        // Tables and caches outlive a single test, so they are emptied once the data folder points
        // at the new files; otherwise records read earlier could still be used.
        image_table().reset();
        charcode_table().reset();
        reset_image_font_caches();
    }
    // Also runs when SetUp returned early for want of a device, so each step must cope with
    // nothing having been set.
    void TearDown() override
    {
        tovel::data::reset_data_folder();
        image_table().reset();
        charcode_table().reset();
        reset_image_font_caches();
        tovel::graphic::set_current_device(nullptr);
        ui::set_resource_hooks({});
        DeviceTest::TearDown();
    }
    // Takes any widget with prepare and draw, called in that order on the same context. The pixels
    // are read before the frame ends. The clear to black makes an untouched pixel compare as 0.
    template <class W> std::vector<std::uint32_t> draw(W& widget)
    {
        begin_frame(0xFF000000);
        tovel::draw::context_t c = context();
        widget.prepare(c);
        widget.draw(c);
        auto image = read_back();
        end_frame();
        return image;
    }
};

TEST_F(WidgetWindowTest, ImageTextOfDigitsShowsEachGlyphInItsPlace)
{
    ASSERT_TRUE(device_ok);
    image_text_t text(1, vector2_t{20, 60}, 1.0, 1.0f);
    text.set_prefix(10).set_number(1203);
    text.set_align(-1, 1).set_round(true);
    auto image = draw(text);
    ASSERT_FALSE(text.glyph_boxes().empty());
    // "+1203": the symbol at 20, the 1 pulled back by the pair to 32, then 48, 64, 80.
    const int centres[5] = {28, 40, 56, 72, 88};
    // Expected cells in drawing order, the symbol first; they index cell_colours.
    const int cells[5] = {10, 1, 2, 0, 3};
    for (int i = 0; i < 5; ++i) {
        // Row 52 is the middle of rows 44 to 59. The symbol (20 to 35) and the 1 (32 to 47) share
        // four columns, which the centres 28 and 40 avoid.
        const std::uint32_t got = pixel(image, centres[i], 52);
        EXPECT_TRUE(graphics_test::near_colour(got, cell_colours[cells[i]] & 0xFFFFFF, 8))
            << "glyph " << i << ": " << std::hex << got;
    }
    // Nothing above the pictures or beyond the last glyph.
    EXPECT_EQ(pixel(image, 40, 40), 0u);
    EXPECT_EQ(pixel(image, 100, 52), 0u);

    // Right-aligned at 200 with half the alpha: the last glyph ends at the anchor.
    text.set_align(1, 1).set_position(vector2_t{200, 60});
    // The last glyph, a 3, now covers columns 184 to 199 with its centre at 192. Its 0x808000 at
    // half strength over black is 0x404000.
    text.set_alpha(0.5);
    image = draw(text);
    const std::uint32_t last = pixel(image, 192, 52);
    EXPECT_TRUE(graphics_test::near_colour(last, 0x404000, 8)) << std::hex << last;
    EXPECT_EQ(pixel(image, 202, 52), 0u);
}

TEST_F(WidgetWindowTest, BoxesAndGaugesCoverTheirPixels)
{
    ASSERT_TRUE(device_ok);
    solid_gauge_t gauge(rect_t{10, 10, 110, 30}, dir_right, 0xFF00FF00, 1.0);
    // A quarter of the 100 pixel width is 25 columns, 10 to 34, so 35 is the first empty one. The
    // bottom edge is exclusive, which makes 29 the last filled row.
    gauge.set_value(0.25);
    auto image = draw(gauge);
    EXPECT_EQ(pixel(image, 10, 10), 0x00FF00u);
    EXPECT_EQ(pixel(image, 34, 29), 0x00FF00u);
    EXPECT_EQ(pixel(image, 35, 20), 0u);
    EXPECT_EQ(pixel(image, 9, 20), 0u);

    gradation_box_t band(rect_t{0, 0, 100, 40}, dir_down, 0xFF0000FF, 0xFFFF0000, 1.0, 20.0f);
    image = draw(band);
    // An exact match shows the blend has not begun at row 5: spread evenly over all 40 rows it
    // would already have added about 0x23 of red.
    EXPECT_EQ(pixel(image, 50, 5), 0x0000FFu);
    const std::uint32_t bottom = pixel(image, 50, 39);
    EXPECT_GT((bottom >> 16) & 0xFF, 0xE0u) << std::hex << bottom;
}

} // namespace
