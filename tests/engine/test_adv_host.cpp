// The adventure request host: serving, busy tokens and teardown.
#include "engine/core/adv_host.h"
#include "engine_test_support.h"

using namespace engine_test;
using tovel::core::has_adv_t;

namespace {

// Stands in for a script engine: start_script notes what it was asked to run and answers with
// script_runs, so a test decides whether a request's script counts as running.
class scripted_host_t : public has_adv_t {
public:
    std::vector<std::pair<std::wstring, std::string>> started_scripts;
    bool script_runs = true;

protected:
    bool start_script(const std::wstring& script, const std::string& label) override
    {
        started_scripts.emplace_back(script, label);
        return script_runs;
    }
};

using AdvHost = EngineTest;

} // namespace

TEST_F(AdvHost, TeardownRunsThePendingOneShotOnceAndStartsNoScript)
{
    scripted_host_t host;
    int one_shot_runs = 0, starts = 0;
    host.one_shot = [&] { ++one_shot_runs; };
    // A request holds a script, a label, a callback run at the start and a callback for the
    // completion. Teardown must discard both requests without calling either start callback.
    host.enqueue({L"a", "top", [&] { ++starts; }, {}});
    host.enqueue({L"b", "top", [&] { ++starts; }, {}});
    host.teardown();
    EXPECT_EQ(one_shot_runs, 1);
    EXPECT_EQ(starts, 0);
    EXPECT_TRUE(host.started_scripts.empty());
    EXPECT_TRUE(host.requests.empty());
    EXPECT_FALSE(host.one_shot);
}

TEST_F(AdvHost, RequestWithoutScriptStartsTheDefaultScript)
{
    scripted_host_t host;
    host.default_script = L"battle_default";
    host.enqueue({L"", "label", {}, {}});
    EXPECT_TRUE(host.run_front());
    // A failed ASSERT ends the test here, so the reads of element 0 below never touch an empty
    // vector.
    ASSERT_EQ(host.started_scripts.size(), 1u);
    EXPECT_EQ(host.started_scripts[0].first, L"battle_default");
    EXPECT_EQ(host.started_scripts[0].second, "label");
    EXPECT_EQ(host.started, 1);
}

TEST_F(AdvHost, RequestWhoseScriptDoesNotRunIsDroppedKeepingItsCompletion)
{
    scripted_host_t host;
    host.script_runs = false;
    int started = 0, completed = 0;
    host.enqueue({L"x", "a", [&] { ++started; }, [&] { ++completed; }});
    EXPECT_FALSE(host.run_front());
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(host.requests.empty());
    // The dropped request's completion has moved into one_shot and has not run yet; the next serve
    // runs it once and clears the slot.
    ASSERT_TRUE(host.one_shot);
    tovel::core::busy_tokens_t busy;
    host.serve(busy, true);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(host.one_shot);
}

TEST_F(AdvHost, CoreHoldsABusyTokenWhileRequestsArePending)
{
    CProcess process("Battle");
    scripted_host_t host;
    auto core = make_core(&host);
    // The core got the host's address and the host gets the core's, both as plain pointers. The
    // host is declared first, so it is destroyed after the core.
    host.core = core.get();
    core->step(&process, false, 0.016);

    // A script that does not run lets the step drop the request, which leaves the queue empty for
    // the second draw.
    host.script_runs = false;
    host.enqueue({L"s", "l", {}, {}});
    // Drawing registers the token; the step then serves the request and the queue empties.
    EXPECT_TRUE(core->draw_frame(&process));
    ASSERT_NE(host.busy_token, nullptr);
    core->step(&process, false, 0.016);
    EXPECT_TRUE(host.requests.empty());
    EXPECT_EQ(host.started_scripts.size(), 1u);
    // The next draw sees nothing pending: the token goes and the core holds its input.
    EXPECT_FALSE(core->draw_frame(&process));
    EXPECT_EQ(host.busy_token, nullptr);
}

TEST_F(AdvHost, StartedScriptTakesTheFrameFromTheMode)
{
    CProcess process("Battle");
    scripted_host_t host;
    auto core = make_core(&host);
    host.core = core.get();
    core->step(&process, false, 0.016);
    // Added after the warm-up step, so the recorder sees just the step that starts the script.
    // That step still reaches the mode's nodes, but with input turned off.
    auto rec = add_recorder(*core);
    host.enqueue({L"s", "l", {}, {}});
    core->step(&process, false, 0.016);
    EXPECT_EQ(host.started_scripts.size(), 1u);
    ASSERT_EQ(rec->seen.size(), 1u);
    EXPECT_FALSE(rec->seen[0].input_enabled);
}
