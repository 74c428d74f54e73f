// Projectile appearances: timing, segments, the launch command and the flying objects.
#include "battle_view/actor/projectiles.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "battle_view/actor/actor.h"
#include "battle_view/actor/commands.h"
#include "battle_view/actor/flash.h"
#include "battle_view/actor/side_services.h"
#include "battle_view/actor/singly.h"
#include "battle_view/hud/interface.h"
#include "data/tuning.h"
#include "engine/core/core.h"
#include "engine/core/rendered_camera.h"
#include "engine/node/containers.h"
#include "puppet/holder.h"
#include "puppet/puppet.h"

namespace tovel::Interface {

namespace {

constexpr float pi_f = 3.14159265f;
constexpr double pi_d = 3.14159265358979323846;

// NaN stands for "no value" here: an angle without a direction, or a cell coordinate that isn't
// set.
float nan_f() { return std::numeric_limits<float>::quiet_NaN(); }

std::int32_t grid_w() { return std::int32_t(stratum::floor_grid_width); }
std::int32_t grid_h() { return std::int32_t(stratum::floor_grid_height); }
// x_of and z_of differ in the last argument as well as the grid size. one_segment converts back
// with the same pair of arguments, and the two directions must stay matched.
float x_of(float u) { return stratum::grid_axis_to_world(u, grid_w(), false); }
float z_of(float v) { return stratum::grid_axis_to_world(v, grid_h(), true); }

grid_float_t centre_of(const grid_rect_t& r) { return stratum::grid_cell_centre(r); }

vec3 field_of(const grid_float_t& p) { return {x_of(p.x), 0.0f, z_of(p.y)}; }

// The user's height factor: the height of its actor record, or tuning value 77.
float user_height_factor(const effect_user_t& user)
{
    if (const actorinf_t* r = find_actorinf(user.data_id))
        return r->height;
    return float(tuning::default_user_height());
}

// Builds one path from the user's centre c to the goal g. Each end is first moved in grid units
// along the angle a, then converted to field units and given a height. The far-fixed rule and the
// swap come last because they work on finished ends.
segment_t one_segment(const effectinf_t& r, const effect_user_t& user, std::uint32_t direction, grid_float_t c,
                      grid_float_t g, bool self)
{
    float a = nan_f();
    // The angle is needed only when an end is offset or the far end is fixed, so it stays NaN for
    // plain records.
    if (r.near_distance != 0.0f || r.far_distance != 0.0f || (r.flags & effect_flag_far_fixed)) {
        const float du = g.x - c.x, dv = g.y - c.y;
        // A goal within 0.1 cell of the user gives no usable angle, and a NaN goal fails this
        // comparison too. Both fall back to the unit's direction in eighths of a turn: 0 gives
        // -pi/2 (towards smaller grid y) and 2 gives 0 (towards larger x). A direction of 8 or
        // more leaves the angle NaN.
        if (!self && std::sqrt(du * du + dv * dv) > 0.1f)
            a = std::atan2(dv, du);
        else
            a = direction < 8 ? float(direction) * 2.0f * pi_f * 0.125f - pi_f / 2.0f : nan_f();
    }
    grid_float_t n = c, f = g;
    // The zero test also keeps a NaN angle out of an end that has no offset, since 0 * NaN would
    // still be NaN.
    if (r.near_distance != 0.0f) {
        n.x += r.near_distance * std::cos(a + r.near_angle);
        n.y += r.near_distance * std::sin(a + r.near_angle);
    }
    if (r.far_distance != 0.0f) {
        f.x += r.far_distance * std::cos(a + r.far_angle);
        f.y += r.far_distance * std::sin(a + r.far_angle);
    }
    // Record heights are in cells, and a cell is 5 field units. With the user-height flag the near
    // height becomes a multiple of the user's own height.
    float hn = r.near_height * 5.0f;
    const float hf = r.far_height * 5.0f;
    if (r.flags & effect_flag_near_user_height)
        hn *= user_height_factor(user);
    vec3 N{x_of(n.x), std::isnan(hn) ? 0.0f : hn, z_of(n.y)};
    vec3 F{x_of(f.x), std::isnan(hf) ? 0.0f : hf, z_of(f.y)};
    // This replaces the far end computed above: the path starts from the offset near end, whatever
    // the distance to the goal, and the far height counts from the near end's height, not from the
    // ground.
    if (r.flags & effect_flag_far_fixed) {
        const float mu = stratum::world_axis_to_grid(N.x, grid_w(), false);
        const float mv = stratum::world_axis_to_grid(N.z, grid_h(), true);
        // Along the square grid: far_distance cells in a row, a column or a diagonal.
        const float k = r.far_distance / std::max(std::fabs(std::cos(a)), std::fabs(std::sin(a)));
        // On a diagonal, |cos| and |sin| are both about 0.707, so a far_distance of 3 gives k of
        // about 4.24 and the end lies 3 columns and 3 rows away. Along a row or column k is just
        // 3.
        F = {x_of(mu + k * std::cos(a + r.far_angle)), N.y + r.far_height * 5.0f, z_of(mv + k * std::sin(a + r.far_angle))};
    }
    // Swapping last means the near fields of the record describe the user's side in either case.
    // Afterwards the user's end is the second one, which make_timed_effect_command has to know for
    // its adjustment.
    if (r.flags & effect_flag_swap)
        std::swap(N, F);
    return {N, F};
}

// The value of a parameter as the request holds it: whole numbers for integer parameters.
float stored(double v, bool as_int)
{
    if (!as_int)
        return float(v);
    const double t = std::trunc(v);
    // Kept within an int32, like the integer the effect reads; NaN becomes 0.
    if (!(t == t))
        return 0.0f;
    // The upper bound is the largest float below 2^31. The int32 maximum itself would round up to
    // 2147483648 as a float and no longer fit.
    return float(std::clamp(t, -2147483648.0, 2147483520.0));
}

// Integer division drops the last digit towards zero: 27 becomes 20 and -27 becomes -20.
std::int32_t round_ten(std::int32_t p) { return p / 10 * 10; }

// Everything a launch needs, gathered when the command is built and kept inside it until it runs.
// The record and the facade are plain pointers, so both must outlive the command.
struct launch_record_t {
    const effectinf_t* record = nullptr;
    // One request is reused for all segments. launch rewrites its position, target, scale and
    // rotation each time, while id stays as built.
    EffectSpawnRequest request;
    float lift = 0.0f;
    float scale = 1.0f;
    // Used only when a segment has no horizontal length. It is NaN if the unit's direction has no
    // grid step.
    float facing = 0.0f;
    float turn = 0.0f;
    interface_t* facade = nullptr;
    effect_user_t user;
    trajectory_t provider;

    void run();
    void launch(const segment_t& s, float a, float b);
};

// Fills the shared request for one segment and starts what its id selects. The parameters a and b
// are passed in unsigned by earlier launches, because the sign rule below overwrites the request's
// own copies.
void launch_record_t::launch(const segment_t& s, float a, float b)
{
    const vec3& N = s.first;
    const vec3& F = s.second;
    // The request's position is the segment's second end and its target the first. The puppets
    // start at position, so they travel from the second end to the first, and the record's swap
    // flag reverses that.
    request.position[0] = F.x;
    request.position[1] = F.y + lift;
    request.position[2] = F.z;
    request.target[0] = N.x;
    request.target[1] = N.y + lift;
    request.target[2] = N.z;
    request.scale = scale;
    const float dx = F.x - N.x, dz = F.z - N.z;
    // The heading points from the first end to the second, measured from +z towards +x: a second
    // end straight along +x gives pi/2.
    const float direction = (dx == 0.0f && dz == 0.0f) ? facing : std::atan2(dx, dz);
    request.rotation[0] = direction + turn;
    // Both ends are pulled towards the camera, but only the pull at position may change the size.
    // The scratch value takes the other factor, which would otherwise shrink the effect twice.
    float scratch = 1.0f;
    pull_toward_camera(request.target, scratch);
    pull_toward_camera(request.position, request.scale);
    const std::uint32_t flags = record->flags;
    if (flags & (effect_flag_a_sign | effect_flag_b_sign)) {
        // Wraps the heading into -pi up to, but not including, pi, so that its sign tells the
        // side. A rotation of 3pi/2 becomes pi/2 after fmod and -pi/2 after the shift, which
        // counts as negative. The extra 2pi is needed because fmod keeps the sign of its input. A
        // NaN heading isn't negative, so the parameters keep their sign.
        double w = std::fmod(double(request.rotation[0]) + pi_d, 2.0 * pi_d);
        if (w < 0.0)
            w += 2.0 * pi_d;
        w -= pi_d;
        const bool negative = w < 0.0;
        request.param1 = (negative && (flags & effect_flag_a_sign)) ? -a : a;
        request.param2 = (negative && (flags & effect_flag_b_sign)) ? -b : b;
    }
    core::core_t* core = facade ? facade->core : nullptr;
    core::has_3d_t* layer3d = facade && facade->view ? facade->view->layer3d : nullptr;
    // These four ids are handled by this code itself and return early; any other id goes to the
    // effect engine.
    switch (request.id) {
    case 65536: {
        if (!core)
            return;
        const float A = request.param1;
        // For the flash, the first parameter only selects a speed by its sign, with a dead band of
        // 0.01 around zero, and the second is passed on as a number.
        const ScreenFlashSpeed speed = A < -0.01f ? flash_slow : A > 0.01f ? flash_instant : flash_fast;
        playScreenFlash(*core, speed, double(request.param2));
        return;
    }
    case 65537: {
        // The local pointer is only needed until start hands the object to the core. Without a
        // core, start does nothing and the object ends with this block.
        auto fly = std::make_shared<fly_appearance_t>(core, layer3d, request);
        fly->start(fly);
        return;
    }
    case 65538: {
        auto fly = std::make_shared<fly_temari_t>(core, layer3d, request, user.flags);
        fly->start(fly);
        return;
    }
    case 65539: {
        auto fly = std::make_shared<fly_puppet_t>(core, layer3d, request, 'M', L"ENEMY\\SEASHAVED\\SEASHAVEBALL",
                                                  u8"");
        fly->start(fly);
        return;
    }
    default: break;
    }
    // Sound mode 1 is the one run uses for the extra segments, so a record with this flag starts
    // quietly even as the main launch.
    if (flags & effect_flag_silent_start)
        spawn_with_sound_mode(1, [this] { spawn_effect_once(request, true); });
    else
        spawn_effect_once(request, true);
}

void launch_record_t::run()
{
    // The parameters as built, for the sign rule.
    const float a = request.param1, b = request.param2;
    // The segments are fetched only now, so adjustments by the provider reflect the moment of the
    // launch. An empty list, or no provider, launches nothing.
    segments_t segments = provider ? provider() : segments_t{};
    if (segments.empty())
        return;
    const std::size_t n = segments.size();
    // This flag makes the last segment the normal launch and sends it first. The others follow in
    // mode 1, in falling order.
    if (record->flags & effect_flag_last_first) {
        launch(segments[n - 1], a, b);
        if (n >= 2)
            spawn_with_sound_mode(1, [&] {
                // The test compares before it decrements, so the unsigned index can't wrap: with
                // three segments it visits 1, then 0.
                for (std::size_t i = n - 1; i-- > 0;)
                    launch(segments[i], a, b);
            });
        return;
    }
    // Without the flag the order is the reverse: the extra segments go first in mode 1, and
    // segment 0 follows as the normal launch.
    if (n >= 2)
        spawn_with_sound_mode(1, [&] {
            for (std::size_t i = 1; i < n; ++i)
                launch(segments[i], a, b);
        });
    launch(segments[0], a, b);
}

} // namespace

void pull_toward_camera(float point[3], float& scale)
{
    // Moving a point nearer the eye would make it look larger, so the ratio from the pull is
    // applied to the scale to keep the apparent size.
    const float ratio = puppet::pull_point(graphic::rendered_camera().eye, 0.5f, point);
    scale *= ratio;
}

effect_timing_t effect_timing(std::int32_t id, const grid_rect_t* user_area, const grid_float_t* target)
{
    effect_timing_t out;
    const effectinf_t* r = find_effectinf(id);
    if (!r)
        return out;
    out.t[0] = r->time0;
    out.t[1] = r->time1;
    out.t[2] = r->time2;
    out.t[3] = r->time3;
    // Both the area and the target are needed to measure a distance. If either is null, the
    // record's times are used unchanged.
    if ((r->flags & effect_flag_per_cell) && user_area && target) {
        const vec3 c = field_of(centre_of(*user_area));
        const vec3 q = field_of(*target);
        // Dividing by 5 turns field units into cells. With time0 = 0.1 and a target 4 cells away,
        // d is 0.4: t[0] becomes 0.4 and each of the other three times grows by 0.4.
        const float n = std::sqrt((c.x - q.x) * (c.x - q.x) + (c.z - q.z) * (c.z - q.z)) / 5.0f;
        const double d = r->time0 * double(n);
        out.t[0] = d;
        out.t[1] = r->time1 + d;
        out.t[2] = r->time2 + d;
        out.t[3] = r->time3 + d;
    }
    return out;
}

segments_t effect_segments(const effectinf_t& r, const effect_user_t& user, std::uint32_t direction,
                           const std::vector<const grid_float_t*>& targets, const std::vector<const grid_float_t*>& second,
                           const std::vector<grid_point_t>& cells)
{
    const grid_float_t c = centre_of(user.area);
    segments_t out;
    // The self flag wins over the cell list, and the cell list wins over the two target lists.
    // Self gives exactly one segment, even when there are no targets.
    if (r.flags & effect_flag_self) {
        out.push_back(one_segment(r, user, direction, c, c, true));
    } else if (r.flags & effect_flag_cells) {
        for (const auto& cell : cells) {
            // INT_MIN marks a coordinate that isn't set. It becomes NaN, since as a number it
            // would be a point far off the field.
            const grid_float_t g{cell.x == INT_MIN ? nan_f() : float(cell.x), cell.y == INT_MIN ? nan_f() : float(cell.y)};
            out.push_back(one_segment(r, user, direction, c, g, false));
        }
    } else {
        // Null targets are skipped, so there can be fewer segments than list entries, and their
        // indexes need not match.
        for (const grid_float_t* g : (r.flags & effect_flag_second_list) ? second : targets)
            if (g)
                out.push_back(one_segment(r, user, direction, c, *g, false));
    }
    return out;
}

std::shared_ptr<driver::node_t> make_effect_command(interface_t* facade, std::int32_t id, const effect_user_t* user,
                                                    std::uint32_t direction,
                                                    const std::vector<const grid_float_t*>& targets,
                                                    const std::vector<const grid_float_t*>& second,
                                                    const std::vector<grid_point_t>& cells, adjust_t adjust)
{
    const effect_user_t u = user ? *user : effect_user_t{};
    const grid_float_t c = centre_of(u.area);
    // The timing follows the nearest target. If there is none, the aim stays on the user's own
    // centre, the distance is 0 and a per-cell record gets d = 0.
    grid_float_t aim = c;
    float best = std::numeric_limits<float>::infinity();
    bool first = true;
    for (const grid_float_t* g : targets) {
        if (!g)
            continue;
        const float d = (g->x - c.x) * (g->x - c.x) + (g->y - c.y) * (g->y - c.y);
        // Squared distances are enough for comparing. On a tie the earlier target stays, and the
        // first flag accepts the first non-null target whatever its distance.
        if (first || d < best) {
            best = d;
            aim = *g;
            first = false;
        }
    }
    const effect_timing_t timing = effect_timing(id, &u.area, &aim);
    return make_timed_effect_command(facade, id, user, direction, targets, second, cells, &timing, std::move(adjust));
}

std::shared_ptr<driver::node_t> make_timed_effect_command(interface_t* facade, std::int32_t id,
                                                          const effect_user_t* user, std::uint32_t direction,
                                                          const std::vector<const grid_float_t*>& targets,
                                                          const std::vector<const grid_float_t*>& second,
                                                          const std::vector<grid_point_t>& cells,
                                                          const effect_timing_t* timing, adjust_t adjust)
{
    implement_t* view = facade ? facade->view : nullptr;
    const effectinf_t* r = find_effectinf(id);
    if (!r)
        return on_field(view, arg_list("effect", "id found", id, false), [] {});
    const effect_user_t u = user ? *user : effect_user_t{};
    // The segments are computed now, from the state at build time. They sit behind a shared
    // pointer because std::function needs a copyable callable, and copies of the provider then
    // share one list.
    auto segments = std::make_shared<segments_t>(effect_segments(*r, u, direction, targets, second, cells));
    const bool swapped = (r->flags & effect_flag_swap) != 0;
    // Runs when the command does. It adjusts the user's end of each segment, which is the second
    // one if the record swaps them. Moving the list out makes the provider good for one call: a
    // second finds the list moved from.
    trajectory_t provider = [segments, adjust = std::move(adjust), swapped]() {
        if (adjust)
            for (auto& s : *segments)
                adjust(swapped ? s.second : s.first);
        return std::move(*segments);
    };
    return make_effect_launch_command(facade, r, u, direction, std::move(provider),
                                      timing ? *timing : effect_timing_t{});
}

std::shared_ptr<driver::node_t> make_effect_launch_command(interface_t* facade, const effectinf_t* r,
                                                           const effect_user_t& user, std::uint32_t direction,
                                                           trajectory_t provider, const effect_timing_t& timing)
{
    implement_t* view = facade ? facade->view : nullptr;
    if (!r || !provider)
        return on_field(view, arg_list("effect_launch", "found", false), [] {});
    const std::uint32_t flags = r->flags;
    const auto& source = player_data_id_source();
    const std::int32_t p = source ? source() : 0;
    double a = r->param_a;
    // The flags form a priority chain: zero, player id, rounded player id, time. If none is set,
    // the record's own value stays. round_ten matters only in the third case.
    if (flags & effect_flag_a_zero)
        a = 0.0;
    else if (flags & effect_flag_a_player)
        a = p;
    else if (flags & effect_flag_a_player_round)
        a = (flags & effect_flag_round_ten) ? round_ten(p) : p;
    else if (flags & effect_flag_a_is_time)
        a = timing.t[0];
    double b = r->param_b;
    if (flags & effect_flag_b_partner) {
        const std::int32_t q = (flags & effect_flag_round_ten) ? round_ten(p) : p;
        // Pairs 10 with 20 and maps any other value to 0. With rounding, a player id of 13 becomes
        // 10 and so yields 20.
        b = q == 10 ? 20.0 : q == 20 ? 10.0 : 0.0;
    }
    launch_record_t l;
    l.record = r;
    l.request.id = r->effect;
    l.request.param1 = stored(a, (flags & effect_flag_a_int) != 0);
    l.request.param2 = stored(b, (flags & effect_flag_b_int) != 0);
    l.lift = r->lift;
    // With the area flag the effect grows with the width of the user's area: x0 = 3 and x1 = 5
    // double the record's scale.
    l.scale = r->scale * ((flags & effect_flag_area_scale) ? float(user.area.x1 - user.area.x0) : 1.0f);
    const grid_point_t step = stratum::dir_offset(direction);
    // The quarter turn brings the grid angle in line with the heading used in launch: a step of
    // (1, 0) gives pi/2, the same as a path along +x.
    l.facing = (step.x == 0 && step.y == 0) ? nan_f() : std::atan2(float(step.y), float(step.x)) + pi_f / 2.0f;
    l.turn = (flags & effect_flag_turn) ? pi_f : 0.0f;
    l.facade = facade;
    l.user = user;
    l.provider = std::move(provider);
    const command_args_t args = arg_list("effect_launch", "id direction t0", r->effect, direction, timing.t[0]);
    // The lambda is mutable because running it writes into the request of its own launch record.
    return on_field(view, args, [l = std::move(l)]() mutable { l.run(); });
}

node_ptr interface_t::make_effect_command(std::int32_t id, const effect_user_t* user, std::uint32_t direction,
                                          const std::vector<const grid_float_t*>& targets,
                                          const std::vector<const grid_float_t*>& second,
                                          const std::vector<grid_point_t>& cells, adjust_t adjust)
{
    return Interface::make_effect_command(this, id, user, direction, targets, second, cells, std::move(adjust));
}

node_ptr interface_t::make_timed_effect_command(std::int32_t id, const effect_user_t* user, std::uint32_t direction,
                                                const std::vector<const grid_float_t*>& targets,
                                                const std::vector<const grid_float_t*>& second,
                                                const std::vector<grid_point_t>& cells, const effect_timing_t* timing,
                                                adjust_t adjust)
{
    return Interface::make_timed_effect_command(this, id, user, direction, targets, second, cells, timing,
                                                std::move(adjust));
}

// ---- flying objects

fly_parabola_t::fly_parabola_t(core::core_t* core_, const EffectSpawnRequest& r)
    : position{r.position[0], r.position[1], r.position[2]}, source{r.target[0], r.target[1], r.target[2]},
      yaw(r.rotation[0]), duration(std::max(double(r.param1), double(FLT_MIN))), core(core_)
{
    // std::max keeps a NaN time: the flight then ends at its first step.
    if (std::isnan(r.param1))
        duration = std::nan("");
    const double xs[3] = {0.0, 0.5, 1.0};
    // The middle height is the average of both ends plus the second parameter: ends at 0 and 4
    // with a parameter of 3 pass through 5 halfway.
    const double ys[3] = {position.y, (double(position.y) + source.y) / 2.0 + r.param2, source.y};
    arc = parabola_through(xs, ys);
}

// self must be the shared pointer that owns this very object, since the core receives it and not
// this.
void fly_parabola_t::start(const std::shared_ptr<fly_parabola_t>& self)
{
    if (!core)
        return;
    core->advance_nodes().push(std::shared_ptr<advancer::node_t>(self));
    core::own(core->owned(), self);
}

bool fly_parabola_t::advance(advancer::state_t& record)
{
    // While the record isn't running no time is added, so a pause freezes the flight where it is.
    if (!record.running)
        return true;
    elapsed += record.advance_time;
    if (elapsed < duration) {
        const double t = duration == 0.0 ? 1.0 : elapsed / duration;
        vec3 point{float(position.x + (source.x - position.x) * t), arc.at(t),
                   float(position.z + (source.z - position.z) * t)};
        place(point, t);
        return true;
    }
    // The step that reaches the duration ends the node without another place call, so the last
    // position shown lies just short of the end.
    suicide();
    return true;
}

fly_puppet_t::fly_puppet_t(core::core_t* core_, core::has_3d_t* layer3d, const EffectSpawnRequest& r, char kind,
                           const wchar_t* name, const char8_t* passive_name)
    : fly_parabola_t(core_, r)
{
    puppet = make_puppet(layer3d, kind, wide_text_t(name), r.scale, 1, false);
    // Without a puppet the node still runs its full time; place checks for the puppet again before
    // each move.
    if (!puppet || !*puppet)
        return;
    puppet::implement_t& body = *puppet->get();
    if (body.body)
        body.body->facing = std::atan2(position.x - source.x, position.z - source.z) + pi_f / 2.0f;
    if (passive_name && *passive_name)
        passive = body.play_passive(u8string_t(passive_name), 0, false, false, -1, false);
    // Puts the puppet at the start at once, so that it doesn't appear elsewhere before the first
    // advance.
    body.base_position[0] = position.x;
    body.base_position[1] = position.y;
    body.base_position[2] = position.z;
}

fly_puppet_t::~fly_puppet_t() = default;

// The base class calls this with the arc point. The check here lets show and its overrides assume
// a loaded puppet.
void fly_puppet_t::place(const vec3& point, double t)
{
    if (puppet && *puppet)
        show(*puppet, point, t);
}

void fly_puppet_t::show(puppet::puppet_t& body, const vec3& point, double)
{
    body->base_position[0] = point.x;
    body->base_position[1] = point.y;
    body->base_position[2] = point.z;
}

fly_appearance_t::fly_appearance_t(core::core_t* core_, core::has_3d_t* layer3d, const EffectSpawnRequest& r)
    : fly_puppet_t(core_, layer3d, r, 'S', L"BATTLE\\ITEM", u8"ITEM005")
{
    // The curve equals 1 + t(1 - t): 1 at both ends, 1.25 at half time and 1.1875 at a quarter.
    const double xs[3] = {0.0, 0.5, 1.0};
    const double ys[3] = {1.0, 1.25, 1.0};
    pulse = parabola_through(xs, ys);
}

void fly_appearance_t::show(puppet::puppet_t& body, const vec3& point, double t)
{
    fly_puppet_t::show(body, point, t);
    // The factor is assigned, not multiplied in, so the swelling doesn't build up from step to
    // step.
    const float s = pulse.at(t);
    body->scale_factor[0] = s;
    body->scale_factor[1] = s;
}

fly_temari_t::fly_temari_t(core::core_t* core_, core::has_3d_t* layer3d, const EffectSpawnRequest& r,
                           std::uint16_t user_flags)
    : position{r.position[0], r.position[1], r.position[2]}, source{r.target[0], r.target[1], r.target[2]},
      yaw(r.rotation[0]), duration(std::isnan(r.param1) ? std::nan("") : std::max(double(r.param1), double(FLT_MIN))),
      core(core_)
{
    const double xs[3] = {0.0, 0.5, 1.0};
    const double ys[3] = {position.y, (double(position.y) + source.y) / 2.0 + r.param2, source.y};
    arc = parabola_through(xs, ys);
    float k = 1.0f;
    // If bits of both masks are set, the first mask decides the scale.
    if (user_flags & 0x000C)
        k = float(tuning::large_unit_scale(true));
    else if (user_flags & 0x0C00)
        k = float(tuning::large_unit_scale(false));
    puppet = make_puppet(layer3d, 'M', wide_text_t(L"..\\MESH\\ENEMY\\CH490ZASHIKIW_WEAPON"), r.scale * k, 1, false);
    if (puppet && *puppet) {
        puppet->get()->base_position[0] = position.x;
        puppet->get()->base_position[1] = position.y;
        puppet->get()->base_position[2] = position.z;
    }
}

void fly_temari_t::start(const std::shared_ptr<fly_temari_t>& self)
{
    if (!core)
        return;
    core->advance_nodes().push(std::shared_ptr<advancer::node_t>(self));
    core::own(core->owned(), self);
}

// Flies in two phases that share one clock. The way out is a straight line from position to
// source; the way back follows the arc. A NaN duration fails both comparisons, so the object ends
// in its first running step.
bool fly_temari_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    elapsed += record.advance_time;
    auto put = [this](const vec3& p) {
        if (puppet && *puppet) {
            puppet->get()->base_position[0] = p.x;
            puppet->get()->base_position[1] = p.y;
            puppet->get()->base_position[2] = p.z;
        }
    };
    if (outbound) {
        if (elapsed < duration) {
            const double t = elapsed / duration;
            put({float(position.x + (source.x - position.x) * t), float(position.y + (source.y - position.y) * t),
                 float(position.z + (source.z - position.z) * t)});
            return true;
        }
        // The time beyond the turn is carried over, so nothing is lost on a long step. With a
        // duration of 2 and 2.5 elapsed, the way back starts at 0.5 of 3 and is placed in this
        // same step.
        elapsed -= duration;
        outbound = false;
        duration *= 1.5;
    }
    if (elapsed < duration) {
        const double t = elapsed / duration;
        // The arc was built from position (0) to source (1), so the way back reads it from 1 down
        // to 0.
        put({float(source.x + (position.x - source.x) * t), arc.at(1.0 - t), float(source.z + (position.z - source.z) * t)});
        return true;
    }
    // Brings the puppet exactly back to its starting point before the node ends.
    put(position);
    suicide();
    return true;
}

} // namespace tovel::Interface
