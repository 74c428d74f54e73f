// A wait for the player's confirm or cancel (`click_wait_t`), or for an optional time: it takes
// its core's input while it lives, then removes itself and runs its completion (after "se001" for
// a confirm, "se002" for a cancel). A refusal by keep_waiting removes it silently, without the
// completion. What counts as a press this frame comes from `click_press_reader`, which tests
// replace.
//
// Lives in the core's owned list. Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "battle_view/hud/panel_base.h"

namespace tovel::Interface {

// The presses of one frame (down now, up the frame before). Pad buttons are counted by the
// reader only while the pad is in device mode 0.
struct click_presses_t {
    bool enter = false, key_c3 = false, mouse_left = false;
    bool escape = false, backspace = false, space = false, mouse_right = false;
    bool pad[4] = {false, false, false, false}; // buttons 1 to 4
    // F2: closes the guide window too; Y and N answer a query box.
    bool f2 = false, yes_key = false, no_key = false;
    // The reader's pad mode: pads count only in mode 0.
    std::int32_t device_mode = 0;
};
using click_press_reader_t = std::function<click_presses_t()>;
click_press_reader_t& click_press_reader();
click_presses_t read_click_presses();

class click_wait_t : public suicider::node_t,
                     public suicider::has_on_suicide,
                     public inputter::node_t,
                     public advancer::node_t,
                     public pre_shared::enable_pre_shared_from_this<click_wait_t> {
public:
    click_wait_t(const std::shared_ptr<click_wait_t>& self, core::core_t* core, std::function<void()> on_done,
                 std::function<bool(inputter::state_t&)> keep_waiting,
                 double timeout = std::numeric_limits<double>::max());
    virtual bool is_confirm_pressed(const click_presses_t& presses);
    virtual bool is_cancel_pressed(const click_presses_t& presses);
    bool input(inputter::state_t& state) override;
    bool advance(advancer::state_t& record) override;
    void on_suicide(bool quiet) override;

    core::core_t* core;
    std::function<void()> on_done;
    std::function<bool(inputter::state_t&)> keep_waiting;
    double timeout;
};

// Makes the wait and registers it in the core's input and advancer containers and owned list.
std::shared_ptr<click_wait_t> make_click_wait(core::core_t* core, std::function<void()> on_done,
                                              std::function<bool(inputter::state_t&)> keep_waiting = nullptr,
                                              double timeout = std::numeric_limits<double>::max());

} // namespace tovel::Interface
