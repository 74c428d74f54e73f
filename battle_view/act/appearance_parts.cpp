// The appearance parts of the motion records: actors fade out and in or swell and shrink, the
// screen darkens, the camera shakes, the user plays a passive motion for a while and the
// companions flash. Nothing here moves an actor; every command starts on track B at the part's
// time.
#include <algorithm>
#include <memory>

#include "battle_view/act/part_bodies.h"
#include "battle_view/actor/creators.h"
#include "battle_view/actor/singly.h"
#include "battle_view/hud/tokens.h"

namespace tovel::battle::act {

namespace {

using Interface::interface_t;
using Interface::UNIT_ID;

// The companions' flash: the single-effect record played at each companion.
constexpr int32_t companion_flash_singly = 11;

template <class F> void for_chosen_actors(uint32_t conditions, const action_t& action, F&& act)
{
    // Without a choice bit an alpha or scale part acts on the user and every target.
    const actor_choice_t c = actor_choice(conditions, {true, true, true, true});
    if (c.user)
        act(UNIT_ID(action.user.unit));
    if (!c.any_target())
        return;
    for (const part_target_t& target : part_targets(action)) {
        if (c.takes_class(target_class(*target.unit)))
            act(UNIT_ID(target.unit->unit));
    }
}

void emit_alpha(const alpha_t& part, track_cursors& cursors, execute_context_t& context, const action_t& action,
                double, timing_t&, const motion_t&, bool)
{
    interface_t& facade = *context.facade;
    for_chosen_actors(part.conditions, action, [&](UNIT_ID unit) {
        cursors.b->push(facade.time_alpha(unit, part.level, part.duration, part.fade_in, part.fade_out));
    });
}

void emit_scale(const scale_t& part, track_cursors& cursors, execute_context_t& context, const action_t& action,
                double, timing_t&, const motion_t&, bool)
{
    interface_t& facade = *context.facade;
    const double ramp_in = part.ramp_in < 0.0 ? -part.ramp_in * part.duration : part.ramp_in;
    const double ramp_out = part.ramp_out < 0.0 ? -part.ramp_out * part.duration : part.ramp_out;
    for_chosen_actors(part.conditions, action, [&](UNIT_ID unit) {
        cursors.b->push(Interface::make_scale_command(facade.view, unit, part.scale, ramp_in));
        cursors.b->push(facade.view->wait_time(std::max(0.0, part.duration - ramp_out)))
            ->push(Interface::make_scale_command(facade.view, unit, 1.0f, ramp_out));
    });
}

void emit_dark(const dark_t& part, track_cursors& cursors, execute_context_t& context, const action_t&, double,
               timing_t&, const motion_t&, bool)
{
    Interface::implement_t& view = *context.facade->view;
    cursors.b->push(view.set_darkness(0, float(1.0 - part.level)))
        ->push(view.wait_time(part.time))
        ->push(view.set_darkness(0, 0.0f));
}

void emit_shake(const shake_t& part, track_cursors& cursors, execute_context_t& context, const action_t&, double,
                timing_t&, const motion_t&, bool)
{
    cursors.b->push(context.facade->view->shake_camera(part.amount, part.time));
}

void emit_passive_anime(const passive_anime_t& part, track_cursors& cursors, execute_context_t& context,
                        const action_t& action, double, timing_t&, const motion_t&, bool)
{
    if (part.state == 0)
        return;
    interface_t& facade = *context.facade;
    // The passive motion lasts while the token lives; the callback drops the last reference.
    std::shared_ptr<void> token = Interface::make_token();
    cursors.b->push(facade.play_state_motion(UNIT_ID(action.user.unit), uint32_t(part.state), token, nullptr, false));
    cursors.b->push(facade.view->wait_time(part.time))->push(facade.view->callback(std::move(token)));
}

void emit_valets_flash(const valets_flash_t&, track_cursors& cursors, execute_context_t& context,
                       const action_t& action, double, timing_t&, const motion_t&, bool)
{
    interface_t& facade = *context.facade;
    for (const uint32_t unit : action.companions)
        cursors.b->push(Interface::make_singly_effect_at_actor_command(facade.view, companion_flash_singly, &facade,
                                                                       UNIT_ID(unit)));
}

} // namespace

void add_appearance_part_bodies(part_body_table_t& table)
{
    table.emit<alpha_t>(&emit_alpha);
    table.emit<scale_t>(&emit_scale);
    table.emit<dark_t>(&emit_dark);
    table.emit<shake_t>(&emit_shake);
    table.emit<passive_anime_t>(&emit_passive_anime);
    table.emit<valets_flash_t>(&emit_valets_flash);
}

} // namespace tovel::battle::act
