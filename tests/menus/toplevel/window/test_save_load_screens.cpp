// The save and load menus drawn on a real device with the demo pictures and fonts, compared with
// their golden pictures (99 % of the pixels within 8 in every channel; UPDATE_GOLDEN=1 rewrites
// them): the save menu on page 1, the load menu on "Auto", a card dragged over another page and
// over the bin, the delete question, the copy tool's message line, and at 1920 x 1080 the layout
// scaled by 1.5. The save times come through the date seam, so no picture depends on the locale
// or the clock. A few pixels are checked as well, so a broken golden cannot hide a broken menu.
#include "engine/graphic/device_link.h"
#include "engine/host/host.h"
#include "graphics/font.h"
#include "locale/language/localize_info.h"
#include "menus/save/save_menu_items.h"
#include "menus/save/thumbnails.h"
#include "menus/system_menus.h"
#include "menus/toplevel/messagebox.h"
#include "menus/toplevel/save_load_menu.h"
#include "menus/toplevel/system_menu.h"
#include "menus/toplevel/toplevel.h"
#include "script_scene/system_flags.h"
#include "tests/menus/save/save_fixture.h"
#include "tests/support/d3d_window.h"
#include "tests/support/golden_picture.h"
#include "tests/support/test_paths.h"
#include "tests/ui/window/toolkit_window.h"
#include "ui/legacy/main_frame.h"
#include "ui/menu2/appearance.h"
#include "ui/menu2/font_style.h"
#include "ui/menu2/menu2.h"
#include "ui/menu2/widgets.h"
#include "ui/ui_host.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr UINT kBackWidth = 1920, kBackHeight = 1080;
// Slot 1's caption, wider than the place its card leaves it beside the thumbnail.
constexpr const wchar_t* kWideCaption = L"A caption far too wide for the space its card leaves it beside the picture";

// A 24-bit (or 8-bit grey-ramp) BMP of a plain colour with a lighter band, bottom-up rows.
std::vector<uint8_t> make_bmp(int width, int height, uint32_t colour, int bits)
{
    const int row = ((width * bits / 8) + 3) & ~3;
    const int palette = bits == 8 ? 256 * 4 : 0;
    const int offset = 54 + palette;
    std::vector<uint8_t> b(size_t(offset + row * height), 0);
    auto put = [&b](size_t at, uint32_t v, int n) {
        for (int k = 0; k < n; ++k)
            b[at + size_t(k)] = uint8_t(v >> (8 * k));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, uint32_t(b.size()), 4);
    put(10, uint32_t(offset), 4);
    put(14, 40, 4);
    put(18, uint32_t(width), 4);
    put(22, uint32_t(height), 4);
    put(26, 1, 2);
    put(28, uint32_t(bits), 2);
    put(34, uint32_t(row * height), 4);
    if (bits == 8) {
        put(46, 256, 4);
        for (int i = 0; i < 256; ++i)
            put(54 + size_t(i) * 4, uint32_t(i) | uint32_t(i) << 8 | uint32_t(i / 2) << 16, 4);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool band = (y / 20) % 2 == 0 && x > width / 3;
            const size_t at = size_t(offset + y * row);
            if (bits == 8) {
                b[at + size_t(x)] = uint8_t(band ? 220 : (x * 255 / width));
            } else {
                const uint32_t c = band ? (colour | 0x404040u) : colour;
                put(at + size_t(x) * 3, c & 0xFFFFFF, 3);
            }
        }
    return b;
}

std::wstring fixed_time(uint64_t time) { return L"2026/12/" + std::to_wstring(10 + time % 10) + L" 12:34"; }

POINT g_pointer{-10000, -10000};
bool g_button = false;

class SaveLoadScreens : public ::testing::Test, protected save_test::save_folder_t {
protected:
    static void SetUpTestSuite()
    {
        // The demo's language documents choose the fonts, as beside the game program.
        LanguageSources sources;
        sources.program_folder = marovel::test::build_path(L"demo") + L"\\";
        ResetLocalizeInfo(&sources);
        static HWND window = marovel::test::make_window(L"marovel_save_load_screens", kBackWidth, kBackHeight);
        ready_ = marovel::test::open_device(window, kBackWidth, kBackHeight) && GdiplusInitialize();
    }
    void SetUp() override
    {
        if (!ready_)
            GTEST_SKIP() << "no device";
        set_up(L"save_load_screens");
        Script::Initialize();
        ResetSystemFlags();
        SystemFlag(kSaveEnable) = 1;
        SystemFlag(kLoadEnable) = 1;
        ui_window_test::picture_folder() = marovel::test::build_path(L"demo/bmp");
        ui::set_resource_hooks({ui_window_test::load_from_folder, ui_window_test::exists_in_folder, nullptr});
        static MainFrameMetrics metrics{};
        static const bool loaded =
            LoadMainFrameFile(marovel::test::build_path(L"demo/data/mainFrame.dat").c_str(), metrics);
        ASSERT_TRUE(loaded) << "the demo data is not built";
        menu2::SetFrameMetricsForTests(&metrics);
        tovel::graphic::set_current_device(D3D_GetDevice());
        menu2::CWidgets::GetInstance().ResetForTests();
        SetSaveMenuTimeTextForTests(fixed_time);
        toplevel_host_t host;
        host.play_sound = [](const wchar_t*) {};
        InstallToplevelHost(host);
        set_screen(1280, 720);
        g_pointer = POINT{-10000, -10000};
        g_button = false;
        SetMessageBoxKeySource([](int key) { return key == VK_LBUTTON && g_button; });
        ui::host().pointer_position = [](POINT& out) {
            out = g_pointer;
            return g_pointer.x > -10000;
        };
        fill_slots();
    }
    void TearDown() override
    {
        if (!ready_)
            return;
        ResetToplevelForTests();
        SetMessageBoxKeySource(nullptr);
        menu2::CWidgets::GetInstance().ResetForTests();
        SetSaveMenuTimeTextForTests(nullptr);
        menu2::SetFrameMetricsForTests(nullptr);
        tovel::graphic::set_current_device(nullptr);
        ui::set_resource_hooks({});
        ui::reset_host();
        ReleaseAllFonts();
        tovel::host::record.screen_size = {1280, 720};
        tovel::host::record.game_area = {0, 0, 1280, 720};
        ResetSystemFlags();
        tear_down();
    }
    void set_screen(int width, int height)
    {
        width_ = UINT(width);
        height_ = UINT(height);
        tovel::host::record.screen_size = {width, height};
        tovel::host::record.game_area = {0, 0, width, height};
        ui::host().screen_width = width;
        ui::host().screen_height = height;
        ui::host().visible_screen = RECT{0, 0, width, height};
    }
    void save(int slot, const wchar_t* caption)
    {
        const int kind = slot == kInterruptSlot ? 1 : 0;
        ASSERT_EQ(SaveGame(caption, "here", false, false, kind), 0);
        ASSERT_EQ(SaveGameData(kSaveIdBase + slot, true), 0) << slot;
    }
    void thumbnail(int slot, const wchar_t* caption, int width, int height, uint32_t colour, int bits, bool mosaic)
    {
        const std::vector<uint8_t> bmp = make_bmp(width, height, colour, bits);
        ASSERT_TRUE(WriteThumbnailFile(SaveSlotFilePath(slot, L".bmp"), slot, caption, bmp.data(), bmp.size(), mosaic));
    }
    // Page 1 full of saves of every kind of thumbnail, a few on other pages, autosaves and the
    // interrupt save; the newest normal save is slot 4.
    void fill_slots()
    {
        save(0, L"Quick save");
        thumbnail(0, L"At the gate", 320, 180, 0x305070, 24, false);
        save(1, kWideCaption);
        thumbnail(1, kWideCaption, 320, 180, 0x703050, 24, false);
        save(2, L"Mosaic");
        thumbnail(2, L"{Ruby/rubi} text [b]with tags[/b]\r\nand a break", 160, 90, 0x507030, 24, true);
        save(5, L"Four by three");
        thumbnail(5, L"A 4:3 picture", 320, 240, 0x605020, 24, false);
        save(6, L"Eight bits");
        thumbnail(6, L"Grey ramp", 320, 180, 0, 8, false);
        save(7, L"No thumbnail");
        save(23, L"Page three");
        thumbnail(23, L"Third page", 320, 180, 0x205060, 24, false);
        for (int ring = 0; ring < 3; ++ring) {
            ASSERT_EQ(SaveGame(L"Autosave", nullptr, true, false, 0), 0);
        }
        save(kInterruptSlot, L"Suspended");
        save(4, L"Newest");
        thumbnail(4, L"The crossroads", 320, 180, 0x406080, 24, false);
    }
    // A scene of coloured bands in the back buffer, as the frozen picture under the menus.
    void paint_scene()
    {
        IDirect3DDevice9Ex* d = D3D_GetDevice();
        const D3DCOLOR bands[4] = {0xFF305078, 0xFF6A4A30, 0xFF2E6A3A, 0xFF703048};
        for (LONG i = 0; i < 4; ++i) {
            const D3DRECT r{i * LONG(width_) / 4, 0, (i + 1) * LONG(width_) / 4, LONG(height_)};
            d->Clear(1, &r, D3DCLEAR_TARGET, bands[i], 1.0f, 0);
        }
        const D3DRECT box{LONG(width_) / 3, LONG(height_) / 3, LONG(width_) * 2 / 3, LONG(height_) * 2 / 3};
        d->Clear(1, &box, D3DCLEAR_TARGET, 0xFFE0E0C0, 1.0f, 0);
    }
    // One frame drawn: a dark backdrop (or the layer's blurred still) and every widget; the
    // shown part of the back buffer.
    std::vector<uint32_t> frame()
    {
        menu2::CAdvancables::GetInstance().AdvanceAll(1.0 / 60.0);
        IDirect3DDevice9Ex* d = D3D_GetDevice();
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
        d->BeginScene();
        if (backdrop_)
            if (std::shared_ptr<toplevel_t> process = FindSystemMenuProcess())
                process->Draw();
        menu2::CWidgets::GetInstance().Draw();
        menu2::CWidgets::GetInstance().StepDrawGeneration();
        d->EndScene();
        const std::vector<uint32_t> all = marovel::test::read_back_buffer(kBackWidth, kBackHeight);
        std::vector<uint32_t> shown(size_t(width_) * height_);
        for (UINT y = 0; y < height_; ++y)
            for (UINT x = 0; x < width_; ++x)
                shown[size_t(y) * width_ + x] = all[size_t(y) * kBackWidth + x] | 0xFF000000u;
        return shown;
    }
    // Draws twice (the grids measure on their first frame) and compares with the golden.
    std::vector<uint32_t> check_golden(const wchar_t* name)
    {
        frame();
        const std::vector<uint32_t> image = frame();
        marovel::test::expect_golden_picture(std::wstring(L"tests/menus/toplevel/golden/") + name, image, width_, height_);
        return image;
    }
    uint32_t at(const std::vector<uint32_t>& image, int x, int y) const { return image[size_t(y) * width_ + size_t(x)]; }
    save_load_menu_t* menu() const
    {
        const auto& menus = toplevel_menus();
        return menus.empty() ? nullptr : dynamic_cast<save_load_menu_t*>(menus.front().get());
    }

    static bool ready_;
    UINT width_ = 1280, height_ = 720;
    bool backdrop_ = false;
};
bool SaveLoadScreens::ready_ = false;

int red(uint32_t c) { return int((c >> 16) & 0xFF); }
int green(uint32_t c) { return int((c >> 8) & 0xFF); }
int blue(uint32_t c) { return int(c & 0xFF); }

TEST_F(SaveLoadScreens, SaveMenuOnPageOne)
{
    ASSERT_TRUE(open_save_menu(true, true));
    ASSERT_EQ(menu()->current_page(), 0);
    const std::vector<uint32_t> image = check_golden(L"save_menu_page1");
    // Slot 5's card: right column, first row; its 4:3 thumbnail is drawn 16:9 in the box at
    // (255 + 450 + 276, 115 + 8), 166 x 94.
    const uint32_t thumb = at(image, 255 + 450 + 276 + 20, 115 + 8 + 60);
    EXPECT_GT(red(thumb), blue(thumb)) << "the brown 4:3 picture";
    // The newest card (slot 4, left column, last row) carries the "new" mark: red.
    const uint32_t mark = at(image, 255 + 8 + 20, 115 + 4 * 110 + 8 + 94 - 10);
    EXPECT_GT(red(mark), 150);
}

TEST_F(SaveLoadScreens, LoadMenuOnAuto)
{
    ASSERT_TRUE(open_load_menu(true));
    menu()->show_page(10);
    const std::vector<uint32_t> image = check_golden(L"load_menu_auto");
    EXPECT_EQ(menu()->tabs, 12);
}

TEST_F(SaveLoadScreens, CardDraggedOverAnotherPageAndOverTheBin)
{
    ASSERT_TRUE(open_save_menu(true, true));
    frame();
    g_pointer = POINT{300, 160};
    g_button = true;
    frame();
    ASSERT_TRUE(menu()->begin_drag(2));
    menu()->show_page(2);
    g_pointer = POINT{700, 420};
    check_golden(L"drag_over_page3");
    const bin_rect_t bin = menu()->bin();
    ASSERT_GT(bin.right, bin.left) << "the bin picture is there";
    g_pointer = POINT{(bin.left + bin.right) / 2, (bin.top + bin.bottom) / 2};
    check_golden(L"drag_over_bin");
    EXPECT_TRUE(menu()->over_bin());
}

TEST_F(SaveLoadScreens, DeleteQuestion)
{
    ASSERT_TRUE(open_save_menu(true, true));
    menu()->choose_tool(kToolDelete);
    menu()->choose_slot(6);
    ASSERT_TRUE(is_messagebox_open());
    check_golden(L"delete_question");
}

TEST_F(SaveLoadScreens, CopyToolMessageLine)
{
    ASSERT_TRUE(open_save_menu(true, true));
    menu()->choose_tool(kToolCopySource);
    menu()->choose_slot(4);
    const std::vector<uint32_t> image = check_golden(L"copy_tool_message");
    EXPECT_EQ(menu()->message_text(), L"Please select a destination for copying.");
    // The message line: pale cyan letters centred on x 704 at the top.
    bool lit = false;
    for (int x = 560; x < 850 && !lit; ++x)
        for (int y = 16; y < 16 + 28 && !lit; ++y) {
            const uint32_t c = at(image, x, y);
            lit = red(c) > 180 && green(c) > 220 && blue(c) > 220;
        }
    EXPECT_TRUE(lit) << "no message line";
}

TEST_F(SaveLoadScreens, LayoutScaledByOneAndAHalf)
{
    set_screen(1920, 1080);
    ASSERT_TRUE(open_save_menu(true, true));
    EXPECT_EQ(menu()->card_w, 675);
    EXPECT_EQ(menu()->grid_x, 382);
    check_golden(L"save_menu_1920");
}

// A thumbnail caption too wide for its place is cut at its end, with no ellipsis and no second
// line, to the longest beginning whose width in the card's caption font reaches no further than
// the thumbnail's left edge; at both scales.
TEST_F(SaveLoadScreens, AThumbnailCaptionTooWideIsCutWhereTheThumbnailBegins)
{
    for (const POINT screen : {POINT{1280, 720}, POINT{1920, 1080}}) {
        SCOPED_TRACE(screen.x);
        ResetToplevelForTests();
        menu2::CWidgets::GetInstance().ResetForTests();
        set_screen(int(screen.x), int(screen.y));
        ASSERT_TRUE(open_save_menu(true, true));
        frame();
        save_load_menu_t* m = menu();
        ASSERT_NE(m, nullptr);
        const save_card_t* card = m->card(1);
        ASSERT_NE(card, nullptr);
        const std::wstring caption = card->texts[kCardCaption].text;
        const std::wstring whole = kWideCaption;
        menu2::shared_font_request_t request;
        request.height = m->card_fonts[kCardCaption];
        request.role = 8;
        request.bold = false;
        request.second_style = true;
        const std::shared_ptr<menu2::font_style_t> font = menu2::CreateSharedFont(request);
        ASSERT_NE(font, nullptr);
        const auto width = [&](const std::wstring& t) { return int(font->measure(t.c_str(), -1, 0).cx); };
        ASSERT_GT(width(whole), m->caption_allowance) << "the caption fits: nothing to cut";
        ASSERT_FALSE(caption.empty());
        EXPECT_LT(caption.size(), whole.size());
        EXPECT_EQ(whole.compare(0, caption.size(), caption), 0) << "not the caption's beginning: " << std::string(caption.begin(), caption.end());
        EXPECT_EQ(caption.find(L'\n'), std::wstring::npos);
        const float thumbnail_left = float(m->card_w - m->thumb_w - m->margin);
        EXPECT_LE(card->texts[kCardCaption].x + float(width(caption)), thumbnail_left) << "the caption runs under the thumbnail";
        EXPECT_GT(width(whole.substr(0, caption.size() + 1)), m->caption_allowance) << "cut shorter than the place allows";
        ResetToplevelForTests();
    }
}

// The system menu over a frozen, blurred scene in both screen modes: row 3 offers the other mode.
TEST_F(SaveLoadScreens, SystemMenuInBothScreenModes)
{
    SystemFlag(kRestartEnable) = 1;
    backdrop_ = true;
    for (const bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "windowed" : "full screen");
        toplevel_host_t host;
        host.play_sound = [](const wchar_t*) {};
        host.windowed = windowed ? +[] { return true; } : +[] { return false; };
        InstallToplevelHost(host);
        paint_scene();
        ASSERT_TRUE(open_system_menu());
        ASSERT_TRUE(FindSystemMenuProcess()->has_backdrop());
        const std::vector<uint32_t> image = check_golden(windowed ? L"system_menu_windowed" : L"system_menu_full_screen");
        menu2::CMenu2* grid = toplevel_menus().front()->grid();
        EXPECT_EQ(grid->GetItem({0, 2})->text,
                  windowed ? L"To Fullscreen Mode" : L"To Window Mode");
        // The scene beneath is darkened: the light box in the middle shows at most at half strength.
        const uint32_t under = at(image, int(width_) / 3 + 20, int(height_) / 3 + 20);
        EXPECT_LT(green(under), 0xE0 / 2 + 16);
        close_all_toplevel_menus();
    }
}

// A layer that opens after its scene's frame was presented, when the back buffer holds nothing
// defined (here cleared to black, as Wine leaves a discarded one), freezes the picture the frame
// step kept of that frame: the scene shows darkened under the menu, not black.
TEST_F(SaveLoadScreens, SystemMenuFreezesTheKeptFrameOverAPresentedBackBuffer)
{
    backdrop_ = true;
    paint_scene();
    KeepFrameForToplevelBackdrop();
    D3D_GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_TRUE(open_system_menu());
    ASSERT_TRUE(FindSystemMenuProcess()->has_backdrop());
    frame();
    const std::vector<uint32_t> image = frame();
    const uint32_t under = at(image, int(width_) / 3 + 20, int(height_) / 3 + 20);
    EXPECT_GT(green(under), 0x40) << std::hex << under;
    EXPECT_LT(green(under), 0xE0 / 2 + 16) << std::hex << under;
    // The first band, darkened, at the left edge below the menu.
    const uint32_t band = at(image, 8, int(height_) - 8);
    EXPECT_GT(blue(band), 0x20) << std::hex << band;
    close_all_toplevel_menus();
}

// A layer opened again, over another scene, draws its still into the render target the layer
// closed before left: the still is of the new scene, none of the old one shows.
TEST_F(SaveLoadScreens, LayerOpenedAgainFreezesTheSceneItOpensOver)
{
    backdrop_ = true;
    paint_scene();
    ASSERT_TRUE(open_system_menu());
    ASSERT_TRUE(FindSystemMenuProcess()->has_backdrop());
    close_all_toplevel_menus();
    D3D_GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF20C020, 1.0f, 0);
    ASSERT_TRUE(open_system_menu());
    ASSERT_TRUE(FindSystemMenuProcess()->has_backdrop());
    frame();
    const std::vector<uint32_t> image = frame();
    // The light box and the first band are gone: the plain green scene, darkened, shows there.
    for (const POINT p : {POINT{LONG(width_) / 3 + 20, LONG(height_) / 3 + 20}, POINT{8, LONG(height_) - 8}}) {
        const uint32_t c = at(image, int(p.x), int(p.y));
        EXPECT_GT(green(c), 0x30) << std::hex << c;
        EXPECT_LT(red(c), 0x30) << std::hex << c;
        EXPECT_LT(blue(c), 0x30) << std::hex << c;
    }
    close_all_toplevel_menus();
}

} // namespace
