// The demo scenario through the script process without a window: the frame step runs the script,
// pages wait for the player, a choice waits for its decision.
#include "engine/process/process.h"
#include "script/LuaScript.h"
#include "script/message/page_waits.h"
#include "script/process/scene.h"
#include "script/scene_reset.h"
#include "script/script_engine.h"
#include "script/script_frames.h"
#include "script/script_log.h"
#include "tests/support/test_paths.h"
#include "ui/legacy/menu.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TrialHeadless : public ::testing::Test {
protected:
    void SetUp() override
    {
        Script::ResetEngineState();
        ResetProcessList();
        InstallScriptScene();
        SetScriptFolderForTests(marovel::test::build_path(L"demo/script"));
        SetScriptLogCaptureForTests([this](const std::wstring& text) { log_ += text; });
        SetScriptErrorCount(0);
        ResetScene();
    }
    void TearDown() override
    {
        ResetScene();
        Script::ResetEngineState();
        SetScriptFolderForTests(L"");
        SetScriptLogCaptureForTests(nullptr);
        SetScriptErrorCount(0);
    }
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            RunProcessPass(1.0 / 60);
    }
    bool LogHas(const std::wstring& text) const { return log_.find(text) != std::wstring::npos; }
    std::wstring log_;
};

TEST_F(TrialHeadless, TopShowsTheFirstPageAndWaits)
{
    ASSERT_TRUE(ExecScript(*GetScriptContext(), ScriptPath(L"trial"), "top")) << std::string(log_.begin(), log_.end());
    ASSERT_TRUE(IsTopProcess("Script"));
    Step(5);
    EXPECT_TRUE(LogHas(L"trial: page 1 top")) << std::string(log_.begin(), log_.end());
    EXPECT_FALSE(LogHas(L"trial: page 2"));
    EXPECT_NE(GetPageWaits().click_wait, 0);
}

} // namespace
