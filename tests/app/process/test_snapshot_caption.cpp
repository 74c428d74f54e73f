// The caption of a save's thumbnail: the lines the message window showed since the last snapshot.
// A snapshot keeps them as its own and the next line starts a new caption; during a replay every
// line starts it again; _wait with its flag empties the snapshot's caption; the scene reset both.
#include "engine/process/process.h"
#include "script_scene/message/message_window.h"
#include "app/process/scene.h"
#include "script/scene_reset.h"
#include "script/script_engine.h"

#include <gtest/gtest.h>

namespace {

class SnapshotCaptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Script::ResetEngineState();
        ResetProcessList();
        InstallScriptScene();
        ResetScene();
    }
    void TearDown() override
    {
        GetReplayState().replaying = false;
        ResetScene();
        Script::ResetEngineState();
    }
};

} // namespace

TEST_F(SnapshotCaptionTest, TheLinesSinceTheLastSnapshotCaptionIt)
{
    ShowMessageLine(L"A grey morning over the camp.");
    ShowMessageLine(L"The wind carries the smell of rain.");
    EXPECT_EQ(SnapshotCaption(), L"") << "no snapshot yet";
    SnapshotForSave();
    EXPECT_EQ(SnapshotCaption(), L"A grey morning over the camp.The wind carries the smell of rain.");
    // The next line starts a new caption; the snapshot keeps its own until the next one.
    ShowMessageLine(L"You are awake at last.");
    EXPECT_EQ(SnapshotCaption(), L"A grey morning over the camp.The wind carries the smell of rain.");
    SnapshotForSave();
    EXPECT_EQ(SnapshotCaption(), L"You are awake at last.");
    // A snapshot with no line since keeps the lines of the page still shown.
    SnapshotForSave();
    EXPECT_EQ(SnapshotCaption(), L"You are awake at last.");
}

TEST_F(SnapshotCaptionTest, AReplayStartsTheCaptionAtEveryLine)
{
    ShowMessageLine(L"Before the load.");
    GetReplayState().replaying = true;
    ShowMessageLine(L"First replayed line.");
    ShowMessageLine(L"Last replayed line.");
    GetReplayState().replaying = false;
    SnapshotForSave();
    EXPECT_EQ(SnapshotCaption(), L"Last replayed line.");
}

TEST_F(SnapshotCaptionTest, AMarkedWaitAndTheSceneResetEmptyIt)
{
    ShowMessageLine(L"The road splits.");
    SnapshotForSave();
    ASSERT_EQ(SnapshotCaption(), L"The road splits.");
    ClearSnapshotCaption();
    EXPECT_EQ(SnapshotCaption(), L"");
    ShowMessageLine(L"Before the reset.");
    ResetScene();
    SnapshotForSave();
    EXPECT_EQ(SnapshotCaption(), L"") << "a line from before the reset";
}
