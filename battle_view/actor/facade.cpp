// The view facade's actor methods and queries.
#include "battle_view/hud/interface.h"

#include <algorithm>

#include "battle_view/actor/actor.h"
#include "battle_view/actor/effects.h"
#include "battle_view/actor/fades.h"
#include "puppet/puppet.h"

namespace tovel::Interface {

// Gives callers one place to command and question the actors of a view. The command methods pass
// the stored view and their arguments to a factory and return the node it makes, moving strings,
// vectors and pointers along. The queries return plain values straight away: they look the actor
// up by unit, or load a puppet by id, and fall back to false, zero or a default timing when
// something is absent. The gather methods instead go to one of the view's two driver containers
// and collect the nodes that belong to given units.
node_ptr interface_t::add_actor(std::shared_ptr<actor_init_t> init) { return make_add_actor_command(view, std::move(init)); }
node_ptr interface_t::remove_actor(UNIT_ID unit) { return make_remove_actor_command(view, unit); }
node_ptr interface_t::set_actor_accessory(UNIT_ID unit, std::uint32_t slot, std::int32_t info_id)
{
    return make_accessory_command(view, unit, slot, info_id);
}
node_ptr interface_t::fly(UNIT_ID unit, std::int32_t x, std::int32_t y, double duration)
{
    return make_fly_command(view, unit, x, y, duration);
}
// The last argument is a time per cell, unlike the total duration that fly() takes, so the two are
// not interchangeable although both are doubles.
node_ptr interface_t::run(UNIT_ID unit, std::int32_t x, std::int32_t y, double seconds_per_cell)
{
    return make_run_command(view, unit, x, y, seconds_per_cell);
}
node_ptr interface_t::toss(UNIT_ID unit, float h, double stretch, double duration)
{
    return make_toss_command(view, unit, h, stretch, duration);
}
node_ptr interface_t::step_back(UNIT_ID unit, float x, float y, std::uint32_t direction, float hop, double duration)
{
    return make_step_back_command(view, unit, x, y, direction, hop, duration);
}
// A step with a return point comes back to it; one without goes by the cell form, carrying the
// action's warp when it has one.
node_ptr interface_t::step(UNIT_ID unit, const step_args_t& args, std::shared_ptr<warp_t> warp)
{
    // Tested before the warp, so a step with a return point takes this form with or without one;
    // the warp passed on may be null.
    if (args.back)
        return make_step_with_return_command(view, unit, args, std::move(warp));
    // Past this test the warp is known to be set, so the cell form with a warp is not given a null
    // pointer.
    if (warp)
        return make_step_command(view, unit, args, std::move(warp));
    return make_step_no_warp_command(view, unit, args);
}
node_ptr interface_t::move2(UNIT_ID unit, std::int32_t x, std::int32_t y, std::int32_t facing, double duration,
                            bool dust, float hop)
{
    return make_move2_command(view, unit, x, y, facing, duration, dust, hop);
}
node_ptr interface_t::recipro(UNIT_ID unit, std::int32_t home_x, std::int32_t home_y, float far_x, float far_y,
                              double go, double hold, double back)
{
    return make_recipro_command(view, unit, home_x, home_y, far_x, far_y, go, hold, back);
}
// The array parameter is really a pointer, so the compiler does not check its size: the caller
// must supply three values.
node_ptr interface_t::dynamic(UNIT_ID unit, const std::int32_t words[3], UNIT_ID other, std::int32_t part, float hop,
                              double duration)
{
    return make_dynamic_command(view, unit, words, other, part, hop, duration);
}
// The watched object is passed on weakly, so this call does not prolong its life.
node_ptr interface_t::unit_wait(UNIT_ID unit, std::weak_ptr<void> watched)
{
    return make_unit_wait_command(view, unit, std::move(watched));
}
node_ptr interface_t::speak(std::int32_t speaker, std::int32_t line, follow_ups_t follow)
{
    return make_speak_command(view, speaker, line, std::move(follow));
}
node_ptr interface_t::speak_lines(std::vector<voice_line_t> entries, follow_ups_t follow)
{
    return make_speak_lines_command(view, std::move(entries), std::move(follow));
}
node_ptr interface_t::set_conditions(UNIT_ID unit, std::vector<std::int32_t> ids, std::vector<aura_entry_t> auras)
{
    return make_conditions_command(view, unit, std::move(ids), std::move(auras));
}
node_ptr interface_t::set_footer_text(UNIT_ID unit, basic_string_t<wchar_t> text)
{
    return make_footer_text_command(view, unit, std::move(text));
}
node_ptr interface_t::set_footer_number(UNIT_ID unit, double value, double maximum, std::int32_t mode)
{
    return make_footer_number_command(view, unit, value, maximum, mode);
}
// Mode comes before value and maximum here but after them in set_footer_number(). All three are
// numbers that convert silently, so arguments in the wrong order still compile.
node_ptr interface_t::set_footer_value(UNIT_ID unit, basic_string_t<wchar_t> text, std::int32_t mode, double value,
                                       double maximum)
{
    return make_footer_value_command(view, unit, std::move(text), mode, value, maximum);
}
// The set is copied into shared, constant storage, so the command does not depend on the caller's
// set, which may change or go away before the node runs.
node_ptr interface_t::update_markers(const std::set<UNIT_ID>& units)
{
    return make_update_markers_command(view, std::make_shared<const std::set<UNIT_ID>>(units));
}
// Copied for the same reason as in update_markers().
node_ptr interface_t::reset_markers(const std::set<UNIT_ID>& units)
{
    return make_reset_markers_command(view, std::make_shared<const std::set<UNIT_ID>>(units));
}
// Passes on shared ownership, in contrast to the weak pointer of unit_wait().
node_ptr interface_t::keep_with_actor(UNIT_ID unit, std::shared_ptr<void> object)
{
    return make_keep_with_actor_command(view, unit, std::move(object));
}
node_ptr interface_t::time_alpha(UNIT_ID unit, double a, double b, double c, double d)
{
    return make_time_alpha_command(view, unit, a, b, c, d);
}
node_ptr interface_t::set_state_motion(UNIT_ID unit, std::int32_t state, bool on, bool restart)
{
    return make_state_passive_command(view, unit, state, on, restart);
}
// swap_t holds still until wait_for has expired, so a caller with nothing to wait for can pass an
// empty pointer.
node_ptr interface_t::swap(UNIT_ID unit, bool appear, const float point[2], std::weak_ptr<driver::node_t> wait_for,
                           double duration)
{
    return make_swap_command(view, unit, appear, point, std::move(wait_for), duration);
}
node_ptr interface_t::end_hug(UNIT_ID unit) { return make_end_hug_command(view, unit); }
// The owner is weak: a fader request counts while its owner lives, so the caller must hold the
// owner for as long as the actor is to stay shown. A timing is either a bool, where true means
// instant, or a length in seconds; false leaves the length to the fader.
node_ptr interface_t::unfade_actor(UNIT_ID unit, std::weak_ptr<void> owner, timing_t in, timing_t out,
                                   std::int32_t mode)
{
    return make_unfade_command(view, unit, std::move(owner), in, out, mode);
}
// The target is an opacity. The fader's push() brings it into the range 0 to 1, so 1.5 becomes 1,
// and NaN becomes 0.
node_ptr interface_t::fade_actor(UNIT_ID unit, std::weak_ptr<void> owner, timing_t in, timing_t out, std::int32_t mode,
                                 double target)
{
    return make_fade_command(view, unit, std::move(owner), in, out, mode, target);
}
node_ptr interface_t::set_actor_direction(UNIT_ID unit, std::uint32_t direction, bool bias, bool snap)
{
    return make_direction_command(view, unit, direction, bias, snap);
}
// With no warp to run the result is a dummy node, not null, so the caller can use it like any
// other command.
node_ptr interface_t::warp(UNIT_ID unit, std::shared_ptr<warp_t> description, std::shared_ptr<driver::node_t> wait_for)
{
    if (!description)
        return std::make_shared<driver::dummy_t>();
    return make_warp_command(view, unit, std::move(description), std::move(wait_for));
}
node_ptr interface_t::move_to_cell(UNIT_ID unit, std::int32_t x, std::int32_t y)
{
    return make_move_to_cell_command(view, unit, x, y);
}
// The factory wants face and forced ahead of marker. Two of these are bools and the third converts
// to one, so keep the order when changing either list.
node_ptr interface_t::play_motion(UNIT_ID unit, u8string_t name, bool marker, std::shared_ptr<void> keep,
                                  std::int32_t face, bool forced, double min_length)
{
    return make_motion_command(view, unit, std::move(name), face, forced, marker, min_length, std::move(keep));
}
node_ptr interface_t::play_motion(UNIT_ID unit, std::uint32_t state, double min_length, std::shared_ptr<void> keep)
{
    // The state's entry supplies the name, face and forced flag that the other overload takes from
    // its caller; the marker is off.
    const actor_state_motion_t entry = actor_state_motion_name(state);
    return make_motion_command(view, unit, entry.name, entry.face, entry.forced, false, min_length, std::move(keep));
}
node_ptr interface_t::play_state_motion(UNIT_ID unit, std::uint32_t state, std::weak_ptr<void> owner,
                                        std::shared_ptr<void> keep, bool allow_duplicate)
{
    return make_state_motion_command(view, unit, std::int32_t(state), std::move(owner), std::move(keep),
                                     allow_duplicate);
}
node_ptr interface_t::dead(UNIT_ID unit, bool instant) { return make_dead_command(view, unit, instant); }

// Not a pure read: is_fading() first removes expired requests from the front of the queue. An
// unfade request in front gives false even when a fade waits behind it.
bool interface_t::is_actor_fading(UNIT_ID unit)
{
    auto actor = find_actor_by_unit(view, unit);
    return actor && actor->fader && actor->fader->is_fading();
}

// An unknown unit and an actor without a record both give false.
bool interface_t::is_actor_flagged(UNIT_ID unit)
{
    auto actor = find_actor_by_unit(view, unit);
    return actor && actor->record && (actor->record->flags & actor_flag_query) != 0;
}

// The extra height is added just for an actor that is found: a size of 1 by 2 with 0.5 extra gives
// {1, 2.5}, while a missing actor gives {0, 0} whatever the extra.
std::pair<float, float> interface_t::get_actor_volume(UNIT_ID unit, float extra_height)
{
    auto actor = find_actor_by_unit(view, unit);
    if (!actor)
        return {0.0f, 0.0f};
    return {actor->width(), actor->height() + extra_height};
}

namespace {

// The result is a bare pointer that owns nothing. The callers keep their shared actor pointer in a
// local while they read through it.
puppet::anime_inf_t* prepared_motion(actor_t* actor, const u8string_t& name)
{
    if (!actor || !actor->puppet() || !*actor->puppet())
        return nullptr;
    return actor->puppet()->get()->find_anime(name, false);
}

} // namespace

// The length is the key of the timeline's last entry: with keys 0, 0.4 and 1.2 it is 1.2. An empty
// timeline has no last entry to read, so it gives 0, as do an unknown unit and an unknown motion.
double interface_t::motion_length(UNIT_ID unit, const u8string_t& name)
{
    auto actor = find_actor_by_unit(view, unit);
    puppet::anime_inf_t* motion = prepared_motion(actor.get(), name);
    if (!motion || motion->part_timeline.empty())
        return 0.0;
    return motion->part_timeline.rbegin()->first;
}

// Uses just the name of the state's entry; its face and forced flag play no part in the length.
double interface_t::state_motion_length(UNIT_ID unit, std::uint32_t state)
{
    return motion_length(unit, actor_state_motion_name(state).name);
}

puppet::played_timing_t interface_t::motion_timing(UNIT_ID unit, const u8string_t& name)
{
    auto actor = find_actor_by_unit(view, unit);
    puppet::anime_inf_t* motion = prepared_motion(actor.get(), name);
    return motion ? motion->played_timing : puppet::played_timing_t{};
}

// Needs no actor on the field, since the puppet is loaded by id, and it also works without a view
// by passing a null layer. The loaded pair stays in a local while the motion is read.
puppet::played_timing_t interface_t::puppet_motion_timing(std::int32_t info_id, const u8string_t& name)
{
    auto pair = load_actor_puppet(view ? view->layer3d : nullptr, info_id);
    if (!pair || !pair->first || !*pair->first)
        return {};
    puppet::anime_inf_t* motion = pair->first->get()->find_anime(name, false);
    return motion ? motion->played_timing : puppet::played_timing_t{};
}

// Loads as puppet_motion_timing() does and measures as motion_length() does, with 0 for whatever
// is absent.
double interface_t::puppet_motion_length(std::int32_t info_id, const u8string_t& name)
{
    auto pair = load_actor_puppet(view ? view->layer3d : nullptr, info_id);
    if (!pair || !pair->first || !*pair->first)
        return 0.0;
    puppet::anime_inf_t* motion = pair->first->get()->find_anime(name, false);
    if (!motion || motion->part_timeline.empty())
        return 0.0;
    return motion->part_timeline.rbegin()->first;
}

node_ptr interface_t::gather_actor_commands(int which, UNIT_ID unit)
{
    // Zero picks the first container and any other number the second, so 2 or -1 also lands on the
    // second and the index stays in range. The view must exist here.
    auto& container = view->drivers[which == 0 ? 0 : 1];
    const is_actor_t predicate{unit};
    // The predicate is captured by value, so the function passed on does not point into this
    // call's locals.
    return container->gather_if([predicate](driver::node_t& node) { return predicate(node); });
}

node_ptr interface_t::gather_actor_commands(int which, const std::vector<UNIT_ID>& units)
{
    // Sorts a copy, because the caller's list is const. Holding it by shared pointer means that
    // copies of the predicate share one list; duplicates stay in it.
    auto sorted = std::make_shared<std::vector<UNIT_ID>>(units);
    std::sort(sorted->begin(), sorted->end());
    auto& container = view->drivers[which == 0 ? 0 : 1];
    const is_actors_t predicate{sorted, nullptr};
    return container->gather_if([predicate](driver::node_t& node) { return predicate(node); });
}

} // namespace tovel::Interface
