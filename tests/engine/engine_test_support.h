// Shared fixture pieces of the engine tests: every global the engine reads put back to its start
// state, a test core with a settable skip speed, and a node that records what it was handed.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/process/process.h"
#include "engine/host/host.h"
#include "engine/core/core.h"
#include "engine/core/registry.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/shared_values.h"
#include "input_audio/input/input_state.h"

namespace engine_test {

inline void reset_globals()
{
    ResetProcessList();
    tovel::host::reset();
    tovel::input::reset_input_state();
    tovel::core::core_registry_reset();
    tovel::reset_change_counters();
    tovel::graphic::reset_filter_2d();
    tovel::graphic::set_current_device(nullptr);
}

class test_core : public tovel::core::core_t {
public:
    using core_t::core_t;
    double skip_speed() override { return speed; }
    void on_skip_changed(bool skipping) override { skip_changes.push_back(skipping); }

    double speed = 5.0;
    std::vector<bool> skip_changes;
};

inline std::shared_ptr<test_core> make_core(tovel::core::has_adv_t* adv = nullptr)
{
    return tovel::pre_shared::make<test_core>(nullptr, adv);
}

// An owned advancer node that records the records it sees and runs an optional action.
class recorder_t : public tovel::advancer::node_t, public tovel::suicider::node_t {
public:
    struct seen_t {
        double time, advance_time;
        bool running, input_enabled, top, skipping;
    };
    bool advance(tovel::advancer::state_t& r) override
    {
        seen.push_back({r.time, r.advance_time, r.running != 0, r.input_enabled != 0, r.top != 0, r.skipping != 0});
        if (action)
            action(r);
        return true;
    }
    std::vector<seen_t> seen;
    std::function<void(tovel::advancer::state_t&)> action;
};

inline std::shared_ptr<recorder_t> add_recorder(tovel::core::core_t& core, std::int32_t priority = 0)
{
    auto node = std::make_shared<recorder_t>();
    node->priority = priority;
    core.advance_nodes().push(node);
    tovel::core::own(core.owned(), node);
    return node;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { reset_globals(); }
    void TearDown() override { reset_globals(); }
};

} // namespace engine_test
