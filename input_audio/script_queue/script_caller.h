// Queued script calls of a game core: a mode (a battle, the camp) asks the scenario script engine
// to run script labels one after another. Each request names a script and a label and may carry
// an action to run just before the call and one to run when the called script has finished.
// The core starts the next request whenever the previous script has finished; requests whose
// script cannot be started are dropped and the next one is tried at once.
//
// On tear-down a pending finish action runs once (so whoever waits on it is released), the Lua
// state gets a full collection and the remaining requests are dropped unrun.
//
// Main thread only.
#pragma once

#include <deque>
#include <functional>

#include "foundation/strings/shared_string.h"

namespace tovel::core {

struct script_call_t {
    shared_wstring script; // a file of the script folder; empty: the caller's default script
    shared_string label;   // empty: the script's own start
    std::function<void()> before_call;
    std::function<void()> on_finish;
};

class script_caller_t {
public:
    script_caller_t() = default;
    ~script_caller_t();
    script_caller_t(const script_caller_t&) = delete;
    script_caller_t& operator=(const script_caller_t&) = delete;

    void enqueue(script_call_t request) { requests.push_back(std::move(request)); }
    // Starts the oldest request that can be started; true when one was.
    bool run_next();
    // The core's step on the frame the running script has finished: the pending finish action
    // runs, then the next request starts when one waits. True when one started.
    bool script_finished();

    shared_wstring default_script; // a full script path
    std::deque<script_call_t> requests;
    std::function<void()> on_finish;
    bool script_running = false;
};

// The file path of the scenario script that is running, for the battle system: the topmost frame
// that is not a test script ("test", "battle_test"); empty without frames.
shared_wstring current_script_path();

} // namespace tovel::core
