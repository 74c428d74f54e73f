// The demo's title screen and staff roll on a real device, held to golden pictures (the shared
// tolerance of tests/support/golden_picture.h): the top screen with "New Game" hovered (glow) and
// "Gallery" pressed; the gallery's first page with its seen entry hovered (glow and balloon) and
// the next-page button pressed; the gallery's second page; the staff roll at three music times
// and during its fade.
#include "engine/host/host.h"
#include "engine/process/process.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "foundation/settings/registry_settings.h"
#include "foundation/settings/registry_test_key.h"
#include "graphics/d3d_app.h"
#include "graphics/font.h"
#include "menus/title/staff_roll_process.h"
#include "menus/title/title_draw.h"
#include "menus/title/title_names.h"
#include "menus/title/title_state.h"
#include "script_scene/objects/script_objects.h"
#include "tests/support/d3d_window.h"
#include "tests/support/golden_picture.h"
#include "tests/support/message_pump.h"
#include "tests/support/test_paths.h"
#include "ui/legacy/balloon.h"
#include "ui/ui_host.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace tovel::title;

namespace {

constexpr UINT kWidth = 1280, kHeight = 720;

uint32_t g_music = 0;

// A file of the demo's data folder.
std::vector<uint8_t> demo_data(const wchar_t* name)
{
    std::ifstream in(std::filesystem::path(marovel::test::build_path(std::wstring(L"demo/data/") + name)),
                     std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TitleGoldens : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static HWND window = marovel::test::make_window(L"marovel_title_goldens", kWidth, kHeight);
        ready_ = marovel::test::open_device(window, kWidth, kHeight) && GdiplusInitialize();
    }
    void SetUp() override
    {
        if (!ready_)
            GTEST_SKIP() << "no device";
        files_local::set_program_folder_override(marovel::test::build_path(L"demo") + L"\\");
        RegisterDataFolders(L"marovel_4_tests\\title_goldens");
        SetRegistryProductKeyForTests(L"marovel_4_tests_title_goldens");
        ui::host().visible_screen = RECT{0, 0, LONG(kWidth), LONG(kHeight)};
        tovel::host::record.game_area = {0, 0, int32_t(kWidth), int32_t(kHeight)};
        tovel::host::record.screen_size = {int32_t(kWidth), int32_t(kHeight)};
        ui::host().render_scale = 1.0;
        ui::host().balloon_time = 500;
        ResetProcessList();
        ResetTitleNames();
        SetTitlePictures(&DeviceTitlePicturesInstance());
        SetTitleScreenMap({1.0f, 0.0f, 0.0f});
        InitTitleState();
        const std::vector<uint8_t> names = demo_data(L"title_name.dat");
        const std::vector<uint8_t> balloons = demo_data(L"title_balloon.dat");
        const std::vector<uint8_t> code = demo_data(L"title_scramble.dat");
        const std::vector<uint8_t> pages = demo_data(L"title_page.dat");
        ASSERT_TRUE(SetTitleNameData(names.data(), names.size()));
        ASSERT_TRUE(SetTitleBalloonData(balloons.data(), balloons.size()));
        ASSERT_TRUE(SetTitleScrambleData(code.data(), code.size()));
        ASSERT_TRUE(SetTitlePageData(pages.data(), pages.size()));
        ASSERT_TRUE(LoadTitleFlagFile(marovel::test::scratch_folder(L"title_goldens_flags") + L"\\flags.dat"));
    }
    void TearDown() override
    {
        CloseTitleBalloon();
        DestroyTitleState();
        SetTitlePictures(nullptr);
        ResetTitleNames();
        ReleaseStaffRollProcess();
        ResetStaffRollSystem();
        ClearScriptObjects(nullptr);  // the staff roll's end captures the screen as a scene layer
        ResetProcessList();
        ui::reset_host();
        SetRegistryProductKeyForTests(nullptr);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillaneWorks\\marovel_4_tests_title_goldens");
        files_local::set_program_folder_override(L"");
    }
    // The items of a definition file (and its animations), added as the script adds them.
    static void AddItems(const wchar_t* definitions, const wchar_t* animations)
    {
        const std::vector<uint8_t> def = demo_data(definitions);
        const std::vector<uint8_t> anim = animations ? demo_data(animations) : std::vector<uint8_t>();
        BeginAddTitleItems();
        ASSERT_TRUE(AddTitleItemsFromData(def.data(), def.size(), anim.empty() ? nullptr : anim.data(), anim.size()));
        EndAddTitleItems();
    }
    // The index of the item of a value, -1 when there is none.
    static int32_t ItemOf(int32_t value)
    {
        const auto& items = TitleState()->items;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i]->value == value)
                return int32_t(i);
        return -1;
    }
    // Each frame first answers what the window was sent meanwhile: the device's own threads may
    // wait on the window's thread.
    static std::vector<uint32_t> TitleFrame()
    {
        marovel::test::pump_pending();
        IDirect3DDevice9Ex* d = D3D_GetDevice();
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        d->BeginScene();
        ClearBalloonDrawnMarks();  // as the frame step does before the scene
        DrawTitleItems();
        DrawAllBalloons();
        d->EndScene();
        return marovel::test::read_back_buffer(kWidth, kHeight);
    }
    static std::vector<uint32_t> ProcessFrame()
    {
        marovel::test::pump_pending();
        IDirect3DDevice9Ex* d = D3D_GetDevice();
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        d->BeginScene();
        if (CProcess* top = GetTopProcess())
            top->Draw();
        d->EndScene();
        return marovel::test::read_back_buffer(kWidth, kHeight);
    }
    static bool ready_;
};
bool TitleGoldens::ready_ = false;

}  // namespace

TEST_F(TitleGoldens, TopScreenWithNewGameHoveredAndGalleryPressed)
{
    TitleNames().mode = 0;
    AddItems(L"title_top.dat", L"title_top_anim.dat");
    // Every animation has run its course.
    AdvanceTitle(5.0);
    TitleStateData* t = TitleState();
    t->hover_time = 0;  // the glow at its brightest
    t->hovered = ItemOf(1);
    t->drawn_pressed = ItemOf(3);
    ASSERT_GE(t->hovered, 0);
    ASSERT_GE(t->drawn_pressed, 0);
    marovel::test::expect_golden_picture(L"tests/menus/title/golden/title_top", TitleFrame(), kWidth, kHeight);
}

TEST_F(TitleGoldens, GalleryFirstPageWithABalloonOverTheSeenEntry)
{
    ASSERT_TRUE(SetMeFlagNarrow("trial_bg", false));
    TitleNames().mode = 1;
    SetCurrentTitlePage(1);
    AddItems(L"title_gallery.dat", nullptr);
    TitleStateData* t = TitleState();
    t->hovered = ItemOf(0);
    t->drawn_pressed = ItemOf(1002);
    ASSERT_GE(t->hovered, 0) << "the seen entry";
    ASSERT_GE(t->drawn_pressed, 0);
    EXPECT_EQ(ItemOf(1), -1) << "the unseen entry can be clicked";
    t->hover_time = 2.0 * 3.1415926535897932 / 3.0;  // past the balloon time, the glow at its brightest
    TitleFrame();  // the balloon is made while the hovered item draws
    ASSERT_FALSE(BalloonList().empty()) << "no balloon";
    marovel::test::expect_golden_picture(L"tests/menus/title/golden/title_gallery_balloon", TitleFrame(), kWidth,
                                         kHeight);
}

TEST_F(TitleGoldens, GallerySecondPage)
{
    TitleNames().mode = 1;
    SetCurrentTitlePage(1);
    StepTitlePage(1);
    ASSERT_EQ(CurrentTitlePage(), 2);
    AddItems(L"title_gallery.dat", nullptr);
    EXPECT_EQ(ItemOf(2), -1) << "the night is not seen";
    marovel::test::expect_golden_picture(L"tests/menus/title/golden/title_gallery_page2", TitleFrame(), kWidth,
                                         kHeight);
}

TEST_F(TitleGoldens, StaffRollAtThreeMusicTimesAndDuringItsFade)
{
    StaffRollSystem system;
    system.music_time = [] { return g_music; };
    system.async_key_state = [](int) -> short { return 0; };
    SetStaffRollSystem(system);
    RegDeleteSetting(L"main", L"StaffSkip");
    g_music = 0;
    ASSERT_TRUE(BeginStaffRoll("staffroll.dat", true));
    ASSERT_TRUE(IsTopProcess("Staffroll"));
    // The logo faded in with the title line below it; the cast scrolling; the last line.
    const struct {
        uint32_t music;
        const wchar_t* golden;
    } times[] = {{2500, L"staffroll_2500"}, {7000, L"staffroll_7000"}, {12000, L"staffroll_12000"}};
    for (const auto& at : times) {
        g_music = at.music;
        RunProcessPass(0.0);
        marovel::test::expect_golden_picture(std::wstring(L"tests/menus/title/golden/") + at.golden, ProcessFrame(),
                                             kWidth, kHeight);
    }
    // The roll ends at 14.5 s; two seconds into the four-second fade the screen is half covered.
    g_music = 14600;
    ProcessFrame();
    RunProcessPass(2.0);
    ASSERT_TRUE(StaffRollProcessExists());
    marovel::test::expect_golden_picture(L"tests/menus/title/golden/staffroll_fade", ProcessFrame(), kWidth, kHeight);
    RunProcessPass(2.0);
    EXPECT_FALSE(StaffRollProcessExists());
}

// A screen of another shape and size than the logical one (1600 x 1000: scale 1.25, the letter
// box 0, 50 to 1600, 950): the roll's background fills the box, the bars stay black, and the
// roll's lines and pictures are placed across the box, as wide as the back buffer. The toolkit's
// visible area at this scale (-160, -90 to 1440, 810) is centred on the logical screen instead.
TEST_F(TitleGoldens, OnAScreenOfAnotherShapeTheStaffRollFillsItsLetterBox)
{
    constexpr UINT kWide = 1600, kTall = 1000;
    D3DApplication* app = D3D_GetApplication();
    D3DPRESENT_PARAMETERS p = app->present_params;
    p.BackBufferWidth = kWide;
    p.BackBufferHeight = kTall;
    ASSERT_EQ(app->Reset(&p), S_OK);
    ui::host().render_scale = 1.25;
    ui::host().visible_screen = RECT{-160, -90, 1440, 810};
    tovel::host::record.game_area = {0, 50, 1600, 950};
    tovel::host::record.screen_size = {int32_t(kWide), int32_t(kTall)};

    StaffRollSystem system;
    system.music_time = [] { return g_music; };
    system.async_key_state = [](int) -> short { return 0; };
    SetStaffRollSystem(system);
    g_music = 0;
    ASSERT_TRUE(BeginStaffRoll("staffroll.dat", false));  // black on white
    g_music = 7000;  // the cast scrolling
    RunProcessPass(0.0);
    marovel::test::pump_pending();
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    d->BeginScene();
    GetTopProcess()->Draw();
    d->EndScene();
    const std::vector<uint32_t> image = marovel::test::read_back_buffer(kWide, kTall);
    auto rgb = [&](UINT x, UINT y) { return image[size_t(y) * kWide + x] & 0xFFFFFF; };
    EXPECT_EQ(rgb(800, 20), 0x000000u) << "the bar above the box";
    EXPECT_EQ(rgb(800, 980), 0x000000u) << "the bar below the box";
    EXPECT_EQ(rgb(5, 940), 0xFFFFFFu) << "the box's lower left corner";
    EXPECT_EQ(rgb(1594, 940), 0xFFFFFFu) << "the box's lower right corner";
    // What the roll drew over its background lies about the box's middle column.
    UINT left = kWide, right = 0;
    for (UINT y = 50; y < 950; ++y)
        for (UINT x = 0; x < kWide; ++x)
            if (rgb(x, y) != 0xFFFFFFu) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_LT(left, right) << "the roll drew something";
    EXPECT_NEAR((double(left) + double(right)) / 2.0, 800.0, 6.0) << "drawn from " << left << " to " << right;

    ReleaseStaffRollProcess();
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    ASSERT_EQ(app->Reset(&p), S_OK);
}
