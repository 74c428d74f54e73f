// The request host against the real script engine: requests whose script cannot start are
// skipped, the tear-down releases the waiter, and which scenario a battle was started from.
#include "engine/core/adv_host.h"
#include "engine/core/core.h"
#include "engine/core/script_link.h"
#include "script/script_frames.h"
#include "tests/support/program_folder.h"
#include "tests/script/script_test_support.h"

#include <string>
#include <vector>

using namespace tovel::core;

namespace {

// Runs the request host against the script engine, with scripts taken from a fixture folder. Each
// request carries one action for before its script and one for after it, and both write to a
// shared trace, so the trace shows the order in which the host starts, skips, finishes and drops
// requests. The last test calls scripts directly and checks which frame counts as the current
// scenario.
class ScriptLink : public script_test::ScriptEngineTest {
protected:
    void SetUp() override
    {
        ScriptEngineTest::SetUp();
        marovel::test::use_program_folder(marovel::test::source_path(L"tests/engine/fixtures"));
    }

    // A request that records its actions into `trace` under a tag.
    has_adv_t::request_t request(const wchar_t* script, const char* label, const std::string& tag)
    {
        // The tag is captured by value because the actions run long after this call has returned.
        // The first action runs before the script is started, the second once it has finished.
        return {script, label, [this, tag] { trace.push_back("before " + tag); },
                [this, tag] { trace.push_back("finish " + tag); }};
    }
    std::wstring top_frame()
    {
        std::wstring name;
        // Index 0 is the frame on top of the script stack.
        GetScriptFrameName(0, name);
        return name;
    }
    // There may be no script context at all, before the engine starts or after a reset, and that
    // counts as zero frames.
    size_t frames() { return GetScriptContext() ? GetScriptContext()->frames.size() : 0; }

    std::vector<std::string> trace;
};

} // namespace

TEST_F(ScriptLink, MissingScriptIsSkippedAndTheNextStartsAtOnce)
{
    has_adv_t host;
    host.enqueue(request(L"no_such_scene", "start", "missing"));
    host.enqueue(request(L"scene", "start", "scene"));
    host.enqueue(request(L"scene", "second", "later"));
    // One call gets past the missing script and starts the next request. The skipped one has
    // already run its before action but never runs its finish action, and it does not count in
    // started.
    ASSERT_TRUE(host.run_front());
    EXPECT_EQ(host.started, 1);
    EXPECT_EQ(top_frame(), L"scene");
    EXPECT_EQ(Script::GetVar("SceneEntered"), 1);
    EXPECT_EQ(trace, (std::vector<std::string>{"before missing", "before scene"}));
    EXPECT_EQ(host.requests.size(), 1u) << "the third waits for the scene to finish";

    // The next service runs the scene's finish action, then starts the waiting request.
    busy_tokens_t busy;
    EXPECT_TRUE(host.serve(busy, true));
    // The finish action of the old scene has to come before the before action of the next one, so
    // the two requests do not overlap.
    EXPECT_EQ(trace, (std::vector<std::string>{"before missing", "before scene", "finish scene", "before later"}));
    EXPECT_EQ(Script::GetVar("SceneEntered"), 2);
    EXPECT_TRUE(host.requests.empty());
}

TEST_F(ScriptLink, RequestWithoutAScriptUsesTheDefault)
{
    has_adv_t host;
    host.default_script = L"scene";
    // An empty script name is replaced by the host's default script; the label of the request is
    // still used.
    host.enqueue(request(L"", "second", "default"));
    ASSERT_TRUE(host.run_front());
    EXPECT_EQ(top_frame(), L"scene");

    has_adv_t without;
    without.enqueue(request(L"", "start", "none"));
    EXPECT_FALSE(without.run_front()) << "no default script: nothing to start";
}

TEST_F(ScriptLink, TearDownReleasesTheWaiterAndDropsTheRest)
{
    has_adv_t host;
    host.enqueue(request(L"scene", "start", "first"));
    host.enqueue(request(L"scene", "second", "queued"));
    ASSERT_TRUE(host.run_front());
    host.teardown();
    // The request that was started gets its finish action so that whoever waits for it is
    // released. The queued one is dropped without running either action, and SceneEntered stays at
    // 1 because its script never started.
    EXPECT_EQ(trace, (std::vector<std::string>{"before first", "finish first"}));
    EXPECT_EQ(Script::GetVar("SceneEntered"), 1);

    // Tear-down without a Lua state does not start one.
    Script::ResetEngineState();
    trace.clear();
    has_adv_t idle;
    // Sets the pending finish action directly, so the tear-down has something to run although no
    // script was started.
    idle.one_shot = [this] { trace.push_back("finish pending"); };
    idle.teardown();
    EXPECT_EQ(trace, (std::vector<std::string>{"finish pending"}));
    EXPECT_EQ(GetScriptContext(), nullptr);
}

TEST_F(ScriptLink, CurrentScriptPathLooksPastTestScenes)
{
    EXPECT_TRUE(current_script_path().empty()) << "no script engine";
    Script::Initialize();
    EXPECT_TRUE(current_script_path().empty()) << "no frame";

    ASSERT_EQ(CallScript(ScriptPath(L"test"), "top"), 1);
    ASSERT_EQ(CallScript(ScriptPath(L"battle_test"), "top"), 1);
    // Both frames are test scenes, so there is nothing better to find and the search falls back to
    // the top one.
    EXPECT_EQ(std::wstring(current_script_path().view()), ScriptPath(L"battle_test"))
        << "only test scenes: the top one";
    EXPECT_EQ(current_script_name(), L"battle_test");

    ASSERT_EQ(CallScript(ScriptPath(L"scene"), "start"), 1);
    ASSERT_EQ(CallScript(ScriptPath(L"test"), "top"), 1);
    // From the bottom the frames are test, battle_test, scene and test. The search goes down from
    // the top, passes over test and stops at scene.
    EXPECT_EQ(frames(), 4u);
    EXPECT_EQ(std::wstring(current_script_path().view()), ScriptPath(L"scene"));
    EXPECT_EQ(current_script_name(), L"scene") << "the name a battle's scene requests fall back to";
}
