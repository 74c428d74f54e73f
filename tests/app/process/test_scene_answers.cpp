// What the script process's frame step and the scene reset answer, driven through the frame pass
// and ResetScene: the skip flag follows the skip test every frame, a notch of the wheel away from
// the player opens the backlog, a grid-menu widget keeps the touch areas still, a return to the
// title leaves no scenario effect, curtain or capture refresh, the characters' last voices are
// written at exit, and background voices wait for the end of a load's silent replay.
#include "app/scene_hooks.h"
#include "engine/process/process.h"
#include "foundation/files/folders.h"
#include "foundation/settings/registry_settings.h"
#include "foundation/settings/registry_test_key.h"
#include "menus/save/save_image.h"
#include "graphics/effect_host.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/input_state.h"
#include "script/LuaScript.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/message/button_bar.h"
#include "script_scene/message/message_local.h"
#include "script_scene/message/message_window.h"
#include "script_scene/message/page_waits.h"
#include "script_scene/message/script_input.h"
#include "script_scene/objects/scene_draw.h"
#include "script_scene/objects/script_objects.h"
#include "app/process/scene.h"
#include "script_scene/scene_host/scene_host.h"
#include "script/scene_reset.h"
#include "script/script_engine.h"
#include "script/script_frames.h"
#include "script_scene/system_flags.h"
#include "script_scene/voice/voices.h"
#include "tests/support/log_capture.h"
#include "tests/support/program_folder.h"
#include "tests/support/test_paths.h"
#include "ui/menu2/widget.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kFrame = 1.0 / 60;

class SceneAnswers : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRegistryProductKeyForTests(L"marovel_4_tests_scene_answers");
        Script::ResetEngineState();
        ResetProcessList();
        InstallScriptScene();
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        marovel::test::use_program_folder(marovel::test::source_path(L"tests/script/fixtures"));
        SetScriptErrorCount(0);
        input::ResetInputState();
        ResetScene();
    }
    void TearDown() override
    {
        input::ResetInputState();
        ResetScene();
        Script::ResetEngineState();
        ResetProcessList();
        SetEffectHostOps(nullptr);
        ResetVoiceState();
        marovel::test::use_program_folder(L"");
        SetScriptErrorCount(0);
        SetRegistryProductKeyForTests(nullptr);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillaneWorks\\marovel_4_tests_scene_answers");
    }
    void Start(const char* label)
    {
        ASSERT_TRUE(ExecScript(*GetScriptContext(), ScriptPath(L"answers"), label));
        ASSERT_TRUE(IsTopProcess("Script"));
    }
    static void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            RunProcessPass(kFrame);
    }
    // A page that waits for the player, shown in the current window.
    static void PageWaitsForThePlayer()
    {
        GetPageWaits().click_wait = 1;
        CurrentMessageWindow().state = 2;
        CurrentMessageWindow().line_count = 1;
    }
};

TEST_F(SceneAnswers, TheFrameRecomputesTheSkipFlag)
{
    Start("idle");
    // A direct write ended the skip mode and left the flag on: the next frame clears it, so the
    // voices of the next page play.
    SystemFlag(kMsgSkipMode) = 0;
    SystemFlag(kMsgSkipFlag) = 1;
    Step();
    EXPECT_EQ(SystemFlag(kMsgSkipFlag), 0);

    // The skip mode sets it; the player's advance ends the mode and the flag in that frame.
    SystemFlag(kMsgSkipMode) = 1;
    Step();
    EXPECT_EQ(SystemFlag(kMsgSkipFlag), 1);
    input::InputState& in = input::GetInputState();
    in.keys[VK_RETURN] = 0x80;
    Step();
    in.keys[VK_RETURN] = 0;
    EXPECT_EQ(SystemFlag(kMsgSkipMode), 0);
    EXPECT_EQ(SystemFlag(kMsgSkipFlag), 0);
}

TEST_F(SceneAnswers, AWheelNotchAwayOpensTheBacklogAndStillsTheScript)
{
    Start("idle");
    Step(4);
    for (int i = 0; i < 5; ++i)
        RecordLog(L"line " + std::to_wstring(i), L"", L"", L"");
    PageWaitsForThePlayer();
    GetScriptInputState().wheel_accumulator = input::GetInputState().wheelHalf + 1;
    Step();
    ASSERT_TRUE(IsBacklogOpen());
    // The script's wait stands still under the window.
    GetPageWaits().script_wait = 0.5;
    Step(30);
    EXPECT_DOUBLE_EQ(GetPageWaits().script_wait, 0.5);
    EXPECT_EQ(GetPageWaits().click_wait, 1) << "the page still waits";
}

TEST_F(SceneAnswers, TheWheelIsReadOnlyWithAnInputDevice)
{
    Start("idle");
    Step(4);
    PageWaitsForThePlayer();
    // No input device here (the state is the tests' own): a stray wheel field moves nothing.
    ASSERT_EQ(DIApplication::Get(), nullptr);
    ResetScriptWheel();
    const int32_t rest = GetScriptInputState().wheel_accumulator;
    input::GetInputState().mouseNow.wheel = 3 * 120;
    Step();
    input::GetInputState().mouseNow.wheel = 0;
    EXPECT_EQ(GetScriptInputState().wheel_accumulator, rest);
    EXPECT_FALSE(IsBacklogOpen());
}

// A grid-menu widget of the kind a camp or battle menu puts over the scene.
class AnyWidget : public menu2::CWidget {
public:
    AnyWidget() : CWidget(0, 0) {}
    void Draw(bool) override {}
    std::uint32_t OnInput(const menu2::InputEvent&, std::uint32_t incoming) override { return incoming; }
};

int g_idle_calls = 0;
int l_idle(lua_State*)
{
    ++g_idle_calls;
    return 0;
}

TEST_F(SceneAnswers, AWidgetMenuKeepsTheTouchAreasStill)
{
    Start("idle");
    ScriptContext* context = GetScriptContext();
    lua_register(context->state, "idle", l_idle);
    AddScriptLayer(L"face", new CLayer, kObjectLayer, 1);
    AddIdleTimer(L"face", "idle", 0.001);
    g_idle_calls = 0;
    {
        AnyWidget menu;
        Step(3);
        EXPECT_EQ(g_idle_calls, 0) << "the scene answered under a widget menu";
    }
    Step(3);
    EXPECT_GT(g_idle_calls, 0);
}

int g_released = 0;

TEST_F(SceneAnswers, TheResetLeavesNoEffectCurtainOrCaptureRefresh)
{
    EffectHostOps effects;
    effects.release_all = [] { ++g_released; };
    SetEffectHostOps(&effects);
    g_released = 0;
    Start("idle");
    AddScriptLayer(L"CAP", new CLayer, kObjectLayer, 1);
    StartCaptureRefresh(L"CAP", 0.5);
    GetCurtain().remaining = 2.0;
    scene_host::settings().button_auto_hide = 0;
    GetButtonBar().progress = 0.25;
    ResetScene();
    EXPECT_EQ(g_released, 1) << "the scenario's effects outlive the reset";
    EXPECT_EQ(GetCaptureTimer().duration, 0.0);
    EXPECT_EQ(GetCurtain().remaining, 0.0);
    EXPECT_EQ(GetButtonBar().progress, 1.0);
    scene_host::reset();
}

TEST_F(SceneAnswers, TheLastVoicesAreWrittenAtExit)
{
    RegDeleteSetting(L"voice", L"S_LADIES");
    GetVoiceHistory()[2] = L"La0007";
    shell::ResetSceneAndCloseScripts();
    wchar_t value[64] = {};
    uint32_t size = 0;
    ASSERT_TRUE(RegReadSetting(L"voice", L"S_LADIES", value, sizeof value - 2, &size));
    EXPECT_EQ(std::wstring(value), L"La0007");
}

bool g_active_during_replay = false;
int l_probe(lua_State*)
{
    g_active_during_replay = g_active_during_replay || BackVoiceActive(1);
    return 0;
}

TEST_F(SceneAnswers, BackgroundVoicesWaitForTheEndOfTheLoadReplay)
{
    Start("voices");
    lua_register(GetScriptContext()->state, "probe", l_probe);
    g_active_during_replay = false;
    // A saved page the script never reaches: the replay runs its steps silently, then ends.
    PageCounter() = 1;
    ASSERT_TRUE(ReplayAfterLoad());
    EXPECT_FALSE(g_active_during_replay) << "a background voice picked during the silent replay";
    EXPECT_TRUE(BackVoiceActive(1)) << "the replay's end starts the voices it asked for";
    EXPECT_FALSE(BackVoicesHeld());
}

int l_dump(lua_State*)
{
    DumpSaveInformation();
    return 0;
}

// The lines of a text, without their line ends.
std::vector<std::wstring> lines_of(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(L'\n', at);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(at, end - at);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

TEST_F(SceneAnswers, TheSaveInformationDumpShowsTheAutosaveImageTheReplayAndTheChoice)
{
    SaveHeader& header = GetSaveImage(0).header;
    wcscpy_s(header.caption, L"The hub");
    strcpy_s(header.product, "marovel_4");
    header.program_version = (1u << 24) | (2u << 16) | 3u;
    marovel::test::LogCapture log(L"save_information");
    Start("voices");
    SystemFlag(kDebugMsgFlag) = 1;
    // The script's step dumps during the load's silent replay.
    lua_register(GetScriptContext()->state, "probe", l_dump);
    PageCounter() = 1;
    ASSERT_TRUE(ReplayAfterLoad());
    ShowChoice(3, false, 0, {"Stay", "Leave"});
    DumpSaveInformation();
    SystemFlag(kDebugMsgFlag) = 0;
    ResetSaveImages();

    const std::vector<std::wstring> lines = lines_of(log.text());
    std::vector<std::wstring> flag_lines;
    for (const std::wstring& line : lines)
        if (line.rfind(L"Flags      :", 0) == 0)
            flag_lines.push_back(line);
    ASSERT_GE(flag_lines.size(), 2u);
    EXPECT_NE(flag_lines.front().find(L" DebugMsgFlag Loading"), std::wstring::npos) << "during the replay";
    EXPECT_EQ(flag_lines.back().find(L"Loading"), std::wstring::npos) << "after the replay";
    auto has = [&](const wchar_t* line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has(L"AutoSave   : The hub"));
    EXPECT_TRUE(has(L"size       : 272"));
    EXPECT_TRUE(has(L"version    : 6"));
    EXPECT_TRUE(has(L"ProductVer : 1.2.3")) << "the version word's a.b.c";
    EXPECT_TRUE(has(L"ProductName: marovel_4"));
    // The choice's rows under their mark, last in the dump.
    ASSERT_GE(lines.size(), 3u);
    const auto select = std::find(lines.rbegin(), lines.rend(), L"<select>");
    ASSERT_NE(select, lines.rend()) << "no <select> rows";
    ASSERT_GE(select - lines.rbegin(), 2);
    EXPECT_EQ(*(select - 1), L" Stay ");
    EXPECT_EQ(*(select - 2), L" Leave ");
}

} // namespace
