// What an action sends flying: units tossed from a point onto cells around it, and effects shot
// from an area towards target cells; each with its landing sound or effect, the removal of a unit
// that does not stay, and its log line. Entries fly independently, each from its own start node.
#include <cmath>

#include "battle_view/act/flight_bodies.h"
#include "battle/act/presentation_random.h"
#include "battle/logic/trig.h"

namespace tovel::battle::act {

using Interface::UNIT_ID;
using stratum::grid_float_t;

namespace {

// INT32_MIN in a cell coordinate means there is none. It becomes NaN here, which toss_distance and
// shot_direction carry on or test for.
grid_float_t target_point(const stratum::grid_point_t& cell)
{
    auto axis = [](int32_t v) { return v == INT32_MIN ? NAN : float(v); };
    return {axis(cell.x), axis(cell.y)};
}

} // namespace

// Straight distance, at least 1.5: an offset of (3, 4) gives 5, an offset of (1, 0) gives 1.5. NaN
// fails the comparison and is returned as it is, which present_projectile uses to recognise a toss
// without a target.
float toss_distance(float origin_x, float origin_y, const grid_float_t& target)
{
    const float d = std::sqrt((target.x - origin_x) * (target.x - origin_x) + (target.y - origin_y) * (target.y - origin_y));
    return d < 1.5f ? 1.5f : d;
}

// Time and height grow with the distance to the power 0.8, plus random spread. At the minimum
// distance 1.5 the power is about 1.38, so a low toss takes about 0.14 to 0.61 s and peaks between
// 3.8 and 7.8; a high arc adds 0.25 s and peaks between 9.8 and 12.8. The draws come in the order
// base, duration, height, and reordering them changes the values a given random sequence yields.
toss_values_t toss_values(float origin_x, float origin_y, const grid_float_t& target, bool high_arc)
{
    const float d = toss_distance(origin_x, origin_y, target);
    toss_values_t out;
    const double base = rand_range_double(0.1, 0.3) * double(pow_float(d, 0.8));
    const float lift = 2.0f * pow_float(d, double(0.8f));
    if (high_arc) {
        out.duration = rand_range_double(0.0, 0.2) + 0.25 + base;
        out.height = lift + (rand_range_single(0.0f, 3.0f) + 7.0f);
    } else {
        out.duration = rand_range_double(0.0, 0.2) + base;
        out.height = lift + rand_range_single(1.0f, 5.0f);
    }
    // Takes the raw offsets, not the distance raised to 1.5.
    out.factor = flight_scale_factor(target.x - origin_x, target.y - origin_y);
    return out;
}

// One of eight directions counted from negative y towards positive x: (0, -1) gives 0, (1, 0)
// gives 2, (0, 1) gives 4 and (-1, 0) gives 6. A missing coordinate or a target on the area's
// centre gives -1.
int32_t shot_direction(const grid_rect_t& origin_area, const grid_float_t& target)
{
    const grid_float_t c = stratum::grid_cell_centre(origin_area);
    const float dx = target.x - c.x;
    const float dy = target.y - c.y;
    if (std::isnan(dx) || std::isnan(dy) || (dx == 0.0f && dy == 0.0f))
        return -1;
    constexpr double turn = 6.283185307179586;
    double angle = double(float(logic::exact_atan2(double(dy), double(dx)))) + 1.5707963705062866;
    angle = std::fmod(angle, turn);
    // fmod keeps the sign of its argument. For (-1, -1) the angle is about -0.785; adding a turn
    // makes it 5.498, which is direction 7.
    if (angle < 0.0)
        angle += turn;
    // Rounding can reach 8 just below a full turn, as 6.2 does (7.89 rounds to 8), and the
    // remainder folds that back to 0.
    return int32_t(std::nearbyint(angle * 8.0 / turn)) % 8;
}

void present_projectile(const projectile_t& projectile, Interface::interface_t& facade, Interface::timeline_t& line,
                        const timing_t& timing, uint64_t serial)
{
    Interface::implement_t& view = *facade.view;
    const node_ptr s5 = line.node_at(timing.t5);
    const node_ptr s1 = line.node_at(timing.t1);
    const node_ptr s0 = line.node_at(timing.t0);
    for (const projectile_entry& entry : projectile.entries) {
        // The tossed unit's raise lasts while the token lives: the entry's chain holds it until
        // its last command has run (handed to the actor, it would never end for a unit that stays).
        auto token = std::make_shared<int>(0);
        // A start of 1 means t1, 2 means t0, and any other value t5.
        const node_ptr& start = entry.start == 1 ? s1 : entry.start == 2 ? s0 : s5;
        const node_ptr watched = start->push(view.wait_watch(entry.watched.lock()));
        const grid_float_t target = target_point(entry.target);
        const UNIT_ID unit(entry.unit);
        node_ptr cur;
        // Each branch leaves cur at the node where the entry has arrived; the landing, removal and
        // log below hang from it.
        if (entry.payload_kind == 0) {
            cur = watched->push(view.callback(entry.keep));
            // Without a target there is no flight: the unit is lifted to height 3 and sinks back
            // where it is.
            if (std::isnan(toss_distance(projectile.origin_x, projectile.origin_y, target))) {
                cur = cur->push(Interface::make_set_height_command(&view, unit, 3.0f))
                          ->push(Interface::make_subside_command(&view, unit, 1.0));
            } else {
                const toss_values_t v = toss_values(projectile.origin_x, projectile.origin_y, target, entry.high_arc == 1);
                const node_ptr placed = cur->push(
                    Interface::make_place_command(&view, unit, projectile.origin_x, projectile.origin_y, 5.0f));
                // Scaling, toss and flight are siblings under the placing command, so they run
                // side by side. The chain goes on from the flight, so the landing follows that
                // one.
                placed->push(Interface::make_hiscale_command(&view, unit, token, v.height, v.factor));
                placed->push(facade.toss(unit, v.height, 1.0, v.duration));
                cur = placed->push(facade.fly(unit, entry.target.x, entry.target.y, v.duration));
            }
        } else if (entry.effect) {
            const projectile_effect& e = *entry.effect;
            cur = watched->push(view.callback(entry.keep));
            const Interface::effect_timing_t t = Interface::effect_timing(e.effect_id, &projectile.origin_area, &target);
            const Interface::effect_user_t user{projectile.origin_area, e.kind_id, uint16_t(e.flags)};
            const std::vector<const grid_float_t*> points{&target};
            // A direction of -1 goes through the unsigned cast as 4294967295. The wait after the
            // effect is its first timing value, and keep is pushed again behind it so that the
            // chain still holds it when the shot lands.
            cur = cur->push(facade.make_timed_effect_command(e.effect_id, &user,
                                                             uint32_t(shot_direction(projectile.origin_area, target)),
                                                             points, points, {entry.target}, &t, {}))
                      ->push(view.wait_time(t.t[0]))
                      ->push(view.callback(entry.keep));
        } else {
            cur = watched->push(view.callback(entry.keep));
        }
        // Outcome 3 moves cur on past its 0.2 s wait, so the removal and the log line come after
        // it. The two sounds are side branches and delay nothing.
        switch (entry.outcome) {
        case 1:
        case 2:
            cur->push(facade.play_se(basic_string_t<char>("ef093"), 1.0f));
            break;
        case 3:
            cur = cur->push(Interface::make_singly_effect_at_point_command(&view, 47, &facade, target.x, target.y))
                      ->push(view.wait_time(0.2))
                      ->push(view.callback(entry.keep));
            break;
        default:
            cur->push(facade.play_se(basic_string_t<char>("sc033"), 0.75f));
            break;
        }
        // Outcomes 0 and 2 leave a tossed unit on the field. Outcomes 1 and 2 sound alike but
        // differ here: 1 removes the unit.
        if (entry.payload_kind == 0 && entry.outcome != 0 && entry.outcome != 2)
            cur->push(facade.remove_actor(unit));
        if (!entry.log_text.empty())
            cur->push(facade.log(serial, entry.log_text));
        cur->push(view.callback(std::shared_ptr<void>(std::move(token))));
    }
}

} // namespace tovel::battle::act
