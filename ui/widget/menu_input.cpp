// Widget menus: the grid-menu input hooks, the input step with its queues and results, posted
// commands, and the picture buttons' behaviour and input.
#include <windows.h>

#include <cmath>

#include "input_audio/input/device_tables.h"
#include "ui/ui_host.h"
#include "ui/widget/menu.h"
#include "ui/widget/widget_local.h"

namespace tovel::widget::menu {

namespace {

constexpr menu2::Input_ID drop_input = menu2::Input_ID(-1);
constexpr menu2::Input_ID keep_input = menu2::INPUT_NONE;

bool pad_held(int button) { return (::input::GetInputState().pad.rgbButtons[button] & 0x80) != 0; }

bool mouse_held_now() { return (::input::GetInputState().mouseNow.buttons[0] & 0x80) != 0; }
bool mouse_held_before() { return (::input::GetInputState().mousePrev.buttons[0] & 0x80) != 0; }

} // namespace

menu2::Input_ID filter_value_column_input(menu2::Input_ID id, bool generated)
{
    if (generated)
        return keep_input;
    switch (id) {
    case menu2::INPUT_LEFT:
    case menu2::INPUT_PAGE_LEFT: return menu2::INPUT_PAGE_UP;
    case menu2::INPUT_RIGHT:
    case menu2::INPUT_PAGE_RIGHT: return menu2::INPUT_PAGE_DOWN;
    case menu2::INPUT_FIRST_COLUMN: return menu2::INPUT_FIRST_ROW;
    case menu2::INPUT_LAST_COLUMN: return menu2::INPUT_LAST_ROW;
    default: return keep_input;
    }
}

menu2::Input_ID menu_t::override_input(menu2::Input_ID id, bool repeat, bool from_mouse, bool generated)
{
    if (!from_mouse && ::input::input_device_mode() != 0) {
        // While a trigger is held the shoulder and face buttons mean something else.
        if ((id == menu2::INPUT_PAGE_UP && pad_held(4)) || (id == menu2::INPUT_PAGE_DOWN && pad_held(5)) ||
            (id == menu2::INPUT_DECIDE && (pad_held(0) || pad_held(3))) ||
            (id == menu2::INPUT_CANCEL && (pad_held(1) || pad_held(2))))
            return drop_input;
    }
    if (generated)
        return keep_input;
    inputs_.push_back({id, repeat, from_mouse});
    return drop_input;
}

void menu_t::reset_buttons()
{
    for (auto& b : buttons_)
        if (b) {
            b->state = 0;
            b->traits->set_state(0);
        }
}

bool menu_t::dispatch_results(inputter::state_t& state)
{
    if (!decide_hook && !cancel_hook) {
        results_.clear();
        return false;
    }
    if (results_.empty())
        return false;
    aux_button_t* close = buttons_[0].get();
    bool close_armed = close && close->close_on_outside_decide == 1 && close->drawn_state == 2 &&
                       (close->state == 0 || close->state == 1);
    while (!results_.empty()) {
        const result_t r = results_.front();
        results_.pop_front();
        menu2::CMenu2Item* item = grid_->GetItemAt(0, r.row);
        any::CAny* value = value_of_item(item);
        item_hook_t hook = r.decided ? decide_hook : cancel_hook;
        if (!item && r.decided && close_armed) {
            close_armed = false;
            if (!cancel_hook)
                continue;
            hook = cancel_hook;
            value = &close->value;
        }
        bool from_mouse = r.from_mouse;
        if (hook)
            hook(state, item, value, from_mouse);
    }
    return true;
}

bool menu_t::input(inputter::state_t& state)
{
    if (!state.accept_input) {
        inputs_.clear();
        results_.clear();
        return false;
    }
    if (frame_hook && frame_hook(state)) {
        inputs_.clear();
        results_.clear();
        state.accept_input = 0;
        return true;
    }
    if (!inputs_.empty()) {
        reset_buttons();
        bool consumed = dispatch_results(state);
        while (!inputs_.empty()) {
            queued_input_t q = inputs_.front();
            inputs_.pop_front();
            menu2::Input_ID id = q.id;
            if (input_hook) {
                if (input_hook(state, *grid_, id, q.repeat, q.from_mouse))
                    consumed = true;
                if (id == menu2::INPUT_NONE)
                    id = q.id;
            }
            if (grid_->DoInput(id, q.repeat, q.from_mouse))
                consumed = true;
            if (dispatch_results(state))
                consumed = true;
        }
        if (consumed)
            state.accept_input = 0;
        return consumed;
    }
    if (!commands_.empty()) {
        reset_buttons();
        command_t& c = commands_.front();
        if (c.row != INT_MIN) {
            tracked_row = c.row;
            c.row = INT_MIN;
        } else if (tracked_row == INT_MIN) {
            inputs_.push_back({c.id, c.repeat, c.from_mouse});
            commands_.pop_front();
        }
        return false;
    }
    const std::shared_ptr<inputter::node_t> node = self_ref.lock();
    aux_button_t::action_t close_action = [this](inputter::state_t& s, menu2::CMenu2Item*& item, any::CAny*& value,
                                                 bool& repeat, bool& from_mouse) {
        if (repeat || !cancel_hook)
            return false;
        cancel_hook(s, item, value, from_mouse);
        return true;
    };
    bool ran = false;
    if (buttons_[0])
        ran |= buttons_[0]->input(node, state, close_action, true);
    if (buttons_[1])
        ran |= buttons_[1]->input(node, state, aux1_hook, true);
    if (buttons_[2])
        ran |= buttons_[2]->input(node, state, aux2_hook, true);
    return ran;
}

void menu_t::post_decide() { commands_.push_back({menu2::INPUT_DECIDE, false, false, 0}); }
void menu_t::post_cancel() { commands_.push_back({menu2::INPUT_CANCEL, false, false, INT_MIN}); }

// ---- picture buttons ----

aux_button_t::repeatable_traits_t::repeatable_traits_t(const std::weak_ptr<storage_t>& kept) : storage_(kept.lock())
{
    if (!storage_)
        storage_ = std::make_shared<storage_t>();
}

bool aux_button_t::repeatable_traits_t::press()
{
    storage_->repeated = false;
    storage_->next = ui::now_seconds() + ::input::GetInputState().repeatDelay;
    return false;
}

std::pair<bool, bool> aux_button_t::repeatable_traits_t::hold(bool over)
{
    const double now = ui::now_seconds();
    if (!over) {
        // Leaving the button ends the click: a release after coming back does not fire.
        storage_->repeated = true;
        storage_->next = now + ::input::GetInputState().repeatDelay;
        return {false, false};
    }
    if (now > storage_->next) {
        const bool before = storage_->repeated;
        storage_->repeated = true;
        storage_->next = now + ::input::GetInputState().repeatInterval;
        return {true, before};
    }
    return {false, false};
}

bool aux_button_t::repeatable_traits_t::release(bool over)
{
    const bool fire = over && !storage_->repeated && ui::now_seconds() <= storage_->next;
    storage_->next = std::numeric_limits<double>::infinity();
    storage_->repeated = false;
    return fire;
}

void aux_button_t::repeatable_traits_t::reset()
{
    storage_->state = -1;
    storage_->next = std::numeric_limits<double>::infinity();
    storage_->repeated = false;
}

aux_button_t::aux_button_t(std::unique_ptr<traits_t> t, const any::CAny& v, const picture_t loaded[3],
                           std::unique_ptr<extra_area_t> area)
    : traits(std::move(t)), value(v), extra(std::move(area))
{
    for (int i = 0; i < 3; ++i)
        pictures[i] = loaded[i];
    pictures[3] = loaded[0];
    for (auto& vx : vertices)
        vx = {0, 0, 0, 1.0f, 0xFFFFFFFFu, 0, 0};
}

aux_button_t::~aux_button_t() = default;

void aux_button_t::unplace()
{
    drawn_state = -1;
    current = nullptr;
    last_anchor = {std::numeric_limits<float>::max(), 0};
    hit.left = std::numeric_limits<float>::quiet_NaN();
    picture_rect.left = std::numeric_limits<float>::quiet_NaN();
    if (extra)
        extra->hit.left = std::numeric_limits<float>::quiet_NaN();
    pointer_shape.reset();
}

bool aux_button_t::input(const std::shared_ptr<inputter::node_t>& node, inputter::state_t& record,
                         const action_t& action, bool enabled)
{
    if (!current)
        return false;
    bool over;
    POINT p{};
    const bool has_pointer = record.cursor != nullptr;
    const float px = has_pointer ? record.cursor->x : -1e9f, py = has_pointer ? record.cursor->y : -1e9f;
    (void)p;
    auto inside = [&](const rect_t& r) { return r.left <= px && px < r.right && r.top <= py && py < r.bottom; };
    if (std::isnan(hit.left))
        over = mouse_held_now();
    else
        over = inside(hit);
    if (!over && extra && !std::isnan(extra->hit.left))
        over = inside(extra->hit);

    auto run = [&](bool fire, bool repeat) {
        if (!fire)
            return false;
        if (action && enabled) {
            menu2::CMenu2Item* item = nullptr;
            any::CAny* v = &value;
            bool r = repeat, from_mouse = true;
            action(record, item, v, r, from_mouse);
        }
        return true;
    };

    if (state == 0 || state == 1) {
        if (over && mouse_held_now() && !mouse_held_before()) {
            if (record.press_owner)
                *record.press_owner = node;
            record.accept_input = 0;
            state = 2;
            traits->set_state(2);
            return run(traits->press(), false);
        }
        state = over ? 1 : 0;
        traits->set_state(state);
        return false;
    }
    if (mouse_held_now()) {
        state = over ? 2 : 3;
        traits->set_state(state);
        const auto [fire, repeat] = traits->hold(over);
        return run(fire, repeat);
    }
    if (record.press_owner && record.press_owner->lock() == node)
        record.press_owner->reset();
    record.accept_input = 0;
    state = over ? 1 : 0;
    traits->set_state(state);
    return run(traits->release(over), false);
}

std::shared_ptr<menu2::CVirtual> menu_t::add_aux_button(std::int32_t slot, std::int32_t normal, std::int32_t hovered,
                                                        std::int32_t pressed,
                                                        std::unique_ptr<aux_button_t::extra_area_t> extra,
                                                        const any::CAny& value,
                                                        std::weak_ptr<inputter::node_t>* press_owner,
                                                        std::unique_ptr<aux_button_t::traits_t> traits)
{
    // Pictures through a cache local to the call: an id loaded already is reused, an unknown id
    // (or 0) takes the picture loaded before it.
    aux_button_t::picture_t loaded[3];
    const aux_button_t::picture_t* previous = nullptr;
    const std::int32_t ids[3] = {normal, hovered, pressed};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < i; ++j)
            if (ids[j] == ids[i] && loaded[j].record) {
                loaded[i] = loaded[j];
                previous = &loaded[i];
                break;
            }
        if (loaded[i].record)
            continue;
        const imageinf_t* record = ids[i] != 0 ? find_image(ids[i]) : nullptr;
        if (!record) {
            if (previous)
                loaded[i] = *previous;
            continue;
        }
        loaded[i].image_id = ids[i];
        loaded[i].record = *record;
        loaded[i].texture = detail::make_file_texture(image_file_path(*record));
        previous = &loaded[i];
    }
    // Throws std::bad_weak_ptr for a menu nobody owns.
    const std::shared_ptr<menu_t> self(weak_from_this());
    (void)self;
    auto button = std::make_unique<aux_button_t>(std::move(traits), value, loaded, std::move(extra));
    const std::int32_t remembered = button->traits->get_state();
    if (press_owner && remembered != -1) {
        button->state = remembered;
        if (remembered == 2 || remembered == 3)
            *press_owner = self_ref;
        else
            button->traits->reset();
    } else {
        button->traits->reset();
    }
    std::shared_ptr<menu2::CVirtual> storage = button->traits->get_storage();
    buttons_[slot] = std::move(button);
    return storage;
}

std::shared_ptr<menu2::CVirtual> menu_t::add_close_button(const any::CAny& value)
{
    return add_aux_button(0, 1021, 1022, 1023, nullptr, value, nullptr, std::make_unique<close_traits_t>());
}

} // namespace tovel::widget::menu
