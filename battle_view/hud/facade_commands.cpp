// The facade's one-shot commands: HUD values that reach the cockpit when a sequence gets to them,
// the keepers, the runner of a function once the unit sequences are idle, and the music command.
// Each captures its values when made and reads nothing of the battle before it runs.
#include <algorithm>
#include <map>
#include <string>

#include "battle_view/actor/actor.h"
#include "battle/floor/floor.h"
#include "battle/floor/grid_types.h"
#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/field_commands.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/popups.h"
#include "battle_view/hud/view_services.h"
#include "battle_view/hud/waits.h"
#include "data/tuning.h"
#include "engine/core/core.h"
#include "engine/core/has_3d.h"

namespace tovel::Interface {

namespace {

// Makes text fit for the trace line: printable ASCII is kept and each other wide character becomes
// one '?'. The log itself gets the unchanged text.
std::string narrow(const basic_string_t<wchar_t>& text)
{
    std::string out;
    for (std::int32_t i = 0; i < text.length(); ++i) {
        const wchar_t c = text.c_str()[i];
        out += (c >= 32 && c < 127) ? char(c) : '?';
    }
    return out;
}

// A command acting on the cockpit, when there is one.
template <class F> std::shared_ptr<callback_t> on_cockpit(implement_t* view, const command_args_t& args, F action)
{
    // The callback holds the view as a plain pointer, so the view must outlive the command. The
    // argument list travels beside the callback and takes no part in the action.
    return with_args(std::make_shared<callback_t>(view,
                                                  [view, action = std::move(action)]() {
                                                      // The cockpit is looked up when the command runs,
                                                      // not when it is made. A command made before the
                                                      // cockpit exists still reaches it, and one that runs
                                                      // without a cockpit does nothing, its trace line
                                                      // included.
                                                      if (view->cockpit)
                                                          action(*view->cockpit);
                                                  }),
                     args);
}

// The node of wait_drive: calls the function once the unit sequences are idle, then removes
// itself from the core's owned nodes.
class wait_drive_t : public suicider::node_t, public advancer::node_t {
public:
    wait_drive_t(interface_t* facade_, std::function<void()> function_)
        : facade(facade_), function(std::move(function_))
    {
        // The cast gives -2147483644, four above the lowest 32-bit value.
        priority = static_cast<std::int32_t>(0x80000004u);
    }
    // The record is not looked at, so the wait does not depend on whether time is running.
    bool advance(advancer::state_t&) override
    {
        // Missing sequences count as not yet idle, so the node keeps waiting rather than running
        // the function early.
        auto* sequences = facade->get_unit_sequences();
        if (!sequences || !sequences->empty())
            return true;
        if (function) {
            // The function is moved out and the member cleared before the call, so a nested
            // advance of this node would find nothing to run twice. The explicit null is needed
            // because a moved-from std::function has no specified content.
            auto run = std::move(function);
            function = nullptr;
            run();
        }
        // Reached with an empty function too, so a node made without one also leaves once the
        // sequences are idle.
        suicide();
        return true;
    }
    interface_t* facade;
    std::function<void()> function;
};

} // namespace

interface_t::interface_t(implement_t* view_, core::core_t* core_) : view(view_), core(core_)
{
    // The view and the facade point at each other from here on. A later facade on the same view
    // takes the place of this one.
    if (view)
        view->facade = this;
}

interface_t::~interface_t()
{
    // The check matters when a newer facade has already registered itself: destroying the old one
    // must not cut the view off from the new one.
    if (view && view->facade == this)
        view->facade = nullptr;
}

std::shared_ptr<void> interface_t::wait_drive(std::function<void()> function)
{
    // The node keeps a plain pointer to this facade and asks it for the sequences on each advance,
    // so the facade must stay alive until the node has gone.
    auto node = std::make_shared<wait_drive_t>(this, std::move(function));
    if (core) {
        // The same node goes into two lists: the core's owned nodes, from which suicide removes
        // it, and the advance nodes, which drive it. Without a core it enters neither, and the
        // caller receives a node that nothing here advances.
        suicider::add_to_owner(core->owned(), std::shared_ptr<suicider::node_t>(node));
        core->advance_nodes().push(std::shared_ptr<advancer::node_t>(node));
    }
    return node;
}

// This call and the next two hand the work straight to the view, so they need one, although the
// constructor accepts a null view.
node_ptr interface_t::wait_watch(const std::shared_ptr<void>& watched) { return view->wait_watch(watched); }

node_ptr interface_t::odd(const std::shared_ptr<void>& watched) { return view->odd(watched); }

node_ptr interface_t::invoke(std::function<void()> function) { return view->callback(std::move(function)); }

node_ptr interface_t::log(std::uint64_t serial, basic_string_t<wchar_t> text)
{
    // The entry gets an empty owner, so it is tied to no object. log_unless is the variant that
    // passes one on.
    return on_cockpit(view, arg_list("log", "serial text", serial, text), [serial, text](cockpit_t& c) {
        trace_view("log %llu \"%s\"", static_cast<unsigned long long>(serial), narrow(text).c_str());
        c.push_log(serial, text, std::weak_ptr<void>());
    });
}

// The skip flag is shared and read when the command runs, so whoever holds it can still cancel the
// entry after the command was queued. A null flag means the entry is logged.
node_ptr interface_t::log_unless(std::shared_ptr<bool> skip, std::uint64_t serial, basic_string_t<wchar_t> text,
                                 std::weak_ptr<void> owner)
{
    return on_cockpit(view, arg_list("log_unless", "skip serial text owner", skip, serial, text, owner),
                      [skip, serial, text, owner](cockpit_t& c) {
                          if (skip && *skip)
                              return;
                          trace_view("log %llu \"%s\"", static_cast<unsigned long long>(serial), narrow(text).c_str());
                          c.push_log(serial, text, owner);
                      });
}

node_ptr interface_t::set_pc_hp(double current, double maximum, bool immediate)
{
    // The values pass through as given. Unlike the two valet HP commands, this one puts no lower
    // limit on the maximum.
    return on_cockpit(view, arg_list("set_pc_hp", "current maximum immediate", current, maximum, immediate),
                      [=](cockpit_t& c) {
                          trace_view("pc_hp %.6f %.6f %d", current, maximum, int(immediate));
                          c.set_pc_hp(current, maximum, immediate);
                      });
}

node_ptr interface_t::set_pc_level(std::int32_t level)
{
    return on_cockpit(view, arg_list("set_pc_level", "level", level), [=](cockpit_t& c) {
        trace_view("pc_level %d", level);
        c.set_pc_level(level);
    });
}

// Does two separate jobs, the cockpit's value and the actor's low satiety state. It builds its
// callback itself instead of using on_cockpit, so that the actor is updated even when there is no
// cockpit.
node_ptr interface_t::set_tp(UNIT_ID unit, std::int32_t p, std::int32_t q, bool flag)
{
    implement_t* v = view;
    return with_args(std::make_shared<callback_t>(v,
                                                  [v, unit, p, q, flag]() {
                                                      // Limits the first value to the second. With q =
                                                      // 100, p = 130 gives 100 and p = -5 gives 0.
                                                      const std::int32_t value = q < p ? q : std::max(p, 0);
                                                      trace_view("tp %d", value);
                                                      if (v->cockpit)
                                                          v->cockpit->set_tp(value);
                                                      // The actor shows low satiety (keyed state 3) at or below the
                                                      // configured share of 100.
                                                      const bool low =
                                                          p <= std::int32_t(100.0f * float(tuning::low_satiety_share()));
                                                      // The low test uses the raw first value, not the
                                                      // limited one, and measures it against 100 whatever
                                                      // the second value is. With a share of 0.25 the
                                                      // limit is 25: 25 counts as low and 26 does not. A
                                                      // unit without an actor is passed over.
                                                      if (auto actor = find_actor_by_unit(v, unit)) {
                                                          trace_view("actor %d low_satiety %d", unit, int(low));
                                                          actor->set_state_motion(3, low, flag);
                                                      }
                                                  }),
                     arg_list("set_tp", "unit first second flag", unit_arg(unit), p, q, flag));
}

node_ptr interface_t::add_valet_cockpit(valet_spec_t spec, std::weak_ptr<void> owner)
{
    // The valet is added first and then tied to its unit and owner. The owner is captured weakly,
    // so a waiting command does not keep it alive.
    return on_cockpit(view,
                      arg_list("add_valet_cockpit", "character level order late unit hp max_hp owner", spec.value,
                               spec.flag, spec.layout[1], spec.layout[2], unit_arg(spec.unit), spec.hp,
                               spec.max_hp, owner),
                      [spec, owner](cockpit_t& c) {
                          trace_view("add_valet %d unit %d", spec.value, spec.unit);
                          c.add_valet(spec);
                          c.assign_valet_unit(spec, owner);
                      });
}

// The valet is found by its unit. The maximum is raised to at least 1, so a maximum of 0 reaches
// the cockpit as 1 and cannot become a zero divisor there. The trace line shows the maximum as it
// was given.
node_ptr interface_t::set_valet_hp(UNIT_ID unit, double current, double maximum, bool immediate)
{
    return on_cockpit(
        view, arg_list("set_valet_hp", "unit current maximum immediate", unit_arg(unit), current, maximum, immediate),
        [=](cockpit_t& c) {
            trace_view("valet_hp %d %.6f %.6f", unit, current, maximum);
            c.set_valet_hp_by_unit(unit, current, std::max(maximum, 1.0), immediate);
        });
}

node_ptr interface_t::set_valet_hp_by_character(std::int32_t character, double current, double maximum,
                                                bool immediate)
{
    // The same limit of 1 applies here, but the valet is found by its character number, which
    // needs no unit.
    return on_cockpit(
        view,
        arg_list("set_valet_hp_by_character", "character current maximum immediate", character, current, maximum,
                 immediate),
        [=](cockpit_t& c) { c.set_valet_hp_by_character(character, current, std::max(maximum, 1.0), immediate); });
}

// The one-text form: the second text goes to the cockpit empty and the caller chooses `wide`. The
// view's own show_caption takes two texts and passes true for it.
node_ptr interface_t::show_caption(basic_string_t<wchar_t> text, std::weak_ptr<void> owner, bool wide)
{
    return on_cockpit(
        view, arg_list("show_caption", "text owner wide", text, owner, wide),
        [text, owner, wide](cockpit_t& c) { c.show_caption(text, basic_string_t<wchar_t>(), owner, wide); });
}

node_ptr interface_t::show_scope(std::int32_t kind, std::weak_ptr<void> owner, bool at_once)
{
    // The owner is held weakly, so it may already be gone when the command runs. The cockpit then
    // receives an expired pointer.
    return on_cockpit(view, arg_list("show_scope", "kind owner at_once", kind, owner, at_once), [=](cockpit_t& c) {
        trace_view("scope %d", kind);
        c.show_scope(kind, owner, at_once);
    });
}

node_ptr interface_t::show_loss(bool show, bool immediate)
{
    return on_cockpit(view, arg_list("show_loss", "show immediate", show, immediate), [=](cockpit_t& c) {
        trace_view("loss %d", int(show));
        c.show_loss(show, immediate);
    });
}

// Relocation runs in either case. `request` decides whether a new request, carrying `immediate`,
// is placed before it, so without a request `immediate` has no effect.
node_ptr interface_t::relayout_valets(bool request, bool immediate)
{
    return on_cockpit(view, arg_list("relayout_valets", "request immediate", request, immediate), [=](cockpit_t& c) {
        if (request)
            c.request_relocation(immediate);
        c.relocate_now();
    });
}

namespace {

// What the actors hold while the world is stopped: the view's token and the layer's inversion.
struct field_state_record_t {
    // Shared by all records of one view that live at the same time.
    std::shared_ptr<int> token;
    // Stays null when the view has no 3D layer.
    std::shared_ptr<core::invert_state_t> state;
};

// The view keeps only a weak cell of its field-wide state, so the stop ends with its keeper.
std::shared_ptr<void> live_field_state(const implement_t& view)
{
    // The cast back from void relies on make_field_state_command storing exactly a
    // std::weak_ptr<void> in `field_state`; anything else stored there would be read as the wrong
    // type. No cell and an expired state both give null.
    const auto cell = std::static_pointer_cast<std::weak_ptr<void>>(view.field_state);
    return cell ? cell->lock() : nullptr;
}

// The token every field-wide state of one view shares while one lives.
std::shared_ptr<int> world_token(const implement_t* view)
{
    // The map holds the tokens weakly, so it never prolongs a stop. Expired entries are swept on
    // each call, which keeps views that are gone from piling up.
    static std::map<const implement_t*, std::weak_ptr<int>> tokens;
    std::erase_if(tokens, [](const auto& entry) { return entry.second.expired(); });
    auto token = tokens[view].lock();
    // The local pointer owns the new token until it is returned. Assigning a fresh pointer
    // straight to the weak entry would let the token expire at once. The 0 is not read here; what
    // counts is which token it is.
    if (!token)
        tokens[view] = token = std::make_shared<int>(0);
    return token;
}

} // namespace

// The command inverts the actors present when it runs. This gives an actor that was not among them
// the same live state, and does nothing when no stop is in force.
void interface_t::apply_field_state(actor_t& actor)
{
    if (!view)
        return;
    if (auto state = live_field_state(*view))
        actor.invert_while(state, true);
}

// When the command runs it builds one record, lets the view remember it weakly, hands it to the
// present actors and lastly offers it to `keep`, which is where a lasting owner can take hold of
// it.
std::shared_ptr<driver::node_t> make_field_state_command(implement_t* view,
                                                         std::function<void(std::shared_ptr<void>& state)> keep)
{
    return with_args(std::make_shared<callback_t>(view,
                                                  [view, keep]() {
                                                      // Built inside the callback, so the layer's
                                                      // inversion begins when the sequence reaches the
                                                      // command and not when the command is made.
                                                      auto record = std::make_shared<field_state_record_t>();
                                                      record->token = world_token(view);
                                                      if (view->layer3d)
                                                          record->state =
                                                              view->layer3d->implementation().begin_inversion();
                                                      std::shared_ptr<void> state = record;
                                                      // A second command replaces this cell. The earlier
                                                      // record lives on with its own keeper, but
                                                      // apply_field_state then gives out the newer one.
                                                      view->field_state = std::make_shared<std::weak_ptr<void>>(state);
                                                      for (auto& [unit, actor] : view->actors)
                                                          if (actor)
                                                              actor->invert_while(state, true);
                                                      trace_view("field_state");
                                                      // Comes last, so the actors are already inverted
                                                      // when the keeper receives the state.
                                                      if (keep)
                                                          keep(state);
                                                  }),
                     arg_list("set_field_state", ""));
}

std::shared_ptr<driver::node_t> implement_t::set_mp(std::int32_t current, std::int32_t maximum, bool immediate)
{
    // The limits are applied when the command is made, so the argument list, the trace and the
    // cockpit all see the same pair. 9 of 5 becomes 5 of 5, and a maximum of -1 makes both 0.
    const std::int32_t top = std::max(maximum, 0);
    const std::int32_t value = std::min(std::max(current, 0), top);
    return on_cockpit(this, arg_list("set_mp", "current maximum immediate", value, top, immediate), [=](cockpit_t& c) {
        trace_view("mp %d %d", value, top);
        c.set_mp(value, top, immediate);
    });
}

std::shared_ptr<driver::node_t> implement_t::set_pc_face(std::int32_t info_id)
{
    return on_cockpit(this, arg_list("set_pc_face", "info", info_id), [=](cockpit_t& c) {
        trace_view("pc_face %d", info_id);
        c.set_pc_face(info_id);
    });
}

std::shared_ptr<driver::node_t> implement_t::set_valet_state(std::int32_t character, std::int32_t level)
{
    // Despite the name this sets the valet's level, found by character number. set_valet_level
    // does the same by unit.
    return on_cockpit(this, arg_list("set_valet_state", "character level", character, level),
                      [=](cockpit_t& c) { c.set_valet_level_by_character(character, level); });
}

std::shared_ptr<driver::node_t> implement_t::set_valet_level(UNIT_ID unit, std::int32_t level)
{
    return on_cockpit(this, arg_list("set_valet_level", "unit level", unit_arg(unit), level), [=](cockpit_t& c) {
        trace_view("valet_level %d %d", unit, level);
        c.set_valet_level_by_unit(unit, level);
    });
}

std::shared_ptr<driver::node_t> implement_t::update_dp_values(std::int32_t value, bool immediate)
{
    return on_cockpit(this, arg_list("update_dp_values", "value immediate", value, immediate), [=](cockpit_t& c) {
        trace_view("dp %d", value);
        c.set_dp(value, immediate);
    });
}

std::shared_ptr<driver::node_t> implement_t::show_caption(basic_string_t<wchar_t> first, basic_string_t<wchar_t> second,
                                                          std::weak_ptr<void> owner)
{
    // Both texts are copied into the command, while the owner stays weak.
    return on_cockpit(this, arg_list("show_caption", "first second owner", first, second, owner),
                      [first, second, owner](cockpit_t& c) { c.show_caption(first, second, owner, true); });
}

std::shared_ptr<driver::node_t> implement_t::set_darkness(std::int32_t key, float level)
{
    return on_cockpit(this, arg_list("set_darkness", "key level", key, level), [=](cockpit_t& c) {
        trace_view("dark %d %.6f", key, double(level));
        c.set_dark(key, level);
    });
}

std::shared_ptr<driver::node_t> implement_t::show_miasma(std::int32_t level, bool immediate)
{
    return on_cockpit(this, arg_list("show_miasma", "level immediate", level, immediate),
                      [=](cockpit_t& c) { c.set_miasma(level, immediate); });
}

std::shared_ptr<driver::node_t> implement_t::show_alert(bool on)
{
    return on_cockpit(this, arg_list("show_alert", "on", on), [=](cockpit_t& c) {
        trace_view("alert %d", int(on));
        c.show_alert(on);
    });
}

std::shared_ptr<driver::node_t> implement_t::show_anacoustic(bool on)
{
    return on_cockpit(this, arg_list("show_anacoustic", "on", on), [=](cockpit_t& c) {
        trace_view("anacoustic %d", int(on));
        c.show_anacoustic(on);
    });
}

std::shared_ptr<driver::node_t> implement_t::clear_radar_switch(std::int32_t index)
{
    return on_cockpit(this, arg_list("clear_radar_switch", "index", index),
                      [=](cockpit_t& c) { c.clear_radar_switch(index); });
}

// Takes cell indexes counted row by row and marks each through a service or, failing that, on the
// radar's floor. It needs no cockpit.
std::shared_ptr<driver::node_t> implement_t::touch_radar(std::vector<std::int32_t> cells)
{
    return with_args(std::make_shared<callback_t>(
                         this,
                         [this, cells]() {
                             // The grid size is read when the command runs, so the indexes are
                             // measured against the floor of that moment. The 64-bit type keeps
                             // width x height from overflowing 32 bits.
                             const auto width = static_cast<std::int64_t>(stratum::floor_grid_width);
                             const auto height = static_cast<std::int64_t>(stratum::floor_grid_height);
                             // Without a service of its own the game marks the cells on the radar's floor.
                             std::function<void(std::int32_t, std::int32_t)> mark = view_services().mark_radar_cell;
                             // The service has priority and the floor is asked for just when there
                             // is none. With neither, `mark` stays empty and the check below
                             // returns.
                             if (!mark)
                                 if (stratum::implement_t* floor = radar_floor())
                                     mark = [floor](std::int32_t x, std::int32_t y) { floor->mark_cell({x, y}, 0); };
                             // An index off the floor (a floor of width 0 included) marks nothing.
                             if (!mark || width <= 0)
                                 return;
                             for (const std::int32_t index : cells) {
                                 // A bad index is skipped by itself and the rest of the list is
                                 // still marked.
                                 if (index < 0 || index >= width * height)
                                     continue;
                                 // The remainder is the column and the quotient the row: on a grid
                                 // 40 wide, index 85 gives x = 5 and y = 2. The division relies on
                                 // the width check above.
                                 mark(static_cast<std::int32_t>(index % width),
                                      static_cast<std::int32_t>(index / width));
                             }
                         }),
                     arg_list("touch_radar", "cells", cells));
}

std::shared_ptr<driver::node_t> implement_t::set_marker_state(std::int32_t value)
{
    // Writes the view's own field, so it takes effect without a cockpit.
    return with_args(std::make_shared<callback_t>(this, [this, value]() { marker_state = value; }),
                     arg_list("set_marker_state", "value", value));
}

std::shared_ptr<driver::node_t> implement_t::flash_mp(std::int32_t index)
{
    return on_cockpit(this, arg_list("flash_mp", "index", index), [=](cockpit_t& c) { c.flash_mp(index); });
}

// Mode 0 remembers the current music and fades it out, mode 1 stops it, and mode 2 stops it and
// starts the remembered one. A mode 0 command can thus be paired with a later mode 2. Each service
// is optional and is tested before its call.
std::shared_ptr<driver::node_t> implement_t::music_command(std::int32_t mode)
{
    return with_args(std::make_shared<callback_t>(
                         this,
                         [mode]() {
                             // The services are fetched when the command runs, so the callback
                             // captures nothing but the mode.
                             const auto& s = view_services();
                             trace_view("music %d", mode);
                             switch (mode) {
                             case 0: {
                                 const std::int32_t number = s.get_var ? s.get_var("MusicNo") : 0;
                                 // A number of 0, which a missing get_var also gives, is not
                                 // stored, so it does not overwrite a number remembered earlier.
                                 if (number != 0 && s.store_music)
                                     s.store_music(number);
                                 // The fade does not depend on whether a number was stored.
                                 if (s.fade_music)
                                     s.fade_music(0, 0.3);
                                 break;
                             }
                             case 1:
                                 if (s.stop_music)
                                     s.stop_music();
                                 break;
                             case 2: {
                                 // Stopping comes first and without a condition, so when nothing
                                 // was remembered the result is silence.
                                 if (s.stop_music)
                                     s.stop_music();
                                 std::int32_t number = 0;
                                 // The order of the tests matters: stored_music fills `number`, so
                                 // it must be called before the number is compared with 0.
                                 if (s.stored_music && s.stored_music(number) && number != 0 && s.play_music)
                                     s.play_music(number, 2, 100);
                                 break;
                             }
                             // Other modes leave just their trace line.
                             default:
                                 break;
                             }
                         }),
                     arg_list("music", "mode", mode));
}

std::shared_ptr<driver::node_t> implement_t::pop_exclamation(std::int32_t x, std::int32_t y)
{
    return on_cockpit(this, arg_list("pop_exclamation", "x y", x, y), [=](cockpit_t& c) {
        c.pop_exclamation(stratum::grid_point_t{x, y});
    });
}

std::shared_ptr<driver::node_t> implement_t::pop_result_image(std::int32_t x, std::int32_t y)
{
    return on_cockpit(this, arg_list("pop_result_image", "x y", x, y), [=](cockpit_t& c) {
        // The image is fixed here, while pop_result_kind shows its image through the same cockpit
        // call but derives it from a value.
        c.pop_result_image(stratum::grid_point_t{x, y}, 1014);
    });
}

std::shared_ptr<driver::node_t> implement_t::pop_result_kind(std::uint32_t value, std::int32_t x, std::int32_t y)
{
    return on_cockpit(this, arg_list("pop_result_kind", "value x y", value, x, y), [=](cockpit_t& c) {
        // The value is turned into an image when the command runs; the argument list keeps the
        // value itself.
        c.pop_result_image(stratum::grid_point_t{x, y}, POP_ANY::element_icon(value));
    });
}

std::shared_ptr<driver::node_t> implement_t::pop_actor_model(std::int32_t info_id, std::int32_t x, std::int32_t y)
{
    return on_cockpit(this, arg_list("pop_actor_model", "info x y", info_id, x, y), [=](cockpit_t& c) {
        trace_view("pop_actor_model %d %d %d", info_id, x, y);
        c.pop_actor_model(info_id, stratum::grid_point_t{x, y});
    });
}

std::shared_ptr<driver::node_t> implement_t::pop_image(std::int32_t info_id, std::int32_t x, std::int32_t y,
                                                       std::int32_t curve, UNIT_ID effect_unit)
{
    // The effect unit reaches the cockpit and the argument list but is not part of the trace line.
    return on_cockpit(this,
                      arg_list("pop_image", "info x y curve effect_unit", info_id, x, y, curve, unit_arg(effect_unit)),
                      [=](cockpit_t& c) {
                          trace_view("pop_image %d %d %d %d", info_id, x, y, curve);
                          c.pop_unit_icon(info_id, stratum::grid_point_t{x, y}, curve, effect_unit);
                      });
}

// The command owns the object from the moment it is made, so the caller may let go of it before
// the sequence gets here. If the unit has no actor by then, nothing is attached.
std::shared_ptr<driver::node_t> implement_t::attach_to_actor(UNIT_ID unit, std::shared_ptr<void> object)
{
    return with_args(std::make_shared<callback_t>(this,
                                                  [this, unit, object]() {
                                                      if (!object)
                                                          return;
                                                      // The actor keeps the object beside itself; as the
                                                      // newest owner of its inversion the object shows it
                                                      // in its own colours (still frozen in a time stop).
                                                      if (auto actor = find_actor_by_unit(this, unit)) {
                                                          // From here the actor shares ownership, so the
                                                          // object outlives the command. The false in the next
                                                          // call asks for the opposite of what the field-wide
                                                          // state asks with true.
                                                          actor->attachments.push_back(object);
                                                          actor->invert_while(object, false);
                                                      }
                                                  }),
                     arg_list("attach_to_actor", "unit object", unit_arg(unit), object));
}

} // namespace tovel::Interface
