// The camp's screens drawn on a real device with the demo data (tables, texts, pictures, fonts)
// and compared with their golden pictures (the shared tolerance; UPDATE_GOLDEN=1 rewrites them):
// the command menu with the belongings list, the status viewer's equip preview and an item's
// help card; the money viewer counting a change at fixed steps; the refinery's step menu with
// its price previewed in the money viewer, then the white flash of a refine at its peak; the
// shop's quantity window beside its stock list; and the build-up effect at fixed steps, after
// which the screen is as before; the shortcut registration menu with the shortcut panel beside
// it. A few pixels are checked as well, so a broken golden cannot
// hide a broken screen.
#include <windows.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "camp/core/buildup_effect.h"
#include "camp/core/camp_io.h"
#include "camp/core/facility.h"
#include "camp/core/solid_flash.h"
#include "camp/core/system.h"
#include "camp/menus/itemlike.h"
#include "camp/menus/shop.h"
#include "camp/menus/shortcuts.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/money_viewer.h"
#include "camp/viewers/status_viewer.h"
#include "data/file_loading.h"
#include "data/game_state.h"
#include "engine/graphic/device_link.h"
#include "engine/host/host.h"
#include "foundation/files/folders.h"
#include "graphics/font.h"
#include "graphics/texture.h"
#include "locale/language/localize_info.h"
#include "menus/toplevel/toplevel.h"
#include "tests/camp/camp_test_support.h"
#include "tests/support/d3d_window.h"
#include "tests/support/golden_picture.h"
#include "tests/support/test_paths.h"
#include "ui/legacy/main_frame.h"
#include "ui/legacy/menu_resources.h"
#include "ui/menu2/appearance.h"
#include "ui/menu2/menu2.h"
#include "ui/menu2/widgets.h"
#include "ui/ui_host.h"
#include "ui/widget/image_tables.h"

namespace {

constexpr UINT kWidth = 1280, kHeight = 720;

// Pictures by their path under the demo's bitmap folder ("battle\bt_icons16" too).
ui::texture_ref load_demo_picture(const wchar_t* path)
{
    std::wstring name(path);
    const std::size_t at = name.rfind(L"bmp\\");
    name = at == std::wstring::npos ? name.substr(name.find_last_of(L"\\/") + 1) : name.substr(at + 4);
    const std::size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos && dot > name.find_last_of(L"\\/") + 1)
        name.resize(dot);
    const std::wstring file = marovel::test::build_path(L"demo/bmp") + L"\\" + name + L".png";
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
        return nullptr;
    D3DTexture* t = nullptr;
    if (FAILED(D3D_LoadTexture(&t, file.c_str(), D3DLOAD_ALWAYS_NEW, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED)))
        return nullptr;
    return ui::adopt_texture(t);
}
bool demo_picture_exists(const wchar_t* path) { return bool(load_demo_picture(path)); }

tovel::data::item_t entry(std::int32_t id, std::int32_t owner, std::int32_t level)
{
    tovel::data::item_t e;
    e.id = id;
    e.info = tovel::tables::btUnit.find(id);
    e.flags = tovel::data::item_equipment | tovel::data::item_identified;
    e.owner = owner;
    e.level = level;
    return e;
}

tovel::data::item_t stack(std::int32_t id, std::int32_t count)
{
    tovel::data::item_t e;
    e.id = id;
    e.info = tovel::tables::btUnit.find(id);
    e.flags = tovel::data::item_identified;
    e.count = count;
    return e;
}

class CampScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        LanguageSources sources;
        sources.program_folder = marovel::test::build_path(L"demo") + L"\\";
        ResetLocalizeInfo(&sources);
        static HWND window = marovel::test::make_window(L"marovel_camp_screens", kWidth, kHeight);
        ready_ = marovel::test::open_device(window, kWidth, kHeight) && GdiplusInitialize();
    }
    void SetUp() override
    {
        if (!ready_)
            GTEST_SKIP() << "no device";
        static const bool folders = (RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial"), true);
        (void)folders;
        tovel::data::set_data_folder(marovel::test::build_path(L"demo/data"));
        tovel::data::reset_game_data();
        tovel::widget::image_table().reset();
        tovel::widget::install_item_icon_lookup();
        static MainFrameMetrics metrics{};
        static const bool loaded =
            LoadMainFrameFile(marovel::test::build_path(L"demo/data/mainFrame.dat").c_str(), metrics);
        ASSERT_TRUE(loaded) << "the demo data is not built";
        menu2::SetFrameMetricsForTests(&metrics);
        ui::reset_host();
        ui::host().screen_width = int(kWidth);
        ui::host().screen_height = int(kHeight);
        ui::host().visible_screen = RECT{0, 0, LONG(kWidth), LONG(kHeight)};
        ui::set_resource_hooks({load_demo_picture, demo_picture_exists, nullptr});
        tovel::host::record.screen_size = {int(kWidth), int(kHeight)};
        tovel::host::record.game_area = {0, 0, int(kWidth), int(kHeight)};
        tovel::graphic::set_current_device(D3D_GetDevice());
        menu2::CWidgets::GetInstance().ResetForTests();
        engine_test::reset_globals();
        Script::Vars().clear();
        tovel::camp::set_toolkit_menus(true);
        tovel::camp::set_sort_setting_reader([] { return 2; });

        const std::int32_t player = 0x10000001;
        tovel::data::set_signed_value(tovel::data::active_player_id, player);
        tovel::data::set_signed_value(tovel::data::money, 1500);
        auto& bag = tovel::data::bag().edit();
        bag.limit = 30;
        bag.entries = {entry(0x21000301, 0, 3),      entry(0x21000301, player, 0), entry(0x21000202, 0, 0),
                       entry(0x21000401, 0, 1),      stack(0x21000101, 3),        stack(0x21000102, 2),
                       entry(0x21000201, player, 2), stack(0x08000001, 40)};
    }
    void TearDown() override
    {
        if (!ready_)
            return;
        tovel::camp::release_camp();
        tovel::camp::reset_node_globals();
        tovel::camp::set_sort_setting_reader(nullptr);
        ResetToplevelForTests();
        menu2::CWidgets::GetInstance().ResetForTests();
        menu2::SetFrameMetricsForTests(nullptr);
        tovel::graphic::set_current_device(nullptr);
        ui::set_resource_hooks({});
        ui::reset_host();
        ReleaseAllFonts();
        tovel::data::reset_data_folder();
        tovel::data::reset_game_data();
        tovel::widget::image_table().reset();
        engine_test::reset_globals();
    }
    CProcess* camp_body() { return tovel::process::immediate::camp_owner().body; }
    // One frame: the camp steps and draws over a dark backdrop; the back buffer.
    std::vector<uint32_t> frame(double dt = 1.0 / 60.0, bool toplevel = false)
    {
        ++tovel::input::di_application().pollCount;
        menu2::CAdvancables::GetInstance().AdvanceAll(dt);
        IDirect3DDevice9Ex* d = D3D_GetDevice();
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
        d->BeginScene();
        if (CProcess* body = camp_body()) {
            body->Update(dt);
            if (CProcess* again = camp_body())
                again->Draw();
        }
        menu2::CWidgets::GetInstance().Draw();
        menu2::CWidgets::GetInstance().StepDrawGeneration();
        if (toplevel)
            tovel::camp::draw_toplevel_list();
        d->EndScene();
        std::vector<uint32_t> image = marovel::test::read_back_buffer(kWidth, kHeight);
        for (auto& p : image)
            p |= 0xFF000000u;
        return image;
    }
    uint32_t at(const std::vector<uint32_t>& image, int x, int y) const { return image[size_t(y) * kWidth + size_t(x)]; }
    void decide()
    {
        auto top = tovel::camp::focused_menu();
        ASSERT_TRUE(top);
        tovel::inputter::state_t state;
        state.accept_input = 1;
        const tovel::camp::menu_row_t* row = top->cursor_row();
        ASSERT_TRUE(row);
        top->decide(*row, row->value, state, false);
    }

    static bool ready_;
};
bool CampScreens::ready_ = false;

int red(uint32_t c) { return int((c >> 16) & 0xFF); }
int green(uint32_t c) { return int((c >> 8) & 0xFF); }
int blue(uint32_t c) { return int(c & 0xFF); }

} // namespace

TEST_F(CampScreens, CommandMenuWithTheBelongingsList)
{
    ASSERT_TRUE(tovel::camp::run_with_io(std::make_shared<tovel::camp::delivery_t>()));
    frame();
    // Delivery lists 49, 35 and 43: the belongings command is the second.
    tovel::camp::focused_menu()->move_cursor(1);
    decide();
    auto list = tovel::camp::focused_menu();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rows.size(), 10u) << "sort row, eight entries, back";
    list->set_cursor(1); // the mail +3 nobody wears: an equip preview
    frame();
    const std::vector<uint32_t> image = frame();
    marovel::test::expect_golden_picture(L"tests/camp/golden/pictures/belongings_list", image, kWidth, kHeight);
    // The status viewer's frame at the right and the list between it and the command menu.
    auto system = tovel::camp::current_system();
    ASSERT_TRUE(system->status_viewer);
    ASSERT_TRUE(system->balloon_viewer);
    EXPECT_TRUE(system->balloon_viewer->is_shown());
    EXPECT_NE(at(image, 1000, 250), at(image, 1000, 10)) << "nothing drawn where the status viewer stands";
    EXPECT_NE(at(image, 600, 620), at(image, 600, 710)) << "nothing drawn where the help card stands";
}

TEST_F(CampScreens, MoneyCountsAChange)
{
    ASSERT_TRUE(tovel::camp::run_with_io(std::make_shared<tovel::camp::storage_t>()));
    auto system = tovel::camp::current_system();
    ASSERT_TRUE(system->money_viewer);
    frame();
    system->money_viewer->set_amount(500);
    std::vector<uint32_t> image;
    for (int i = 0; i < 15; ++i)
        image = frame(1.0 / 60.0);
    EXPECT_EQ(system->money_viewer->shown_amount(), 1000);
    marovel::test::expect_golden_picture(L"tests/camp/golden/pictures/money_counting", image, kWidth, kHeight);
    for (int i = 0; i < 30; ++i)
        image = frame(1.0 / 60.0);
    EXPECT_EQ(system->money_viewer->shown_amount(), 500);
    marovel::test::expect_golden_picture(L"tests/camp/golden/pictures/money_counted", image, kWidth, kHeight);
    // The amount's letters: yellow in the money viewer's frame.
    bool lit = false;
    for (int x = 810; x < 1000 && !lit; ++x)
        for (int y = 62; y < 100 && !lit; ++y) {
            const uint32_t c = at(image, x, y);
            lit = red(c) > 180 && green(c) > 180 && blue(c) < 100;
        }
    EXPECT_TRUE(lit) << "no yellow amount";
}

TEST_F(CampScreens, RefineStepsWithTheirPriceThenTheFlash)
{
    // The demo's steps from +2 cost 1860, 1930, 2010 and 2090: enough for four, not five.
    tovel::data::set_signed_value(tovel::data::money, 9000);
    ASSERT_TRUE(tovel::camp::run_with_io(std::make_shared<tovel::camp::refinery_t>()));
    auto system = tovel::camp::current_system();
    ASSERT_TRUE(system->money_viewer);
    frame();
    decide(); // the refine command
    auto list = tovel::camp::focused_menu();
    ASSERT_TRUE(list);
    list->set_cursor(7); // the sword +2 the player wears (after the sort row)
    frame();
    decide();
    auto steps = tovel::camp::focused_menu();
    ASSERT_TRUE(steps && steps != list);
    ASSERT_EQ(steps->rows.size(), 5u) << "+4 to +1 and back";
    steps->set_cursor(1); // +3
    EXPECT_EQ(system->money_viewer->pending(), -5800);
    std::vector<uint32_t> image;
    for (int i = 0; i < 3; ++i)
        image = frame();
    marovel::test::expect_golden_picture(L"tests/camp/golden/pictures/refine_steps", image, kWidth, kHeight);
    EXPECT_NE(at(image, 1000, 80), at(image, 1000, 10)) << "nothing drawn where the money viewer stands";

    decide();
    EXPECT_EQ(tovel::camp::toplevel_draw_count(), 1u);
    image = frame(0.0, true);
    marovel::test::expect_golden_picture(L"tests/camp/golden/pictures/refine_flash", image, kWidth, kHeight);
    EXPECT_EQ(at(image, 640, 360) & 0xFFFFFFu, 0xFFFFFFu) << "the flash starts white";
    EXPECT_EQ(tovel::data::signed_value_at(tovel::data::money), 9000 - 5800);
}

TEST_F(CampScreens, QuantityWindowBesideTheStockList)
{
    auto shop = std::make_shared<tovel::camp::shop_t>(0);
    auto stock = tovel::camp::build_shop_stock({1}, 0);
    shop->stock = stock.stock;
    ASSERT_TRUE(tovel::camp::run_with_io(shop));
    frame();
    decide(); // the stock list (the shop's first command)
    auto list = std::dynamic_pointer_cast<tovel::camp::itemlike_menu_t>(tovel::camp::focused_menu());
    ASSERT_TRUE(list);
    list->set_cursor(1); // the healing potion, 50 a piece
    frame();
    decide();
    auto window = std::dynamic_pointer_cast<tovel::camp::sell_menu_t>(tovel::camp::focused_menu());
    ASSERT_TRUE(window);
    ASSERT_EQ(window->largest, 30) << "1500 money buys 30 potions; the bag has room for more";
    frame();
    const std::vector<uint32_t> image = frame();
    marovel::test::expect_golden_picture(L"tests/camp/golden/pictures/quantity_window", image, kWidth, kHeight);
    // The window stands right of the list, at its anchor.
    EXPECT_NE(at(image, window->anchor.x + 30, window->anchor.y + 12), at(image, window->anchor.x + 30, 700))
        << "nothing drawn where the quantity window stands";
    // The list and the status panel leave a strip of the background between their frames on the
    // row of the panel's first line, so the list covers none of its letters.
    auto system = tovel::camp::current_system();
    ASSERT_TRUE(system->status_viewer);
    const int list_right = int(list->x) + list->plugin->width();
    bool gap = false;
    for (int x = list_right; x < int(system->status_viewer->place.left) && !gap; ++x)
        gap = at(image, x, 140) == at(image, x, 10);
    EXPECT_TRUE(gap) << "the stock list runs into the status panel";
}

TEST_F(CampScreens, BuildupEffectRisesAndLeavesTheMenuAsItWas)
{
    ASSERT_TRUE(tovel::camp::run_with_io(std::make_shared<tovel::camp::barn_t>(nullptr)));
    auto system = tovel::camp::current_system();
    frame();
    const std::vector<uint32_t> before = frame();
    tovel::camp::play_buildup_effect(*system);
    ASSERT_TRUE(tovel::camp::camp_effects());
    std::vector<uint32_t> image;
    for (int i = 0; i < 12; ++i)
        image = frame(1.0 / 60.0);
    marovel::test::expect_golden_picture(L"tests/camp/golden/pictures/buildup_rising", image, kWidth, kHeight);
    EXPECT_GT(red(at(image, 1190, 640)), 200) << "no pillar near the lower right corner";
    for (int i = 0; i < 30; ++i)
        image = frame(1.0 / 60.0);
    marovel::test::expect_golden_picture(L"tests/camp/golden/pictures/buildup_glowing", image, kWidth, kHeight);
    // The layer runs its ten seconds, then leaves once no effect lives.
    for (int i = 0; i < 400 && tovel::camp::camp_effects(); ++i)
        image = frame(1.0 / 15.0);
    EXPECT_FALSE(tovel::camp::camp_effects());
    image = frame();
    // Where the pillars rose (the lower right corner) the screen is as before, within the shared
    // tolerance (the menu's cursor pulses, so only this corner is compared).
    std::size_t differing = 0;
    for (int y = 480; y < int(kHeight); ++y)
        for (int x = 1080; x < int(kWidth); ++x) {
            const uint32_t a = at(image, x, y), b = at(before, x, y);
            const bool close = std::abs(red(a) - red(b)) <= 8 && std::abs(green(a) - green(b)) <= 8 &&
                               std::abs(blue(a) - blue(b)) <= 8;
            differing += close ? 0 : 1;
        }
    EXPECT_EQ(differing, 0u) << "the corner is not drawn as before the effect";
}

TEST_F(CampScreens, RegistrationMenuWithTheShortcutPanel)
{
    tovel::camp::set_shortcut(1, {0x1000002C, 0});
    tovel::camp::set_shortcut(4, {0x21000201, 2});
    ASSERT_TRUE(tovel::camp::run_with_io(std::make_shared<tovel::camp::storage_t>()));
    frame();
    decide(); // the entrust list (the storage's first command)
    auto list = std::dynamic_pointer_cast<tovel::camp::itemlike_menu_t>(tovel::camp::focused_menu());
    ASSERT_TRUE(list);
    std::int32_t potion = -1;
    for (std::size_t i = 0; i < list->rows.size() && potion < 0; ++i)
        if (const auto* body = tovel::camp::row_value(list->rows[i].value); body && body->data)
            if (body->data->key().first == 0x21000101)
                potion = std::int32_t(i);
    ASSERT_GE(potion, 0) << "no potion row";
    list->set_cursor(potion);
    frame();
    // The shortcut input of slot index 2 (shown as 3) on the potion's row.
    tovel::inputter::state_t state;
    state.accept_input = 1;
    ASSERT_TRUE(list->on_shortcut(2, state));
    auto menu = std::dynamic_pointer_cast<tovel::camp::register_shortcut_menu_t>(tovel::camp::focused_menu());
    ASSERT_TRUE(menu);
    ASSERT_TRUE(menu->panel);
    frame();
    const std::vector<uint32_t> image = frame();
    marovel::test::expect_golden_picture(L"tests/camp/golden/pictures/shortcut_registration", image, kWidth, kHeight);
    // The panel's box stands at (611, 360), 260 wide and high; the menu at (243, 158).
    EXPECT_NE(at(image, 611 + 130, 360 + 200), at(image, 611 + 130, 710)) << "nothing drawn where the panel stands";
    EXPECT_NE(at(image, 243 + 20, 158 + 40), at(image, 243 + 20, 710)) << "nothing drawn where the menu stands";
}
