// The calling protocol of effect objects: result levels, the action's outcome, the hook order
// and the stage handed to the after-compute hooks.
#include "tests/battle/effect_test_support.h"

#include <string>
#include <vector>

#include "battle/act/targets.h"
#include "battle/logic/pipeline.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;

namespace {

constexpr int32_t hero = 0x11000001;
constexpr int32_t foe = 0x11000002;

// What a probe effect does: its hit answer (none: no hit part), whether its hooks run, whether
// it raises a hit target to 3, and a shared trace of the calls.
struct probe_setup_t {
    int hit = -1; // -1 no hit part, 0 misses, 1 hits
    // Sets 0x10 in byte 85 of the effect's record. Without it the protocol does not ask a hit part
    // even if there is one.
    bool tests_hit = false;
    uint8_t mask = 0;
    bool raise = false;
};

using trace_t = std::vector<std::string>;

// Base of the probes. They write to one shared trace, so the order of calls across different
// effects can be compared as a single list.
class probe_t : public action_t {
public:
    probe_t(action_parts_t& a, const info::skillinf_t& r, trace_t& t, std::string n, bool raise_)
        : action_t(a.order, a.user, &a.shared, a.context, &r, nullptr), trace(t), name(std::move(n)), raise(raise_)
    {
    }
    bool apply(act::subject_t& subject, unit_snapshot_t&) override
    {
        // Written before the state can change, so the trace shows the state the effect was handed:
        // a raising probe logs 2 and leaves 3.
        trace.push_back(name + ".perform@" + std::to_string(subject.hit_state));
        // A missed target is performed on as well, so without this test a raising probe would lift
        // it from 0 to 3.
        if (raise && subject.hit_state >= 2)
            subject.hit_state = 3;
        return true;
    }
    trace_t& trace;
    std::string name;
    bool raise;
};

// Having a hit part is a matter of type: this class adds the interface, while a plain probe stands
// for an effect that has none.
class hit_probe_t : public probe_t, public has_is_hit_t {
public:
    hit_probe_t(action_parts_t& a, const info::skillinf_t& r, trace_t& t, std::string n, bool raise_, bool answer_)
        : probe_t(a, r, t, std::move(n), raise_), answer(answer_)
    {
    }
    bool is_hit(unit_snapshot_t&) override
    {
        trace.push_back(name + ".is_hit");
        return answer;
    }
    bool answer;
};

// The two flags are independent: one is what the hook returns, the other whether that return may
// touch the action's outcome.
class before_probe_t : public probe_t, public has_global_before_compute_t {
public:
    before_probe_t(action_parts_t& a, const info::skillinf_t& r, trace_t& t, bool counts_, bool result_)
        : probe_t(a, r, t, "before", false), counts(counts_), result(result_)
    {
    }
    bool compute(snapshot_list_t&) override
    {
        trace.push_back("before.compute");
        return result;
    }
    bool affects_outcome() const override { return counts; }
    bool counts, result;
};

// Logs the stage it receives, which lets a test compare it with the stage the protocol returns.
class after_probe_t : public probe_t, public has_global_after_compute_t {
public:
    after_probe_t(action_parts_t& a, const info::skillinf_t& r, trace_t& t) : probe_t(a, r, t, "after", false) {}
    bool compute(snapshot_list_t&, int32_t stage) override
    {
        trace.push_back("after.compute@" + std::to_string(stage));
        return true;
    }
};

// Builds an action of one player against one enemy, with a list of probe effects to run on it. The
// table tests call SetUp again for each row, so it has to replace whatever the previous row left
// behind.
class Protocol : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        trace.clear();
        // The old probes were built on the old action parts, so they are dropped before the parts
        // are replaced.
        effects.clear();
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero), unit_record(foe)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        user = make_player(hero);
        parts = std::make_unique<action_parts_t>(user);
        target_unit = make_enemy(foe);
        targets = {make_unit_snapshot(target_unit)};
    }
    // Records live as long as the test.
    const info::skillinf_t& record(uint8_t byte85, uint8_t mask = 0)
    {
        // Each record has its own allocation, so the returned reference stays valid when the
        // vector grows; the probes are built on it.
        records.push_back(std::make_unique<info::skillinf_t>(effect_record(0x20000001, 91, 0, byte85, mask)));
        return *records.back();
    }
    void add(const probe_setup_t& s, const std::string& name)
    {
        const info::skillinf_t& r = record(s.tests_hit ? 0x10 : 0, s.mask);
        // Any answer of 0 or more makes a probe with a hit part, and 1 alone means a hit; -1 makes
        // one without.
        if (s.hit < 0)
            effects.push_back(std::make_unique<probe_t>(*parts, r, trace, name, s.raise));
        else
            effects.push_back(std::make_unique<hit_probe_t>(*parts, r, trace, name, s.raise, s.hit == 1));
    }
    // Looks the target up by its serial. Call it after the protocol has run, which fills the
    // subjects; a target that no effect accepted has an entry too, with state 0.
    act::subject_t& subject() { return *parts->order.subjects.at(uint32_t(target_unit->serial)); }

    std::shared_ptr<tovel::battle::unit::player_unit_t> user;
    std::shared_ptr<tovel::battle::unit::enemy_unit_t> target_unit;
    std::unique_ptr<action_parts_t> parts;
    snapshot_list_t targets;
    effect_list_t effects;
    trace_t trace;
    std::vector<std::unique_ptr<info::skillinf_t>> records;
};

// A target filter that refuses units with bit 1 of the hostile byte (the test's enemies): bit 4
// asks about that bit, bit 0 clear means "none present".
constexpr uint8_t friendly_only = 0x10;

} // namespace

// State 0 is a target that was missed or not accepted, 2 one that was hit, and 3 one an effect
// took hold of. With a single target the outcome equals its state. In the row with two testers
// both questions come before the first perform, so effects see the final hit state.
TEST_F(Protocol, ResultLevelsByHitTests)
{
    struct case_t {
        const char* name;
        std::vector<probe_setup_t> effects;
        int32_t result;
        int32_t outcome;
        trace_t trace;
    } cases[] = {
        {"no hit test: every matching target is hit", {{}, {}}, 2, 2, {"e0.perform@2", "e1.perform@2"}},
        {"a hit-test effect without a hit part hits", {{-1, true}}, 2, 2, {"e0.perform@2"}},
        {"a miss leaves 0 and is still performed", {{0, true}}, 0, 0, {"e0.is_hit", "e0.perform@0"}},
        {"a miss passes on to the next tester", {{0, true}, {1, true}}, 2, 2,
         {"e0.is_hit", "e1.is_hit", "e0.perform@2", "e1.perform@2"}},
        {"a hit part is not asked without the flag", {{0, false}}, 2, 2, {"e0.perform@2"}},
        {"a target no mask accepts stays at 0", {{-1, false, friendly_only}}, 0, 0, {}},
        {"an effect that takes hold raises the outcome", {{-1, false, 0, true}}, 3, 3, {"e0.perform@2"}},
        {"no effects", {}, 0, 0, {}},
    };
    for (const case_t& c : cases) {
        SetUp();
        for (size_t i = 0; i < c.effects.size(); ++i)
            add(c.effects[i], "e" + std::to_string(i));
        const int32_t stage = run_effect_protocol(parts->order, effects, targets);
        EXPECT_EQ(subject().hit_state, c.result) << c.name;
        EXPECT_EQ(parts->order.outcome, c.outcome) << c.name;
        EXPECT_EQ(trace, c.trace) << c.name;
        // The stage is 2 even when the target was missed or there are no effects, so it cannot be
        // used to tell whether anything was hit.
        EXPECT_EQ(stage, 2) << c.name;
        effects.clear();
        TearDown();
    }
}

TEST_F(Protocol, ExemptTargetsArePerformedOnWithoutAHitWalk)
{
    // This probe would miss if asked, so a wrongly run hit walk would show as e0.is_hit in the
    // trace and a state of 0.
    add({0, true}, "e0");
    protocol_options_t options;
    options.exempt = [](act::subject_t&, unit_snapshot_t&) { return true; };
    effects.push_back(std::make_unique<after_probe_t>(*parts, record(0), trace));
    EXPECT_EQ(run_effect_protocol(parts->order, effects, targets, options), 1);
    EXPECT_EQ(subject().hit_state, 1);
    EXPECT_EQ(trace, (trace_t{"e0.perform@1", "after.perform@1", "after.compute@1"}));
    // State 1 lets the effects run but does not lift the outcome, which stays at 0.
    EXPECT_EQ(parts->order.outcome, 0);
}

// A counting hook gives 1 when it returns false and 2 when it returns true. One that does not
// count leaves 0, though the trace shows it is still run.
TEST_F(Protocol, BeforeComputeHooksRaiseTheOutcomeOnlyWhenTheyCount)
{
    struct case_t {
        bool counts, result;
        int32_t outcome;
    } cases[] = {{true, false, 1}, {true, true, 2}, {false, true, 0}, {false, false, 0}};
    for (const case_t& c : cases) {
        SetUp();
        effects.push_back(std::make_unique<before_probe_t>(*parts, record(0), trace, c.counts, c.result));
        // The empty list keeps targets out, so the outcome can come from the hook alone. The
        // assignment turns the temporary into an lvalue, which a non-const reference can bind to.
        run_effect_protocol(parts->order, effects, snapshot_list_t{} = {}, {});
        EXPECT_EQ(parts->order.outcome, c.outcome) << c.counts << c.result;
        EXPECT_EQ(trace, trace_t{"before.compute"});
        effects.clear();
        TearDown();
    }
}

TEST_F(Protocol, HooksRunBeforeAndAfterEveryTarget)
{
    // This hook returns false, and the targets are still performed on: its result does not stop
    // the protocol.
    effects.push_back(std::make_unique<before_probe_t>(*parts, record(0), trace, true, false));
    add({}, "e0");
    effects.push_back(std::make_unique<after_probe_t>(*parts, record(0), trace));
    // Both enemies share one unit id, yet the two subjects at the end show that they are kept
    // apart as units. The trace also shows that all effects finish with one target before the next
    // begins.
    targets.push_back(make_unit_snapshot(make_enemy(foe)));
    run_effect_protocol(parts->order, effects, targets);
    EXPECT_EQ(trace, (trace_t{"before.compute", "before.perform@2", "e0.perform@2", "after.perform@2",
                              "before.perform@2", "e0.perform@2", "after.perform@2", "after.compute@2"}));
    EXPECT_EQ(parts->order.subjects.size(), 2u);
}
