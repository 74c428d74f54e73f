// The demo scenario through the script process without a window: the frame step runs the script,
// pages wait for the player, a choice waits for its decision; a save point's image restarts the
// scene at the save point and replays it silently to the saved page, answering the choice from
// the history; the seek stops at the next choice.
#include "engine/process/process.h"
#include "foundation/files/folders.h"
#include "menus/save/save_slots.h"
#include "script/LuaScript.h"
#include "script/backlog/backlog.h"
#include "script/message/message_window.h"
#include "script/message/page_waits.h"
#include "script/process/scene.h"
#include "script/scene_reset.h"
#include "script/script_engine.h"
#include "script/script_frames.h"
#include "script/script_log.h"
#include "input_audio/input/input_state.h"
#include "script/script_process.h"
#include "tests/support/program_folder.h"
#include "tests/support/test_paths.h"
#include "ui/legacy/menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class TrialHeadless : public ::testing::Test {
protected:
    void SetUp() override
    {
        Script::ResetEngineState();
        ResetProcessList();
        InstallScriptScene();
        marovel::test::use_program_folder(marovel::test::build_path(L"demo"));
        SetScriptLogCaptureForTests([this](const std::wstring& text) { log_ += text; });
        SetScriptErrorCount(0);
        // Save points write autosaves: into a folder of this test's own.
        RegisterDataFolders(L"marovel_4_tests\\trial_headless");
        ResetSaveImages();
        ResetSaveSlots();
        ResetScene();
    }
    void TearDown() override
    {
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
};

TEST_F(TrialHeadless, TopShowsTheFirstPageAndWaitsForThePlayer)
{
    Start(L"trial", "top");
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
    Start(L"trial", "top");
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
    Start(L"trial", "top");
    Step(3);
    for (int i = 0; i < 4; ++i)
        ReadOn();
    ASSERT_TRUE(LogHas(L"trial: choice")) << Log();
    ASSERT_TRUE(IsChoiceOpen());
    ASSERT_EQ(ShownMenu()->ItemCount(), 2u);
    EXPECT_EQ(ShownMenu()->items[1]->text, L" Take the right road ");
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
    Start(L"trial", "top");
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
    Start(L"trial", "top");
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
    Start(L"trial", "top");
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

} // namespace
