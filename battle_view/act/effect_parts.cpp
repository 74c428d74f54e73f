// The effect and sound parts: the action's effect placed by its shape (which may move the hit
// anchors to where the effect really hits), singly effects on the user, sound effects with the
// heavy-hit rule, voices, preloads and the battle music.
#include <algorithm>
#include <cmath>

#include "battle_view/act/execute.h"
#include "battle_view/act/hit_parts.h"
#include "battle_view/act/part_bodies.h"
#include "battle_view/actor/actor.h"
#include "battle_view/hud/interface.h"

namespace tovel::battle::act {

using Interface::interface_t;
using Interface::UNIT_ID;
using stratum::grid_float_t;

// Turns the effect's own times into times of the action by adding `time`; e[0] is not used. With
// time 2.0 and e[1..3] = 0.3, 0.8, 1.5, t1 becomes 2.3, t2 3.3, and t3 at least 3.5. With e[2] =
// -0.8, t2 would be 2.8. A later call overwrites t1 and t2.
void apply_effect_timing(const double e[4], double time, timing_t& timing)
{
    timing.t1 = e[1] + time;
    // A negative last-hit time is taken as it is; a non-negative one lingers half a second.
    timing.t2 = time + (e[2] < 0.0 ? -e[2] : e[2] + 0.5);
    // t3 and t8 only grow, so a short effect cannot cut off a longer one prepared earlier. Raising
    // t8 last keeps it from falling before t3.
    timing.t3 = std::max(timing.t3, e[3] + time);
    timing.t8 = std::max(timing.t8, timing.t3);
}

namespace {

const grid_rect_t& effect_area(const effect_t& part, const action_t& action)
{
    return part.on_second_area() ? action.actor_rect : action.user.rect_before;
}

grid_float_t cell_point(const stratum::grid_point_t& cell)
{
    // INT32_MIN marks a coordinate that is not set. It becomes NaN, because a plain conversion
    // would yield a huge but valid-looking position.
    auto axis = [](int32_t v) { return v == INT32_MIN ? NAN : float(v); };
    return {axis(cell.x), axis(cell.y)};
}

} // namespace

// Gives the points the effect plays at, chosen by shape: the targets, the flagged multi-hit
// targets, one area centre, or the range's cells. An empty list alone does not mean `at_once`;
// only the shapes that set it do.
effect_points_t effect_points(const effect_t& part, const action_t& action)
{
    effect_points_t out;
    switch (uint32_t(part.shape)) {
    case 0x220000f3:
        for (const unit_t* t : target_units(action))
            out.points.push_back(stratum::grid_cell_centre(t->rect_after));
        break;
    case 0x220000f4:
    case 0x220000f6:
    case 0x220000f7:
    case 0x220000fd:
        // No points are given, and emit_effect reads this flag to leave out the following of the
        // user's actor.
        out.at_once = true;
        break;
    case 0x220000f8:
    case 0x220000fc:
        for (const unit_t* t : action.multi_hit_targets)
            if (t->flags & 2)
                out.points.push_back(stratum::grid_cell_centre(t->rect_after));
        break;
    case 0:
    case 0x220000f1:
        // A single point, the middle of the same area prepare_effect measures its timing with.
        out.points.push_back(stratum::grid_cell_centre(effect_area(part, action)));
        break;
    default: {
        // The range's cells as the rules laid them around the user; around the actor rectangle
        // they move along with it.
        const grid_rect_t& from = action.user.rect_before;
        const grid_rect_t& to = effect_area(part, action);
        // Both rectangles need a set x0, or the offset would be computed from the INT32_MIN
        // marker. With from.x0 = 4 and to.x0 = 6, a cell at x = 5 moves to 7.
        const bool shift = part.on_second_area() && from.x0 != INT32_MIN && to.x0 != INT32_MIN;
        // The cell is a copy, so shifting it leaves the action's own list unchanged for other
        // parts.
        for (stratum::grid_point_t cell : action.area_cells) {
            // A cell with an unset coordinate is not shifted: adding to INT32_MIN could overflow,
            // and cell_point would no longer recognise the marker.
            if (shift && cell.x != INT32_MIN && cell.y != INT32_MIN) {
                cell.x += to.x0 - from.x0;
                cell.y += to.y0 - from.y0;
            }
            out.points.push_back(cell_point(cell));
        }
        break;
    }
    }
    return out;
}

chosen_sound_t chosen_sound(const se_t& part, const action_t& action)
{
    // The first target that took three or more hits, or whose subject has byte_a set, replaces the
    // part's sound and its volume. The low byte of the user's flags then picks between the two
    // names. For example, hits of 1, 2 and 3 switch the sound at the third target.
    if (part.heavy_check)
        for (const unit_t* t : action.multi_hit_targets) {
            const subject_t* s = target_subject(action, *t);
            if (t->hits >= 3 || (s && s->byte_a))
                return {(action.user.flags & 0xFF) != 0 ? "sb022" : "ef073", 1.0f};
        }
    // An empty name means silence; emit_se queues nothing for it.
    const char* name = part.sound.empty() ? "" : reinterpret_cast<const char*>(part.sound.c_str());
    return {name, part.volume};
}

// Returns the kind that speaks, or 0 for nobody. Speaker 0 in the part stands for the action's
// user, and a unit that carries a passive stays silent.
int32_t voice_speaker(const voice_t& part, const action_t& action)
{
    if (part.speaker == 0 || part.speaker == int32_t(action.user.kind_id))
        return action.user.carries_passive ? 0 : int32_t(action.user.kind_id);
    // The first target of the wanted kind decides, even if a later one of the same kind differs. A
    // speaker who is neither user nor target is passed on unchanged.
    for (const unit_t* t : target_units(action))
        if (int32_t(t->kind_id) == part.speaker)
            return t->carries_passive ? 0 : part.speaker;
    return part.speaker;
}

namespace {

void prepare_effect(const effect_t& part, execute_context_t&, const action_t& action, double time, timing_t& timing)
{
    // Without this flag the part leaves the shared timing as earlier parts set it.
    if (!part.sets_timing)
        return;
    const grid_float_t centre = stratum::grid_cell_centre(effect_area(part, action));
    const Interface::effect_timing_t e = Interface::effect_timing(part.effect_id, &action.user.rect_before, &centre);
    apply_effect_timing(e.t, time, timing);
}

void emit_effect(const effect_t& part, track_cursors& cursors, execute_context_t& context, const action_t& action,
                 double, timing_t&, const motion_t&, bool)
{
    // A travel record whose effect is not 1 suppresses the command here. The times from
    // prepare_effect are not touched by this.
    if (action.travel && action.travel->effect != 1)
        return;
    interface_t& facade = *context.facade;
    const Interface::effect_user_t user{action.user.rect_before, int32_t(action.user.kind_id),
                                        uint16_t(action.user.flags)};
    const uint32_t direction = uint32_t(action.user.facing);
    const effect_points_t where = effect_points(part, action);
    Interface::adjust_t follow;
    // An effect without points plays at once at the user's area, not following it.
    if (part.follow_user() && !where.at_once)
        if (auto actor = Interface::find_actor_by_unit(facade.view, UNIT_ID(action.user.unit))) {
            // The callback outlives this function, so it holds the actor weakly and does not keep
            // it alive. Once the actor is gone, `end` keeps the value it came with.
            std::weak_ptr<Interface::actor_t> body = actor;
            follow = [body](Interface::vec3& end) {
                if (auto a = body.lock())
                    end = *a->center();
            };
        }
    // Pointers are taken only after the point list is complete, because growing the vector could
    // move its elements. They are valid while `where` lives, that is until this function returns.
    std::vector<const grid_float_t*> points;
    for (const grid_float_t& p : where.points)
        points.push_back(&p);
    // The cursor itself is not advanced, so further commands pushed on it start beside this
    // effect.
    cursors.b->push(facade.make_effect_command(part.effect_id, &user, direction, points, {}, {}, std::move(follow)));
}

void emit_singly(const singly_t& part, track_cursors& cursors, execute_context_t& context, const action_t& action,
                 double, timing_t&, const motion_t&, bool)
{
    if (part.singly_id != 0)
        cursors.b->push(context.facade->play_singly_effect(part.singly_id, &action.user.rect_before,
                                                           UNIT_ID(action.user.unit), &action.user.rect_before));
}

void emit_se(const se_t& part, track_cursors& cursors, execute_context_t& context, const action_t& action, double,
             timing_t&, const motion_t&, bool)
{
    const chosen_sound_t sound = chosen_sound(part, action);
    if (!sound.name.empty())
        cursors.b->push(context.facade->play_se(basic_string_t<char>(sound.name.c_str()), sound.volume));
}

void emit_voice(const voice_t& part, track_cursors& cursors, execute_context_t& context, const action_t& action,
                double, timing_t&, const motion_t&, bool)
{
    // A speaker of 0 queues nothing.
    if (const int32_t speaker = voice_speaker(part, action))
        cursors.b->push(context.facade->speak(speaker, part.voice, {}));
}

void emit_preload(const preload_t&, track_cursors& cursors, execute_context_t& context, const action_t& action,
                  double, timing_t&, const motion_t&, bool)
{
    if (!action.preloads)
        return;
    // The list is moved out through the pointer although the action is const. A second preload
    // part of the same action thus finds an empty list and does not load the same entries again.
    std::vector<int32_t> list = std::move(*action.preloads);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    action.preloads->clear();
    cursors.b->push(Interface::make_preload_command(context.facade->view, std::move(list)));
}

void emit_music(const resume_music_t& part, track_cursors& cursors, execute_context_t& context, const action_t&,
                double, timing_t&, const motion_t&, bool)
{
    // 1 fades the music out and keeps its number; 2 stops it.
    if (part.music_mode == 1 || part.music_mode == 2)
        cursors.b->push(context.facade->view->music_command(part.music_mode - 1));
}

} // namespace

void add_effect_part_bodies(part_body_table_t& table)
{
    // Only the effect has a prepare step, as it is the one part here that changes the timing; the
    // others only queue commands.
    table.prepare<effect_t>(&prepare_effect);
    table.emit<effect_t>(&emit_effect);
    table.emit<singly_t>(&emit_singly);
    table.emit<se_t>(&emit_se);
    table.emit<voice_t>(&emit_voice);
    table.emit<preload_t>(&emit_preload);
    table.emit<resume_music_t>(&emit_music);
}

} // namespace tovel::battle::act
