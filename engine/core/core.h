// The core: the engine object behind one game mode (the camp hub, a battle). It owns the mode's
// nodes (strongly, in `owned`) and its advancer, draw and inputter containers (weakly), and
// once per frame turns the frame time into a frame record (skip, speed, pause, booster
// sub-steps) and hands it to its nodes in a fixed order.
//
// A core is made through `tovel::pre_shared::make`, so its constructor already has its weak self.
// It is driven by exactly one process body: step once per frame, draw_frame, on_window_message.
// A core keeps itself alive for the length of its own step and draw, so a node may drop the last
// outside reference from inside a walk; the core then goes when the step returns.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/node/containers.h"
#include "foundation/memory/pre_shared.h"

class CProcess;
struct HWND__;

namespace tovel {
namespace debugdraw {
class debug_t;
}

namespace core {

class core_t;
class has_3d_t;
class has_adv_t;

using owned_nodes_t = suicider::owner_t;
using cursor_t = input_info::input_inf_t::cursor_t;

// Weak references to the adventure host's busy tokens.
struct busy_tokens_t {
    std::int32_t threshold = 8;
    std::vector<std::weak_ptr<int>> tokens;
};

// The view of a core handed to nodes.
struct node_state_t {
    busy_tokens_t* busy_tokens = nullptr;
    owned_nodes_t* owned = nullptr;
    draw::container_t* draw = nullptr;
    advancer::container_t* advance = nullptr;
    inputter::container_t* input = nullptr;
    cursor_t* cursor = nullptr;
    debugdraw::debug_t* debug = nullptr;
};

// Pushes a node into the owned list and hands it back.
template <class N> std::shared_ptr<N> own(owned_nodes_t& owned, std::shared_ptr<N> node)
{
    suicider::add_to_owner(owned, node);
    return node;
}

class core_t : public noncopyable, public pre_shared::enable_pre_shared_from_this<core_t> {
public:
    // Time and input state shared by every live core; made by the first core, kept while any
    // core lives.
    struct state_maker_t {
        double speed = 1.0;
        std::uint8_t skip_next_time = 1;
        std::uint8_t just_deactivated = 0;
        std::uint8_t window_active = 0;
        std::uint8_t skipping = 0;
        double input_hold = 0.0;
        std::int32_t poll_stamp = 0;
        std::weak_ptr<void> input_lock;
        weak_stack_t skip_blockers;
        frame_record_t* current_record = nullptr;
    };

    class advance_booster_t;

    core_t(const std::shared_ptr<core_t>& self, has_3d_t* layer3d, has_adv_t* adv);
    virtual ~core_t();

    // Puts the 3D layer into the containers and syncs the key state.
    virtual void begin_input_frame();
    virtual void clear_frame_flag();
    virtual void on_skip_changed(bool skipping);
    // Factor of the frame time while the skip input is held; 1.0 or less disables skipping.
    virtual double skip_speed();

    // One frame of logic.
    void step(CProcess* process, bool paused, double frame_seconds);
    // Draws the frame; true while a busy token of the adventure host is alive.
    bool draw_frame(CProcess* process);
    bool on_window_message(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

    // The action runs on every settings-applied message while the caller keeps the token.
    std::shared_ptr<int> add_settings_callback(std::function<void()> action);
    // Refuses input for 0.25 s after the window was active.
    void hold_input();
    // Runs the next `seconds` of mode time in sub-steps of at most 1/59 s. Every one-frame move
    // asks as it ends: a live booster is stretched here inline, and only a new one is made out of
    // line.
    void boost_advance(double seconds);

    // Keep-alive lists: until the next step or draw, for a time, or until the core goes.
    void release_next_frame(std::shared_ptr<void> object) { release_next_frame_.push_back(std::move(object)); }
    void hold_for(double seconds, std::shared_ptr<void> object) { timed_holds_.push_back({seconds, std::move(object)}); }
    void hold_extra(std::shared_ptr<void> object) { extra_holds_.push_back(std::move(object)); }

    node_state_t& node_state() { return node_state_; }
    owned_nodes_t& owned() { return *owned_; }
    draw::container_t& draw_nodes() { return *draw_; }
    advancer::container_t& advance_nodes() { return *advance_; }
    inputter::container_t& input_nodes() { return *input_; }
    cursor_t& cursor() { return *cursor_; }
    // The logical input state of this core; every pass of a step brings it up to date first.
    input_info::input_inf_t& logical_input() { return logical_; }
    // Turns the input layer's current tables into this core's logical state (the game clock,
    // the wheel setting of the host).
    void update_logical_input();
    busy_tokens_t& busy_tokens() { return *busy_tokens_; }
    state_maker_t& shared_state() { return *shared_state_; }
    CProcess* process() const { return process_; }
    has_3d_t* layer3d() const { return layer3d_; }
    has_adv_t* adv() const { return adv_; }
    double created() const { return created_; }
    bool frame_flag() const { return frame_flag_ != 0; }
    bool skip_active() const { return skip_active_ != 0; }
    void set_repass() { repass_ = 1; }
    void set_background(bool on) { background_ = on ? 1 : 0; }
    // Over another scene: the core draws what lies beneath it first (menus over it blur that).
    bool background() const { return background_ != 0; }
    std::shared_ptr<advance_booster_t> booster() const { return booster_.lock(); }

private:
    bool advance_pass(frame_record_t& record);
    // Makes the core's one booster for `seconds` (none is live).
    void start_booster(double seconds);
    bool adventure_service(frame_record_t& record);
    void extra_passes(frame_record_t& record, bool& stopped);
    void release_holds();
    static void on_modal_notice(bool entering, void* user);

    has_3d_t* layer3d_ = nullptr;
    has_adv_t* adv_ = nullptr;
    CProcess* process_ = nullptr;
    std::shared_ptr<state_maker_t> time_state_;
    std::unique_ptr<busy_tokens_t> busy_tokens_;
    std::unique_ptr<owned_nodes_t> owned_;
    std::unique_ptr<draw::container_t> draw_;
    std::unique_ptr<advancer::container_t> advance_;
    std::unique_ptr<inputter::container_t> input_;
    std::unique_ptr<cursor_t> cursor_;
    input_info::input_inf_t logical_;
    // The input node that took the current mouse press (frame_record_t::press_owner).
    std::weak_ptr<inputter::node_t> press_owner_;
    std::shared_ptr<debugdraw::debug_t> debug_;
    std::weak_ptr<advance_booster_t> booster_;
    // The booster itself while booster_ has not expired: a live one is stretched without a lock.
    advance_booster_t* booster_live_ = nullptr;
    double created_ = 0.0;
    std::uint8_t vsync_off_ = 0;
    state_maker_t* shared_state_ = nullptr;
    struct settings_callback_t {
        std::weak_ptr<int> token;
        std::function<void()> action;
    };
    std::vector<settings_callback_t> settings_callbacks_;
    std::uint8_t skip_active_ = 0;
    std::uint8_t first_frame_done_ = 0;
    std::uint8_t frame_flag_ = 1;
    std::uint8_t repass_ = 0;
    std::uint8_t background_ = 0;
    node_state_t node_state_;
    has_3d_t* layer3d_copy_ = nullptr;
    std::vector<std::shared_ptr<void>> release_next_frame_;
    struct timed_hold_t {
        double remaining;
        std::shared_ptr<void> object;
    };
    std::vector<timed_hold_t> timed_holds_;
    std::vector<std::shared_ptr<void>> extra_holds_;
    // Fixed the first time a booster needs it: 2 with vsync, 1 without.
    std::int32_t min_substeps_ = 0;
};

// Spends mode time in sub-steps; removes itself once the time is used up.
class core_t::advance_booster_t : public advancer::node_t, public suicider::node_t,
                                  public std::enable_shared_from_this<advance_booster_t> {
public:
    advance_booster_t(core_t& core, double seconds) : core_(&core), remaining_(seconds) {}
    bool advance(advancer::state_t& record) override;
    double remaining() const { return remaining_; }
    void extend_to(double seconds)
    {
        if (seconds > remaining_)
            remaining_ = seconds;
    }

private:
    core_t* core_;
    double remaining_;
};

inline void core_t::boost_advance(double seconds)
{
    // One booster a core: a live one (running, or finished but held until the next frame) is
    // stretched to the longer time, so a shorter request never cuts a longer boost short.
    if (!booster_.expired()) {
        booster_live_->extend_to(seconds);
        return;
    }
    start_booster(seconds);
}

// Clears the two letter-box bars to opaque black; drawn last.
class letterbox_t : public draw::node_t, public suicider::node_t {
public:
    struct rect_t {
        std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    };
    letterbox_t(const rect_t& a, const rect_t& b);
    void draw(draw::context_t& context) override;
    rect_t bars[2];
};

// Makes the world transform the identity again early in the draw.
class restore_t : public draw::node_t, public suicider::node_t {
public:
    restore_t();
    void draw(draw::context_t& context) override;
};

// True while the skip input is held (the active key binding, else Ctrl or pad button 2).
bool is_skip_input_down();
// Ctrl or pad button 2 held, or the script engine fast-forwarding while "Script" is on top.
bool is_skip_requested();

// The smallest positive normal double: the time of the extra passes of a frame.
constexpr double tiny_time = 2.2250738585072014e-308;

namespace stepping {
// A core run in steps by its process body (a battle): the body starts it when it runs and stops
// it when it is parked.
class core_t : public tovel::core::core_t {
public:
    using tovel::core::core_t::core_t;
    ~core_t() override;
    // Releases the stepping target, raises the core in the registry and refreshes the cursor,
    // syncs the key state and lets the next step start with time 0.
    virtual void drop_target();
    virtual void on_stop() {}
    void set_target(std::shared_ptr<void> target) { target_ = std::move(target); }
    const std::shared_ptr<void>& target() const { return target_; }

private:
    std::shared_ptr<void> target_;
};
} // namespace stepping

} // namespace core
} // namespace tovel
