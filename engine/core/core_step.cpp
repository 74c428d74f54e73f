// The frame step of a core: time rules, the frame record, booster sub-steps and the passes.
#include <cmath>
#include <windows.h>

#include "engine/process/process.h"
#include "engine/host/host.h"
#include "engine/core/adv_host.h"
#include "engine/core/core.h"
#include "engine/core/registry.h"
#include "foundation/platform/clock.h"

namespace tovel::core {

namespace {

// 1/59 s: the longest advance step while a booster runs.
constexpr double booster_step = 0.01694915254237288;

bool is_top(const CProcess* process)
{
    const auto& list = process_list();
    return !list.empty() && list.back() == process;
}

// Runs before each further poll inside a step, so that the later poll has a later clock value
// although no new frame has begun.
void input_time_tick() { input::di_application().clock += tiny_time; }

void poll_and_system_button()
{
    auto& di = input::di_application();
    di.Poll(7);
    // The command is posted, not sent: it waits in the window's queue and is not handled in the
    // middle of a pass.
    if (di.pad_went_down(9) && host::record.main_window)
        PostMessageW(reinterpret_cast<HWND>(host::record.main_window), WM_COMMAND, host::system_menu_command, 0);
}

} // namespace

void core_t::step(CProcess* process, bool paused, double t)
{
    // A node may drop the last outside reference during the walks; the core goes afterwards.
    const std::shared_ptr<core_t> keep = weak_self_.lock();
    state_maker_t& shared = *shared_state_;
    // Every pass of this step sees the pointer where the step first found it.
    const pointer_hold_t pointer_hold;

    process_ = process;
    if (first_frame_done_) {
        // What was parked earlier dies at the end of this block. The member is emptied first, so
        // an object that a destructor parks meanwhile stays there until the next step.
        auto next = std::move(release_next_frame_);
        release_next_frame_.clear();
    } else {
        first_frame_done_ = 1;
    }

    for (std::size_t i = 0; i < timed_holds_.size();) {
        // NaN marks a hold whose time has run out. The object goes one step after the marking:
        // with 0.02 left and steps of 0.016, the first leaves 0.004, the second marks it, the
        // third drops it.
        if (std::isnan(timed_holds_[i].remaining)) {
            // Moved out before the erase, so that the object's destructor runs when its entry has
            // already left the list.
            auto gone = std::move(timed_holds_[i].object);
            timed_holds_.erase(timed_holds_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        timed_holds_[i].remaining -= t;
        if (!(timed_holds_[i].remaining > 0.0))
            timed_holds_[i].remaining = std::nan("");
        ++i;
    }

    bool skipping = false;
    // Swallows the time of one step. A step that comes with no time leaves the request standing
    // for the next.
    if (shared.skip_next_time && t > 0.0) {
        shared.skip_next_time = 0;
        t = 0.0;
    } else {
        const bool skip = is_skip_input_down();
        const bool speed_differs = !(shared.speed == 1.0);
        // Only the top process is sped up, and the two factors multiply: 0.016 s with a skip
        // factor of 4 and a speed of 2 becomes 0.128 s.
        if (is_top(process)) {
            if (skip) {
                const double f = skip_speed();
                if (f > 1.0 && !weak_stack_has_live(shared.skip_blockers)) {
                    t *= f;
                    skipping = true;
                }
            }
            if (speed_differs)
                t *= shared.speed;
        }
    }
    if (static_cast<std::uint8_t>(skipping) != shared.skipping) {
        shared.skipping = skipping ? 1 : 0;
        on_skip_changed(skipping);
    }

    auto& di = input::di_application();
    frame_record_t record;
    // An unchanged poll count means that no new poll came since the last step; accepting input
    // then would act on the same presses twice.
    const bool hold_test = shared.input_hold > 0.0 || shared.poll_stamp == di.pollCount;
    const bool window_active = host::main_window_active() && !shared.just_deactivated;
    const bool held = (process && !process->active) || (!window_active && host::record.pause_inactive_switch != 0)
                      || host::record.pause_switch != 0;
    record.time = t;
    record.window_active = window_active ? 1 : 0;
    record.top = is_top(process) ? 1 : 0;
    record.running = held ? 0 : 1;
    record.paused = paused ? 1 : 0;
    record.input_enabled = (record.top && record.running && !paused) ? 1 : 0;
    record.advance_time = (held || paused) ? 0.0 : t;
    record.skipping = skipping ? 1 : 0;
    record.input = input_.get();
    record.cursor = cursor_.get();
    record.logical = &logical_;
    record.press_owner = &press_owner_;
    record.accept_input = (record.input_enabled && window_active && !hold_test && !paused) ? 1 : 0;
    shared.just_deactivated = 0;
    shared.poll_stamp = di.pollCount;
    // Counted down after the test above, so the step that uses the hold up still refuses input:
    // with 0.01 left and a step of 0.016, input returns in the next step.
    if (shared.input_hold > 0.0)
        shared.input_hold -= t;
    shared.current_record = &record;
    skip_active_ = record.skipping;

    // The record lives on this stack frame, so the shared pointer to it must be cleared on every
    // way out, including the early returns below.
    struct end_of_step {
        state_maker_t& shared;
        frame_record_t& record;
        ~end_of_step()
        {
            shared.current_record = nullptr;
            record.owner_ref.reset();
        }
    } end{shared, record};

    if (adv_ && record.input_enabled && adv_->serve(*busy_tokens_, true)) {
        record.input_enabled = 0;
        record.paused = 0;
    }
    // Only the flags change here. advance_time keeps its value, so nodes can still receive time
    // while the lock lives.
    if (!shared.input_lock.expired()) {
        record.accept_input = 0;
        record.running = 0;
        record.input_enabled = 0;
        record.paused = 0;
    }

    bool stopped = false;
    if (record.input_enabled && record.advance_time > 0.0 && !booster_.expired()) {
        // Zero means not chosen yet; the choice is kept for later steps.
        if (min_substeps_ == 0)
            min_substeps_ = vsync_off_ ? 1 : 2;
        // A step of 0.05 s gives 2.95, so three sub-steps of 0.0167 s. One of 1/60 s gives 1,
        // which the minimum of 2 raises to two halves.
        auto n = static_cast<std::int32_t>(std::ceil(record.time / booster_step));
        if (n < min_substeps_)
            n = min_substeps_;
        record.time /= n;
        record.advance_time /= n;
        if (advance_pass(record))
            return;
        // Counts when n is 1: the loop is skipped and the flag forces one extra pass. With more
        // sub-steps the next pass clears it again.
        repass_ = 1;
        for (std::int32_t i = 1; i < n; ++i) {
            input_time_tick();
            poll_and_system_button();
            if (advance_pass(record))
                return;
        }
        record.time = record.advance_time = tiny_time;
        extra_passes(record, stopped);
        if (stopped)
            return;
        // A last poll and dispatch without advancing, so that input that arrived during the passes
        // reaches the nodes within this step.
        input_time_tick();
        host::PollPadSystemButton();
        update_logical_input();
        cursor_->update(0);
        input_->dispatch_input(record);
        adventure_service(record);
        return;
    }
    if (advance_pass(record))
        return;
    if (!booster_.expired())
        repass_ = 1;
    if (repass_) {
        record.time = record.advance_time = tiny_time;
        extra_passes(record, stopped);
    }
}

void core_t::extra_passes(frame_record_t& record, bool& stopped)
{
    // Each pass clears the flag, so the loop goes on only while something in the latest pass asks
    // again. A node that asks in every pass keeps the step from ending.
    while (repass_ && !stopped) {
        input_time_tick();
        poll_and_system_button();
        stopped = advance_pass(record);
    }
}

bool core_t::advance_pass(frame_record_t& record)
{
    // Cleared before the nodes run, so that a request made during this pass survives for the
    // caller. Input is dispatched before advancing, so nodes advance on the newest poll. A true
    // result ends the whole step.
    repass_ = 0;
    update_logical_input();
    cursor_->update(0);
    input_->dispatch_input(record);
    advance_->advance_all(record);
    core_registry_update_cursor(record);
    return adventure_service(record);
}

void core_t::update_logical_input()
{
    logical_.update(::input::GetInputState(), GetClockSeconds(), host::record.wheel_enable != 0);
}

bool core_t::adventure_service(frame_record_t& record)
{
    if (!adv_ || !record.input_enabled)
        return false;
    // The top is asked for again instead of read from the record, because the walks may have
    // changed the process list since the record was filled.
    return adv_->serve(*busy_tokens_, is_top(process_));
}

} // namespace tovel::core
