// Movement and facing input: walking with the direction keys (held keys repeat once the battle is
// ready again), the confirm key's attack, waiting a turn, turning in place with the hold binding,
// and bumping into a unit that blocks the way (the player waits facing it).
#include <climits>
#include <cmath>
#include <memory>

#include "battle/hud/interface.h"
#include "battle/hud/view_services.h"
#include "battle/logic/relations.h"
#include "battle/logic/step_tests.h"
#include "battle/system/play/main_object.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"
#include "engine/core/core.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/key_config.h"

namespace tovel::battle {

namespace {

// The key walk: the direction asked for and when the next step may be taken.
struct key_walk_t {
    int32_t direction = -1;
    double first_step_time = 0.0;
    double next_step_time = 0.0;
    bool request_valid = false;
    bool armed = false;
};

key_walk_t& key_walk()
{
    static key_walk_t walk;
    return walk;
}

bool held(uint8_t b)
{
    return (b & 0x80) != 0;
}

// The direction the direction keys ask for (0 up, clockwise), -1 for none; new is set when one of
// them went down this frame.
struct key_request_t {
    int32_t direction = -1;
    bool fresh = false;
};

key_request_t key_request(const data::KEYCFG& keys)
{
    const auto& s = ::input::GetInputState();
    // Left, up, right, down.
    bool on[4] = {};
    bool fresh = false;
    for (int i = 0; i < 4; ++i) {
        const uint8_t code = keys.direction_keys[i];
        on[i] = code != 0 && held(s.keys[code]);
        fresh = fresh || (on[i] && !held(s.prevKeys[code]));
    }
    const int dx = (on[2] ? 1 : 0) - (on[0] ? 1 : 0);
    const int dy = (on[3] ? 1 : 0) - (on[1] ? 1 : 0);
    static constexpr int32_t table[3][3] = {{7, 0, 1}, {6, -1, 2}, {5, 4, 3}};
    key_request_t r;
    r.direction = table[dy + 1][dx + 1];
    // Diagonal keys: up-left, up-right, down-right, down-left.
    static constexpr int32_t diagonal[4] = {7, 1, 3, 5};
    for (int i = 0; i < 4 && r.direction < 0; ++i) {
        const uint8_t code = keys.diagonal_keys[i];
        if (code != 0 && held(s.keys[code])) {
            r.direction = diagonal[i];
            fresh = fresh || !held(s.prevKeys[code]);
        }
    }
    r.fresh = fresh && r.direction >= 0;
    return r;
}

double skip_factor(main_t& main)
{
    const auto& setting = Interface::view_services().skip_enabled;
    const bool skip_enabled = setting && setting();
    return !skip_enabled && main.is_idle() ? 5.0 : 1.0;
}

// A unit standing on the cell next to the player that the player may not walk through.
bool blocked_by_unit(system_t& battle, const unit::player_unit_t& player, int32_t direction)
{
    if (direction < 0 || direction > 7 || player.has_passive(133))
        return false;
    const stratum::grid_point_t step = stratum::dir_offset(uint32_t(direction));
    const int32_t x = player.x + step.x, y = player.z + step.y;
    for (const auto& [serial, u] : battle.units) {
        if (!u || u.get() == &player || u->hp() < 1.0)
            continue;
        const auto r = u->rect();
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1)
            return (first_flag_byte(*u) & 0x03) == 0;
    }
    return false;
}

bool allowed_by_view_key(const main_t& main, int32_t direction)
{
    return !main.view_key_held || (direction & 1) != 0;
}

} // namespace

void reset_walk_timers()
{
    key_walk() = {};
}

move_command_t main_t::read_move_command(inputter::state_t& record)
{
    const bool active = command_phase && undecided && record.accept_input;
    key_walk_t& walk = key_walk();
    const double now = main_clock();
    // The key walk: armed while a direction key is held and the battle waits for a command.
    const key_request_t request = key_request(*keycfg);
    walk.armed = false;
    if (active && !menu_key_held && is_idle()) {
        if (request.direction >= 0) {
            if (walk.next_step_time == 0.0)
                walk.next_step_time =
                    now + 0.05 + (core::is_skip_input_down() ? skip_factor(*this) : 1.0) * record.time;
            walk.direction = request.direction;
            walk.request_valid = true;
            walk.armed = true;
        } else {
            walk.first_step_time = walk.next_step_time = 0.0;
        }
    }
    if (!active)
        return {};
    const bool pad_ok = ::input::input_device_mode() == 0;
    const data::KEYCFG::enables_t both{true, pad_ok};
    auto binding_held = [&](int slot) {
        const auto& b = keycfg->slot(slot);
        return b.is_key_held() || (pad_ok && b.pad != 0 && b.is_code_held(data::KEYCFG::kind_pad, b.pad));
    };
    (void)both;
    const bool confirm = take_latch<int16_t>(move_latch, 0) != 0 || binding_held(1);
    if (confirm)
        return {(binding_held(0) || binding_held(2)) ? 2 : 3, -1, false};
    if (keycfg->slot(3).key != 0 && binding_held(3))
        return {2, -1, false};
    auto player = system->get_player();
    if (!player)
        return {};
    if (!menu_key_held && walk.armed && now > walk.next_step_time && now > walk.first_step_time) {
        const int32_t d = walk.direction;
        if (logic::unit_can_step(*player, d, 1) && allowed_by_view_key(*this, d)) {
            walk.request_valid = false;
            if (walk.first_step_time == 0.0)
                walk.first_step_time = now;
            return {1, d, false};
        }
        if (blocked_by_unit(*system, *player, d)) {
            keycfg->slot(2).consume_held_both(data::KEYCFG::make_enables(true));
            keycfg->slot(0).consume_held_both(data::KEYCFG::make_enables(true));
            step_record.reset();
            return {2, d, true};
        }
        if (allowed_by_view_key(*this, d))
            step_record = std::make_unique<int32_t>(d);
    }
    return {};
}

int32_t main_t::read_facing_key(inputter::state_t& record)
{
    const bool cancel = cancel_key;
    cancel_key = false;
    if (!command_phase || !undecided || !record.accept_input)
        return -1;
    if (menu_key_held) {
        const key_request_t request = key_request(*keycfg);
        if (request.direction >= 0 && (request.fresh || main_clock() - last_walk_time > 0.1) &&
            allowed_by_view_key(*this, request.direction)) {
            step_record.reset();
            return request.direction;
        }
    }
    if (step_record) {
        const int32_t d = *step_record;
        step_record.reset();
        return d;
    }
    if (cancel)
        return cancel_facing();
    return -1;
}

int32_t main_t::cancel_facing()
{
    auto player = system->get_player();
    if (!player || player->has_passive_id(0x24000006))
        return -1;
    const int32_t facing = player->dir >= 0 && player->dir <= 7 ? player->dir : 0;
    for (const int type : {8, 7, 1}) {
        int32_t first = -1;
        int32_t found = 0;
        int32_t nearest = -1;
        double nearest_distance = 0.0;
        for (int32_t i = 1; i <= 8; ++i) {
            const int32_t d = (facing + i) % 8;
            const auto unit = logic::find_first_target_toward(*player, type, d);
            if (!unit)
                continue;
            ++found;
            if (first < 0)
                first = d;
            // Distance from the cell one step away to the unit's centre.
            const stratum::grid_point_t step = stratum::dir_offset(uint32_t(d));
            const auto r = unit->rect();
            const double dx = (r.x0 + r.x1) / 2.0 - (player->x + step.x + 0.5);
            const double dy = (r.y0 + r.y1) / 2.0 - (player->z + step.y + 0.5);
            const double distance = std::hypot(dx, dy);
            if (nearest < 0 || distance < nearest_distance) {
                nearest = d;
                nearest_distance = distance;
            }
        }
        if (first >= 0) {
            // Units all around: the nearest; otherwise the first clockwise from the facing.
            return found == 8 ? nearest : first;
        }
    }
    return -1;
}

void main_t::face_direction(int32_t direction)
{
    last_walk_time = main_clock();
    step_record.reset();
    auto player = system->get_player();
    if (!player || direction < 0 || direction > 7 || player->dir == direction)
        return;
    player->dir = direction;
    if (system->view_ref)
        system->view_ref->get_shared_state()->push(
            system->view_ref->set_actor_direction(Interface::UNIT_ID(player->serial), uint32_t(direction), false, false));
}

} // namespace tovel::battle
