/*
 * Checks the system flags and the reading modes, skip and automatic, that depend on them.
 * SetSystemFlag and the toggles apply the rules between flags, while SystemFlag gives direct
 * access to the stored value, which the tests use to set up states the rules would prevent or
 * change. Settings, message windows, the button bar and the wheel state are shared by the whole
 * process, so tests put back what the fixture does not reset. The last part covers character
 * timing and the place and slide of the button bar.
 */
#include "script_scene/scene_host/scene_host.h"
#include "engine/core/script_link.h"
#include "script_scene/history/read_history.h"
#include "script_scene/message/message_local.h"
#include "script_scene/message/button_bar.h"
#include "engine/host/host.h"
#include "graphics/sprite/sprite.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/message/script_input.h"
#include "script/script_flags.h"
#include "script_scene/system_flags.h"
#include "tests/locale/language_test_support.h"

#include <gtest/gtest.h>

namespace {

class SystemFlags : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetScriptFlags();
        scene_host::reset();
        ResetReadHistoryFlags();
    }
    void TearDown() override
    {
        ResetScriptFlags();
        scene_host::reset();
    }
};

TEST_F(SystemFlags, StartValuesAndStores)
{
    EXPECT_TRUE(GetSystemFlag(kLoadEnable));
    EXPECT_TRUE(GetSystemFlag(kSaveEnable));
    EXPECT_TRUE(GetSystemFlag(kRestartEnable));
    EXPECT_FALSE(GetSystemFlag(kDisableRecord));
    // The answer is whether the old value was 1.
    EXPECT_TRUE(SetSystemFlag(kSaveEnable, 0));
    EXPECT_FALSE(SetSystemFlag(kSaveEnable, 0));
    // The flag and the script flags' save_allowed show the same state, so a change through one is
    // seen in the other.
    EXPECT_FALSE(ScriptFlags().save_allowed);
    // Setting id 30 has no effect, and reading it or -1 simply answers false.
    EXPECT_FALSE(SetSystemFlag(30, 1));
    EXPECT_FALSE(GetSystemFlag(30));
    EXPECT_FALSE(GetSystemFlag(-1));
}

TEST_F(SystemFlags, UpperWindowBecomesCurrent)
{
    EXPECT_EQ(CurrentMessageWindowIndex(), 0);
    SetSystemFlag(kMsgUpper, 1);
    EXPECT_TRUE(GetSystemFlag(kMsgUpper));
    // The upper flag selects the window: index 0 when off, 1 when on.
    EXPECT_EQ(CurrentMessageWindowIndex(), 1);
}

TEST_F(SystemFlags, MultiMsgResetsBothWindowsOnlyWhenItChanges)
{
    MessageWindows()[0].state = 2;
    MessageWindows()[1].line_count = 3;
    // A change from 0 to 1 clears both windows, and -1 is the line count of a cleared window.
    SetSystemFlag(kMultiMsg, 1);
    EXPECT_EQ(MessageWindows()[0].state, 0);
    EXPECT_EQ(MessageWindows()[1].line_count, -1);
    MessageWindows()[0].state = 2;
    // The same value again is no change, so the state set just before survives.
    SetSystemFlag(kMultiMsg, 1);
    EXPECT_EQ(MessageWindows()[0].state, 2);
    // Clears the windows once more, since they outlive the test.
    ResetWindowsForMultiMsg();
}

TEST_F(SystemFlags, SkipFlagsToggleTheSkipMode)
{
    // Turning the mode on also makes the skip flag read as set, without a frame update in between.
    ToggleSkipMode();
    ASSERT_TRUE(GetSystemFlag(kMsgSkipMode));
    EXPECT_TRUE(GetSystemFlag(kMsgSkipFlag));
    // Already skipping: nothing to do; the reset ends it through the toggle.
    EXPECT_FALSE(SetSystemFlag(kMsgSkipFlag, 1));
    EXPECT_TRUE(GetSystemFlag(kMsgSkipMode));
    // Answers false although the flag was on, because the mode is ended by the toggle and not by a
    // plain store.
    EXPECT_FALSE(SetSystemFlag(kMsgSkipFlag, 0));
    EXPECT_FALSE(GetSystemFlag(kMsgSkipMode));
    SetSystemFlag(kMsgSkipMode, 1);
    EXPECT_TRUE(GetSystemFlag(kMsgSkipMode));
    // Blocking skipping stops the mode; lifting the block does not restart it.
    SetSystemFlag(kDisableSkip, 1);
    EXPECT_FALSE(GetSystemFlag(kMsgSkipMode));
    SetSystemFlag(kDisableSkip, 0);
    EXPECT_FALSE(GetSystemFlag(kMsgSkipMode));
}

TEST_F(SystemFlags, DisableInputEndsBothModes)
{
    ToggleAutoMode();
    EXPECT_TRUE(GetSystemFlag(kMsgAutoMode));
    // Turning input off ends a running automatic mode at once.
    SetSystemFlag(kDisableInput, 1);
    EXPECT_FALSE(GetSystemFlag(kMsgAutoMode));
    EXPECT_FALSE(GetSystemFlag(kMsgSkipMode));
}

TEST_F(SystemFlags, ReadOnlyFlags)
{
    // The setter refuses this flag, but the direct reference below can still change it.
    EXPECT_FALSE(SetSystemFlag(kDisableSystemMenu, 1));
    EXPECT_FALSE(GetSystemFlag(kDisableSystemMenu));
    SystemFlag(kDisableSystemMenu) = 1;
    EXPECT_TRUE(GetSystemFlag(kDisableSystemMenu));
    // The script side stores the opposite sense: menu disabled means system_menu_allowed is false.
    EXPECT_FALSE(ScriptFlags().system_menu_allowed);
    // This flag is read from the settings, so SetSystemFlag cannot change it.
    scene_host::settings().skip_low_cancel = 1;
    EXPECT_TRUE(GetSystemFlag(kMsgSkipLowCancel));
    EXPECT_FALSE(SetSystemFlag(kMsgSkipLowCancel, 0));
    EXPECT_TRUE(GetSystemFlag(kMsgSkipLowCancel));
    EXPECT_STREQ(SystemFlagName(kLoadEnable), " LoadEnable");
    // Not every flag has a name, so callers have to expect null; the names that exist may start
    // with a space, as above.
    EXPECT_EQ(SystemFlagName(kMovieSkip), nullptr);
}

TEST_F(SystemFlags, SkipModeStaysOffOnAnUnreadPage)
{
    // Emptying the history first makes sure that the page marked next is new.
    ForgetHistories();
    MarkPageRead(L"C:\\x\\never_seen_script.scb", 4000);
    ASSERT_TRUE(IsCurrentPageUnread());
    ToggleSkipMode();
    EXPECT_FALSE(GetSystemFlag(kMsgSkipMode));
    scene_host::settings().skip_unseen = 1;
    ToggleSkipMode();
    EXPECT_TRUE(GetSystemFlag(kMsgSkipMode));
    // Switched off again before the last toggle, to show that stopping works even where a start
    // would be refused.
    scene_host::settings().skip_unseen = 0;
    // A running skip mode always stops.
    ToggleSkipMode();
    EXPECT_FALSE(GetSystemFlag(kMsgSkipMode));
    ForgetHistories();
}

TEST_F(SystemFlags, AutoModeEndsTheSkipModeAndRestoresTheClickWait)
{
    ToggleSkipMode();
    ToggleAutoMode();
    EXPECT_TRUE(GetSystemFlag(kMsgAutoMode));
    EXPECT_FALSE(GetSystemFlag(kMsgSkipMode));
    // The script flags follow the modes: auto_feed for automatic, fast_forward for skip.
    EXPECT_TRUE(ScriptFlags().auto_feed);
    EXPECT_FALSE(ScriptFlags().fast_forward);
}

TEST_F(SystemFlags, SkipActiveFromInputs)
{
    struct Case {
        const char* name;
        SkipInputs in;
        int cancel_load_skip;
        bool skip;
    };
    // Ctrl counts only when the second input is set as well, as "ctrl in another window" shows,
    // while the custom key works without it. The third input, the pause, wins over the custom key.
    // A replaying load blocks Ctrl.
    const Case cases[] = {
        {"nothing", {}, 0, false},
        {"ctrl", {true, true, false, false, false}, 0, true},
        {"ctrl in another window", {true, false, false, false, false}, 0, false},
        {"ctrl while a load replays", {true, true, false, false, false}, 1, false},
        {"custom key", {false, false, false, true, false}, 0, true},
        {"pad button held", {false, true, false, false, true}, 0, true},
        {"paused while inactive", {false, false, true, true, false}, 0, false},
    };
    for (const Case& c : cases) {
        SystemFlag(kCancelLoadSkip) = c.cancel_load_skip;
        EXPECT_EQ(IsSkipActive(c.in), c.skip) << c.name;
    }
    SystemFlag(kCancelLoadSkip) = 0;
    // DisableCtrlSkip holds until Ctrl has been seen up once.
    SystemFlag(kDisableCtrlSkip) = 1;
    const SkipInputs ctrl{true, true, false, false, false};
    EXPECT_FALSE(IsSkipActive(ctrl));
    EXPECT_FALSE(IsSkipActive(SkipInputs{}));
    EXPECT_TRUE(IsSkipActive(ctrl));
    // The general block wins even over a Ctrl that has just been accepted.
    SystemFlag(kDisableSkip) = 1;
    EXPECT_FALSE(IsSkipActive(ctrl));
}

TEST_F(SystemFlags, EngineAndQueuedCallsSeeTheSkipSwitch)
{
    // Links the engine's calls to the scene; the skip switch read below follows the scene's flags
    // through this link.
    scene_host::connect_scene();
    EXPECT_FALSE(tovel::core::script_link::skip_switch());
    ToggleSkipMode();
    EXPECT_TRUE(tovel::core::script_link::skip_switch());
    // Set directly, because ToggleAutoMode would end the skip mode and both have to be on for
    // reading_modes_off to clear them.
    SystemFlag(kMsgAutoMode) = 1;
    tovel::core::script_link::reading_modes_off();
    EXPECT_FALSE(GetSystemFlag(kMsgSkipMode));
    EXPECT_FALSE(GetSystemFlag(kMsgAutoMode));
    EXPECT_FALSE(tovel::core::script_link::skip_switch());
}

TEST_F(SystemFlags, TheFrameSetsTheSkipFlagFromTheSkipTest)
{
    // A leftover flag with nothing behind it: the update works the flag out anew, so it falls back
    // to 0.
    SystemFlag(kMsgSkipFlag) = 1;
    EXPECT_FALSE(UpdateSkipFlag());
    EXPECT_FALSE(GetSystemFlag(kMsgSkipFlag));
    SystemFlag(kMsgSkipMode) = 1;
    EXPECT_TRUE(UpdateSkipFlag());
    EXPECT_TRUE(GetSystemFlag(kMsgSkipFlag));
    // Blocked input wins even while the skip mode is stored as on.
    SystemFlag(kDisableInput) = 1;
    EXPECT_FALSE(UpdateSkipFlag());
    EXPECT_FALSE(GetSystemFlag(kMsgSkipFlag));
}

TEST_F(SystemFlags, TheSceneResetKeepsWindowAndSettingFlags)
{
    // Gives each flag the opposite of its start value, so that both a missed reset and a reset too
    // many show up.
    for (int id = 0; id < kSystemFlagCount; ++id)
        SystemFlag(id) = id == kLoadEnable || id == kSaveEnable || id == kRestartEnable ? 0 : 1;
    ResetSceneSystemFlags();
    for (int id : {kLoadEnable, kSaveEnable, kRestartEnable})
        EXPECT_EQ(SystemFlag(id), 1) << id;
    for (int id : {kMsgSkipMode, kDisableSkip, kDisableCtrlSkip, kDisableSystemMenu, kDisableInput, kDisableLog,
                   kDisableRecord, kDisableSavePoint, kDisableSelSkip, kMsgAutoMode, kMsgSkipFlag, kSkipRender,
                   kCancelLoadSkip, kEnableRealtimeScene, kThumbnailMosaic, kSSUploadEnable})
        EXPECT_EQ(SystemFlag(id), 0) << id;
    // The windows' flags are the window reset's; the debug flag is the developer's.
    for (int id : {kMsgUpper, kFaceRight, kMultiMsg, kStrictWaitSkipped, kDebugMsgFlag})
        EXPECT_EQ(SystemFlag(id), 1) << id;
    // The scene reset leaves some flags set on purpose, so the full reset clears them for later
    // tests.
    ResetSystemFlags();
}

TEST_F(SystemFlags, AListMenuShownKeepsTheModesOff)
{
    // Static so that the lambda, which captures nothing, can read it.
    static bool shown = true;
    SetListMenuQuery([] { return shown; });
    ToggleAutoMode();
    EXPECT_FALSE(GetSystemFlag(kMsgAutoMode));
    shown = false;
    ToggleAutoMode();
    EXPECT_TRUE(GetSystemFlag(kMsgAutoMode));
    // Without a query no list menu counts as shown.
    SetListMenuQuery(nullptr);
    EXPECT_FALSE(AnyListMenuShown());
}

TEST_F(SystemFlags, TheButtonBarStartsHiddenOnlyUnderAutoHide)
{
    scene_host::settings().button_auto_hide = 1;
    ResetButtonBarSlide();
    // Progress runs from 0, fully hidden, to 1, fully shown.
    EXPECT_EQ(GetButtonBar().progress, 0.0);
    scene_host::settings().button_auto_hide = 0;
    ResetButtonBarSlide();
    EXPECT_EQ(GetButtonBar().progress, 1.0);
}

TEST(ReadingModes, TheWheelAdvancesOnlyPastHalfANotchAndAfterItsHold)
{
    ScriptInputState& s = GetScriptInputState();
    ResetScriptWheel();
    EXPECT_FALSE(IsWheelAdvance());
    // Half a notch of 120 is 60, so -61 is just past it, but a hold that is still running blocks
    // the advance.
    s.wheel_accumulator = -61;
    s.wheel_hold = 0.1;
    EXPECT_FALSE(IsWheelAdvance());
    s.wheel_hold = 0;
    EXPECT_TRUE(IsWheelAdvance());
    ResetScriptWheel();
    // The reset leaves 59 and not 0: one full notch down gives 59 - 120 = -61, which is enough to
    // advance.
    EXPECT_EQ(s.wheel_accumulator, 59);
}

TEST(ReadingModes, CharacterTimesOfTheTextSpeed)
{
    EXPECT_DOUBLE_EQ(CharDrawTimeOfSpeed(0), 0.115);
    EXPECT_DOUBLE_EQ(CharDrawTimeOfSpeed(4), 0.05);
    EXPECT_DOUBLE_EQ(CharDrawTimeOfSpeed(11), 0.0025);
    EXPECT_DOUBLE_EQ(CharDrawTimeOfSpeed(12), 0.0);
    // Speeds outside the table, above or below, give 0.
    EXPECT_DOUBLE_EQ(CharDrawTimeOfSpeed(40), 0.0);
    EXPECT_DOUBLE_EQ(CharDrawTimeOfSpeed(-1), 0.0);
}

} // namespace

// The reveal time of a grapheme scales with the language's density: the speed's seconds times
// (density / 100) to the power 1.5.
TEST(ReadingModes, TheLanguagesDensityScalesTheCharacterTime)
{
    struct case_t {
        int density, speed;
        double seconds;
    };
    // Density 50 gives 0.5 to the power 1.5, about 0.354, so speed 4 takes about 0.0177 seconds.
    // Density 25 gives exactly 0.125, and a speed whose time is 0 stays at 0.
    const case_t cases[] = {
        {100, 4, 0.05},
        {50, 4, 0.05 * 0.35355339059327373},
        {200, 0, 0.115 * 2.8284271247461903},
        {25, 9, 0.01 * 0.125},
        {100, 12, 0.0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << "density " << c.density << ", speed " << c.speed);
        const std::wstring folder = marovel::test::scratch_folder(L"density_language");
        nlohmann::json document = marovel::test::english_document();
        document["settings"]["1033"]["density"] = c.density;
        // The file is written again for each case and then loaded through its folder, so the
        // density takes the same way as a real language's.
        marovel::test::write_document(folder, L"lang_en-US.bin", document);
        marovel::test::use_language_folder(folder);
        scene_host::settings().text_speed = c.speed;
        EXPECT_NEAR(GetCharDrawTime(), c.seconds, 1e-12);
    }
    // This test has no fixture, so it has to put back the language and the settings itself.
    marovel::test::restore_language_state();
    scene_host::reset();
}

// The edge the button bar sits on, from the union of its buttons: a vertical bar on the right half
// (its centre exactly on the middle included) is the right edge, else the left; a flat bar whose
// centre is at or below the text's line limit is the bottom edge, else the top; an empty union
// decides nothing.
TEST_F(SystemFlags, TheButtonBarsEdgeFollowsWhereItsButtonsStand)
{
    struct case_t {
        const char* name;
        ButtonRect bar;
        int32_t line_limit, side;
    };
    // Sides are 1 top, 2 bottom, -1 right, -2 left and 0 for none. The flat bar from 580 to 620
    // has its centre at 600, on the limit, and counts as bottom; from 579 to 619 the centre is 599
    // and it counts as top. The vertical bars centred at x 640 and 639 test the middle the same
    // way.
    const case_t cases[] = {
        {"a flat bar under the text", {300, 660, 980, 700}, 600, 2},
        {"a flat bar over the text", {300, 0, 980, 40}, 600, 1},
        {"a flat bar centred on the line limit", {300, 580, 980, 620}, 600, 2},
        {"a flat bar centred just above it", {300, 579, 980, 619}, 600, 1},
        {"a vertical bar on the right", {1220, 100, 1260, 600}, 600, -1},
        {"a vertical bar on the left", {20, 100, 60, 600}, 600, -2},
        {"a vertical bar centred on the middle", {620, 100, 660, 600}, 600, -1},
        {"a vertical bar just left of the middle", {619, 100, 659, 600}, 600, -2},
        {"an empty union", {0, 0, 0, 0}, 600, 0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonBar& bar = GetButtonBar();
        bar.bar = c.bar;
        // Cleared so that the answer comes from this case's rectangle and not from the one before.
        bar.side = 0;
        bar.text_line_limit = c.line_limit;
        EXPECT_EQ(GetButtonBarSide(), c.side);
    }
    GetButtonBar() = ButtonBar{};
}

// The bar slides in 0.2 seconds, under auto-hide only: toward shown while the pointer is in the
// zone beside its edge, toward hidden outside it, the buttons moved out by the unshown part of the
// bar's size; without auto-hide it stands shown.
TEST_F(SystemFlags, TheButtonBarSlidesByItsEdgeUnderAutoHide)
{
    MessageWindow& window = CurrentMessageWindow();
    window.state = 2;
    window.line_count = 1;
    window.text_texture = reinterpret_cast<D3DTexture*>(&window); // only asked whether there is one
    ISprite button;
    struct case_t {
        const char* name;
        bool auto_hide;
        ButtonRect bar;
        int32_t x, y;
        double start, progress;
        float dx, dy;
    };
    // A step of 0.1 seconds is half of the 0.2 second slide, so progress changes by 0.5 and stops
    // at 0 or 1: from 0.25 it goes to 0. The bars are 40 thick, so half shown moves the buttons 40
    // * 0.5 = 20 outwards: down, up, right or left by edge.
    const case_t cases[] = {
        {"bottom edge, the pointer beside it: half in", true, {300, 660, 980, 700}, 640, 690, 0.0, 0.5, 0, 20},
        {"bottom edge, the pointer away: half out", true, {300, 660, 980, 700}, 640, 100, 1.0, 0.5, 0, 20},
        {"bottom edge, the pointer away: fully out", true, {300, 660, 980, 700}, 640, 100, 0.25, 0.0, 0, 40},
        {"top edge, the pointer beside it", true, {300, 0, 980, 40}, 640, 10, 0.0, 0.5, 0, -20},
        {"right edge, the pointer beside it", true, {1220, 100, 1260, 600}, 1250, 300, 0.0, 0.5, 20, 0},
        {"left edge, the pointer beside it", true, {20, 100, 60, 600}, 10, 300, 0.0, 0.5, -20, 0},
        {"without auto-hide it is shown", false, {300, 660, 980, 700}, 640, 100, 0.0, 1.0, 0, 0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        scene_host::settings().button_auto_hide = c.auto_hide ? 1 : 0;
        ButtonBar& bar = GetButtonBar();
        bar = ButtonBar{};
        bar.bar = c.bar;
        bar.text_line_limit = 600;
        bar.progress = c.start;
        bar.sprites[0] = &button;
        AdvanceButtonBarSlide(c.x, c.y, 0.1);
        EXPECT_DOUBLE_EQ(bar.progress, c.progress);
        const auto& area = tovel::host::record.game_area;
        // The button's position is counted from the left and bottom of the game area, with the
        // slide's offset added.
        EXPECT_FLOAT_EQ(button.x, float(area.left) + c.dx);
        EXPECT_FLOAT_EQ(button.y, float(area.bottom) + c.dy);
        // The bar outlives this test but the sprite is a local, so its pointer must not stay
        // behind.
        bar.sprites[0] = nullptr;
    }
    GetButtonBar() = ButtonBar{};
    window.text_texture = nullptr;
}
