// Singly effects and the pop-up commands.
#include "battle_view/actor/singly.h"

#include <cmath>
#include <cstring>

#include "battle_view/actor/actor.h"
#include "battle_view/actor/commands.h"
#include "battle_view/actor/flash.h"
#include "battle_view/actor/side_services.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/view_effects.h"
#include "battle_view/hud/view_services.h"
#include "engine/graphic/shared_values.h"
#include "foundation/platform/random.h"

namespace tovel::Interface {

namespace {

// An id that spawn_at turns into a screen flash instead of passing it to the effect engine.
constexpr std::int32_t flash_effect = 65536;

// The cut-ins that stand still over the screen until their owner removes them: dropped into the
// table, they would cover the battle until its end. (The sweep, 561, ends itself.)
bool is_still_cut_in(std::int32_t id)
{
    return id == 410 || id == 562 || id == 563 || id == 612 || id == 678;
}

// ---- the spread generator

struct spread_t {
    // The generator's state. Once seeded it must not be zero, because shifts and xors of zero give
    // zero again.
    std::uint32_t word = 0;
    bool seeded = false;
};

spread_t& spread()
{
    // One state shared by all draws, so a fixed seed gives the same points only if the draws
    // happen in the same order.
    static spread_t s;
    return s;
}

std::uint32_t spread_next()
{
    spread_t& s = spread();
    if (!s.seeded) {
        // Seeds itself on the first draw unless reset_singly_spread gave a seed. The constant
        // stands in for a random word of zero.
        random_seed_t seed{};
        MakeRandomSeed(seed);
        s.word = seed.w0 != 0 ? seed.w0 : 0x2545F491u;
        s.seeded = true;
    }
    std::uint32_t x = s.word;
    // A 32-bit xorshift step: word 1 becomes 8193 after the first line, stays so after the second
    // and ends as 270369.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s.word = x;
    // Drops the lowest bit, leaving 31 bits for singly_spread_draw to divide by 2^31. Word 270369
    // returns 135184.
    return x >> 1;
}

// ---- spawning

// Spawns the effect id at a point (the flash for 65536, nothing for 65537-65539). A still cut-in
// stays while the view's presentation runs and goes with it; without a view it is not shown.
void spawn_at(std::int32_t effect, implement_t* view, const singly_point_t& p, bool scaled)
{
    // Without a core the flash is skipped, but its id still must not reach the spawner below.
    core::core_t* core = view ? view->core : nullptr;
    if (effect == flash_effect) {
        if (core)
            playScreenFlash(*core, flash_fast, 0.3);
        return;
    }
    if (effect >= 65537 && effect <= 65539)
        return;
    EffectSpawnRequest request;
    request.id = effect;
    request.position[0] = p.x;
    request.position[1] = p.y;
    request.position[2] = p.z;
    request.scale = scaled ? p.scale : 1.0f;
    if (!is_still_cut_in(effect)) {
        spawn_effect_once(request, true);
        return;
    }
    auto& spawn = side_services().spawn_effect;
    // The held effect is asked for with keep set, because its lifetime is tied to the
    // presentation. An empty table entry gives no effect.
    std::shared_ptr<held_effect_t> kept = spawn ? spawn(request, true, true) : nullptr;
    if (view)
        hold_for_presentation(*view, std::move(kept));
}

int sound_mode_of(const singlyinf_t& r)
{
    // Bit 0 wins over bit 1, so flags 3 give mode 1 (silent), not mode 2 (half gain).
    if (r.flags & 0x01)
        return 1;
    return (r.flags & 0x02) ? 2 : 0;
}

template <class T> const T* strided(const T* first, std::int32_t stride, std::uint32_t i)
{
    // The stride counts bytes, not elements, so the values may sit inside larger records: stride
    // 24 and index 2 read 48 bytes after the first.
    return reinterpret_cast<const T*>(reinterpret_cast<const std::uint8_t*>(first) + std::ptrdiff_t(stride) * i);
}

vec3 area_centre(const grid_rect_t& r)
{
    // Only the horizontal centre is taken; y starts at 0 and the callers add the height.
    const auto w = stratum::grid_to_world(r);
    return {w.x, 0.0f, w.z};
}

// A point of a one-point command: the record's height added, its scale as it is.
void spawn_one(implement_t* view, const singlyinf_t& r, const vec3& p)
{
    const singly_point_t point{p.x, p.y + r.height, p.z, r.scale};
    spawn_at(r.effect, view, point, true);
}

} // namespace

void reset_singly_spread(std::uint32_t seed)
{
    // A seed of 0 clears the seeded flag, so the next draw takes a random seed again.
    spread().word = seed;
    spread().seeded = seed != 0;
}

float singly_spread_draw(float lo, float hi)
{
    // A draw of 2^30 gives 0.5, the middle of the range. The largest draws round up to 2^31 as
    // floats, so hi itself can be returned.
    const float u = float(spread_next()) / 2147483648.0f;
    return lo + (hi - lo) * u;
}

void spawn_with_sound_mode(int mode, const std::function<void()>& spawn)
{
    // Mode 0 spawns at the current levels and does no priming.
    if (mode == 0) {
        spawn();
        return;
    }
    // The scope has to outlive the priming call: that zero-second update makes the new effects
    // play their first sounds while the levels are still lowered. Sounds they make later play at
    // the restored levels.
    const sound_level_scope_t quiet(mode == 1 ? 0.0 : 0.5);
    spawn();
    if (const auto& prime = side_services().prime_effects)
        prime();
}

std::vector<singly_point_t> singly_points(const singlyinf_t& r, const grid_rect_t* origin, std::uint32_t count,
                                          const UNIT_ID* units, std::int32_t unit_stride, const grid_rect_t* areas,
                                          std::int32_t area_stride, const volume_callback_t& volume)
{
    enum { rate, fixed, beside_or_none };
    // NaN in the record means the value isn't set. A rate wins over a fixed value, and height and
    // scale are chosen independently of each other.
    const int height_mode = !std::isnan(r.height_rate) ? rate : !std::isnan(r.height) ? fixed : beside_or_none;
    const int scale_mode = !std::isnan(r.scale_rate) ? rate : !std::isnan(r.scale) ? fixed : beside_or_none;
    std::vector<singly_point_t> points;
    points.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Without a unit list the volume callback is asked about unit 0.
        const UNIT_ID u = units ? *strided(units, unit_stride, i) : 0;
        const grid_rect_t& a = *strided(areas, area_stride, i);
        rs_volume_t v;
        if (volume) {
            rs_volume_t filled;
            // If there is no callback or it returns false, v keeps its default volume. If it
            // returns true, a NaN width or height is replaced on its own.
            if (volume(filled, u)) {
                v.width = std::isnan(filled.width) ? 2.5f : filled.width;
                v.height = std::isnan(filled.height) ? 7.5f : filled.height;
            }
        }
        vec3 p = area_centre(a);
        if (height_mode == rate) {
            // The rate is a share of the unit's height: height 7.5 and rate 0.5 raise the point by
            // 3.75.
            p.y += v.height * r.height_rate;
        } else if (height_mode == fixed) {
            p.y += r.height;
        } else {
            // Used when there is no origin, when the origin is this same area, or when both
            // centres coincide.
            float base = 3.14159265f;
            if (origin && !(*origin == a)) {
                const vec3 o = area_centre(*origin);
                const float dx = p.x - o.x, dz = p.z - o.z;
                // With both differences zero there is no direction to take, so the default stays.
                // Otherwise the base is the direction from the origin to this area plus half a
                // turn: an area straight along +z gives 0 + pi.
                if (dx != 0.0f || dz != 0.0f)
                    base = std::atan2(dx, dz) + 3.14159265f;
            }
            // Spreads the yaw by up to 95 degrees to either side. This draw comes before the
            // height draw below; swapping them would change the points a fixed seed gives.
            const float yaw = base + singly_spread_draw(-1.6580628f, 1.6580628f);
            const vec3 d = graphic::orbit_vector(yaw, 0.0f, 1.75f);
            p.x += d.x;
            p.z += d.z;
            // Adds between 1 and 6 units of random height.
            p.y = (d.y + p.y) + 10.0f * singly_spread_draw(0.1f, 0.6f);
        }
        // A scale rate multiplies the unit's width: width 2.5 and rate 2 give scale 5.
        const float s = scale_mode == rate ? v.width * r.scale_rate : scale_mode == fixed ? r.scale : 1.0f;
        points.push_back({p.x, p.y, p.z, s});
    }
    return points;
}

std::shared_ptr<driver::node_t> make_singly_effect_command(implement_t* view, std::int32_t singly_id,
                                                           const grid_rect_t* origin, std::uint32_t count,
                                                           const UNIT_ID* units, std::int32_t unit_stride,
                                                           const grid_rect_t* areas, std::int32_t area_stride,
                                                           const volume_callback_t& volume)
{
    // The lookup is skipped without areas or with a zero count, because singly_points reads an
    // area for each index without checking the pointer.
    const singlyinf_t* r = count != 0 && areas ? find_singlyinf(singly_id) : nullptr;
    // The caller still gets a command; its body is empty and its arguments record that nothing was
    // found.
    if (!r)
        return on_field(view, arg_list("singly", "id found", singly_id, false), [] {});
    // The points are worked out now, not when the command runs, so the caller's arrays, the origin
    // and the callback need not outlive this call. Random draws are used up here too.
    auto points = singly_points(*r, origin, count, units, unit_stride, areas, area_stride, volume);
    const bool scaled = !std::isnan(r->scale_rate) || !std::isnan(r->scale);
    const int mode = sound_mode_of(*r);
    // Points and effect id are captured by value, but the view is a plain pointer and must still
    // be alive when the command runs.
    return on_field(view, arg_list("singly", "id count", singly_id, std::int32_t(points.size())),
                    [points, effect = r->effect, view, scaled, mode] {
                        // The points share one sound scope, so the priming happens once, after the
                        // last of them is spawned.
                        spawn_with_sound_mode(mode, [&] {
                            for (const auto& p : points)
                                spawn_at(effect, view, p, scaled);
                        });
                    });
}

std::shared_ptr<driver::node_t> make_singly_effect_at_actor_command(implement_t* view, std::int32_t singly_id,
                                                                    const interface_t* facade, UNIT_ID unit)
{
    return on_field(view, arg_list("singly_at_actor", "id unit", singly_id, unit_arg(unit)),
                    [view, singly_id, facade, unit] {
                        // Here the record and the actor are looked up when the command runs, so
                        // the effect appears where the actor is displayed at that moment.
                        const singlyinf_t* r = find_singlyinf(singly_id);
                        if (!r)
                            return;
                        // If no actor is found the point stays NaN, and spawn_one still runs with
                        // it.
                        const float nan = std::nanf("");
                        vec3 p{nan, nan, nan};
                        // The facade's view is preferred for finding the actor, while the effect
                        // is spawned through the view passed in.
                        if (auto actor = find_actor_by_unit(facade ? facade->view : view, unit))
                            p = actor->display_position;
                        spawn_one(view, *r, p);
                    });
}

std::shared_ptr<driver::node_t> make_singly_effect_at_point_command(implement_t* view, std::int32_t singly_id,
                                                                    const interface_t*, float gx, float gy)
{
    return on_field(view, arg_list("singly_at_point", "id x y", singly_id, gx, gy), [view, singly_id, gx, gy] {
        const singlyinf_t* r = find_singlyinf(singly_id);
        if (!r)
            return;
        // The grid coordinates are floats, so a point may lie between cells. It starts at height 0
        // and spawn_one adds the record's height.
        const auto w = stratum::grid_float_to_world(gx, gy);
        spawn_one(view, *r, {w.x, 0.0f, w.z});
    });
}

// ---- pop-ups

namespace {

void spawn_popup(std::int32_t id, const float point[3], float number)
{
    EffectSpawnRequest request;
    request.id = id;
    std::memcpy(request.position, point, sizeof request.position);
    request.scale = 1.0f;
    // The number to show travels in param1; the pop-ups without a number pass 0.
    request.param1 = number;
    spawn_effect_once(request, true);
}

// An array parameter is only a pointer, and capturing it would leave the command reading the
// caller's array later. This wrapper lets the lambda hold the three floats by value.
struct point_t {
    float p[3];
};

point_t copy_point(const float point[3]) { return {{point[0], point[1], point[2]}}; }

} // namespace

float popup_number(double value)
{
    // The largest float below 2^31: the number stays a whole int32.
    const double limit = 2147483520.0;
    // The sign is dropped here; make_hp_popup_command expresses it through the effect id. NaN is
    // the one value not equal to itself and gives 0.
    const double v = std::fabs(value);
    if (!(v == v))
        return 0.0f;
    // Cuts the fraction and caps the size: -12.7 gives 12, and 3e9 gives 2147483520.
    return float(std::trunc(v < limit ? v : limit));
}

std::shared_ptr<driver::node_t> make_effect_popup_command(implement_t* view, const float point[3], UNIT_ID unit)
{
    return on_field(view, arg_list("effect_popup", "x y z unit", point[0], point[1], point[2], unit_arg(unit)),
                    [at = copy_point(point), unit] {
                        // The unit is used only for the trace and the argument list, not for the
                        // effect.
                        trace_view("mark %d", int(unit));
                        spawn_popup(708, at.p, 0.0f);
                    });
}

std::shared_ptr<driver::node_t> make_levelup_popup_command(implement_t* view, const float point[3], bool sound)
{
    return on_field(view, arg_list("levelup_popup", "x y z sound", point[0], point[1], point[2], sound),
                    [at = copy_point(point), sound] {
                        spawn_popup(709, at.p, 0.0f);
                        // The sound entry is read from the table when the command runs, and an
                        // empty one is skipped.
                        if (sound)
                            if (const auto& play = side_services().play_sound)
                                play(L"se076", 1.0f);
                    });
}

std::shared_ptr<driver::node_t> make_hp_popup_command(implement_t* view, const float point[3], double value,
                                                      bool negative)
{
    // The value's sign picks the effect, and the negative flag decides only when the value is
    // neither above nor below zero. A value of -35.5 gives id 713 with number 35; zero with the
    // flag set gives 713 with number 0.
    const std::int32_t id = value < 0.0 ? 713 : value > 0.0 ? 712 : (negative ? 713 : 712);
    return on_field(view, arg_list("hp_popup", "x y z value negative", point[0], point[1], point[2], value, negative),
                    [at = copy_point(point), id, number = popup_number(value)] {
                        trace_view("number %d %.0f", int(id), double(number));
                        spawn_popup(id, at.p, number);
                    });
}

} // namespace tovel::Interface
