// The demo scenario through the script process without a window: "top" shows the title and
// "New Game" starts the story; the frame step runs the script, pages wait for the player, a
// choice waits for its decision; a save point's image restarts the scene at the save point and
// replays it silently to the saved page, answering the choice from the history; the seek stops at
// the next choice.
#include "data/game_state.h"
#include "engine/process/process.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "menus/save/save_slots.h"
#include "foundation/settings/registry_settings.h"
#include "foundation/settings/registry_test_key.h"
#include "menus/title/staff_roll_process.h"
#include "menus/title/title_me_menu.h"
#include "menus/title/title_names.h"
#include "menus/title/title_process.h"
#include "menus/title/title_state.h"
#include "script/LuaScript.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/history/read_history.h"
#include "script/script_flags.h"
#include "script_scene/system_flags.h"
#include "script_scene/message/message_window.h"
#include "script_scene/message/page_waits.h"
#include "app/process/scene.h"
#include "script/scene_reset.h"
#include "script/script_engine.h"
#include "script/script_frames.h"
#include "script/script_log.h"
#include "input_audio/input/input_state.h"
#include "script/script_process.h"
#include "tests/support/program_folder.h"
#include "tests/support/test_paths.h"
#include "tests/support/title_fakes.h"
#include "ui/legacy/menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The title's pictures without a device: every picture is 1280 x 720.
class AnyTitlePictures : public tovel::title::TitlePictures {
public:
    int Load(const std::string&, int& width, int& height) override
    {
        width = 1280;
        height = 720;
        return next_++;
    }
    void Release(int) override {}

private:
    int next_ = 0;
};

uint32_t g_music_time = 0;

class TrialHeadless : public ::testing::Test {
protected:
    void SetUp() override
    {
        files_local::set_program_folder_override(marovel::test::build_path(L"demo") + L"\\");
        tovel::title::SetTitlePictures(&pictures_);
        marovel::test::install_title_fakes();
        tovel::title::StaffRollSystem roll;
        roll.music_time = [] { return g_music_time; };
        roll.async_key_state = [](int) -> short { return 0; };
        tovel::title::SetStaffRollSystem(roll);
        SetRegistryProductKeyForTests(L"marovel_4_tests_trial_headless");
        g_music_time = 0;
        Script::ResetEngineState();
        ResetProcessList();
        InstallScriptScene();
        marovel::test::use_program_folder(marovel::test::build_path(L"demo"));
        SetScriptLogCaptureForTests([this](const std::wstring& text) { log_ += text; });
        SetScriptErrorCount(0);
        // Save points write autosaves: into a folder of this test's own.
        RegisterDataFolders(L"marovel_4_tests\\trial_headless");
        // The gallery starts with nothing seen.
        if (const wchar_t* flags = CreateWriteFileName(WriteFolderTable, kWriteSave, 990))
            DeleteFileW(flags);
        ResetSaveImages();
        ResetSaveSlots();
        ResetScene();
    }
    void TearDown() override
    {
        tovel::title::ReleaseTitleProcess();
        tovel::title::DestroyTitleState();
        tovel::title::ResetTitleNames();
        tovel::title::ResetTitleSystem();
        tovel::title::ReleaseStaffRollProcess();
        tovel::title::ResetStaffRollSystem();
        tovel::title::SetTitlePictures(nullptr);
        SetRegistryProductKeyForTests(nullptr);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillaneWorks\\marovel_4_tests_trial_headless");
        files_local::set_program_folder_override(L"");
        ResetScene();
        SetWriteSubfolder(1, L"");
        ResetSaveSlots();
        Script::ResetEngineState();
        marovel::test::use_program_folder(L"");
        SetScriptLogCaptureForTests(nullptr);
        SetScriptErrorCount(0);
    }
    void Start(const wchar_t* script, const char* label)
    {
        ASSERT_TRUE(ExecScript(*GetScriptContext(), ScriptPath(script), label)) << Log();
        ASSERT_TRUE(IsTopProcess("Script"));
    }
    static const tovel::title::TitleItem* TitleItemOf(int32_t value) { return marovel::test::title_item_of(value); }
    static void ClickTitleItem(int32_t value)
    {
        ASSERT_TRUE(marovel::test::click_title_item(value)) << "no title item of value " << value << " on top";
    }
    // "trial" from "top": the title first, then "New Game" and the story.
    void StartNewGame()
    {
        Start(L"trial", "top");
        Step(3);
        ASSERT_TRUE(LogHas(L"trial: title top")) << Log();
        ASSERT_TRUE(IsTopProcess("Title")) << Log();
        ClickTitleItem(1);
        Step(3);
    }
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            RunProcessPass(1.0 / 60);
    }
    // What the player's click does to a page that waits: the page ends and the windows clear.
    void ReadOn()
    {
        PageWaits& waits = GetPageWaits();
        ASSERT_NE(waits.click_wait, 0) << "no page waits";
        waits.click_wait = 0;
        MessageWindowLineCount(CurrentMessageWindowIndex()) = -1;
        Step(2);
    }
    CMenu* ShownMenu() { return CMenu::List().empty() ? nullptr : CMenu::List().back(); }
    void Choose(int row)
    {
        CMenu* menu = ShownMenu();
        ASSERT_NE(menu, nullptr) << "no choice is shown";
        menu->CallCallback(MENUCB_DECIDE, row);
        Step(2);
    }
    bool LogHas(const std::wstring& text) const { return log_.find(text) != std::wstring::npos; }
    size_t LogCount(const std::wstring& text) const
    {
        size_t n = 0;
        for (size_t at = log_.find(text); at != std::wstring::npos; at = log_.find(text, at + 1))
            ++n;
        return n;
    }
    std::string Log() const { return std::string(log_.begin(), log_.end()); }
    std::wstring log_;
    AnyTitlePictures pictures_;
};

TEST_F(TrialHeadless, TopShowsTheFirstPageAndWaitsForThePlayer)
{
    StartNewGame();
    Step(5);
    EXPECT_TRUE(LogHas(L"trial: page 1 top")) << Log();
    EXPECT_FALSE(LogHas(L"trial: page 2"));
    EXPECT_NE(GetPageWaits().click_wait, 0);
    ReadOn();
    EXPECT_TRUE(LogHas(L"trial: page 2 top")) << Log();
    EXPECT_EQ(Script::GetVar("MusicNo"), 1);
}

// One frame with a key newly pressed (down now, up at the previous poll).
void PressForOneFrame(int vk)
{
    input::InputState& in = input::GetInputState();
    in.prevKeys[vk] = 0;
    in.keys[vk] = 0x80;
    RunProcessPass(1.0 / 60);
    in.keys[vk] = 0;
    in.prevKeys[vk] = 0x80;
    RunProcessPass(1.0 / 60);
    in.prevKeys[vk] = 0;
}

TEST_F(TrialHeadless, ReturnReadsOnAndEscapeGoesToTheCancelLabel)
{
    StartNewGame();
    Step(3);
    ASSERT_NE(GetPageWaits().click_wait, 0);
    // Escape without a cancel label does not cancel; with one it sets the cancel input and ends
    // the wait.
    ASSERT_TRUE(SetScriptCancelLabel("skip"));
    EXPECT_FALSE(IsScriptCancelInput());
    PressForOneFrame(VK_ESCAPE);
    EXPECT_TRUE(IsScriptCancelInput());
    EXPECT_TRUE(LogHas(L"trial: page 2 top")) << Log();
    SetScriptCancelLabel(nullptr);
    EXPECT_FALSE(IsScriptCancelInput());
    // Return ends the page once its text is all shown.
    PressForOneFrame(VK_RETURN);
    PressForOneFrame(VK_RETURN);
    EXPECT_TRUE(LogHas(L"trial: page 3 top")) << Log();
}

TEST_F(TrialHeadless, TheChoiceWaitsAndItsSecondRowLeadsToItsPage)
{
    StartNewGame();
    Step(3);
    for (int i = 0; i < 4; ++i)
        ReadOn();
    ASSERT_TRUE(LogHas(L"trial: choice")) << Log();
    ASSERT_TRUE(IsChoiceOpen());
    ASSERT_EQ(ShownMenu()->ItemCount(), 3u);
    EXPECT_EQ(ShownMenu()->items[1]->text, L" Take the right road ");
    EXPECT_EQ(ShownMenu()->items[2]->text, L" Enter the ruins ");
    Step(10);
    EXPECT_FALSE(LogHas(L"trial: chose")) << "the script runs on under a shown choice";
    Choose(1);
    EXPECT_TRUE(LogHas(L"trial: chose 1")) << Log();
    EXPECT_EQ(Script::GetVar("Result"), 1);
    EXPECT_EQ(Script::GetVar("Code"), 1);
    ASSERT_EQ(ChoiceHistory().size(), 1u);
    EXPECT_EQ(ChoiceHistory()[0].first, 1);
    EXPECT_FALSE(IsChoiceOpen());
}

TEST_F(TrialHeadless, ALoadReplaysSilentlyToTheSavedPageAndAnswersTheChoiceFromTheHistory)
{
    StartNewGame();
    Step(3);
    for (int i = 0; i < 3; ++i)
        ReadOn();
    // The save point at "crossroads" has run: the image holds the variables and the game data.
    ASSERT_TRUE(LogHas(L"trial: page 4 crossroads")) << Log();
    ASSERT_TRUE(GetSaveImage(0).built());
    EXPECT_EQ(SaveHeaderLabel(GetSaveImage(0).header), "crossroads");
    ASSERT_GE(GetSaveImage(0).data.size(), 12u);
    EXPECT_EQ(std::string(GetSaveImage(0).data.begin(), GetSaveImage(0).data.begin() + 4), "SCR ");
    ReadOn();
    Choose(1);
    ReadOn();
    ASSERT_TRUE(LogHas(L"trial: page 6 crossroads")) << Log();
    // The position of a save made now: three pages and one decision past the save point.
    ASSERT_EQ(SaveGame(L"*", nullptr, true, false, 0), 0);
    log_.clear();
    Script::SetVar("MusicNo", 0);
    ASSERT_EQ(LoadGameData(kLoadIdBase + NewestAutoSaveSlot()), 0) << Log();
    // Replayed: the pages after the save point, the choice answered from the history, silently.
    EXPECT_TRUE(LogHas(L"trial: chose 1")) << Log();
    EXPECT_TRUE(LogHas(L"trial: page 3 crossroads")) << Log();
    EXPECT_FALSE(LogHas(L"trial: page 4")) << "replayed past the saved page";
    EXPECT_FALSE(IsReplaying());
    EXPECT_EQ(PageCounter(), 3);
    EXPECT_EQ(Script::GetVar("MusicNo"), 1) << "the music the replay set plays";
    EXPECT_NE(GetPageWaits().click_wait, 0) << "the saved page waits for the player";
}

TEST_F(TrialHeadless, TheSeekStopsAtTheNextChoice)
{
    StartNewGame();
    Step(3);
    ASSERT_TRUE(LogHas(L"trial: page 1 top"));
    ASSERT_TRUE(SeekToNextChoice()) << Log();
    EXPECT_TRUE(LogHas(L"trial: choice")) << Log();
    EXPECT_TRUE(IsChoiceOpen());
    EXPECT_FALSE(IsReplaying());
    EXPECT_FALSE(SeekToNextChoice()) << "no seek while a choice is open";
}

TEST_F(TrialHeadless, AReplayEndsWhenTheScriptFails)
{
    StartNewGame();
    Step(3);
    for (int i = 0; i < 3; ++i)
        ReadOn();
    ReadOn();
    Choose(0);
    ReadOn();
    SaveGame(L"*", nullptr, false, false, 0);
    // The script now fails where the replay enters it: the replay ends, logs and leaves no replay
    // state behind.
    marovel::test::use_program_folder(marovel::test::source_path(L"tests/script/fixtures"));
    strcpy(GetSaveImage(0).header.script, "faulty");
    ASSERT_EQ(SaveGameData(kSaveIdBase + 5, true), 0);
    log_.clear();
    LoadGameData(kLoadIdBase + 5);
    EXPECT_FALSE(IsReplaying());
    EXPECT_TRUE(LogHas(L"Script Loading Error") || LogHas(L"SCRIPT") || LogHas(L"not found")) << Log();
}

TEST_F(TrialHeadless, TopShowsTheTitleAndNewGameStartsTheStory)
{
    Start(L"trial", "top");
    Step(3);
    ASSERT_TRUE(IsTopProcess("Title")) << Log();
    // The top screen: the background, the logo, the star and the buttons New Game, Load and
    // Gallery (values 1-3).
    ASSERT_NE(tovel::title::TitleState(), nullptr);
    EXPECT_EQ(tovel::title::TitleState()->items.size(), 6u);
    for (int32_t value : {1, 2, 3})
        EXPECT_NE(TitleItemOf(value), nullptr) << value;
    Step(30);
    EXPECT_FALSE(LogHas(L"trial: page 1")) << "the story runs on beneath the title";
    ClickTitleItem(1);
    Step(3);
    EXPECT_TRUE(LogHas(L"trial: title item 1")) << Log();
    EXPECT_FALSE(tovel::title::TitleProcessExists());
    EXPECT_TRUE(LogHas(L"trial: page 1 top")) << Log();
    EXPECT_NE(GetPageWaits().click_wait, 0);
}

// A return to the title resets the game data while no script runs; the next New Game still
// starts with the values the scenario gives a new game (the demo's _global: MP 8, a bag of 20, a
// storage of 10), as the first one did, not the fixed defaults (MP 1, a bag of 3).
TEST_F(TrialHeadless, ANewGameAfterAReturnToTheTitleStartsWithTheScenariosValues)
{
    using namespace tovel::data;
    const auto values = [] {
        return std::vector<int32_t>{signed_value_at(party_mp_max), bag().get().limit, storage().get().limit};
    };
    const std::vector<int32_t> scenario{8, 20, 10};
    StartNewGame();
    ASSERT_TRUE(LogHas(L"trial: page 1 top")) << Log();
    EXPECT_EQ(values(), scenario);
    RestartScript();
    Step(3);
    ASSERT_TRUE(LogHas(L"trial: title restart")) << Log();
    ClickTitleItem(1);
    Step(3);
    ASSERT_TRUE(LogHas(L"trial: page 1 restart")) << Log();
    EXPECT_EQ(values(), scenario);
}

// Skipping (F3, the bar's SKIP) with "Fast Forward Unread Messages" off: refused on a page the
// player has not read; on a read page it reads on over the read pages and stops at the first
// unread one, which waits for the player.
TEST_F(TrialHeadless, SkipRunsOverReadPagesAndStopsAtTheFirstUnreadOne)
{
    if (const wchar_t* history = CreateWriteFileName(WriteFolderTable, kWriteSave, 900))
        DeleteFileW(history);
    ForgetHistories();
    StartNewGame();
    ASSERT_TRUE(LogHas(L"trial: page 1 top")) << Log();
    ToggleFastForward();
    EXPECT_EQ(SystemFlag(kMsgSkipMode), 0) << "skip started on an unread page";
    ReadOn();
    ASSERT_TRUE(LogHas(L"trial: page 2 top")) << Log();
    // The story again: pages 1 and 2 are read now, page 3 is not.
    RestartScript();
    Step(3);
    ClickTitleItem(1);
    Step(3);
    ASSERT_TRUE(LogHas(L"trial: page 1 restart")) << Log();
    ToggleFastForward();
    EXPECT_EQ(SystemFlag(kMsgSkipMode), 1) << "skip refused on a read page";
    for (int i = 0; i < 600 && !LogHas(L"trial: page 4 restart") && SystemFlag(kMsgSkipMode); ++i)
        Step(1);
    Step(30);
    EXPECT_TRUE(LogHas(L"trial: page 3 restart")) << "skip did not read on over the read pages:\n" << Log();
    EXPECT_FALSE(LogHas(L"trial: page 4 restart")) << "skip ran over the unread page 3:\n" << Log();
    EXPECT_EQ(SystemFlag(kMsgSkipMode), 0) << "skip goes on at the unread page";
    EXPECT_NE(GetPageWaits().click_wait, 0) << "the unread page does not wait for the player";
}

TEST_F(TrialHeadless, TheGalleryShowsSeenPicturesTurnsPagesAndAsksInTheMeMenu)
{
    Start(L"trial", "top");
    Step(3);
    // The camp's picture has been seen, the gate's not yet.
    ASSERT_TRUE(tovel::title::SetMeFlagNarrow("trial_bg", false));
    ClickTitleItem(3);
    Step(3);
    ASSERT_TRUE(LogHas(L"trial: title item 3")) << Log();
    ASSERT_TRUE(IsTopProcess("Title"));
    EXPECT_EQ(tovel::title::CurrentTitlePage(), 1);
    // Page 1: entry 0 is seen and clickable, entry 1 locked; the next-page and back buttons.
    EXPECT_NE(TitleItemOf(0), nullptr);
    EXPECT_EQ(TitleItemOf(1), nullptr);
    EXPECT_NE(TitleItemOf(1002), nullptr);
    EXPECT_NE(TitleItemOf(9), nullptr);

    // Entry 0 lists three pictures: the "me" menu asks which; the gate's row and the placeholder's
    // are grey and refuse the choice.
    ClickTitleItem(0);
    Step(3);
    ASSERT_TRUE(LogHas(L"trial: gallery item 0")) << Log();
    ASSERT_TRUE(tovel::title::MeMenuOpen()) << Log();
    ASSERT_EQ(ShownMenu()->ItemCount(), 3u);
    ShownMenu()->CallCallback(MENUCB_DECIDE, 1);
    Step(2);
    EXPECT_TRUE(tovel::title::MeMenuOpen()) << "a grey row was chosen";
    ShownMenu()->CallCallback(MENUCB_DECIDE, 0);
    Step(3);
    EXPECT_FALSE(tovel::title::MeMenuOpen());
    ASSERT_TRUE(LogHas(L"trial: gallery view trial_bg")) << Log();
    // The picture stands until a click, then the gallery is back.
    ReadOn();
    Step(2);
    EXPECT_TRUE(IsTopProcess("Title")) << Log();

    // Page 2 holds the night, not seen yet; the next page after it is page 1 again.
    ClickTitleItem(1002);
    Step(3);
    EXPECT_EQ(tovel::title::CurrentTitlePage(), 2);
    EXPECT_EQ(TitleItemOf(0), nullptr);
    EXPECT_EQ(TitleItemOf(2), nullptr);
    ClickTitleItem(1002);
    Step(3);
    EXPECT_EQ(tovel::title::CurrentTitlePage(), 1);
    EXPECT_NE(TitleItemOf(0), nullptr);
    // Back: the top screen's buttons.
    ClickTitleItem(9);
    Step(3);
    EXPECT_NE(TitleItemOf(1), nullptr);
    EXPECT_EQ(TitleItemOf(1002), nullptr);
    EXPECT_FALSE(LogHas(L"trial: page 1")) << Log();
    EXPECT_EQ(LogCount(L"SCRIPT"), 0u) << Log();
}

TEST_F(TrialHeadless, TheEndingPlaysTheStaffRollAndReturnsToTheTitle)
{
    StartNewGame();
    Step(3);
    for (int i = 0; i < 4; ++i)
        ReadOn();
    Choose(0);
    ReadOn();
    ASSERT_TRUE(LogHas(L"trial: page 6 hill")) << Log();
    ReadOn();
    // The closing page (fireflies where the host has the scene commands), then the ending.
    ASSERT_TRUE(LogHas(L"trial: page 7 hill")) << Log();
    ReadOn();
    ASSERT_TRUE(LogHas(L"trial: staff roll")) << Log();
    ASSERT_TRUE(IsTopProcess("Staffroll"));
    EXPECT_FALSE(tovel::title::StaffRollSkipAllowed()) << "the first roll could be skipped";
    // The roll follows the music: 14.5 s of it, then the four-second fade.
    for (int i = 0; i < 1000 && tovel::title::StaffRollProcessExists(); ++i) {
        g_music_time += 50;
        Step(1);
        if (CProcess* top = GetTopProcess())
            top->Draw();
    }
    EXPECT_FALSE(tovel::title::StaffRollProcessExists());
    EXPECT_GE(g_music_time, 18500u);
    Step(3);
    EXPECT_TRUE(LogHas(L"trial: staff roll ended")) << Log();
    EXPECT_TRUE(LogHas(L"trial: title restart")) << Log();
    EXPECT_TRUE(IsTopProcess("Title"));
    uint32_t skip = 0;
    EXPECT_TRUE(RegReadDword(L"main", L"StaffSkip", &skip));
    EXPECT_EQ(skip, 1u);
    // The gallery remembers what the story showed: the camp, the gate and the hill road.
    EXPECT_TRUE(tovel::title::FindFlag("trial_gate"));
    EXPECT_TRUE(tovel::title::FindFlag("trial_hill"));
    EXPECT_FALSE(tovel::title::FindFlag("trial_river"));
}

} // namespace
