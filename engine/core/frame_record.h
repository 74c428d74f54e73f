// The frame record: built on the stack of every core step and handed by reference to every
// inputter node (as `tovel::inputter::state_t`) and advancer node (as `tovel::advancer::state_t`);
// both names are this one record.
#pragma once

#include <cstdint>
#include <memory>

#include "input_audio/input/input_state.h"

namespace tovel {
namespace inputter {
class node_t;
class container_t;
} // namespace inputter

namespace core {

struct frame_record_t {
    // Frame time in seconds after skip and speed.
    double time = 0.0;
    // What advancing nodes consume: time, or 0 while the mode is held or paused.
    double advance_time = 0.0;
    std::uint8_t window_active = 0;
    // The core's process is the top of the process list.
    std::uint8_t top = 0;
    // The mode is not held.
    std::uint8_t running = 0;
    // Top, running and not paused.
    std::uint8_t input_enabled = 0;
    std::uint8_t paused = 0;
    std::uint8_t skipping = 0;
    inputter::container_t* input = nullptr;
    input_info::input_inf_t::cursor_t* cursor = nullptr;
    // The core's logical input (directions of the keys and sticks, trigger, wheel notches),
    // brought up to date after every poll of the step; null outside a core.
    input_info::input_inf_t* logical = nullptr;
    // Input enabled, window active, no input hold, a fresh poll and not paused.
    std::uint8_t accept_input = 0;
    // The input node that took the current mouse press: nodes set it on a press they take and
    // clear it on the release. Kept by the core across frames; null when there is no core.
    std::weak_ptr<inputter::node_t>* press_owner = nullptr;
    // The inputter node being called; empty outside a call.
    std::weak_ptr<inputter::node_t> owner_ref;
};

} // namespace core

namespace advancer {
using state_t = core::frame_record_t;
}
namespace inputter {
using state_t = core::frame_record_t;
}

} // namespace tovel
