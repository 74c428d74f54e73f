// A save and its load on a real device with the demo data: "trial" started from its title with
// "New Game" and read up to its last page, the save image written there, then loaded: the replay
// rebuilds the scene silently (the dusk behind the last page) and the same page stands in the
// message window as before.
#include "app/dialogs/settings_values.h"
#include "app/shell_globals.h"
#include "app/shell_state.h"
#include "script_scene/message/message_fonts.h"
#include "engine/host/host.h"
#include "engine/process/process.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/d3d_app.h"
#include "graphics/font.h"
#include "menus/save/save_image.h"
#include "menus/save/save_slots.h"
#include "menus/title/title_names.h"
#include "menus/title/title_process.h"
#include "menus/title/title_state.h"
#include "script/LuaScript.h"
#include "script/engine_functions.h"
#include "script_scene/message/message_window.h"
#include "script_scene/message/page_waits.h"
#include "script_scene/message/reveal.h"
#include "script_scene/objects/script_objects.h"
#include "app/process/scene.h"
#include "script/scene_reset.h"
#include "script/script_engine.h"
#include "script/script_flags.h"
#include "script/script_log.h"
#include "script_scene/system_flags.h"
#include "tests/support/d3d_window.h"
#include "tests/support/test_paths.h"
#include "tests/support/title_fakes.h"
#include "ui/legacy/menu.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr UINT kWidth = 1280;
constexpr UINT kHeight = 720;
// The dusk's sky at (505, 300): its gradient from 0x603048 at the top to 0xC07040 at the bottom.
constexpr uint32_t kDusk = 0x884B45;

HWND test_window()
{
    static HWND window = marovel::test::make_window(L"marovel_save_replay_test", kWidth, kHeight);
    return window;
}

class SaveReplayScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(marovel::test::open_device(test_window(), kWidth, kHeight));
        ASSERT_TRUE(GdiplusInitialize());
        files_local::set_program_folder_override(marovel::test::build_path(L"demo") + L"\\");
        // Save points write autosaves: into a folder of this test's own.
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_save_replay_test");
        ResetSaveImages();
        ResetSaveSlots();
        tovel::host::record.game_area = {0, 0, int(kWidth), int(kHeight)};
        tovel::host::record.display_scale = 1.0;
        tovel::shell::game_area = {0, 0, int(kWidth), int(kHeight)};
        tovel::shell::screen_size = {int(kWidth), int(kHeight)};
        tovel::shell::display_scale = 1.0;
        shell::state().message_font_size = 25;
        ResetSettingsValues();
        GetMessageSettings().text_speed = 12;
        Script::ResetEngineState();
        ResetProcessList();
        InstallScriptScene();
        SetScriptLogCaptureForTests([this](const std::wstring& text) { log_ += text; });
        SetScriptErrorCount(0);
        ResetScene();
        marovel::test::install_title_fakes();
        ready_ = true;
    }
    void TearDown() override
    {
        tovel::title::ReleaseTitleProcess();
        tovel::title::DestroyTitleState();
        tovel::title::ResetTitleNames();
        tovel::title::ResetTitleSystem();
        tovel::title::SetTitlePictures(nullptr);
        ResetScene();
        ResetSaveSlots();
        Script::ResetEngineState();
        ResetProcessList();
        SetScriptLogCaptureForTests(nullptr);
        SetScriptErrorCount(0);
        ReleaseFontCache();
        D3D_ReleaseApplication();
        files_local::set_program_folder_override(L"");
    }
    // One frame of the script process: its step, then its draw.
    void Frame()
    {
        IDirect3DDevice9Ex* d = D3D_GetDevice();
        d->BeginScene();
        RunProcessPass(1.0 / 30);
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        if (CProcess* top = GetTopProcess())
            top->Draw();
        d->EndScene();
    }
    // Frames until the page waits with its text all shown and the scene's motions have run out.
    void SettlePage()
    {
        for (int i = 0; i < 300; ++i) {
            Frame();
            if (i > 90 && GetPageWaits().click_wait != 0 && message::AllRevealRecordsDrawn())
                break;
        }
    }
    void ReadOn()
    {
        PageWaits& waits = GetPageWaits();
        ASSERT_NE(waits.click_wait, 0) << "no page waits";
        waits.click_wait = 0;
        MessageWindowLineCount(CurrentMessageWindowIndex()) = -1;
        SettlePage();
    }
    // The title's "New Game" clicked, as its window messages have it; then the first page.
    void NewGame()
    {
        for (int i = 0; i < 10; ++i)
            Frame();
        ASSERT_TRUE(marovel::test::click_title_item(1)) << "no New Game on top; " << Log();
        SettlePage();
        ASSERT_TRUE(LogHas(L"trial: page 1 top")) << Log();
    }
    // "trial" from its title: New Game and the story's pages up to the crossroads' choice.
    void ToTheRoadsChoice()
    {
        ASSERT_TRUE(ExecScript(*GetScriptContext(), ScriptPath(L"trial"), "top")) << Log();
        NewGame();
        for (int i = 0; i < 3; ++i)
            ReadOn();
        ASSERT_TRUE(LogHas(L"trial: page 4 crossroads")) << Log();
        ReadOn();
    }
    void Choose(int row)
    {
        ASSERT_FALSE(CMenu::List().empty()) << "no choice is shown";
        CMenu::List().back()->CallCallback(MENUCB_DECIDE, row);
        SettlePage();
    }
    static std::vector<uint32_t> Picture()
    {
        IDirect3DDevice9Ex* d = D3D_GetDevice();
        d->BeginScene();
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        if (CProcess* top = GetTopProcess())
            top->Draw();
        d->EndScene();
        return marovel::test::read_back_buffer(kWidth, kHeight);
    }
    static uint32_t At(const std::vector<uint32_t>& p, int x, int y) { return p[size_t(y) * kWidth + x] & 0xFFFFFF; }
    static bool Near(uint32_t a, uint32_t b)
    {
        for (int shift : {0, 8, 16})
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24)
                return false;
        return true;
    }
    // Pixels of the message window's band that differ between two pictures.
    static int BandDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int n = 0;
        for (UINT y = kHeight * 3 / 4; y < kHeight; ++y)
            for (UINT x = 0; x < kWidth; ++x)
                n += !Near(a[size_t(y) * kWidth + x] & 0xFFFFFF, b[size_t(y) * kWidth + x] & 0xFFFFFF);
        return n;
    }
    std::string Log() const { return std::string(log_.begin(), log_.end()); }
    bool LogHas(const wchar_t* text) const { return log_.find(text) != std::wstring::npos; }

    std::wstring log_;
    bool ready_ = false;
};

TEST_F(SaveReplayScreen, ALoadShowsTheSavedPageOverTheReplayedScene)
{
    ASSERT_TRUE(ready_);
    ASSERT_NO_FATAL_FAILURE(ToTheRoadsChoice());
    Choose(1);
    const std::vector<uint32_t> page5 = Picture();
    ReadOn();
    ASSERT_TRUE(LogHas(L"trial: page 6 crossroads")) << Log();
    const std::vector<uint32_t> before = Picture();
    // Two pages differ in the band: the comparison below can tell them apart.
    ASSERT_GT(BandDifference(page5, before), int(kWidth) * 4);
    // The dusk stands behind the last page; the standing pictures have gone.
    EXPECT_TRUE(Near(At(before, 505, 300), kDusk)) << std::hex << At(before, 505, 300);

    // The save image holds the variables' chunk and the game data after it.
    ASSERT_EQ(SaveGame(L"*", nullptr, true, false, 0), 0);
    const SaveImage& image = GetSaveImage(0);
    ASSERT_TRUE(image.built());
    ASSERT_GE(image.data.size(), 12u);
    EXPECT_EQ(std::string(image.data.begin(), image.data.begin() + 4), "SCR ");
    const uint32_t chunk = uint32_t(image.data[8]) | uint32_t(image.data[9]) << 8 | uint32_t(image.data[10]) << 16 |
                           uint32_t(image.data[11]) << 24;
    EXPECT_LT(chunk, image.data.size()) << "no game data after the variables";
    EXPECT_EQ(SaveHeaderLabel(image.header), "crossroads");

    log_.clear();
    ASSERT_EQ(LoadGameData(kLoadIdBase + NewestAutoSaveSlot()), 0) << Log();
    EXPECT_FALSE(IsReplaying());
    EXPECT_EQ(Script::GetVar("MusicNo"), 1);
    SettlePage();
    const std::vector<uint32_t> after = Picture();
    EXPECT_TRUE(Near(At(after, 505, 300), kDusk)) << "the replay did not bring the dusk back";
    EXPECT_LT(BandDifference(before, after), int(kWidth) * 4) << "another page stands in the message window";
}

// A camp that opens at once and closes again, for the hill's camp in a host without the camp:
// the hill goes on to its counters' choice, where the player stands beside the camp. Defined in
// every new Lua state while a test asks for it.
bool g_camp_stub = false;

int stub_camp(lua_State* state)
{
    lua_pushboolean(state, 1);
    return 1;
}

void register_stub_camp(lua_State* state)
{
    if (g_camp_stub)
        lua_register(state, "_DAT_Camp", stub_camp);
}

struct camp_stub_scope {
    camp_stub_scope()
    {
        g_camp_stub = true;
        AddScriptFunctionRegistrar(register_stub_camp);
        register_stub_camp(GetScriptContext()->state);
    }
    ~camp_stub_scope() { g_camp_stub = false; }
};

// The left road's Orilan stands on the hill beside the camp: a load of the hill camp's save point,
// which enters the hill at its start, stands her there again.
TEST_F(SaveReplayScreen, ALoadAtTheHillCampStandsOrilanThereAgain)
{
    ASSERT_TRUE(ready_);
    const camp_stub_scope camp;
    ASSERT_NO_FATAL_FAILURE(ToTheRoadsChoice());
    Choose(0);
    ReadOn();
    ASSERT_TRUE(LogHas(L"trial: camp")) << Log();
    ASSERT_FALSE(CMenu::List().empty()) << "no counters' choice on the hill: " << Log();
    ASSERT_EQ(SaveHeaderLabel(GetSaveImage(0).header), "hill");
    ASSERT_NE(FindScriptObject(L"s_orilan2"), nullptr) << "Orilan does not stand on the hill";

    log_.clear();
    ASSERT_EQ(LoadGameData(kLoadIdBase + NewestAutoSaveSlot()), 0) << Log();
    SettlePage();
    ASSERT_TRUE(LogHas(L"trial: camp")) << "the load did not come back to the hill camp: " << Log();
    EXPECT_NE(FindScriptObject(L"s_orilan2"), nullptr) << "Orilan is gone after the load:\n" << Log();
}

} // namespace
