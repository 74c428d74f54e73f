// Script frames and the run loop: scenes calling, returning, jumping and executing each other.
#include "tests/script/script_test_support.h"

#include "foundation/files/folders.h"
#include "script/script_frames.h"

using script_test::ScriptEngineTest;

namespace {

// What the host callback was told, as (event, result) pairs in the order of arrival, and the
// answer it gives to event 3.
struct HostRecord {
    std::vector<std::pair<int, int>> events;
    int answer3 = 1;
};
// The callback's parameters have no room for the test object, so the record is reached through
// this pointer. It is set from SetUp to TearDown.
HostRecord* g_host = nullptr;

// Precondition: g_host is set, since it is used without a check. Event 3 gets the answer the test
// chose, while other events are answered with 1.
int32_t recording_host(ScriptContext*, int32_t event, int32_t result, uint32_t)
{
    g_host->events.emplace_back(event, result);
    return event == 3 ? g_host->answer3 : 1;
}

class ScriptFrames : public ScriptEngineTest {
protected:
    void SetUp() override
    {
        ScriptEngineTest::SetUp();
        g_host = &host_;
    }
    void TearDown() override
    {
        g_host = nullptr;
        ScriptEngineTest::TearDown();
    }

    // The engine comes up before the recorder is installed, so host events raised during start-up
    // stay out of the record.
    ScriptContext& RecordingEngine()
    {
        ScriptContext& c = Engine();
        c.host_callback = recording_host;
        return c;
    }

    // The lines of the scenes' own print calls (they all start with "jump" or "loop").
    std::vector<std::wstring> SceneTrace() const
    {
        std::vector<std::wstring> trace;
        // rfind with start position 0 can match only at the beginning, which makes this a prefix
        // test. Error reports and other log lines are thereby left out of the trace.
        for (const std::wstring& line : LogLines())
            if (line.rfind(L"jump ", 0) == 0 || line.rfind(L"loop ", 0) == 0) trace.push_back(line);
        return trace;
    }

    std::wstring Path(const wchar_t* name) { return ScriptPath(name); }
    // The file a frame runs: the path with its language variant picked.
    std::wstring FramePath(const wchar_t* name)
    {
        // Where no resolved text comes back, the plain script path is used.
        const LocalizedPath resolved = ResolveLocalizedName(ScriptPath(name).c_str(), nullptr);
        return resolved.text ? std::wstring(resolved.text) : ScriptPath(name);
    }

    HostRecord host_;
};

} // namespace

TEST_F(ScriptFrames, IdentifiersReplaceNonWordCharacters)
{
    // The identifier becomes part of Lua function names such as _faulty_loop_, where a hyphen
    // would be read as a minus sign.
    EXPECT_EQ(MakeScriptIdentifier(L"sub-scene"), L"sub_scene");
    EXPECT_EQ(MakeScriptIdentifier(L"a b.c_9"), L"a_b_c_9");
    // Letters outside ASCII count as word characters and stay as they are.
    EXPECT_EQ(MakeScriptIdentifier(L"\x65e5\x672c"), L"\x65e5\x672c");
    // Both the folder and the extension go; a name that has neither comes back unchanged.
    EXPECT_EQ(ScriptBaseName(L"C:\\game\\script\\sub-scene.scb"), L"sub-scene");
    EXPECT_EQ(ScriptBaseName(L"trial"), L"trial");
}

TEST_F(ScriptFrames, AScenarioCallsReturnsJumpsWaitsAndExecutes)
{
    ScriptContext& c = RecordingEngine();
    ClearLog();
    ASSERT_TRUE(ExecScript(c, Path(L"trial"), "top"));
    EXPECT_TRUE(RunScript());
    // The first line comes from ExecScript, which enters the label at once; the others come from
    // RunScript. "trial top" appears twice because a return enters the caller's label anew,
    // running its jump function and then its loop function.
    std::vector<std::wstring> first = {
        L"jump trial top",        L"loop trial top",         L"jump sub-scene start", L"loop sub-scene start",
        L"jump trial top",        L"loop trial top",         L"jump trial second",    L"loop trial second",
    };
    EXPECT_EQ(SceneTrace(), first);
    // RunScript can succeed with a frame still on the stack: the scene is waiting and goes on with
    // the next call.
    ASSERT_EQ(c.frames.size(), 1u);
    EXPECT_EQ(c.frames.back().label, "second");
    EXPECT_EQ(Script::GetVar("SubVisited"), 1);

    ClearLog();
    EXPECT_TRUE(RunScript());
    // The waiting scene resumes with its loop function alone, without a second "jump trial
    // second". ending then takes over, and the stack is empty once it finishes.
    std::vector<std::wstring> second = {L"loop trial second", L"jump ending fin", L"loop ending fin"};
    EXPECT_EQ(SceneTrace(), second);
    EXPECT_TRUE(c.frames.empty());

    ClearLog();
    // With no frames left, a run has nothing to do and still counts as a success.
    EXPECT_TRUE(RunScript());
    EXPECT_TRUE(SceneTrace().empty());
}

TEST_F(ScriptFrames, TheHostHearsOneSummaryEventPerOutermostOperation)
{
    ScriptContext& c = RecordingEngine();
    ASSERT_TRUE(ExecScript(c, Path(L"trial"), "top"));
    // A push inside an outermost exec: event 4, then the exec's summary 0 (no summary 1).
    std::vector<std::pair<int, int>> exec = {{4, 1}, {0, 1}};
    EXPECT_EQ(host_.events, exec);

    // Emptied so that the list below holds the events of the run without those of the exec.
    host_.events.clear();
    ASSERT_TRUE(RunScript());
    // Entering a label again shows as 5 followed by 4, the old frame popped and a new one pushed.
    // This happens both after the return and in the jump, but only the jump is an outermost
    // operation and so ends with a summary of its own.
    std::vector<std::pair<int, int>> run = {
        {4, 1}, {1, 1},         // call of sub-scene: pushed, outermost push
        {5, 0}, {3, 0},         // return: popped, is the script on top?
        {5, 0}, {4, 1},         // re-entering trial at "top" (no summary inside the return)
        {5, 0}, {4, 1}, {2, 1}, // jump to "second": its own summary
    };
    EXPECT_EQ(host_.events, run);
}

TEST_F(ScriptFrames, AReturnThatTheHostStopsDoesNotReenterTheCaller)
{
    ScriptContext& c = RecordingEngine();
    // Answering 0 to event 3 tells the return not to go on with the caller.
    host_.answer3 = 0;
    ASSERT_TRUE(ExecScript(c, Path(L"trial"), "top"));
    ClearLog();
    EXPECT_TRUE(RunScript());
    // The same scenario as above, cut off after the sub-scene's loop: no second "jump trial top"
    // follows.
    std::vector<std::wstring> trace = {L"loop trial top", L"jump sub-scene start", L"loop sub-scene start"};
    EXPECT_EQ(SceneTrace(), trace);
    // The sub-scene's frame is gone and the caller's frame remains, still at the label it had when
    // it made the call.
    ASSERT_EQ(c.frames.size(), 1u);
    EXPECT_EQ(c.frames.back().label, "top");
}

TEST_F(ScriptFrames, ACallWithAnEmptyScriptCallsTheSameScriptAgain)
{
    ScriptContext& c = RecordingEngine();
    ASSERT_TRUE(ExecScript(c, Path(L"faulty"), "recurse"));
    EXPECT_TRUE(RunScript());
    // One frame comes from ExecScript and two from the calls the scene makes with an empty script,
    // so the valid indices are 0 to 2 and index 3 is refused below.
    ASSERT_EQ(c.frames.size(), 3u);
    for (const ScriptFrame& f : c.frames) {
        EXPECT_EQ(f.name, L"faulty");
        EXPECT_EQ(f.label, "recurse");
    }
    std::wstring name;
    std::string label;
    EXPECT_TRUE(GetScriptFrameName(2, name));
    EXPECT_FALSE(GetScriptFrameName(3, name));
    EXPECT_TRUE(GetTopScriptLabel(label));
    EXPECT_EQ(label, "recurse");
}

TEST_F(ScriptFrames, AnUnknownCommandHaltsTheScenarioUntilACallSucceeds)
{
    ScriptContext& c = RecordingEngine();
    // Entering the label succeeds; the unknown command turns up only when RunScript calls the loop
    // function.
    ASSERT_TRUE(ExecScript(c, Path(L"faulty"), "code"));
    ClearLog();
    EXPECT_FALSE(RunScript());
    EXPECT_TRUE(LogHas(L"error: RunScript: result code error. x\r\nx\r\n-- Script call stack\r\n"));
    EXPECT_TRUE(LogHas(L"faulty.scb[code]:\r\n--\r\n"));
    EXPECT_GT(GetScriptErrorCount(), 0);

    // Cleared so that an empty log after the next run proves that no second report was written.
    ClearLog();
    EXPECT_FALSE(RunScript()); // the failure stays in force without calling Lua
    EXPECT_TRUE(log_.empty());

    EXPECT_TRUE(JumpScript(c, "fine")); // a successful call into Lua clears it
    EXPECT_TRUE(RunScript());
}

TEST_F(ScriptFrames, ALuaErrorInALoopFunctionLeavesTheFrameAsItWas)
{
    ScriptContext& c = RecordingEngine();
    ASSERT_TRUE(ExecScript(c, Path(L"faulty"), "raise"));
    ClearLog();
    EXPECT_FALSE(RunScript());
    EXPECT_TRUE(LogHas(L"calling function<_faulty_loop_> : SCRIPT RUNTIME ERROR : "));
    EXPECT_TRUE(LogHas(L"faulty: broken at raise\r\n-- Lua call stack\r\n"));
    // The report lists the local variables of the failing function, here label and depth.
    EXPECT_TRUE(LogHas(L": label=\"raise\" depth=3\r\n"));
    // An error neither pops the frame nor changes its label.
    ASSERT_EQ(c.frames.size(), 1u);
    EXPECT_EQ(c.frames.back().label, "raise");
}

TEST_F(ScriptFrames, AMissingScriptIsReportedWithTheCallStack)
{
    ScriptContext& c = RecordingEngine();
    ASSERT_TRUE(ExecScript(c, Path(L"faulty"), "missing"));
    ClearLog();
    EXPECT_FALSE(RunScript());
    // The wanted script appears under the path it was asked for, while the frame in the call stack
    // appears under its language variant. Path and FramePath can differ, so they cannot be swapped
    // here.
    EXPECT_TRUE(LogHas(L"error: CallScript: script is not found. " + Path(L"no-such-scene") + L"[top]\r\n"
                       L"-- Script call stack\r\n" + FramePath(L"faulty") + L"[missing]:\r\n--\r\n"));
    // The failed call pushes nothing; only the calling scene's frame is left.
    EXPECT_EQ(c.frames.size(), 1u);
}

TEST_F(ScriptFrames, JumpWithoutFramesAndLabelsOfScriptsNotOnTheStack)
{
    ScriptContext& c = RecordingEngine();
    ClearLog();
    EXPECT_FALSE(JumpScript(c, "top"));
    EXPECT_TRUE(LogHas(L"error: JumpScript: script is not found. [top]\r\n"));
    EXPECT_FALSE(HasScriptLabel(c, Path(L"trial").c_str(), "top")); // no frames yet

    ASSERT_TRUE(ExecScript(c, Path(L"ending"), "fin"));
    // A null path puts the question to the script on top of the stack, here ending.
    EXPECT_TRUE(HasScriptLabel(c, nullptr, "fin"));
    EXPECT_FALSE(HasScriptLabel(c, nullptr, "top"));
    // Not on the stack: loaded (its chunk runs) and asked under the file's identifier.
    EXPECT_TRUE(HasScriptLabel(c, Path(L"sub-scene").c_str(), "start"));
    // Merely asking for a label loads the script, so the question has a lasting effect on the
    // context.
    EXPECT_TRUE(c.loaded_scripts.count(Path(L"sub-scene")));
    // A true-like answer that is not the boolean true is no.
    EXPECT_FALSE(HasScriptLabel(c, Path(L"faulty").c_str(), "any"));
    // The frame's path matches without case.
    std::wstring upper = Path(L"ENDING");
    EXPECT_TRUE(HasScriptLabel(c, upper.c_str(), "fin"));
}

TEST_F(ScriptFrames, ScriptsReachFramesThroughTheirFunctions)
{
    ScriptContext& c = RecordingEngine();
    ASSERT_TRUE(ExecScript(c, Path(L"trial"), "top"));
    // nil asks about the current script. The other functions take a bare scene name such as
    // 'ending' where the C++ calls take a full path.
    ASSERT_TRUE(Run("assert(_is_exist_label(nil, 'second') == true)\n"
                    "assert(_is_exist_label('ending', 'fin') == true)\n"
                    "assert(_branch('restart') == true)"));
    // _branch moves the current frame to another label and adds no frame.
    EXPECT_EQ(c.frames.back().label, "restart");
    // A missing scene makes the function answer 0 and raises no Lua error, so the chunk runs on.
    // The stack then holds trial and ending, with nothing added for the missing one.
    ASSERT_TRUE(Run("assert(_MeCall('ending', 'fin') == 1)\nassert(_CallVisual('nothing-here', 'x') == 0)"));
    ASSERT_EQ(c.frames.size(), 2u);
    EXPECT_EQ(c.frames.back().name, L"ending");
}
