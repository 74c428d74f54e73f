// The toolkit on a real device: a six-row list menu with a hover balloon over the blurred
// backdrop, read back at the frame corners, the selected row and the balloon's tail; the
// backdrop's own drawing and its texture sizes.
#include <windows.h>
#include <d3d9.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/graphic/device_link.h"
#include "foundation/files/folders.h"
#include "graphics/font.h"
#include "graphics/texture.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"
#include "tests/ui/window/toolkit_window.h"
#include "ui/legacy/balloon.h"
#include "ui/legacy/menu.h"
#include "ui/menu2/bokeh.h"
#include "ui/menu2/widgets.h"
#include "ui/ui_host.h"

using graphics_test::kHeight;
using graphics_test::kWidth;

namespace {

using ui_window_test::exists_in_folder;
using ui_window_test::load_from_folder;

// One flat colour per frame piece lets a single pixel tell which piece was drawn there: blue
// background, green sides, yellow top and bottom, red corners. The background blue is only 0x80,
// which leaves room for the highlight to raise it.
std::uint32_t red(UINT, UINT) { return 0xFFC00000; }
std::uint32_t green(UINT, UINT) { return 0xFF00C000; }
std::uint32_t yellow(UINT, UINT) { return 0xFFC0C000; }
std::uint32_t blue(UINT, UINT) { return 0xFF000080; }
std::uint32_t white(UINT, UINT) { return 0xFFFFFFFF; }
// Nine-slice cells of 8 pixels in light grey; the tail column (x 24..31, y 0..15) in magenta.
std::uint32_t balloon_picture(UINT x, UINT y)
{
    // The tail column is decided first, so (28, 20) is transparent although (10, 20) is grey. The
    // eight rows below the 24 x 24 body are transparent too.
    if (x >= 24)
        return y < 16 ? 0xFFFF00FF : 0;
    return y < 24 ? 0xFFE0E0E0 : 0;
}

// The toolkit keeps its menus, balloons, host settings and hooks in global state. SetUp points
// that state at this test's device and pictures, and TearDown empties it again before the base
// fixture's own teardown, so that nothing carries over into the next test.
class ToolkitWindowTest : public graphics_test::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        if (!device_ok)
            return;
        static const bool folders = (RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial"), true);
        (void)folders;
        // This has to be a reference: the assignment below changes the folder that
        // load_from_folder reads, where a copy would leave the hooks looking elsewhere.
        std::wstring& g_folder = ui_window_test::picture_folder();
        g_folder = marovel::test::scratch_folder(L"ui_window");
        using graphics_test::write_picture;
        write_picture(g_folder, L"frame0.png", GUID_ContainerFormatPng, 64, 64, blue);
        write_picture(g_folder, L"frame1.png", GUID_ContainerFormatPng, 16, 16, green);
        write_picture(g_folder, L"frame2.png", GUID_ContainerFormatPng, 16, 16, yellow);
        write_picture(g_folder, L"frame3.png", GUID_ContainerFormatPng, 16, 16, red);
        write_picture(g_folder, L"frame4.png", GUID_ContainerFormatPng, 32, 32, white);
        write_picture(g_folder, L"balloon.png", GUID_ContainerFormatPng, 32, 32, balloon_picture);
        CMenu::ResetAll();
        // Comes before the host fields are filled in, since a reset after them would discard the
        // values.
        ui::reset_host();
        ui::host().screen_width = int(kWidth);
        ui::host().screen_height = int(kHeight);
        ui::host().visible_screen = RECT{0, 0, LONG(kWidth), LONG(kHeight)};
        // With no delay the balloon appears in the first frame, which is all the menu test draws.
        ui::host().balloon_time = 0;
        ui::host().input_present = [] { return true; };
        ui::set_resource_hooks({load_from_folder, exists_in_folder, nullptr});
        tovel::graphic::set_current_device(device());
        D3DFontDesc font{};
        font.logfont.lfHeight = 12;
        font.logfont.lfWeight = FW_NORMAL;
        wcscpy(font.logfont.lfFaceName, L"Arial");
        font.flags = D3DFONT_ASCII_PAGE | D3DFONT_PROPORTIONAL;
        CMenu::SetDefaultFont(font);
        // The scratch folder has no frame.png, only frame0.png to frame4.png; the name given here
        // is the stem of those pieces.
        CMenu::SetDefaultFrame(L"frame.png");
    }
    void TearDown() override
    {
        CMenu::ResetAll();
        // The loop ends because each deletion takes its balloon out of the list; the list is read
        // anew on each pass rather than iterated while it shrinks.
        while (!BalloonList().empty())
            DeleteBalloon(BalloonList().back());
        menu2::CWidgets::GetInstance().ResetForTests();
        tovel::graphic::set_current_device(nullptr);
        ui::set_resource_hooks({});
        ui::reset_host();
        ReleaseAllFonts();
        DeviceTest::TearDown();
    }
    // One frame of the shell's toolkit part over a white picture.
    std::vector<std::uint32_t> frame(double dt)
    {
        // Time moves on before anything is drawn, so the returned picture shows the state after
        // dt, not before it.
        CMenu::UpdateAll(dt);
        menu2::CWidgets::GetInstance().Advance(dt);
        ClearBalloonDrawnMarks();
        begin_frame(0xFFFFFFFF);
        CMenu::DrawAll();
        menu2::CWidgets::GetInstance().Draw();
        menu2::CWidgets::GetInstance().StepDrawGeneration();
        // Balloons come last so that they lie over the menus and widgets; the read-back follows,
        // while the frame is still open.
        DrawAllBalloons();
        auto image = read_back();
        end_frame();
        return image;
    }
};

TEST_F(ToolkitWindowTest, SixRowMenuWithHoverBalloonOverTheBackdrop)
{
    ASSERT_TRUE(device_ok);
    // Rows of 15 pixels: the frame pieces are drawn at half their size (insets of 8 become 4).
    CMenu* m = CMenu::Create(new CMenu, 10, 15, nullptr, 0, MENU_NO_GUARD | MENU_BACKDROP | MENU_NO_ARROWS | MENU_NO_THUMB);
    ASSERT_NE(m, nullptr);
    // Only row 3 has a balloon, and it is the row selected below, so exactly one balloon is
    // expected.
    for (int i = 0; i < 6; ++i) {
        CMenuItem item;
        item.text = L"row";
        item.colour = 0xFFFFFFFF;
        if (i == 3)
            item.balloon = L"tip";
        m->AddItem(item);
    }
    m->x = 60;
    m->width = 120;
    // Follows the items, position and width, since the content rectangle checked below is worked
    // out from them.
    m->Layout();
    m->SetActive();
    m->selection = 3;
    // A quarter turn of the highlight's pulse: full strength.
    auto image = frame(std::acos(-1.0) / 4);
    ASSERT_EQ(BalloonList().size(), 1u) << "the selected row's balloon shows at once with no delay";

    const RECT c = m->content_rect;
    EXPECT_EQ(c.left, 60);
    EXPECT_EQ(c.top, 10);
    // The border lies outside the content rectangle, so the probes two pixels beyond its edges
    // fall on the border pieces.
    EXPECT_EQ(m->left_inset, 8);
    auto px = [&](int x, int y) { return pixel(image, x, y); };
    // Corners are red, the side edges green, the edges above and below yellow.
    EXPECT_TRUE(graphics_test::near_colour(px(c.left - 2, c.top - 2), 0xC00000, 8)) << std::hex << px(c.left - 2, c.top - 2);
    EXPECT_TRUE(graphics_test::near_colour(px(c.right + 2, c.bottom + 2), 0xC00000, 8));
    EXPECT_TRUE(graphics_test::near_colour(px(c.left - 2, c.top + 40), 0x00C000, 8));
    EXPECT_TRUE(graphics_test::near_colour(px(c.left + 100, c.top - 2), 0xC0C000, 8));
    // The selected row is lit by the blue highlight; the others show the background.
    const std::uint32_t selected = px(c.right - 3, c.top + 3 * 15 + 7);
    // The middle of row n is top + n * 15 + 7: with the top at 10, row 3 is read at y = 62 and row
    // 1 at y = 32. Three pixels in from the right edge keeps clear of the short text.
    const std::uint32_t plain = px(c.right - 3, c.top + 1 * 15 + 7);
    EXPECT_TRUE(graphics_test::near_colour(plain, 0x000080, 8)) << std::hex << plain;
    // Only the blue channels are compared, because the highlight adds to the background's 0x80 and
    // its exact strength is not fixed here.
    EXPECT_GT(selected & 0xFF, plain & 0xFF) << std::hex << selected;
    // The balloon's tail points down at the selected row's top edge.
    const CBalloon* b = BalloonList()[0];
    // The tail hangs below the balloon's body, so its colour is looked for two pixels under the
    // bottom edge, in the anchor's column.
    const int tail_x = b->anchor_x, tail_y = b->rect.bottom + 2;
    EXPECT_LE(b->rect.bottom, b->anchor_y);
    EXPECT_TRUE(graphics_test::near_colour(px(tail_x, tail_y), 0xFF00FF, 8)) << std::hex << px(tail_x, tail_y);
    EXPECT_TRUE(graphics_test::near_colour(px(b->rect.left + 10, b->rect.top + 4), 0xE0E0E0, 8));
    EXPECT_TRUE(m->flags & MENU_BACKDROP_USED);
}

TEST_F(ToolkitWindowTest, BackdropDarkensAndBlursOnlyInsideItsRectangle)
{
    ASSERT_TRUE(device_ok);
    menu2::bokeh_t bokeh;
    begin_frame(0xFFFFFFFF);
    IDirect3DDevice9Ex* d = device();
    // Black from x = 100 on, white to the left. The backdrop rectangle spans 20 to 200 and so
    // covers both sides of the edge.
    D3DRECT black{100, 0, 256, 128};
    d->Clear(1, &black, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    EXPECT_TRUE(bokeh.draw(RECT{20, 20, 200, 100}, 1.0f));
    auto image = read_back();
    end_frame();
    // Sixty pixels from the black half, this spot shows the darkening alone. The two bounds demand
    // less than white but still clearly light.
    const std::uint32_t inside_white = pixel(image, 40, 60) & 0xFF;
    EXPECT_LT(inside_white, 0xF8u) << "darkened";
    EXPECT_GT(inside_white, 0x90u);
    EXPECT_EQ(pixel(image, 10, 10), 0xFFFFFFu) << "outside the rectangle nothing changes";
    // Column 99 is the last white one, so only blurring can make it darker than the spot at 40.
    const std::uint32_t edge = pixel(image, 99, 60) & 0xFF;
    EXPECT_LT(edge, inside_white) << "the black half bleeds across the edge";
    EXPECT_FALSE(bokeh.draw(RECT{300, 300, 400, 400}, 1.0f)) << "off the screen";
    EXPECT_FALSE(bokeh.draw(RECT{20, 20, 21, 21}, 1.0f)) << "thinner than two pixels";
}

// Whatever a previous draw left in texture stage 0, the backdrop is the copy darkened by its grey
// tap and blurred by its lighter ones, never the plain copy.
TEST_F(ToolkitWindowTest, BackdropDarkensWhateverStageZeroWasLeftDoing)
{
    ASSERT_TRUE(device_ok);
    // Each case is a state of stage 0 that an earlier draw could leave behind; the name goes into
    // the failure messages to tell the cases apart.
    struct left_t {
        const char* name;
        DWORD colour_op, colour_arg, alpha_op, alpha_arg;
    } cases[] = {
        {"the texture's colour and alpha alone", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE},
        {"the vertex colour alone", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE},
        {"stage 0 disabled", D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTOP_DISABLE, D3DTA_TEXTURE},
    };
    for (const left_t& c : cases) {
        menu2::bokeh_t bokeh;
        begin_frame(0xFFFFFFFF);
        IDirect3DDevice9Ex* d = device();
        D3DRECT black{100, 0, 256, 128};
        d->Clear(1, &black, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        // Set after the clear and right before the draw, so that this is the state the backdrop
        // finds.
        d->SetTextureStageState(0, D3DTSS_COLOROP, c.colour_op);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, c.colour_arg);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alpha_op);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alpha_arg);
        EXPECT_TRUE(bokeh.draw(RECT{20, 20, 200, 100}, 1.0f)) << c.name;
        DWORD after = 0;
        d->GetTextureStageState(0, D3DTSS_COLOROP, &after);
        EXPECT_EQ(after, c.colour_op) << c.name << ": stage 0 is restored";
        auto image = read_back();
        // Device state outlasts the frame, so stage 0 is given ordinary texturing again before the
        // next case or test draws.
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        end_frame();
        const std::uint32_t inside_white = pixel(image, 40, 60) & 0xFF;
        EXPECT_LT(inside_white, 0xF8u) << c.name << ": darkened";
        EXPECT_GT(inside_white, 0x90u) << c.name;
        const std::uint32_t inside_black = pixel(image, 150, 60) & 0xFF;
        EXPECT_LT(inside_black, 0x10u) << c.name << ": black stays black";
        // The edge must lie strictly between the two halves. A plain copy would fail, as column 99
        // would then equal the white at 40.
        const std::uint32_t edge = pixel(image, 99, 60) & 0xFF;
        EXPECT_LT(edge, inside_white) << c.name << ": the black half bleeds across the edge";
        EXPECT_GT(edge, inside_black) << c.name << ": the white half bleeds across the edge";
    }
}

TEST_F(ToolkitWindowTest, BackdropTextureIsMadeAgainAfterAReset)
{
    ASSERT_TRUE(device_ok);
    // The same object draws before and after the reset, which shows that it recovers without being
    // constructed again.
    menu2::bokeh_t bokeh;
    begin_frame();
    EXPECT_TRUE(bokeh.draw(RECT{0, 0, 200, 100}, 0.5f));
    end_frame();
    // Fetched after the first draw, so that the texture already exists. The pointer is kept to
    // watch the same shared object lose its texture and regain it.
    auto shared = menu2::bokeh_shared();
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(shared->texture, nullptr);
    EXPECT_EQ(shared->texture->tex_width, 512u);
    // The reset callback is called directly, with the shared object as its context, so the device
    // itself is not reset. It must drop the texture and leave null, and the next draw then makes a
    // new one.
    menu2::bokeh_t::shared_t::on_reset(0, 0, shared.get());
    EXPECT_EQ(shared->texture, nullptr);
    begin_frame();
    EXPECT_TRUE(bokeh.draw(RECT{0, 0, 200, 100}, 0.5f));
    end_frame();
    EXPECT_NE(shared->texture, nullptr);
}

} // namespace
