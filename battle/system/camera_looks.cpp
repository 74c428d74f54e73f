// The camera looks of the scenario scripts: framing the boss units (or a point near the player)
// with an orbit, field of view, transition time and a point light, and back to the player. Each
// step is a plain command for the battle's view, queued in order; the view turns the light
// record into the device's light.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "battle/floor/grid_types.h"
#include "battle/logic/targeting.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"

namespace tovel::battle {

namespace {

// NaN stands for "not given" in look requests and in the queued commands. It compares unequal even
// to itself, so it has to be tested with std::isnan.
constexpr double nan_value = __builtin_nan("");

system_t::fill_command_t command(const char* name, std::vector<double> values)
{
    system_t::fill_command_t c;
    c.name = name;
    c.values = std::move(values);
    c.container = 1;
    return c;
}

// INT_MIN marks an unset grid coordinate. It becomes NaN so that it cannot enter the framing as a
// real, far-off place.
double coordinate(int32_t v) { return v == INT_MIN ? nan_value : double(v); }

} // namespace

// False is returned only when bosses are to be framed and no centre is found. The target release,
// and the light if one was asked for, are already queued by then and stay queued.
bool system_t::look_boss(const look_request_t& request)
{
    const camera_state_t camera = camera_state ? camera_state() : camera_state_t{};
    push_fill_command(command("release_look_target", {}));
    if (!std::isnan(request.intensity)) {
        const double r = std::isnan(request.distance) ? camera.eye_distance : request.distance;
        // The range is the squared distance, so distance 20 gives 400, held to the square root of
        // the largest float, about 1.8e19.
        const double range = std::min(r * r, std::sqrt(double(FLT_MAX)));
        // The owner is created once and shared by the lights of later looks, until look_player
        // gives it away.
        if (!boss_light_owner)
            boss_light_owner = std::make_shared<int32_t>(0);
        // The point light: type 1, diffuse (i, i, i, 1), position NaN, range, attenuation 1.
        fill_command_t light = command("light", {1.0, request.intensity, request.intensity, request.intensity, 1.0,
                                                 nan_value, nan_value, nan_value, range, 0.0, 1.0, 0.0, 0.5, 0.5});
        light.owner = boss_light_owner;
        push_fill_command(light);
    }
    double target[3] = {0.0, 0.0, 0.0};
    int32_t serial = 0;
    if (request.framing != 0) {
        std::vector<float> points;
        for (const auto& [key, u] : units) {
            if (!u || !(second_flag_byte(*u) & 0x02) || !is_alive(*u))
                continue;
            const stratum::grid_rect_t r = u->rect();
            // x1 and y1 lie one past the last cell, so x0 = 4 and x1 = 6 give the corners 4 and 5.
            const double xs[2] = {coordinate(r.x0), r.x1 == INT_MIN ? nan_value : double(r.x1) - 1.0};
            const double ys[2] = {coordinate(r.y0), r.y1 == INT_MIN ? nan_value : double(r.y1) - 1.0};
            const int corners[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
            for (const auto& c : corners) {
                points.push_back(float(xs[c[0]]));
                // Points are triples with the grid's y in third place and height 0 in the middle,
                // which is why centre[2] is read back as gy.
                points.push_back(0.0f);
                points.push_back(float(ys[c[1]]));
            }
        }
        float centre[3] = {0, 0, 0};
        if (points.empty() || !logic::bounding_sphere_centre(points, centre) || std::isnan(centre[0]) ||
            std::isnan(centre[2]))
            return false;
        float gx = centre[0], gy = centre[2];
        // When bosses are framed, x and z are offsets from their centre in grid cells. In the
        // other branch they replace the player's world position, each coordinate on its own.
        if (!std::isnan(request.x) && request.x != 0.0)
            gx += float(request.x);
        if (!std::isnan(request.z) && request.z != 0.0)
            gy += float(request.z);
        const float height = std::isnan(request.y) ? float(nan_value) : float(request.y * 5.0);
        const stratum::world_point_t w = stratum::grid_float_to_world_at(gx, gy, height);
        target[0] = w.x;
        target[1] = w.y;
        target[2] = w.z;
    } else {
        if (const std::shared_ptr<unit::player_unit_t> player = player_cache.lock()) {
            const stratum::world_point_t w = stratum::grid_to_world(player->rect());
            target[0] = w.x;
            target[1] = w.y;
            target[2] = w.z;
            serial = player->serial;
        }
        if (!std::isnan(request.x))
            target[0] = request.x;
        if (!std::isnan(request.y))
            target[1] = request.y;
        if (!std::isnan(request.z))
            target[2] = request.z;
    }
    double fov = request.fov;
    const double a = camera.display_aspect, s = camera.screen_aspect;
    if (!std::isnan(fov) && a > s) {
        // The factor grows from 1 at equal aspects to 1.5 at a ratio of 256/81, where d equals k.
        // For a = 16/9 and s = 4/3, d is about 1.075, u about 0.224 and e about 1.909, giving a
        // factor of about 1.175.
        const double d = std::pow(a / s, 0.25);
        const double k = std::pow(256.0 / 81.0, 0.25);
        const double h = std::pow(1.5, 4.0);
        const double u = (d - 1.0) / (k - 1.0);
        const double e = 1.0 + u * (h - 1.0);
        double factor = std::pow(e, 0.25);
        // For a screen aspect below 16:9 the factor is raised to a power of about 1.56, so the
        // 1.175 of the example becomes about 1.29.
        if (16.0 / 9.0 > s)
            factor = std::pow(factor, std::pow(1.1173185, 4.0));
        fov = double(float(fov) * float(factor));
    }
    // While skipping, the time is 0, which also selects the untweened orbit below.
    const double f = camera.skipping ? 0.0 : request.time;
    // A third of the time beyond 1 is kept: f = 31 gives g = 11, and f = 1 gives 1.
    const double g = std::isnan(f) ? nan_value : (f - 1.0) / 3.0 + 1.0;
    push_fill_command(command("look_at_timed", {target[0], target[1], target[2], double(serial), f, g, f}));
    if (!std::isnan(fov))
        push_fill_command(command("set_field_of_view", {fov, f}));
    // The orbit is left alone unless at least one of its three values is given; the others are
    // then filled from the current camera.
    if (!(std::isnan(request.yaw) && std::isnan(request.pitch) && std::isnan(request.distance))) {
        const double yaw = std::isnan(request.yaw) ? camera.yaw : request.yaw;
        const double pitch = std::isnan(request.pitch) ? camera.pitch : request.pitch;
        const double distance = std::isnan(request.distance) ? camera.distance : request.distance;
        if (f <= 1.0) {
            push_fill_command(command("set_orbit_timed", {yaw, pitch, distance, f, g, f}));
        } else {
            push_fill_command(command("tween_orbit_timed", {yaw, pitch, distance, f, g, f}));
            // This flag makes look_player send the saved orbit back. The immediate branch above
            // does not set it.
            orbit_changed = true;
        }
    }
    return true;
}

bool system_t::look_player(double time)
{
    const camera_state_t camera = camera_state ? camera_state() : camera_state_t{};
    double t = camera.skipping ? 0.0 : time;
    push_fill_command(command("release_look_target", {}));
    if (boss_light_owner) {
        fill_command_t carry = command("callback", {});
        // The command takes over the reference, so the battle itself no longer holds the light's
        // owner once this is queued.
        carry.owner = std::move(boss_light_owner);
        boss_light_owner.reset();
        push_fill_command(carry);
    }
    push_fill_command(command("set_projection", {nan_value, nan_value, t}));
    const std::shared_ptr<unit::player_unit_t> player = get_player();
    if (player) {
        const stratum::world_point_t w = stratum::grid_to_world(player->rect());
        push_fill_command(command("look_at", {w.x, w.y, w.z, double(player->serial), t}));
    } else {
        // Without a player the command is still queued, with no position and serial 0, and the
        // function returns false at the end.
        push_fill_command(command("look_at", {nan_value, nan_value, nan_value, 0.0, t}));
    }
    if (orbit_changed) {
        orbit_changed = false;
        const std::vector<double> saved = {camera.saved_yaw, camera.saved_pitch, camera.saved_distance, t};
        // A NaN time fails the comparison and therefore takes the tween.
        push_fill_command(command(t <= 1.0 ? "set_orbit" : "tween_orbit", saved));
    } else {
        // Only this last command gets the substitute time, for example 30 for a default of 20. The
        // commands queued above already carry the NaN.
        if (std::isnan(t))
            t = 1.5 * camera.default_time;
        push_fill_command(command("set_orbit", {nan_value, nan_value, nan_value, t}));
    }
    return player != nullptr;
}

} // namespace tovel::battle
