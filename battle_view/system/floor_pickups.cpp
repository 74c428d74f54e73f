// What the floor objects under the player do: an item is picked up into the bag, a trap fires
// its skill, and a stop (stairs, exits, pits) asks whether to leave the floor; leaving records
// battle result 4 and ends the battle's input.
#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle_view/act/action_sequence.h"
#include "battle_view/act/execute.h"
#include "battle_view/actor/creators.h"
#include "battle_view/hud/click_wait.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/msgbox.h"
#include "battle_view/hud/view.h"
#include "battle/act/action.h"
#include "battle/logic/action_entry.h"
#include "battle/logic/action_order.h"
#include "battle/logic/pipeline_support.h"
#include "battle/logic/random.h"
#include "battle/logic/rules_state.h"
#include "battle/system/console_steps.h"
#include "battle_view/system/main_object.h"
#include "battle/system/script_services.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/player.h"
#include "data/tuning.h"
#include "data/battle_message.h"
#include "data/btText.h"
#include "data/game_state.h"
#include "data/item_container.h"
#include "data/item_names.h"
#include "data/passives.h"
#include "input_audio/sound/sound_play.h"

namespace tovel::battle {

namespace {

// The sound goes onto the view's shared sequence, so it takes its place among the presentation
// already queued there. Without a view nothing is queued.
void play_se(system_t& battle, const wchar_t* name)
{
    if (battle.view_ref)
        battle.view_ref->get_shared_state()->push(battle.view_ref->view->play_se(name, 1.0f));
}

// The voice lines of an action list as one command of the view.
std::shared_ptr<driver::node_t> voice_lines_command(Interface::interface_t& view, const unit::action_list_t& entries)
{
    std::vector<Interface::voice_line_t> lines;
    for (const unit::action_entry_t& a : entries)
        lines.push_back({a.id, a.zero, a.type});
    return view.speak_lines(std::move(lines), {});
}

// The trap's action shown on the player as the trap's own presentation (the rules do not run
// it); the node that follows the whole presentation, null without a view.
std::shared_ptr<driver::node_t> present_trap_action(system_t& battle, unit::player_unit_t& player, int32_t action)
{
    Interface::interface_t* view = battle.view_ref;
    if (!view)
        return nullptr;
    // When the table has no record carrying exactly this id, a blank record with just the id set
    // stands in, so an action order is still made and shown.
    info::skillinf_t record{};
    if (const info::skillinf_t* found = tables::btSkill.find(action); found && found->id == action)
        record = *found;
    else
        record.id = action;
    const std::shared_ptr<act::action_t> order = logic::make_shown_action_order(player, record);
    {
        // The inner block ends the context's life after finish(), before gather_all() is asked for
        // the node that everything pushed later hangs on.
        act::execute_context_t context(view);
        act::build_action_sequence(*order, context);
        context.finish();
    }
    return view->get_unit_sequences()->gather_all();
}

// The player's voice situations at a trap: it failed to go off, an item cancelled it, or a
// stop with the longer wait was reached.
constexpr int32_t voice_trap_missed = 13;
constexpr int32_t voice_trap_cancelled = 14;

} // namespace

// The voice command hangs on a zero-length wait pushed first to the shared sequence, the same
// pairing trigger_trap uses for its spoken lines. Without a view the lines are dropped.
void speak_voice_lines(system_t& battle, const unit::action_list_t& entries)
{
    if (!battle.view_ref)
        return;
    battle.view_ref->get_shared_state()
        ->push(battle.view_ref->view->wait_time(0.0))
        ->push(voice_lines_command(*battle.view_ref, entries));
}

// Adds count times value over the trap_rate passives of the player and of the companions, skipping
// null passives. Two passives of value 0.1 and one of -0.3 give -0.1. The sign matters to
// stepped_trap_fires: a positive sum can make a dud go off, a negative one can stop a trap that
// would have worked.
double trap_rate_sum(system_t& battle, const unit::unit_t& player)
{
    double sum = 0.0;
    auto add = [&sum](const data::passive_counts_t& counts) {
        for (const auto& [passive, count] : counts)
            if (passive)
                sum += double(count) * double(passive->value);
    };
    add(player.collect_passives(info::passive::trap_rate));
    for_each_companion(battle,
                       [&](unit::unit_t& companion) { add(companion.collect_passives(info::passive::trap_rate)); });
    return sum;
}

bool stepped_trap_fires(system_t& battle, const unit::unit_t& player)
{
    // The trap-laying stream stays untouched: a step onto a trap draws from the bomb stream.
    auto& generator = battle.generators.rbomb;
    // The dud roll comes first, and a second roll is made only when the sum can change its
    // outcome. With a sum of 0.25 a dud still fires a quarter of the time; with -0.25 a trap that
    // is no dud fails a quarter of the time; with 0 the first roll decides alone. Changing the
    // order or number of rolls shifts what later users of this stream get.
    const bool dud = logic::bernoulli_xorshift64(generator, tuning::trap_dud_chance());
    const double sum = trap_rate_sum(battle, player);
    if (!dud)
        return sum >= 0.0 || !logic::bernoulli_xorshift64(generator, -sum);
    return sum > 0.0 && logic::bernoulli_xorshift64(generator, sum);
}

// Spends one item from the bag that a trap_cancel passive names in param4 and returns its name for
// the message. Empty means that nothing was spent and the trap goes on. The first matching passive
// with an entry in the bag wins.
std::optional<std::wstring> use_cancel_item(unit::player_unit_t& player)
{
    if (!player.has_passive(info::passive::trap_cancel))
        return std::nullopt;
    for (const auto& [passive, count] : player.collect_passives(info::passive::trap_cancel)) {
        // Passives whose value2 rounds to something other than 0 do not take part: 0.4 rounds to 0
        // and passes, 0.5 rounds to 1 and is skipped.
        if (!passive || std::lround(passive->value2) != 0)
            continue;
        const int32_t item_id = passive->param4;
        data::item_container_t& bag = data::bag().edit();
        for (data::item_t& entry : bag) {
            // Both bits of 0x21 and a nonzero owner are needed to count as equipped; an entry with
            // just one of the bits set can be used up.
            const bool equipped = (entry.flags & 0x21) == 0x21 && entry.owner != 0;
            if (entry.id != item_id || equipped)
                continue;
            // The name is copied before the removal because entry refers into the bag and may be
            // gone afterwards. For the same reason the function returns straight after removing
            // instead of letting the loop go on.
            const std::wstring name(data::compose_short_name(entry, true).c_str());
            if (!bag.remove_one(&entry, false))
                player.invalidate_cache();
            return name;
        }
    }
    return std::nullopt;
}

// Moves one floor item into the bag and replaces the step's message with the pick-up line. When
// the item cannot be taken, the default result comes back and the batch, the view and the sound
// are left alone.
main_t::step_result_t main_t::pick_up_item(const std::shared_ptr<unit::litem_t>& item, unit::player_unit_t& player,
                                           message_batch_t& batch)
{
    step_result_t result;
    const int32_t index = system->take_floor_item(*item);
    if (index < 0)
        return result;
    result.index = index;
    // Runs before display_name() is read for the message, so a name that changes with
    // identification is shown in its new form.
    if (logic::identify_on_pickup(player, item->item))
        note("appraised on pick-up " + id_text(item->item.id));
    if (system->view_ref)
        system->view_ref->get_shared_state()->push(system->view_ref->remove_actor(Interface::UNIT_ID(item->serial)));
    play_se(*system, L"sb050");
    note("picked up " + id_text(item->item.id) + " at " + std::to_string(result.index));
    // Lines collected earlier for this step are discarded; the pick-up text stands alone. Its
    // lines then lose their first mark, which trigger_trap uses to find where a text begins.
    batch.lines.clear();
    batch.add_text(9, item->display_name(), false);
    for (auto& line : batch.lines)
        line.first = false;
    return result;
}

// Settles one trap in stages: decide whether it works, queue what it shows, then apply its skill,
// the drop and the question. The subkind picks the last stages: 1 runs the skill, 2 asks, 3 drops
// and asks, 4 does all three. The presentation is chained through shown, so the order of the
// then() calls below is the order on screen.
main_t::step_result_t main_t::trigger_trap(const std::shared_ptr<unit::ltrap_t>& trap,
                                           const std::shared_ptr<unit::player_unit_t>& player, message_batch_t& batch,
                                           bool passive)
{
    step_result_t result;
    const info::unitinf_t& row = *trap->data;
    int32_t sub = row.trap.subkind;
    if (sub == 5 || sub == 7) {
        note("trap " + id_text(trap->data_id()) + " is inert");
        return result;
    }
    // While spawn_block is set, rows of any kind but 3 are stopped here with a sound and text 247.
    // The suppressed flag tells the caller, and neither a random draw nor an item is spent.
    if (system->battle_state.spawn_block && row.kind != 3) {
        play_se(*system, L"se001");
        batch.add_text(247, trap->display_name(), false);
        result.suppressed = true;
        return result;
    }
    bool works = true;
    int32_t speech = 0;
    double effect_wait = 0.0;
    int32_t action = row.trap.action_id;
    int32_t effect = row.trap.effect_id;
        if (row.kind == 4) {
        if (passive) {
            // Standing on it without a step: its generic line gives way to text 128.
            works = false;
            // Zeroing these three switches off the later stages, which test them for nonzero
            // values.
            sub = action = effect = 0;
            // Takes off the newest text: lines are popped from the back up to and including one
            // marked first. With A (first), B (first) and C (unmarked), C and B go and A stays. If
            // no line is marked, the batch ends up empty.
            while (!batch.lines.empty()) {
                const bool first = batch.lines.back().first;
                batch.lines.pop_back();
                if (first)
                    break;
            }
            batch.add_text(128, trap->display_name(), false);
        } else if (!stepped_trap_fires(*system, *player)) {
            // This case is tested before the cancelling item, so a trap that fails by itself costs
            // the player no item.
            works = false;
            sub = action = effect = 0;
            speech = voice_trap_missed;
            note("trap dud");
            batch.add_text(120, trap->display_name(), false);
        } else if (const std::optional<std::wstring> item = use_cancel_item(*player)) {
            // A cancelling item is used up: the trap shows itself but does nothing.
            works = false;
            // Unlike in the two cases above, action and effect keep the row's numbers, which is
            // why both are still presented.
            sub = 0;
            speech = voice_trap_cancelled;
            note("trap cancelled by an item");
            batch.add_text(119, *item, false);
        }
    }
    // A trap that was switched off above has sub 0 by now, so this cannot overwrite the speech
    // chosen for a cancelled or failed trap. The 0.8 seconds are waited only if the row also has
    // an effect.
    if ((sub == 2 || sub == 3 || sub == 4) && row.waits_longer()) {
        effect_wait = 0.8;
        speech = voice_trap_missed;
    }
    note("trap " + id_text(trap->data_id()) + (works ? " works" : " does nothing"));
    // What the trap shows comes after its action's presentation (on the view's main sequence
    // without one): the player's line, then the trap's effect on the player.
    std::shared_ptr<driver::node_t> shown;
    if (action != 0)
        shown = present_trap_action(*system, *player, action);
    if (shown)
        note("trap action " + id_text(action) + " shown");
    Interface::interface_t* view = system->view_ref;
    // Appends to the last shown node, or starts on the shared sequence if there is none yet. In
    // that second case view is dereferenced, so callers must have checked it.
    auto then = [&](std::shared_ptr<driver::node_t> node) {
        shown = shown ? shown->push(std::move(node)) : view->get_shared_state()->push(std::move(node));
    };
    if (speech != 0 && view) {
        then(view->view->wait_time(0.0));
        then(voice_lines_command(*view, system->player_voice_lines(speech)));
    }
    // The trap's effect plays on the player, also when an item cancelled the trap; the side
    // sequence waits until it has played.
    if (effect != 0 && view) {
        const stratum::grid_rect_t r = player->rect();
        note("trap effect " + id_text(effect));
        // This token ties the two sequences together. The side sequence watches it weakly, while
        // the callback node queued after the effect keeps it alive once this block ends. Holding
        // another strong reference elsewhere would prolong the wait.
        const auto done = std::make_shared<int32_t>(1);
        view->get_unit_sequences()->push(view->view->wait_watch(std::weak_ptr<void>(done)));
        then(view->play_singly_effect(effect, &r, Interface::UNIT_ID(player->serial), &r));
        then(view->view->wait_time(effect_wait));
        then(view->view->callback(std::shared_ptr<void>(done)));
    }
    // A trap that vanishes when it acts.
    if (row.vanishes_after_acting()) {
        if (view)
            then(view->remove_actor(Interface::UNIT_ID(trap->serial)));
        // The rules forget the trap at once, while its actor leaves the screen only when the
        // queued removal is reached.
        system->cell_index.erase_serial(trap->serial);
        system->drop_object_cells();
    } else if (row.concealed_trap() && trap->ext != 0) {
        // A concealed trap shows itself once it has acted.
        trap->ext = 0;
        note("trap " + id_text(trap->data_id()) + " shows itself");
        if (view)
            then(Interface::make_fade_in_out_command(view->view, Interface::UNIT_ID(trap->serial), true, false));
    }
    // The removal and the showing above also apply to a trap that did nothing; the skill, the drop
    // and the question below need a working one.
    if (!works) {
        result.sequence = shown;
        return result;
    }
    if (sub == 1 || sub == 4) {
        // A trap skill that moved the player leaves the objects still underfoot untreated.
        if (run_trap_skill(trap, *player, batch, true) < 0)
            result.stop_all = true;
    }
    if (sub == 3 || sub == 4) {
        if (view) {
            then(view->view->release_look_target());
            then(view->view->play_se(L"sc183", 1.0f));
        }
        // The player drops into the pit.
        note("the player drops");
        if (view)
            then(Interface::make_drop_command(view->view, Interface::UNIT_ID(player->serial), 0.5));
    }
    // The guard is the open question box, or null when no box could be opened and the floor was
    // left at once.
    if (sub == 2 || sub == 3 || sub == 4)
        result.guard = ask_at_stop(shown, trap, *player, batch);
    result.sequence = shown;
    return result;
}

// Runs the skill whose id equals the trap's data id, not the row's action_id, which is only
// presented. Returns the rules' outcome: trigger_trap takes a negative value as a sign to stop
// treating further objects, and a missing skill gives 0, so the treatment goes on.
int32_t main_t::run_trap_skill(const std::shared_ptr<unit::ltrap_t>& trap, unit::player_unit_t& player,
                               message_batch_t& batch, bool works)
{
    const info::skillinf_t* skill = tables::btSkill.find(trap->data_id());
    if (!skill)
        return 0;
    act::order_list_t orders;
    const int32_t outcome = logic::start_record_action(orders, player, trap->serial, trap->data, skill, works);
    note("trap skill " + id_text(trap->data_id()) + " gives " + std::to_string(outcome));
    if (!orders.empty() && system->view_ref) {
        // The trap's lines come before what its skill shows.
        batch.flush(nullptr);
        act::execute_orders(*system->view_ref, orders);
    }
    return outcome;
}

// Opens the question for a stop and returns the box, or leaves the floor directly and returns null
// when no box can be shown. Pits go through make_two_choice_query; the other stops get a plain
// question where only yes leaves.
std::shared_ptr<void> main_t::ask_at_stop(const std::shared_ptr<driver::node_t>&, const std::shared_ptr<unit::ltrap_t>& trap,
                                          unit::player_unit_t& player, message_batch_t& batch)
{
    const int32_t code = trap->no;
    const int32_t sub = trap->data->trap.subkind;
    const bool is_pit = sub == 3 || sub == 4;
    // Stored before anything can leave the floor, since finish_floor_exit may already run within
    // this call.
    data::set_signed_value(22, sub == 4 ? 1 : 0);
    // The trace names the stop by its number: 1 next, 2 skip, 3 exit, 5 exit2, 7 retreat, 8 rescue.
    const int32_t number = code > INT_MIN && code < INT_MIN + 64 ? code - INT_MIN : 0;
    // Stop codes count up from INT_MIN, so INT_MIN + 3 is traced as 3. The range test comes before
    // the subtraction because subtracting INT_MIN from a code of 0 or more would overflow; codes
    // outside the range are traced as 0.
    note("stop " + std::to_string(number) + (is_pit ? " pit" : ""));
    const stop_record_t stop{code, is_pit, player.serial};
    // The answers arrive later through callbacks, so these hold the main object weakly and carry a
    // copy of the stop. If the battle has ended meanwhile, an answer does nothing.
    std::weak_ptr<main_t> weak = self;
    auto leave = [weak, stop] {
        if (auto main = weak.lock())
            main->finish_floor_exit(stop);
    };
    if (is_pit) {
        const std::wstring question = format_checked(battle_text_of(0, 29), trap->lookup_name(), 0);
        auto stay = [weak, stop](const std::shared_ptr<void>& box) {
            if (auto main = weak.lock())
                main->play_exit_sequence(stop, box);
        };
        if (auto box = make_two_choice_query(question, battle_text_of(0, 30), leave, stay))
            return box;
        finish_floor_exit(stop);
        return nullptr;
    }
    const bool leaving = code == INT_MIN + 3 || code == INT_MIN + 7;
    const bool rescue = code == INT_MIN + 8;
    // Text numbers come in question and caption pairs: 21 and 22 for an ordinary stop, 23 and 24
    // for codes 3 and 7, 25 and 26 for code 8.
    const int32_t variant = leaving ? 1 : 0;
    const std::wstring question = battle_text_of(0, uint32_t(rescue ? 25 : 21 + 2 * variant));
    std::wstring caption = battle_text_of(0, uint32_t(rescue ? 26 : 22 + 2 * variant));
    if (caption.empty())
        caption = battle_text_of(0, 1);
    std::shared_ptr<Interface::query_msgbox_t> box;
    if (system->view_ref)
        box = Interface::make_query_msgbox(system, data::to_basic_wstring(question), data::to_basic_wstring(caption),
                                           [leave](bool yes) {
                                               if (yes)
                                                   leave();
                                           },
                                           true);
    // A box without a menu could not be answered, so it counts as no box and the floor is left.
    // The message is added only after this test.
    if (!box || !box->menu) {
        finish_floor_exit(stop);
        return nullptr;
    }
    batch.add_text(rescue ? 171 : leaving ? 140 : 139, trap->display_name(), false);
    open_modal(box, !quiet);
    return box;
}

// on_stay may be called twice, first with the question box and, after a yes, with the click
// prompt, so that the caller's presentation can wait on whichever is open. on_leave runs on a no,
// after the click, or at once if no prompt can be made. Null means no question was opened and
// neither callback has run.
std::shared_ptr<void> main_t::make_two_choice_query(const std::wstring& question, const std::wstring& caption,
                                                    std::function<void()> on_leave,
                                                    std::function<void(const std::shared_ptr<void>& box)> on_stay)
{
    if (!system->view_ref)
        return nullptr;
    // No leaves at once; yes waits for the player's click first, and what stays on screen waits
    // with it.
    std::weak_ptr<main_t> weak = self;
    auto answered = [weak, on_leave, on_stay](bool yes) {
        auto main = weak.lock();
        if (!yes || !main) {
            if (on_leave)
                on_leave();
            return;
        }
        auto prompt = Interface::make_click_wait(main->system, [on_leave] {
            if (on_leave)
                on_leave();
        });
        if (!prompt) {
            if (on_leave)
                on_leave();
            return;
        }
        main->note("click wait");
        if (on_stay)
            on_stay(prompt);
        main->open_modal(prompt, true);
    };
    auto box = Interface::make_query_msgbox(system, data::to_basic_wstring(question), data::to_basic_wstring(caption),
                                            answered, true);
    if (!box || !box->menu)
        return nullptr;
    open_modal(box, true);
    if (on_stay)
        on_stay(box);
    return box;
}

namespace {

// The player's state motion 11 (falling out of sight) on the view's main sequence, holding the
// counter; the node after it.
std::shared_ptr<driver::node_t> play_fall_motion(Interface::interface_t& view, int32_t serial,
                                                 const std::shared_ptr<int32_t>& counter)
{
    return view.get_shared_state()
        ->push(view.play_state_motion(Interface::UNIT_ID(serial), 11, {}, counter, false))
        ->push(view.view->callback(std::shared_ptr<void>(counter)));
}

} // namespace

// Plays the fall and ties its end to the box. The box is passed weakly so that this sequence does
// not keep it open; if it is already gone, the counter is handed on right after the motion with no
// extra wait.
void main_t::play_exit_sequence(const stop_record_t& stop, const std::weak_ptr<void>& box)
{
    if (stop.player_serial == 0 || !system->view_ref)
        return;
    note("exit sequence");
    Interface::interface_t& view = *system->view_ref;
    const auto counter = std::make_shared<int32_t>(1);
    std::shared_ptr<driver::node_t> at = play_fall_motion(view, stop.player_serial, counter);
    if (const std::shared_ptr<void> open = box.lock()) {
        // Held until the question is answered, then half a second more.
        at->push(view.wait_watch(open))
            ->push(view.view->callback(std::shared_ptr<void>(counter)))
            ->push(view.view->wait_time(0.5))
            ->push(view.view->callback(std::shared_ptr<void>(counter)));
    } else {
        at->push(view.view->wait_time(0.0))->push(view.view->callback(std::shared_ptr<void>(counter)));
    }
}

// The common end of every way of leaving through a stop. Result 4 and the stop's code are written
// only while the result is still -1, so an outcome recorded earlier is kept. The main object
// removes itself in both cases.
void main_t::finish_floor_exit(const stop_record_t& stop)
{
    auto& latest = data::latest_result();
    latest.ensure_decoded();
    note("floor exit " + std::to_string(stop.code));
    if (stop.is_pit && stop.player_serial != 0 && system->view_ref)
        play_fall_motion(*system->view_ref, stop.player_serial, std::make_shared<int32_t>(0));
    if (latest.get().result == -1) {
        data::latest_result_t& r = latest.edit();
        r.result = 4;
        r.value = stop.code;
    } else {
        latest.edit();
    }
    remove_self();
}

} // namespace tovel::battle
