// Movement and facing input: walking with the direction keys (held keys repeat once the battle is
// ready again), the confirm key's attack, waiting a turn, turning in place with the hold binding,
// and bumping into a unit that blocks the way (the player waits facing it).
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/floor/floor.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/view_services.h"
#include "battle/logic/direction.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/relations.h"
#include "battle/logic/room_shapes.h"
#include "battle/logic/step_tests.h"
#include "battle_view/system/main_object.h"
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
    float angle = 0.0f;
    double first_step_time = 0.0;
    double next_step_time = 0.0;
    bool request_valid = false;
    bool armed = false;
    // The walk's step was tried since its key went down (taken, bumped or refused).
    bool tried = false;
    // The main object's input frame in which the walk was last armed.
    uint64_t armed_frame = 0;
};

key_walk_t& key_walk()
{
    static key_walk_t walk;
    return walk;
}

// The next time a held left button may walk again (0: none).
double& walk_delay()
{
    static double delay = 0.0;
    return delay;
}

bool held(uint8_t b)
{
    return (b & 0x80) != 0;
}

bool pressed(uint8_t now, uint8_t before)
{
    return held(now) && !held(before);
}

// The direction the direction keys ask for (0 up, clockwise), -1 for none; new is set when one of
// them went down this frame.
struct key_request_t {
    int32_t direction = -1;
    float angle = 0.0f;
    bool fresh = false;
};

// The direction keys as the battle's core reads them: its logical key direction, which takes the
// player's direction and diagonal sets while the battle runs (the main object pushes them).
key_request_t key_request(const inputter::state_t& record)
{
    key_request_t r;
    if (!record.logical || record.logical->keys.state != 1)
        return r;
    r.direction = record.logical->keys.dir8;
    r.angle = record.logical->keys.angle;
    r.fresh = record.logical->keys.repeat == 2;
    return r;
}

double skip_factor(main_t& main)
{
    const auto& setting = Interface::view_services().skip_enabled;
    const bool skip_enabled = setting && setting();
    return !skip_enabled && main.is_idle() ? 5.0 : 1.0;
}

// A unit standing on the cell next to the player that the player may not walk through: one
// outside the party or one that is blocked, while nothing holds it.
bool blocked_by_unit(system_t& battle, const unit::player_unit_t& player, int32_t direction)
{
    if (direction < 0 || direction > 7 || player.has_passive(info::passive::pass_through))
        return false;
    const stratum::grid_point_t step = stratum::dir_offset(uint32_t(direction));
    const int32_t x = player.x + step.x, y = player.z + step.y;
    for (const auto& [serial, u] : battle.units) {
        if (!u || u.get() == &player || u->hp() < 1.0)
            continue;
        const auto r = u->rect();
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1)
            return ((first_flag_byte(*u) & 0x03) == 0 || u->is_blocked()) && u->hug.second.expired();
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
    walk_delay() = 0.0;
}

move_command_t main_t::read_move_command(inputter::state_t& record)
{
    const auto& mouse = ::input::GetInputState();
    const bool left_held = held(mouse.mouseNow.buttons[0]);
    if (!left_held)
        walk_delay() = 0.0;
    const bool active = command_phase && undecided && record.accept_input;
    key_walk_t& walk = key_walk();
    const double now = main_clock();
    // The key walk: armed while a direction key is held and the battle waits for a command.
    const key_request_t request = key_request(record);
    // Armed in the frame before this one: a frame the walk was not read in (a console, a box) breaks it.
    const bool was_armed = walk.armed && walk.armed_frame + 1 == input_frames;
    walk.armed = false;
    // A tap: the direction key went down and up again before the walk's first wait ran out (on a
    // slow frame, a key pressed and let go between two frames is read down in one frame alone).
    // It still asks for its one step, in the direction it asked for.
    bool tap = false;
    if (request.fresh)
        walk.tried = false;
    if (active && !menu_key_held && is_idle()) {
        if (request.direction >= 0) {
            if (walk.next_step_time == 0.0)
                walk.next_step_time =
                    now + 0.05 + (core::is_skip_input_down() ? skip_factor(*this) : 1.0) * record.time;
            walk.direction = request.direction;
            walk.angle = request.angle;
            walk.request_valid = true;
            walk.armed = true;
            walk.armed_frame = input_frames;
        } else {
            tap = was_armed && !walk.tried;
            walk.first_step_time = walk.next_step_time = 0.0;
            walk.tried = false;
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
    if (!menu_key_held && (tap || (walk.armed && now > walk.next_step_time && now > walk.first_step_time))) {
        walk.tried = true;
        const int32_t d = walk.direction;
        // A step the way asked, or along the wall or unit in the way.
        const int32_t step = logic::player_slide_direction(*player, d, walk.angle);
        if (step >= 0 && allowed_by_view_key(*this, step)) {
            reset_pointer();
            walk.request_valid = false;
            // With the skip input held the second step waits as long as the first did.
            if (walk.first_step_time == 0.0)
                walk.first_step_time =
                    now + (core::is_skip_input_down() ? 0.05 + skip_factor(*this) * record.time : 0.0);
            return {1, step, false};
        }
        if (blocked_by_unit(*system, *player, d)) {
            keycfg->slot(2).consume_held_both(data::KEYCFG::make_enables(true));
            keycfg->slot(0).consume_held_both(data::KEYCFG::make_enables(true));
            reset_pointer();
            step_record.reset();
            return {2, d, true};
        }
        if (allowed_by_view_key(*this, d))
            step_record = std::make_unique<int32_t>(d);
    }
    if (const move_command_t turn = click_turn(*player, left_held); turn.kind != 0)
        return turn;
    return mouse_walk(*player, left_held, pressed(mouse.mouseNow.buttons[0], mouse.mousePrev.buttons[0]),
                      held(mouse.mouseNow.buttons[1]), record);
}

move_command_t main_t::click_turn(unit::player_unit_t& player, bool left_held)
{
    const int32_t latched_cell = take_latch<int32_t>(cell_latch, -1);
    if (latched_cell < 0 || (phase_mode != 0 && phase_mode != 3))
        return {};
    if (!(hover.valid && !hover.on_player) && !(menu_key_held && !hover.valid))
        return {};
    const stratum::grid_rect_t own = player.rect();
    stratum::grid_float_t target;
    if (!hover.pointer_idle && hover.marked && hover.target_rect != own) {
        target = stratum::grid_cell_centre(hover.target_rect);
    } else if (left_held || picked_cell_index() == latched_cell) {
        target = {float(pick.cell_x), float(pick.cell_y)};
    } else {
        return {};
    }
    const stratum::grid_float_t from = stratum::grid_cell_centre(own);
    const int32_t d = logic::dir8_from_vector(target.x - from.x, target.y - from.y);
    if (d >= 0)
        face_direction(d, true);
    return {3, -1, false};
}

move_command_t main_t::mouse_walk(unit::player_unit_t& player, bool left_held, bool left_pressed, bool right_held,
                                  inputter::state_t& record)
{
    if (!left_held) {
        phase_mode = 0;
        return {};
    }
    if (phase_mode == 0 && !(pick.inside && left_pressed))
        return {};
    if (right_held)
        return phase_mode == 0 || phase_mode == 3 ? move_command_t{3, -1, false} : move_command_t{};
    if (hover.valid && hover.on_player)
        return phase_mode == 0 || phase_mode == 2 ? move_command_t{2, -1, false} : move_command_t{};
    const double now = main_clock();
    if (pick.direction < 0 || menu_key_held || !(now > walk_delay()))
        return {};
    if (phase_mode == 0 || phase_mode == 1 || phase_mode == 5) {
        const int32_t d = logic::player_slide_direction(player, pick.direction, pick.angle);
        if (d >= 0 && allowed_by_view_key(*this, d)) {
            hover.pointer_active = true;
            if (walk_delay() == 0.0)
                walk_delay() = now + 0.05 + skip_factor(*this) * record.time;
            return {1, d, false};
        }
    }
    if (blocked_by_unit(*system, player, pick.direction))
        return {2, -1, false};
    return {};
}

int32_t main_t::picked_cell_index() const
{
    if (!pick.on_floor(int32_t(stratum::floor_grid_width), int32_t(stratum::floor_grid_height)))
        return -1;
    return pick.cell_x + pick.cell_y * int32_t(stratum::floor_grid_width);
}

void main_t::reset_pointer()
{
    hover.pointer_active = false;
    hover.reset_cell();
}

void main_t::pick_cursor(const inputter::state_t& record)
{
    auto player = system->get_player();
    const stratum::grid_rect_t own = player ? player->rect() : stratum::grid_rect_t{};
    const float x = record.cursor ? record.cursor->x : pick.pointer_x;
    const float y = record.cursor ? record.cursor->y : pick.pointer_y;
    const bool moved = !(x == pick.pointer_x && y == pick.pointer_y) && !(std::isnan(x) && std::isnan(pick.pointer_x));
    pick_floor(pick, x, y, pick.captured, int32_t(stratum::floor_grid_width), int32_t(stratum::floor_grid_height),
               player ? &own : nullptr);
    if (moved && !std::isnan(x))
        hover.pointer_active = true;
}

void main_t::update_hover()
{
    if (!hover.pointer_active) {
        hover.valid = false;
        return;
    }
    if (pick.cell_x == hover.cached_x && pick.cell_y == hover.cached_y)
        return;
    hover.cached_x = pick.cell_x;
    hover.cached_y = pick.cell_y;
    hover.valid = false;
    hover.on_player = false;
    auto player = system->get_player();
    if (!player || pick.cell_x == INT_MIN)
        return;
    auto contains = [&](const stratum::grid_rect_t& r) {
        return pick.cell_x >= r.x0 && pick.cell_x < r.x1 && pick.cell_y >= r.y0 && pick.cell_y < r.y1;
    };
    const stratum::grid_rect_t own = player->rect();
    if (contains(own)) {
        hover.valid = true;
        hover.on_player = true;
        hover.target_rect = own;
        return;
    }
    // The unit the player's attack would reach there: one standing next to the player.
    for (const auto& [serial, u] : system->units) {
        if (!u || u.get() == player.get() || u->hp() < 1.0 || !contains(u->rect()))
            continue;
        const stratum::grid_rect_t r = u->rect();
        const bool next_to = r.x0 <= own.x1 && own.x0 <= r.x1 && r.y0 <= own.y1 && own.y0 <= r.y1;
        if (next_to && (first_flag_byte(*u) & 0x03) == 0) {
            hover.valid = true;
            hover.on_player = false;
            hover.target_rect = r;
        }
        return;
    }
}

void main_t::update_hover_markers()
{
    hover.pointer_idle = true;
    if (!command_phase || !undecided || !hover.valid) {
        hover.marked = false;
        hover.markers.clear();
        return;
    }
    hover.marked = true;
    hover.markers.clear();
    if (stratum::implement_t* floor = system->floor_view.floor)
        hover.markers.push_back(floor->grid_frame(hover.target_rect));
    auto player = system->get_player();
    if (!player || hover.target_rect == player->rect())
        return;
    const stratum::grid_float_t from = stratum::grid_cell_centre(player->rect());
    const stratum::grid_float_t to = stratum::grid_cell_centre(hover.target_rect);
    const int32_t d = logic::dir8_from_vector(to.x - from.x, to.y - from.y);
    if (d < 0)
        return;
    if (pick.pointer_x != hover.last_x || pick.pointer_y != hover.last_y) {
        hover.last_x = pick.pointer_x;
        hover.last_y = pick.pointer_y;
        face_direction(d, true);
    }
    hover.pointer_idle = false;
}

int32_t main_t::read_facing_key(inputter::state_t& record)
{
    const bool cancel = cancel_key;
    cancel_key = false;
    const bool moved = pick.pointer_x != previous_pointer_x || pick.pointer_y != previous_pointer_y;
    previous_pointer_x = pick.pointer_x;
    previous_pointer_y = pick.pointer_y;
    if (!command_phase || !undecided || !record.accept_input)
        return -1;
    if (menu_key_held) {
        const key_request_t request = key_request(record);
        if (request.direction >= 0 && (request.fresh || main_clock() - last_walk_time > 0.1) &&
            allowed_by_view_key(*this, request.direction)) {
            step_record.reset();
            reset_pointer();
            return request.direction;
        }
    }
    if (step_record) {
        const int32_t d = *step_record;
        step_record.reset();
        reset_pointer();
        return d;
    }
    if (cancel) {
        const int32_t d = cancel_facing();
        if (d >= 0) {
            reset_pointer();
            return d;
        }
    }
    // A moved pointer turns the player toward it while it rests on nothing.
    if (pick.direction >= 0 && moved && hover.pointer_active && hover.pointer_idle &&
        allowed_by_view_key(*this, pick.direction))
        return pick.direction;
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

void main_t::face_direction(int32_t direction, bool reset_hover)
{
    last_walk_time = main_clock();
    step_record.reset();
    auto player = system->get_player();
    if (!player || direction < 0 || direction > 7 || player->dir == direction)
        return;
    player->dir = direction;
    refresh_turn_guide();
    if (reset_hover)
        hover.reset_cell();
    if (system->view_ref)
        system->view_ref->get_shared_state()->push(
            system->view_ref->set_actor_direction(Interface::UNIT_ID(player->serial), uint32_t(direction), false, false));
}

} // namespace tovel::battle

namespace tovel::battle {

void main_t::update_turn_guide()
{
    if (!command_phase || !undecided || !menu_key_held) {
        guide_grid.reset();
        guide_facing.reset();
        return;
    }
    if (!guide_grid)
        refresh_turn_guide();
}

void main_t::refresh_turn_guide()
{
    stratum::implement_t* floor = system->floor_view.floor;
    auto player = system->get_player();
    if (!floor || !player || (!guide_grid && !(command_phase && undecided && menu_key_held)))
        return;
    guide_grid = floor->grid_lines();
    guide_facing = floor->grid_rays(player->rect(), player->dir);
}

void main_t::update_room_watch()
{
    if (!command_phase || !undecided || !view_key_held) {
        if (room_watch) {
            room_watch.reset();
            note("room hidden");
        }
        return;
    }
    const logic::floor_cells_t* cells = system->floor_view.cells;
    auto player = system->get_player();
    if (room_watch || !cells || !player)
        return;
    const int32_t room = logic::room_of_cell(*cells, cells->index_of({player->x, player->z}));
    stratum::grid_rect_t rect = player->rect();
    if (room >= 0) {
        rect = logic::room_rect_of(*cells, room, system->pc_turns);
    } else {
        --rect.x0, --rect.y0, ++rect.x1, ++rect.y1;
    }
    room_watch = std::make_unique<room_watch_t>();
    if (stratum::implement_t* floor = system->floor_view.floor) {
        room_watch->grid = floor->grid_lines();
        room_watch->frame = floor->grid_frame(rect);
    }
    note("room shown " + std::to_string(rect.x0) + "," + std::to_string(rect.y0) + " to " + std::to_string(rect.x1) +
         "," + std::to_string(rect.y1) + (room >= 0 ? "" : " (corridor)"));
}

void main_t::update_range_preview(bool hide)
{
    if (hide) {
        range_preview.timer = 0.0;
        range_preview.marker.reset();
        return;
    }
    const double now = main_clock();
    if (range_preview.timer == 0.0) {
        range_preview.timer = now + 0.1;
        return;
    }
    auto player = system->get_player();
    if (!player || (player->dir == range_preview.facing && !(now > range_preview.timer)))
        return;
    range_preview.facing = player->dir;
    range_preview.timer = std::numeric_limits<double>::max();
    const std::vector<int32_t> cells = attack_reach_cells(*system, *player);
    stratum::implement_t* floor = system->floor_view.floor;
    if (cells.empty() || !floor)
        range_preview.marker.reset();
    else
        range_preview.marker = floor->grid_points(cells, 0xFFFFD680u);
}

std::vector<int32_t> attack_reach_cells(system_t& battle, const unit::unit_t& player)
{
    std::vector<int32_t> cells;
    const int32_t d = player.dir;
    if (d < 0 || d > 7)
        return cells;
    const logic::floor_cells_t* floor = battle.floor_view.cells;
    // The plain attack reaches the neighbouring cell.
    constexpr int32_t reach = 1;
    const stratum::grid_point_t step = stratum::dir_offset(uint32_t(d));
    stratum::grid_point_t p{player.x, player.z};
    for (int32_t i = 0; i < reach; ++i) {
        p = {p.x + step.x, p.y + step.y};
        if (!floor || p.x < 0 || p.y < 0 || !floor->cell(p).passable)
            break;
        cells.push_back(int32_t(stratum::grid_cell_index(p)));
    }
    return cells;
}

} // namespace tovel::battle
