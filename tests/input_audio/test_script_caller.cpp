// Queued script calls of a game core: starting requests, skipping those that cannot start, the
// finish actions, tear-down, and which scenario a battle was started from.
#include "input_audio/script_queue/script_caller.h"
#include "script/script_frames.h"
#include "tests/script/script_test_support.h"

#include <string>
#include <vector>

using namespace tovel::core;
using tovel::shared_string;
using tovel::shared_wstring;

namespace {

// The recorded actions go into trace, so their order can be compared as a whole. A caller may run
// its finish action while it is destroyed, so it must not outlive the fixture; the tests keep each
// caller as a local variable.
class ScriptCaller : public script_test::ScriptEngineTest {
protected:
    void SetUp() override
    {
        ScriptEngineTest::SetUp();
        SetScriptFolderForTests(marovel::test::source_path(L"tests/input_audio/scripts"));
    }

    // A request that records its actions into `trace` under a tag.
    script_call_t request(const wchar_t* script, const char* label, const std::string& tag)
    {
        // A null script or label leaves that field unset, which is how a test asks for the default
        // script. The tag is captured by value because the actions run long after this call has
        // returned.
        script_call_t r;
        if (script)
            r.script = ::make_shared_wstring(script);
        if (label)
            r.label = shared_string(label);
        r.before_call = [this, tag] { trace.push_back("before " + tag); };
        r.on_finish = [this, tag] { trace.push_back("finish " + tag); };
        return r;
    }
    std::wstring top_frame()
    {
        std::wstring name;
        GetScriptFrameName(0, name);
        return name;
    }
    // Without a script context the count is 0, so asking for it does not need a running engine.
    size_t frames() { return GetScriptContext() ? GetScriptContext()->frames.size() : 0; }

    std::vector<std::string> trace;
};

} // namespace

TEST_F(ScriptCaller, MissingScriptIsSkippedAndTheNextStartsAtOnce)
{
    script_caller_t caller;
    caller.enqueue(request(L"no_such_scene", "start", "missing"));
    caller.enqueue(request(L"scene", "start", "scene"));
    caller.enqueue(request(L"scene", "second", "later"));
    ASSERT_TRUE(caller.run_next());
    EXPECT_TRUE(caller.script_running);
    EXPECT_EQ(top_frame(), L"scene");
    EXPECT_EQ(Script::GetVar("SceneEntered"), 1);
    // The skipped request ran its before action, but its finish action was dropped when the next
    // request took over.
    EXPECT_EQ(trace, (std::vector<std::string>{"before missing", "before scene"}));
    EXPECT_EQ(caller.requests.size(), 1u) << "the third waits for the scene to finish";

    // The scene finishes: its finish action runs, then the next request starts.
    EXPECT_TRUE(caller.script_finished());
    EXPECT_EQ(trace, (std::vector<std::string>{"before missing", "before scene", "finish scene", "before later"}));
    EXPECT_EQ(Script::GetVar("SceneEntered"), 2);
    EXPECT_TRUE(caller.requests.empty());
    EXPECT_TRUE(caller.script_running);
}

TEST_F(ScriptCaller, OnlyRequestFailingLeavesTheRunningFlagAlone)
{
    // Both starting values are tried, since a failed start must neither set the flag nor clear it.
    for (bool running : {false, true}) {
        script_caller_t caller;
        caller.script_running = running;
        caller.enqueue(request(L"no_such_scene", "start", "missing"));
        EXPECT_FALSE(caller.run_next());
        EXPECT_EQ(caller.script_running, running);
        EXPECT_TRUE(caller.requests.empty());
        EXPECT_TRUE(caller.on_finish) << "its finish action waits for the tear-down";
    }
    // Each caller is destroyed at the end of its pass, and that is when its finish action runs.
    // The trace therefore holds one before and finish pair per pass.
    EXPECT_EQ(trace, (std::vector<std::string>{"before missing", "finish missing", "before missing", "finish missing"}));
}

TEST_F(ScriptCaller, RequestWithoutAScriptUsesTheDefault)
{
    script_caller_t caller;
    // The default is given as a full path, while the request names only a label. The top frame
    // still reports the short name, "scene".
    caller.default_script = ::make_shared_wstring(ScriptPath(L"scene"));
    caller.enqueue(request(nullptr, "second", "default"));
    ASSERT_TRUE(caller.run_next());
    EXPECT_EQ(top_frame(), L"scene");

    script_caller_t without;
    without.enqueue(request(nullptr, "start", "none"));
    EXPECT_FALSE(without.run_next()) << "no default script: nothing to start";
}

TEST_F(ScriptCaller, TearDownReleasesTheWaiterAndDropsTheRest)
{
    {
        // The inner scope ends the caller while its first scene is still running. That scene gets
        // its finish action, but the queued request gets neither of its actions, and SceneEntered
        // stays at 1.
        script_caller_t caller;
        caller.enqueue(request(L"scene", "start", "first"));
        caller.enqueue(request(L"scene", "second", "queued"));
        ASSERT_TRUE(caller.run_next());
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"before first", "finish first"}));
    EXPECT_EQ(Script::GetVar("SceneEntered"), 1);

    // Tear-down without a Lua state does not start one.
    Script::ResetEngineState();
    trace.clear();
    {
        script_caller_t caller;
        // The action is set directly, with no request behind it, so the destructor alone can be
        // what runs it.
        caller.on_finish = [this] { trace.push_back("finish pending"); };
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"finish pending"}));
    EXPECT_EQ(GetScriptContext(), nullptr);
}

TEST_F(ScriptCaller, CurrentScriptPathLooksPastTestScenes)
{
    // The order matters: the case without an engine can be checked only before Initialize.
    EXPECT_TRUE(current_script_path().empty()) << "no script engine";
    Script::Initialize();
    EXPECT_TRUE(current_script_path().empty()) << "no frame";

    ASSERT_EQ(CallScript(ScriptPath(L"test"), "top"), 1);
    ASSERT_EQ(CallScript(ScriptPath(L"battle_test"), "top"), 1);
    EXPECT_EQ(std::wstring(current_script_path().view()), ScriptPath(L"battle_test"))
        << "only test scenes: the top one";

    // The earlier calls are still on the stack, so the frames from the bottom are test,
    // battle_test, scene, test. The search starts at the top, passes over test and stops at scene.
    ASSERT_EQ(CallScript(ScriptPath(L"scene"), "start"), 1);
    ASSERT_EQ(CallScript(ScriptPath(L"test"), "top"), 1);
    EXPECT_EQ(frames(), 4u);
    EXPECT_EQ(std::wstring(current_script_path().view()), ScriptPath(L"scene"));
}
