// Construction and teardown of a core, its window messages, settings callbacks, input hold,
// advance booster, skip inputs and the stepping core.
#include "engine/core/core.h"

#include <windows.h>

#include "engine/process/process.h"
#include "engine/host/host.h"
#include "engine/core/adv_host.h"
#include "engine/core/has_3d.h"
#include "engine/debugdraw/debug_draw.h"
#include "engine/core/registry.h"
#include "engine/core/script_link.h"
#include "engine/graphic/device_link.h"
#include "foundation/platform/clock.h"

namespace tovel::core {

namespace {

// Builds a core's containers, debug overlay and fixed draw nodes, enters it in the registry, and
// takes it all down again in a set order. Live cores share one time and input state, where window
// messages, modal notices and hold_input() record lost focus and short input holds. Containers
// refer to nodes weakly, so the letter-box, the restore node and the booster are both pushed and
// owned. The skip functions read keys and pad directly.
std::weak_ptr<core_t::state_maker_t>& shared_state_slot()
{
    // The slot is weak and never keeps the state alive: once the last core is gone, lock() fails
    // and the next core starts from fresh defaults.
    static std::weak_ptr<core_t::state_maker_t> slot;
    return slot;
}

std::shared_ptr<core_t::state_maker_t> lock_or_make_state()
{
    if (auto state = shared_state_slot().lock())
        return state;
    auto state = std::make_shared<core_t::state_maker_t>();
    // The window may already be active, and then no WM_ACTIVATE would come to say so.
    state->window_active = host::main_window_active() ? 1 : 0;
    shared_state_slot() = state;
    return state;
}

constexpr double input_hold_seconds = 0.25;

bool key_down(std::uint8_t key)
{
    return (input::di_application().keys[key] & 0x80) != 0;
}

bool pad_down(int one_based)
{
    // Button numbers start at 1 and rgbButtons has 128 entries: button 2 reads index 1, while 0
    // and 129 count as not pressed.
    if (one_based < 1 || one_based > 128)
        return false;
    return (input::di_application().pad.rgbButtons[one_based - 1] & 0x80) != 0;
}

} // namespace

core_t::core_t(const std::shared_ptr<core_t>& self, has_3d_t* layer3d, has_adv_t* adv)
    : enable_pre_shared_from_this(self), layer3d_(layer3d), adv_(adv)
{
    time_state_ = lock_or_make_state();
    shared_state_ = time_state_.get();
    busy_tokens_ = std::make_unique<busy_tokens_t>();
    owned_ = std::make_unique<owned_nodes_t>();
    draw_ = std::make_unique<draw::container_t>();
    advance_ = std::make_unique<advancer::container_t>();
    input_ = std::make_unique<inputter::container_t>();
    cursor_ = std::make_unique<cursor_t>();
    input_info::set_pointer_source(&core_registry_read_pointer);
    created_ = GetClockSeconds();
    vsync_off_ = graphic::present_immediate() ? 1 : 0;
    {
        // Every core has its debug overlay over the game area.
        const auto& area = host::record.game_area;
        debug_ = std::make_shared<debugdraw::debug_t>(
            draw_.get(), debugdraw::text_draw_t::area_t{static_cast<float>(area.left), static_cast<float>(area.top),
                                                        static_cast<float>(area.right), static_cast<float>(area.bottom)});
        input_->push(debug_->implementation);
    }
    // These are plain pointers, so the line has to come after every container and debug_ have been
    // made.
    node_state_ = {busy_tokens_.get(), owned_.get(), draw_.get(), advance_.get(), input_.get(), cursor_.get(), debug_.get()};
    layer3d_copy_ = layer3d_;

    const auto& area = host::record.game_area;
    const auto& screen = host::record.screen_size;
    if (!(area.left <= 0 && area.right > screen.width && area.top <= 0 && area.bottom > screen.height)) {
        letterbox_t::rect_t a{}, b{};
        // On a 1280 x 1024 screen with a game area from y 152 to 872, a covers 0 to 152 and b 872
        // to 1024. An area starting at 0,0 leaves both rectangles empty, and the node then clears
        // nothing.
        if (area.left > 0) {
            a = {0, 0, area.left, screen.height};
            b = {area.right, 0, screen.width, screen.height};
        } else if (area.top > 0) {
            a = {0, 0, screen.width, area.top};
            b = {0, area.bottom, screen.width, screen.height};
        }
        own(*owned_, draw_->push(std::make_shared<letterbox_t>(a, b)));
    }
    own(*owned_, draw_->push(std::make_shared<restore_t>()));

    host::register_modal_notice(&core_t::on_modal_notice, this);
    core_registry_enter(self);
    core_registry_refresh_cursor();
}

core_t::~core_t()
{
    // Undoes the registration of the raw this pointer before anything else, so that no notice
    // reaches a core that is half torn down.
    host::unregister_modal_notice(&core_t::on_modal_notice, this);
    release_holds();
    suicider::owner_teardown(*owned_);
    // Tearing nodes down can make nodes again; a fixed number of rounds settles what is left.
    for (int round = 0; round < 10; ++round) {
        busy_tokens_->tokens.clear();
        busy_tokens_->threshold = 8;
        advance_->drop_all();
        input_->drop_all();
        draw_->drop_all();
        release_holds();
        suicider::owner_teardown(*owned_);
    }
    extra_holds_.clear();
    timed_holds_.clear();
    release_next_frame_.clear();
    settings_callbacks_.clear();
    booster_.reset();
    // The overlay was built on a raw pointer to the draw container, so it is let go before draw_.
    debug_.reset();
    cursor_.reset();
    input_.reset();
    advance_.reset();
    draw_.reset();
    suicider::owner_teardown(*owned_);
    owned_.reset();
    busy_tokens_.reset();
    time_state_.reset();
    weak_self_.reset();
}

// Empties the three keep-alive lists. What a destructor queues in a list already emptied stays
// there until the next call; the repeated rounds of the core's destructor pick it up.
void core_t::release_holds()
{
    // Swapped out first: releasing an object may queue new holds.
    auto next = std::move(release_next_frame_);
    release_next_frame_.clear();
    next.clear();
    auto timed = std::move(timed_holds_);
    timed_holds_.clear();
    timed.clear();
    auto extra = std::move(extra_holds_);
    extra_holds_.clear();
    extra.clear();
}

void core_t::begin_input_frame()
{
    if (layer3d_)
        layer3d_->attach(*this);
    input::di_application().SyncKeyState(input::key_clear_switch != 0);
}

void core_t::clear_frame_flag() { frame_flag_ = 0; }
void core_t::on_skip_changed(bool) {}
double core_t::skip_speed() { return 5.0; }

void core_t::on_modal_notice(bool entering, void* user)
{
    auto* core = static_cast<core_t*>(user);
    if (entering)
        core->shared_state_->just_deactivated = 1;
    else
        core->shared_state_->input_hold = input_hold_seconds;
}

bool core_t::on_window_message(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t)
{
    if (message == WM_ACTIVATE && window == host::record.main_window) {
        const bool active = wparam != 0;
        shared_state_->window_active = active ? 1 : 0;
        if (active)
            shared_state_->input_hold = input_hold_seconds;
        else
            shared_state_->just_deactivated = 1;
    } else if (message == host::settings_applied_message) {
        // Walk by index: an action may register further callbacks.
        for (std::size_t i = 0; i < settings_callbacks_.size();) {
            if (settings_callbacks_[i].token.expired()) {
                settings_callbacks_.erase(settings_callbacks_.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            // Called through a copy: a callback added by the action can reallocate the vector,
            // which would destroy the stored function while it runs.
            auto action = settings_callbacks_[i].action;
            if (action)
                action();
            ++i;
        }
        host::clear_pending_settings();
    }
    return true;
}

// The list keeps only a weak reference, so dropping the returned token ends the callback. Expired
// entries are trimmed from the back here; those further in go at the next settings message. An
// empty action gets a token but is not stored.
std::shared_ptr<int> core_t::add_settings_callback(std::function<void()> action)
{
    while (!settings_callbacks_.empty() && settings_callbacks_.back().token.expired())
        settings_callbacks_.pop_back();
    auto token = std::make_shared<int>(0);
    if (action)
        settings_callbacks_.push_back({token, std::move(action)});
    return token;
}

void core_t::hold_input()
{
    // An inactive window needs no hold now, since WM_ACTIVATE sets one when it becomes active
    // again.
    if (!shared_state_->window_active)
        return;
    shared_state_->just_deactivated = 1;
    shared_state_->input_hold = input_hold_seconds;
    if (shared_state_->current_record)
        shared_state_->current_record->accept_input = 0;
}

void core_t::start_booster(double seconds)
{
    auto booster = std::make_shared<advance_booster_t>(*this, seconds);
    booster_ = booster;
    booster_live_ = booster.get();
    advance_->push(booster);
    // The container's reference is weak, so without this the booster would be gone when the
    // function returns.
    own(*owned_, booster);
}

bool core_t::advance_booster_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return false;
    remaining_ -= record.advance_time;
    // A boost of 0.03 s fed with steps of 1/60 s has about 0.013 s left after the first step and
    // ends in the second.
    if (!(remaining_ > 0.0)) {
        // Keeps the object alive past this call, even once suicide() has given up the owned list's
        // reference.
        core_->release_next_frame(shared_from_this());
        suicide();
    }
    return true;
}

letterbox_t::letterbox_t(const rect_t& a, const rect_t& b) : bars{a, b}
{
    order = 0x7ffffffe;
    sub_order = 1.0f;
}

void letterbox_t::draw(draw::context_t&)
{
    IDirect3DDevice9* device = graphic::current_device();
    if (!device)
        return;
    D3DRECT rects[2];
    DWORD count = 0;
    for (const auto& bar : bars) {
        if (bar.right > bar.left && bar.bottom > bar.top)
            rects[count++] = {bar.left, bar.top, bar.right, bar.bottom};
    }
    if (count)
        device->Clear(count, rects, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 0.0f, 0);
}

// An active binding replaces the defaults completely: Ctrl is not looked at unless it is the bound
// key. A key or twin of 0 means there is none, and pad buttons count only in device mode 0.
bool is_skip_input_down()
{
    auto& stack = input::key_binding_stack();
    if (!stack.empty() && stack.back()) {
        const auto& binding = *stack.back();
        if (binding.key) {
            if (key_down(binding.key))
                return true;
            if (std::uint8_t twin = input::key_twin(binding.key); twin && key_down(twin))
                return true;
        }
        return binding.pad_button > 0 && input::input_device_mode() == 0 && pad_down(binding.pad_button);
    }
    return key_down(VK_LCONTROL) || key_down(VK_RCONTROL) || (input::input_device_mode() == 0 && pad_down(2));
}

// Unlike is_skip_input_down(), this ignores the binding stack, so Ctrl and pad button 2 count even
// when another key is bound.
bool is_skip_requested()
{
    if (key_down(VK_LCONTROL) || key_down(VK_RCONTROL))
        return true;
    if (input::input_device_mode() == 0 && pad_down(2))
        return true;
    return script_link::skip_switch() && IsTopProcess("Script");
}

namespace stepping {

// The target goes while the base core is still whole, so whatever its release sets off still finds
// the containers in place.
core_t::~core_t() { target_.reset(); }

void core_t::drop_target()
{
    target_.reset();
    core_registry_raise(*this);
    core_registry_refresh_cursor();
    input::di_application().SyncKeyState(input::key_clear_switch != 0);
    shared_state().skip_next_time = 1;
}

} // namespace stepping

} // namespace tovel::core
