// Routing of window commands and the window menu's item states.
#include "app/commands.h"
#include "app/shell_globals.h"
#include "script/script_flags.h"
#include "locale/resource_ids.h"

#include <gtest/gtest.h>

namespace {

// Checks the path of a window command from its id to an action, the enabled and checked states of
// the menu items, the test for web addresses, and the effect of two commands on the script flags.
// The menu tests set a few fields of MenuStateInputs, leave the others at their defaults, and look
// items up by command id or by kFilePositionBase plus a position. The last test changes shared
// shell and script state, so it resets that state first.
TEST(CommandRouting, CommandsAndTheirDisguiseRule)
{
    struct Case { int id; CommandAction action; bool with_disguise; };
    // Several ids may share one action: both settings ids give Settings, and 40217 gives Target
    // just as IDM_WEBSITE_1 does. The action alone therefore does not tell which command was
    // chosen.
    const Case cases[] = {
        {IDM_QUICK_LOAD, CommandAction::QuickLoad, false},    {IDM_EXIT, CommandAction::Exit, true},
        {IDM_SWITCH_MODE, CommandAction::SwitchMode, false},   {IDM_SCREENSHOT, CommandAction::Screenshot, true},
        {IDM_SCREENSHOT_UPLOAD, CommandAction::ScreenshotUpload, true}, {IDM_FORMAT_PNG, CommandAction::CaptureFormat, true},
        {IDM_SETTINGS_SYSTEM_INFO, CommandAction::Settings, false},     {IDM_SETTINGS, CommandAction::Settings, false},
        {IDM_TOGGLE_FPS, CommandAction::ToggleFps, false},    {41020, CommandAction::SystemMenu, false},
        {IDM_DISGUISE, CommandAction::Disguise, true},      {IDM_RESTORE, CommandAction::Restore, true},
        {IDM_RESTART_SCRIPT, CommandAction::RestartScript, false}, {IDC_OTHER_UNIT_INFO, CommandAction::ToggleBattleText, false},
        {40217, CommandAction::Target, false},       {IDM_WEBSITE_1, CommandAction::Target, false},
    };
    for (const auto& c : cases) {
        CommandRoute r = RouteCommand(c.id);
        EXPECT_EQ(r.action, c.action) << c.id;
        EXPECT_EQ(r.works_with_disguise, c.with_disguise) << c.id;
    }
}

TEST(MenuState, DisguiseGreysEverythingButExitAndRestore)
{
    MenuStateInputs in;
    in.disguise = true;
    auto s = ComputeMenuState(in);
    EXPECT_TRUE(s[41003].enabled);
    EXPECT_TRUE(s[41027].enabled);
    EXPECT_TRUE(s[41027].checked);
    EXPECT_FALSE(s[41004].enabled);
    EXPECT_FALSE(s[41005].enabled);
    EXPECT_FALSE(s[kFilePositionBase + 0].enabled);
    EXPECT_TRUE(s[kFilePositionBase + 8].enabled);
}

TEST(MenuState, FileMenuFollowsPermissions)
{
    MenuStateInputs in;
    in.load_allowed = false;
    // Position 8 stays enabled under the disguise, so a running quit is a separate reason to grey
    // it.
    in.quit_running = true;
    auto s = ComputeMenuState(in);
    EXPECT_FALSE(s[kFilePositionBase + 0].enabled);
    EXPECT_TRUE(s[kFilePositionBase + 1].enabled);
    EXPECT_FALSE(s[kFilePositionBase + 3].enabled);
    EXPECT_FALSE(s[kFilePositionBase + 8].enabled);

    // Fresh inputs keep the denied loading above from hiding the effect: position 1 was enabled
    // there and is greyed here by save_load_open alone.
    MenuStateInputs open;
    open.save_load_open = true;
    auto t = ComputeMenuState(open);
    EXPECT_FALSE(t[kFilePositionBase + 0].enabled);
    EXPECT_FALSE(t[kFilePositionBase + 1].enabled);
}

TEST(MenuState, ReadingModesNeedAFreeScript)
{
    MenuStateInputs in;
    in.top_is_script = true;
    in.backlog_entries = true;
    auto s = ComputeMenuState(in);
    EXPECT_TRUE(s[41019].enabled);
    EXPECT_TRUE(s[41017].enabled);
    // The same inputs carry on from step to step, and the states are computed anew after each
    // change because the earlier result does not follow them. A waiting engine greys both items
    // although the script is still on top and the backlog has entries.
    in.engine_waiting = true;
    s = ComputeMenuState(in);
    EXPECT_FALSE(s[41019].enabled);
    EXPECT_FALSE(s[41017].enabled);
    in.fast_forward = true; // a mode that is on can always be switched off
    s = ComputeMenuState(in);
    EXPECT_TRUE(s[41017].enabled);
    EXPECT_TRUE(s[41017].checked);
}

TEST(MenuState, CaptureFormatChecksAndSystemMenu)
{
    MenuStateInputs in;
    // Format 1 checks 41007 and leaves 41008 unchecked, so the check mark follows the chosen
    // format.
    in.capture_format = 1;
    auto s = ComputeMenuState(in);
    EXPECT_TRUE(s[41007].checked);
    EXPECT_FALSE(s[41008].checked);
    EXPECT_FALSE(s[41020].enabled); // the scripts have not allowed the system menu
    EXPECT_FALSE(s[41006].enabled);
}

TEST(CommandTargets, OnlyWebPagesAreOpened)
{
    struct Case { const wchar_t* target; bool web; };
    // The scheme is compared without regard to case, and it must match as a whole: "httpx" begins
    // with "http" and is still refused.
    const Case cases[] = {
        {L"https://example.invalid/", true}, {L"HTTP://example.invalid/news", true},
        {L"mailto:someone@example.invalid", false}, {L"C:\\Windows\\System32\\calc.exe", false},
        {L"file:///C:/x.exe", false}, {L"httpx://example.invalid", false}, {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWebAddress(c.target), c.web) << std::wstring(c.target).c_str();
}

TEST(WindowCommands, ReadingModesToggleTheScriptSwitches)
{
    shell::reset_state();
    ResetScriptFlags();
    // Starts at 1 so that the 0 expected at the end can only come from the handler.
    LRESULT result = 1;
    EXPECT_TRUE(OnWindowCommand(nullptr, 41017, 0, &result));
    EXPECT_TRUE(ScriptFlags().fast_forward);
    EXPECT_FALSE(ScriptFlags().auto_feed);
    // The automatic mode ends the skip mode, and the skip mode the automatic one.
    EXPECT_TRUE(OnWindowCommand(nullptr, 41018, 0, &result));
    EXPECT_TRUE(ScriptFlags().auto_feed);
    EXPECT_FALSE(ScriptFlags().fast_forward);
    EXPECT_TRUE(OnWindowCommand(nullptr, 41017, 0, &result));
    EXPECT_TRUE(ScriptFlags().fast_forward);
    EXPECT_FALSE(ScriptFlags().auto_feed);
    // The same command sent while its mode is on switches it off; the one before it switched the
    // mode on and ended the automatic one.
    EXPECT_TRUE(OnWindowCommand(nullptr, 41017, 0, &result));
    EXPECT_FALSE(ScriptFlags().fast_forward);
    EXPECT_EQ(result, 0);
    ResetScriptFlags();
}

} // namespace
