// The damage and hit parts: how the struck units react at the part's time, the hit marks over
// them, and the camera's return to the player.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "battle_view/act/execute.h"
#include "battle_view/act/hit_parts.h"
#include "battle_view/act/part_bodies.h"
#include "battle_view/hud/tokens.h"

namespace tovel::battle::act {

using Interface::interface_t;
using Interface::UNIT_ID;

// Offsets 0 to 100 map straight to motions 11 to 111, and anything outside is clamped: -5 gives
// 11, 200 gives 111. The sum is made in 64 bits so that an extreme offset can't overflow before
// the clamp.
int32_t damage_motion_index(int32_t motion_offset)
{
    const int64_t index = int64_t(11) + int64_t(motion_offset);
    return int32_t(std::clamp<int64_t>(index, 11, 111));
}

double damage_base_delay(const timing_t& timing, double time)
{
    return std::max(timing.t2 - time, 0.5);
}

// A NaN offset means the target has no time of its own, and the flinch then ends at t2. Otherwise
// it ends at t8 plus the offset: t1 1.0, t8 1.5 and offset 0.25 give 0.75. It never gets shorter
// than 0.625.
double flinch_duration(const timing_t& timing, double time_offset)
{
    const double e = std::isnan(time_offset) ? timing.t2 : timing.t8 + time_offset;
    return std::max(0.625, e - timing.t1);
}

double pileup_reaction_wait(double start)
{
    return start + 0.06666666666666667;
}

// A unit without a displacement entry counts as starting at once, so its reaction comes only the
// fixed 0.067 s of `pileup_reaction_wait` after the cursor.
double pileup_start(const pileup_t& element)
{
    return element.displacement ? element.displacement->start_offset : 0.0;
}

// Null when the target has no subject part; callers must test it. The pointer is borrowed from the
// action's map.
subject_t* target_subject(const action_t& action, const unit_t& target)
{
    const auto found = action.subjects.find(target.unit);
    return found != action.subjects.end() ? found->second.get() : nullptr;
}

namespace {

bool first_flag(const action_t& action, const unit_t& target)
{
    const subject_t* s = target_subject(action, target);
    return s && s->byte_a;
}

// What one emit of a damage part shares between its reactions.
struct damage_emit_t {
    const damage_t& part;
    const action_t& action;
    interface_t& facade;
    const timing_t& timing;
    double time;
    double base;
    std::shared_ptr<int> common = Interface::make_token();
    // Keyed by the exact length of the reaction: units whose damage motions end at the same time
    // share one token and one release. Units without a time of their own use `common`.
    std::map<double, std::shared_ptr<int>> tokens;
    // Made by the first dead unit and shared by all; null means nothing fades and no release is
    // needed.
    std::shared_ptr<int> fade;
    double wait = 0.0;
    // Units without a subject part that reacted in this emit.
    std::set<uint32_t> reacted;

    // The fade starts a quarter of a second before t1, counted from the part's own time: t1 2.0
    // and part time 1.0 give a wait of 0.75. `at` must therefore be the part's cursor, not a node
    // that is already delayed.
    void fade_out(const node_ptr& at, uint32_t unit)
    {
        if (!fade)
            fade = Interface::make_token();
        at->push(facade.view->wait_time(timing.t1 - time - 0.25))
            ->push(Interface::make_fade_command(facade.view, UNIT_ID(unit), fade, Interface::timing_t{false},
                                                Interface::timing_t{false}, 0, 0.0));
    }

    // The reaction of a unit after `at`: its hit record is the subject part when there is one.
    void react(const node_ptr& at, uint32_t unit, int32_t direction, pre_subject_t* record, double offset, bool a,
               bool b, bool dead)
    {
        const int32_t bits = part.reactions;
        if ((bits & 2) && direction != -1)
            at->push(facade.set_actor_direction(UNIT_ID(unit), uint32_t(direction), false, false));
        // The hit record's second flag byte notes that the unit has reacted in this action.
        const bool before = record ? record->flag_b : reacted.count(unit) != 0;
        if ((bits & 1) && (a || b)) {
            const uint32_t index = uint32_t(damage_motion_index(part.motion_offset));
            const bool timed = !std::isnan(offset);
            // The unit's own time counts from t8 and never undercuts the base: t8 1.2, offset 0.1
            // and base 0.8 give 1.3; a NaN offset gives 0.8.
            const double w = timed ? std::max(timing.t8 + offset, base) : base;
            if (unit == action.user.unit) {
                // The user holds its damage pose once the motion has played.
                at->push(facade.play_motion(UNIT_ID(unit), index, w, nullptr))
                    ->push(facade.view->wait_time(w))
                    ->push(Interface::make_unit_wait_command(facade.view, UNIT_ID(unit), {}));
            } else {
                std::shared_ptr<int>& token = timed ? tokens[w] : common;
                // A new key in `tokens` starts as a null pointer, so the first unit with this
                // length makes the token.
                if (!token)
                    token = Interface::make_token();
                at->push(facade.play_state_motion(UNIT_ID(unit), index, token, nullptr, !before));
            }
        }
        if (record)
            record->flag_b = true;
        reacted.insert(unit);
        // This token isn't entered in the shared ones: the second command keeps it with the actor,
        // so `closing` doesn't end the defeat motion.
        if (a && !(bits & 8)) {
            auto token = Interface::make_token();
            at->push(facade.play_state_motion(UNIT_ID(unit), 6, token, nullptr, false))
                ->push(Interface::make_keep_with_actor_command(facade.view, UNIT_ID(unit), token));
        }
        if (dead)
            fade_out(at, unit);
    }

    // Each token is released by its own chain on the cursor.
    void closing(const node_ptr& at)
    {
        if (fade) {
            // The later of t3 - 0.25 and t2, but no later than 0.075 before the base delay ends:
            // t2 1.0, t3 2.0 and base 0.8 give min(1.75, 0.725) = 0.725.
            const double t = std::min(std::max(timing.t3 - 0.25, timing.t2), base - 0.075);
            at->push(facade.view->wait_time(t))->push(facade.view->callback(std::shared_ptr<void>(std::move(fade))));
        }
        at->push(facade.view->wait_time(wait))->push(facade.view->callback(std::shared_ptr<void>(std::move(common))));
        for (auto& [t, token] : tokens)
            at->push(facade.view->wait_time(t))->push(facade.view->callback(std::shared_ptr<void>(std::move(token))));
        tokens.clear();
    }
};

// The units of a target's pile-up that are defeated plainly (defeat mode 1): among the target's
// displacement entry and the displacement and crash entries of the chain. A unit pushed along
// carries its defeat mode in its first word.
std::set<uint32_t> plainly_defeated(const unit_t& target, const subject_t& s)
{
    // `emplace` keeps the first mode seen, so the target's own mode holds even if its unit turns
    // up again in the chain.
    std::map<uint32_t, int32_t> mode{{target.unit, target.doa}};
    for (const pileup_t* p = s.pileup.get(); p; p = p->pileup.get())
        mode.emplace(p->unit, p->words[0]);
    std::set<uint32_t> out;
    if (target.doa == 1)
        out.insert(target.unit);
    auto add = [&](const displacement_t* d) {
        // Entries naming a unit outside the target and its chain are ignored. Example: a target 5
        // with mode 0 pushes unit 7, whose first word is 1 and whose displacement names 7; the
        // result is {7}.
        if (d && mode.count(d->unit) && mode[d->unit] == 1)
            out.insert(d->unit);
    };
    add(s.displacement.get());
    for (const pileup_t* p = s.pileup.get(); p; p = p->pileup.get()) {
        add(p->displacement.get());
        add(p->crash.get());
    }
    return out;
}

void emit_damage(const damage_t& part, track_cursors& cursors, execute_context_t& context, const action_t& action,
                 double time, timing_t& timing, const motion_t&, bool)
{
    interface_t& facade = *context.facade;
    const node_ptr& at = cursors.b;
    damage_emit_t e{part, action, facade, timing, time, damage_base_delay(timing, time)};
    e.wait = e.base;
    // A part without reaction bits only fades out the dead. It returns before `closing`, so it
    // queues the fade's release itself; the unused common token simply goes with `e`.
    if (part.reactions == 0) {
        for (const unit_t* t : target_units(action))
            if (t->dead)
                e.fade_out(at, t->unit);
        if (e.fade) {
            const double t = std::min(std::max(timing.t3 - 0.25, timing.t2), e.base - 0.075);
            at->push(facade.view->wait_time(t))->push(facade.view->callback(std::shared_ptr<void>(std::move(e.fade))));
        }
        return;
    }
    if (action.multi_hit_targets.empty() && action.other_hit_targets.empty())
        return;
    for (const unit_t* target : action.multi_hit_targets) {
        subject_t* s = target_subject(action, *target);
        const int32_t direction = s ? s->index : -1;
        // A target with no pile-up decides alone: it plays the damage motion when plainly
        // defeated, when its flag is clear, or when it has a displacement. A flagged target with
        // none of these just turns.
        if (!s || !s->pileup) {
            const bool a = target->doa == 1;
            const bool b = !target->flag || (s && s->displacement);
            e.react(at, target->unit, direction, s, target->unset_value, a, b, target->dead);
            continue;
        }
        const std::set<uint32_t> defeated = plainly_defeated(*target, *s);
        // With a pile-up the target always plays the damage motion, and its defeat is looked up in
        // the set gathered over the chain.
        e.react(at, target->unit, direction, s, target->unset_value, defeated.count(target->unit) != 0, true,
                target->dead);
        for (pileup_t* p = s->pileup.get(); p; p = p->pileup.get()) {
            const double start = pileup_start(*p);
            e.wait = std::max(e.wait, start + e.base);
            const node_ptr waited = at->push(facade.view->wait_time(pileup_reaction_wait(start)));
            // Pushed-along units pass an offset of 0.0, not NaN, so their time counts from t8.
            // They pass false for `dead`, which keeps `fade_out` on the undelayed cursor.
            e.react(waited, p->unit, p->index, p, 0.0, defeated.count(p->unit) != 0, true, false);
        }
    }
    for (const unit_t* target : action.other_hit_targets) {
        const subject_t* s = target_subject(action, *target);
        const int32_t direction = s ? s->index : -1;
        if ((part.reactions & 2) && direction != -1)
            at->push(facade.set_actor_direction(UNIT_ID(target->unit), uint32_t(direction), false, false));
        if (part.reactions & 1) {
            at->push(facade.play_motion(UNIT_ID(target->unit), make_shared_u8string("FIRE"), true, nullptr, 3, false,
                                        0.0));
            // A small step back against its direction (none for no direction) and home again.
            Interface::step_args_t flinch;
            flinch.origin[0] = target->rect_after.x0;
            flinch.origin[1] = target->rect_after.y0;
            // The cast turns a direction of -1 into a huge number, so one test catches it along
            // with everything above 7, and 8 stands for no direction. Valid ones are reversed: 2
            // becomes 6, 6 becomes 2.
            flinch.facing = uint32_t(direction) >= 8 ? 8u : (uint32_t(direction) + 4) % 8;
            flinch.go_time = 0.1;
            flinch.stay = flinch_duration(timing, target->unset_value);
            flinch.back_time = 0.2;
            flinch.distance = 0.3f;
            at->push(facade.step(UNIT_ID(target->unit), flinch, nullptr));
        }
    }
    e.closing(at);
}

// ---- hit marks and the camera's return

void emit_hitmark(const hitmark_t& part, track_cursors& cursors, execute_context_t& context, const action_t& action,
                  double, timing_t&, const motion_t&, bool)
{
    interface_t& facade = *context.facade;
    for (const hitmark_group_t& g : hitmark_groups(part, action)) {
        if (g.single) {
            cursors.b->push(facade.play_singly_effect(g.singly_id, &action.user.rect_before, UNIT_ID(g.units[0]),
                                                      &g.rects[0]));
            continue;
        }
        // The command walks both arrays by the strides passed to it, so units and rectangles must
        // stay parallel and equally long. A group may be empty; its count is then 0.
        std::vector<UNIT_ID> units(g.units.begin(), g.units.end());
        cursors.b->push(Interface::make_singly_effect_command(
            facade.view, g.singly_id, &action.user.rect_before, uint32_t(units.size()), units.data(),
            int32_t(sizeof(UNIT_ID)), g.rects.data(), int32_t(sizeof(grid_rect_t)), {}));
    }
}

void emit_end_regard(const end_regard_t&, track_cursors& cursors, execute_context_t& context, const action_t& action,
                     double, timing_t&, const motion_t&, bool)
{
    // The look target is released before the camera is sent to the player's cell. If no target is
    // a player, the camera is left as it is.
    if (const unit_t* player = regard_target(action))
        cursors.b->push(context.facade->view->release_look_target())
            ->push(context.facade->look_at_cell(player->rect_after, NAN));
}

} // namespace

// Marks 52 and 53 are varied by target. With hits of 1, 3 and 4, mark 52 gives a light group of
// one unit and a heavy group, mark 50, of two. Other ids keep all targets in one group, and id 0
// yields none.
std::vector<hitmark_group_t> hitmark_groups(const hitmark_t& part, const action_t& action)
{
    std::vector<hitmark_group_t> out;
    if (part.singly_id == 0)
        return out;
    const bool user_side = part.at_user() || action.show_at_user;
    const bool split = part.singly_id == 52 || part.singly_id == 53;
    // A lone target gets a single mark at its rectangle before the action. When the marks belong
    // at the user it takes the group path instead, which substitutes the user's rectangle.
    if (action.multi_hit_targets.size() == 1 && !user_side) {
        const unit_t& t = *action.multi_hit_targets[0];
        hitmark_group_t g{part.singly_id, true, {t.unit}, {t.rect_before}};
        // The subject's flag takes precedence over the hit count, so a flagged target with three
        // hits gets 51, not 50. The group path doesn't look at this flag.
        if (split && first_flag(action, t))
            g.singly_id = 51;
        else if (split && t.hits >= 3)
            g.singly_id = 50;
        out.push_back(g);
        return out;
    }
    hitmark_group_t light{part.singly_id, false, {}, {}};
    hitmark_group_t heavy{50, false, {}, {}};
    for (const unit_t* t : action.multi_hit_targets) {
        hitmark_group_t& g = split && t->hits >= 3 ? heavy : light;
        g.units.push_back(t->unit);
        g.rects.push_back(user_side ? action.user.rect_after : t->rect_after);
    }
    out.push_back(light);
    if (split)
        out.push_back(heavy);
    return out;
}

// The first player in the order of `target_units`, or null when there is none.
const unit_t* regard_target(const action_t& action)
{
    for (const unit_t* t : target_units(action))
        if (t->is_player())
            return t;
    return nullptr;
}

void add_damage_part_bodies(part_body_table_t& table)
{
    table.emit<damage_t>(&emit_damage);
    table.emit<hitmark_t>(&emit_hitmark);
    table.emit<end_regard_t>(&emit_end_regard);
}

} // namespace tovel::battle::act
