// The action sequence: camera, the actor's turn and motion, preparation and area effects, sounds,
// voices, the targets' reactions, sub-orders, defeats and the stoppers that make the following
// orders wait, placed at the anchor times of the action's timing record.
#include "battle_view/act/action_sequence.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "battle_view/act/bodies.h"
#include "battle_view/act/defeat.h"
#include "battle_view/act/flight_bodies.h"
#include "battle_view/act/part_bodies.h"
#include "battle_view/actor/creators.h"
#include "battle_view/actor/effects.h"
#include "battle_view/hud/view_services.h"
#include "battle_view/system/main_object.h"
#include "battle/logic/targeting.h"
#include "data/battle_message.h"
#include "data/btText.h"
#include "data/info_records.h"
#include "data/tuning.h"
#include "foundation/platform/random.h"

namespace tovel::battle::act {

namespace {

using Interface::interface_t;
using Interface::timeline_t;
using Interface::UNIT_ID;

// Turns one action into a tree of timed commands hung on two tracks that start from the same node.
// build_action_sequence opens the tracks, queues camera, turn and preparation, and then fills the
// timing record, which most later steps read to choose their nodes. Effects, motion, voices,
// reactions and defeats follow, and closing leaves the stoppers in the execution context. The
// builder carries the tracks, timing, targets and shared token between the steps. Camera state in
// the context outlives the builder, so one action can undo the view an earlier one left. The step
// order matters: timing needs the motion choice, and the hit camera needs the timing.
constexpr uint32_t special_motion = 0x23000005;
constexpr uint32_t first_motion = 0x23000001;
constexpr uint32_t travel_motion_id = 0x23000003;
constexpr uint32_t jump_travel_motion = 0x23000008;

// A byte of the unit kind record (0 without one).
uint8_t kind_byte(const void* record, int offset)
{
    return record ? static_cast<const unsigned char*>(record)[offset] : uint8_t(0);
}

// Bits count from the low end, so bit 6 tests mask 0x40. A null record reads as all bits clear,
// which lets callers ask without a check of their own; the offset itself is not checked against
// the record's size.
bool kind_bit(const void* record, int offset, int bit)
{
    return (kind_byte(record, offset) >> bit) & 1;
}

// The time of a value with its end held for good is taken as the last given time.
double finite_or(double value, double fallback)
{
    // NaN takes the fallback as well as infinity, so the result can be compared and added to like
    // any other time.
    return std::isfinite(value) ? value : fallback;
}

// Track A's start nodes and the token of the action, held while the builder runs.
struct builder_t {
    // Action and context are held by reference and must outlive the builder.
    action_t& action;
    execute_context_t& context;
    interface_t& facade;
    Interface::implement_t& view;
    timeline_t line;
    timing_t timing;
    // Shared by the unit waits and the callback that closing places at t8. Once the builder is
    // gone, the token lives on only through the commands that hold it.
    std::shared_ptr<int> token = Interface::make_token();
    node_ptr origin_a;
    // The units the action reached, in order.
    std::vector<unit_t*> targets;

    builder_t(action_t& a, execute_context_t& c)
        : action(a), context(c), facade(*c.facade), view(*c.facade->view), targets(target_units(a))
    {
        // Needed before any node is made on track A: node_at_a reaches the view through
        // line.facade.
        line.facade = &facade;
    }

    // Mind the crossing: track B is the line's first_start and track A its second_start. Both are
    // assigned in open_tracks, so that step has to run before any of these accessors is used.
    node_ptr on_b() const { return line.first_start; }
    node_ptr on_a() const { return line.second_start; }
    node_ptr at_b(double t) { return line.node_at(t); }
    node_ptr at_a(double t) { return node_at_a(line, t); }
    UNIT_ID actor() const { return UNIT_ID(action.user.unit); }
};

// Appends one flat triple in the order x, height, y, with the height at half the actor's volume.
// frame_points depends on this order when it hands the centre on.
void add_focus_point(std::vector<float>& points, interface_t& facade, uint32_t unit, const grid_rect_t& rect)
{
    const stratum::grid_float_t c = stratum::grid_cell_centre(rect);
    points.push_back(c.x);
    points.push_back(facade.get_actor_volume(UNIT_ID(unit), 0.0f).second * 0.5f);
    points.push_back(c.y);
}

// The camera looking at the centre of the points; false when there are none.
bool frame_points(builder_t& b, const node_ptr& node, const std::vector<float>& points)
{
    float centre[3];
    if (!logic::bounding_sphere_centre(points, centre))
        return false;
    // The centre comes back as x, height, y, while the look command is given the two grid
    // coordinates first and the height last, hence the indices 0, 2, 1.
    node->push(b.view.release_look_target())->push(b.facade.look_at_grid_point(centre[0], centre[2], centre[1]));
    return true;
}

// Records where the camera belongs after this action. The raised flag is what makes a later
// opening_camera_step restore the view and pause for it, so a step that moves the camera away
// calls this too.
void set_return_view(builder_t& b, const grid_rect_t& rect, uint32_t unit)
{
    b.context.camera_rect = rect;
    b.context.camera_unit = unit;
    b.context.camera_touched = true;
}

// Tries the cases in order and stops at the first that applies: a player's own action looks at the
// player, a block with an opening camera gets its shot, and a camera left displaced is restored.
// The target look and the plain release come last, so they happen only when nothing had to be
// restored.
void opening_camera_step(builder_t& b, bool block_counts, const grid_rect_t& return_rect, uint32_t return_unit)
{
    const action_t& a = b.action;
    const uint32_t f = a.block_flags;
    if (a.user.is_player()) {
        b.on_b()->push(b.view.release_look_target())->push(b.facade.look_at_cell(a.user.rect_before, NAN));
        b.context.camera_touched = false;
        return;
    }
    if (block_counts && (f & opening_camera)) {
        // Stays false when nothing could be framed, and the fallback below then looks at the actor
        // alone. Framing all units is left out here if the block also has a hit camera, because
        // hit_camera_step does that framing near the strike.
        bool done = false;
        if (!a.camera_moves) {
            b.on_b()->push(b.view.release_look_target())->push(b.view.wait_time(0.0));
            done = true;
        } else if ((f & frame_all_units) && !(f & hit_camera)) {
            std::vector<float> points;
            add_focus_point(points, b.facade, a.user.unit, a.user.rect_before);
            for (const unit_t* t : b.targets)
                add_focus_point(points, b.facade, t->unit, t->rect_before);
            done = frame_points(b, b.on_b(), points);
        }
        if (!done) {
            const float height = b.facade.get_actor_volume(b.actor(), 0.0f).second * 0.5f;
            b.on_b()->push(b.view.release_look_target())->push(b.facade.look_at_cell(a.user.rect_before, height));
        }
        b.line.advance(0.3);
        set_return_view(b, return_rect, return_unit);
        return;
    }
    // Read before the restore call, so the 0.3 pause depends on the state the previous action left
    // and not on what restoring makes of the flag.
    const bool restored = b.context.camera_touched;
    b.context.restore_camera(b.on_b());
    if (restored) {
        b.line.advance(0.3);
        return;
    }
    if (!block_counts)
        return;
    // Only the first player among the targets is looked at; the break keeps further player targets
    // from queuing competing looks.
    if ((f & look_at_player_target) && kind_bit(a.user.kind_record, 0x47, 4)) {
        for (const unit_t* t : b.targets)
            if (t->is_player()) {
                b.on_b()->push(b.view.release_look_target())->push(b.facade.look_at_cell(t->rect_before, 0.0f));
                set_return_view(b, return_rect, return_unit);
                break;
            }
    } else if (f & camera_considered) {
        b.on_b()->push(b.view.release_look_target());
        b.context.camera_touched = false;
    }
}

// Needs the finished timing, so it runs after fill_timing. Unlike the opening camera it frames the
// targets where they end up (rect_after), and it measures the actor's side from actor_rect at
// height 0.
void hit_camera_step(builder_t& b, bool block_counts, const grid_rect_t& return_rect, uint32_t return_unit)
{
    const action_t& a = b.action;
    const uint32_t f = a.block_flags;
    if (!block_counts)
        return;
    if (f & hit_camera) {
        // The camera leaves 0.2 before t1 but not before the track starts: t1 = 1.0 gives 0.8, and
        // t1 = 0.15 gives 0.
        const node_ptr node = b.at_b(std::max(0.0, b.timing.t1 - 0.2));
        bool done = false;
        if (!a.camera_moves) {
            node->push(b.view.release_look_target())->push(b.view.wait_time(0.0));
            done = true;
        } else if (f & frame_all_units) {
            const stratum::grid_float_t c = stratum::grid_cell_centre(a.actor_rect);
            std::vector<float> points{c.x, 0.0f, c.y};
            for (const unit_t* t : b.targets)
                add_focus_point(points, b.facade, t->unit, t->rect_after);
            done = frame_points(b, node, points);
        }
        if (!done)
            node->push(b.view.release_look_target())->push(b.facade.look_at_cell(a.actor_rect, NAN));
        set_return_view(b, return_rect, return_unit);
    } else if (f & release_without_hit_camera) {
        b.on_b()->push(b.view.release_look_target());
        set_return_view(b, return_rect, return_unit);
    }
}

// Asks the facade how long the named motion takes and where its marks lie. A special motion or an
// empty name gives a default record. If the view has no actor for the unit, the timing is looked
// up through the kind record instead; without that record either, the unit is asked all the same.
puppet::played_timing_t read_motion_timing(bool skip, const shared_u8string& name, interface_t& facade,
                                           const action_t& action)
{
    if (skip || name.empty())
        return {};
    const UNIT_ID unit = UNIT_ID(action.user.unit);
    if (!Interface::find_actor_by_unit(facade.view, unit) && action.user.kind_record) {
        // The kind's puppet: its image key, or the kind itself when the record names none.
        const auto* kind = static_cast<const info::unitinf_t*>(action.user.kind_record);
        const bool none = kind->base_id == 0 || kind->base_id == 0x21ffffff;
        return facade.puppet_motion_timing(none ? kind->id : kind->base_id, name);
    }
    return facade.motion_timing(unit, name);
}

// The strike waits for the actor's travel: pow(max(0, d - 1), 2/3) x f + 0.17 seconds.
double travel_delay(const travel_t& travel)
{
    // Distances up to 1 cost only the fixed 0.17. With distance 9 and factor 0.1 the power is
    // 8^(2/3) = 4, so the delay is 0.4 + 0.17 = 0.57.
    return std::pow(std::max(0.0, double(travel.distance) - 1.0), 2.0 / 3.0) * double(travel.time_factor) + 0.17;
}

// Whether the motion record's parts play: not for a travel that lands and stays.
bool plays_parts(const motion_t* motion, const motion_t* travel_motion, const action_t& action)
{
    // action.travel is dereferenced only when travel_motion is set, and the builder looks that
    // record up only for an action with a travel. Preparation and emission both ask this function,
    // so parts are emitted exactly when they were prepared.
    return motion && (!travel_motion || action.travel->effect != 0);
}

// Derives the anchor times in stages: the played motion's marks, the shift for a travel, the
// motion record's own changes, and last the ordering of t1, t2, t6 and t7. Each stage reads what
// the one before it wrote, so they can't be swapped.
void fill_timing(builder_t& b, const motion_t* motion, const motion_t* travel_motion, bool special,
                 const shared_u8string& name)
{
    timing_t& t = b.timing;
    const puppet::played_timing_t played = read_motion_timing(special, name, b.facade, b.action);
    t.t0 = played.l_time;
    t.t1 = played.h_time;
    t.t2 = played.d_time;
    t.t3 = finite_or(played.length, std::max(t.t1, t.t2));
    t.t4 = played.hd_given ? 1.0 : 0.0;
    t.t5 = 0.0;
    t.t6 = std::max(t.t1, t.t2);
    t.t7 = t.t2;
    t.t8 = t.t3;
    t.t9 = t.t6 - t.t1;
    t.t10 = 0.0;
    if (motion || travel_motion) {
        uint32_t& counter = presentation_counter();
        // Zero is skipped when the counter wraps, so an action numbered here never carries serial
        // 0: after 0xFFFFFFFF comes 1.
        if (++counter == 0)
            counter = 1;
        b.action.presentation_serial = counter;
    }
    if (travel_motion) {
        const double delay = travel_delay(*b.action.travel);
        t.t10 = delay;
        // t5 keeps the unshifted start before t0 is overwritten on the next line. With t0 = 0.2
        // and a delay of 0.57, t5 stays 0.2 while t0, t1, t2, t6 and t7 all become 0.77. t3 and t8
        // are then raised where needed so that the end does not fall before the strike.
        t.t5 = t.t0;
        t.t0 = t.t1 = t.t2 = t.t6 = t.t7 = t.t0 + delay;
        t.t3 = std::max(t.t3, t.t0 + 2.220446049250313e-16);
        t.t8 = std::max(t.t8, t.t3);
    }
    // Without voice flag 2, t2 is held back to the motion's end t3. This comes before the parts
    // are prepared, so they start from the limited value.
    if (!(b.action.voice_flags & 2))
        t.t2 = std::min(t.t2, t.t3);
    if (plays_parts(motion, travel_motion, b.action))
        prepare_motion(*motion, b.context, b.action, t);
    // Keeps t2 strictly later than t1, even if only by the smallest step a double can make, so the
    // two times never compare equal. It follows prepare_motion because that call receives the
    // timing by reference and may move either one.
    t.t2 = std::max(t.t2, tovel::battle::next_double_up(t.t1));
    t.t6 = std::max(t.t2, t.t1);
    // For a travel, t7 is the gap from t1 to t2 counted from the unshifted start: t5 = 0.2, t1 =
    // 0.77 and t2 = 1.0 give 0.43. Otherwise it equals t2.
    t.t7 = travel_motion ? t.t5 + (t.t2 - t.t1) : t.t2;
}

// Plays at most one effect: 10 wins over 11, and the voice belongs to 11 alone. Nothing is queued
// and no time passes for a travel, a motion with has_valets_flash, a block that forbids the
// effect, or while the context has something pending.
void preparation_effect(builder_t& b, const motion_t* motion)
{
    const action_t& a = b.action;
    const uint32_t f = a.block_flags;
    if (a.travel || (motion && motion->has_valets_flash) || (f & no_prepare_effect) || b.context.pending)
        return;
    int32_t effect = 0;
    if (f & prepare_effect_10) {
        effect = 10;
    } else if ((f & prepare_effect_11) && !(f & no_prepare_effect_11)) {
        effect = 11;
        if ((f & prepare_voice) && !a.user.carries_passive)
            b.on_b()->push(b.facade.speak(int32_t(a.user.kind_id), 8, {}));
    }
    if (effect == 0)
        return;
    b.on_b()->push(b.facade.play_singly_effect(effect, &a.user.rect_before, b.actor(), nullptr));
    // Advanced only when an effect really plays, so other actions don't wait for nothing.
    b.line.advance(0.75);
}

// ---- voices

node_ptr voice_lines_command(interface_t& facade, const node_ptr& node, uint32_t kind_id, int32_t situation)
{
    return node->push(facade.speak_lines(std::vector<Interface::voice_line_t>{{int32_t(kind_id), 0, situation}}, {}));
}

// Removes the situation from the caller's list as it queues it, so the closing loop of
// queue_voices does not speak it a second time. One erase is enough because the lists come from
// settled_voices without duplicates.
void queue_voice_apart(builder_t& b, std::vector<int32_t>& list, uint32_t kind_id, int32_t situation, double time)
{
    const auto found = std::find(list.begin(), list.end(), situation);
    if (found == list.end())
        return;
    list.erase(found);
    voice_lines_command(b.facade, b.at_b(time), kind_id, situation);
}

// Speaks a unit's settled voice list: 12 and 13 apart at t1 (plus the offset), 33 and 34 apart
// at t8, the rest at t3.
void queue_voices(builder_t& b, uint32_t kind_id, std::vector<int32_t> list, double offset)
{
    // A situation whose flag is not set stays in the list and is spoken at t3 with the rest. With
    // flags 1, offset 0.4, t1 = 1.0 and the list 5, 12, 33, situation 12 is spoken at 1.4, while 5
    // and 33 go to t3. The offset shifts neither t3 nor t8.
    if (b.action.voice_flags & 1) {
        queue_voice_apart(b, list, kind_id, 12, offset + b.timing.t1);
        queue_voice_apart(b, list, kind_id, 13, offset + b.timing.t1);
    }
    if (b.action.voice_flags & 2) {
        queue_voice_apart(b, list, kind_id, 33, b.timing.t8);
        queue_voice_apart(b, list, kind_id, 34, b.timing.t8);
    }
    if (list.empty())
        return;
    const node_ptr node = b.at_b(b.timing.t3);
    for (const int32_t situation : list)
        voice_lines_command(b.facade, node, kind_id, situation);
}

// Passive carriers stay silent, as do units without a kind record or without bit 5 of byte 0x46.
// The voice steps check this before they build a list.
bool speaks(const detail::pre_unit_t& unit)
{
    return !unit.carries_passive && unit.kind_record && kind_bit(unit.kind_record, 0x46, 5);
}

void queue_unit_voices(builder_t& b, const unit_t& unit, double offset)
{
    // Checked before unit_voice_situations because that call may draw a random number: a silent
    // unit must not use up a draw, or later picks would change.
    if (!speaks(unit) || (unit.voice_situations.empty() && unit.voice_candidates.empty()))
        return;
    queue_voices(b, unit.kind_id, unit_voice_situations(unit), offset);
}

// A unit pushed along speaks at its own moment of the push.
void queue_pileup_voices(builder_t& b, const pileup_t& unit)
{
    if (!speaks(unit))
        return;
    std::vector<int32_t> list = pileup_voice_situations(unit);
    // The start of the push is passed as the offset, so it moves situations 12 and 13 when their
    // flag is set; the remaining ones keep the common times.
    if (!list.empty())
        queue_voices(b, unit.kind_id, std::move(list), unit.start);
}

// ---- defeats

std::wstring unit_line(uint32_t text_id, uint32_t name_id, const wchar_t* colour)
{
    data::battle_message_t message = data::expand_text_tags(text_id, 0);
    data::replace_unit_tag(message, name_id, colour);
    return message.text;
}

// Bit 1 of byte 0x46 overrides the cause. Otherwise cause 2 names both units, a larger cause such
// as 3 takes text 111, and a smaller one such as 1 takes text 112.
std::wstring defeat_log_text(const defeat_entry& entry, const action_t& action)
{
    const wchar_t* orange = L"[ff8000]";
    if (kind_bit(entry.kind_record, 0x46, 1))
        return unit_line(146, entry.kind_id, orange);
    if (entry.cause == 2) {
        // The line names two units with one tag: the first "<unit>" is the fallen unit, every
        // later one the unit that defeated it.
        data::battle_message_t message = data::expand_text_tags(249, 0);
        const uint32_t defeater = entry.defeater ? entry.defeater->kind_id : action.user.kind_id;
        const std::wstring tag = L"<unit>";
        const size_t first = message.text.find(tag);
        if (first == std::wstring::npos)
            return message.text;
        // The cut falls right after the first tag, so each replacement sees only its own half. For
        // "<unit> by <unit>" the halves are "<unit>" and " by <unit>". A text without the tag has
        // already been returned unchanged.
        data::battle_message_t fallen{message.text.substr(0, first + tag.size()), 0};
        data::battle_message_t rest{message.text.substr(first + tag.size()), 0};
        data::replace_unit_tag(fallen, entry.kind_id, orange);
        data::replace_unit_tag(rest, defeater, orange);
        return fallen.text + rest.text;
    }
    return unit_line(entry.cause > 2 ? 111 : 112, entry.kind_id, orange);
}

// Works in two passes, player types first and everything else after. Log lines are chained on n1
// at t6, or on n2 at t8 for late entries, and the player motions on n3, which starts on track A at
// the latest of t3, t6 and t8. Moving a chain forward with each push keeps its entries in the
// order of the defeat list.
void present_defeats(builder_t& b)
{
    const action_t& a = b.action;
    const timing_t& t = b.timing;
    node_ptr n1 = b.at_b(t.t6);
    node_ptr n2 = b.at_b(t.t8);
    node_ptr n3 = b.at_a(std::max({t.t3, t.t6, t.t8}));
    auto log_line = [&](const defeat_entry& e, const std::wstring& text) {
        node_ptr& chain = e.late ? n2 : n1;
        chain = chain->push(b.facade.log(a.serial, make_shared_wstring(text)));
    };
    bool marker = false;
    for (const defeat_entry& e : a.defeats) {
        if (!unit::is_player_type(e.flags))
            continue;
        auto token = Interface::make_token();
        log_line(e, unit_line(110, e.kind_id, L"[80ffff]"));
        n3 = n3->push(b.facade.play_state_motion(UNIT_ID(e.unit), 7, token, nullptr, false))
                 ->push(Interface::make_keep_with_actor_command(&b.view, UNIT_ID(e.unit), token));
    }
    for (const defeat_entry& e : a.defeats) {
        if (unit::is_player_type(e.flags))
            continue;
        if (e.mode == 1 && ((e.flags >> 8) & 0xFF) != 0)
            marker = true;
        auto token = Interface::make_token();
        node_ptr start = n1;
        bool no_motion = false;
        if (e.outcome == 0) {
            // INT32_MIN suppresses both the motion and the log line. Bit 6 of byte 0x45 suppresses
            // the line alone.
            if (e.mode == INT32_MIN)
                no_motion = true;
            else if (!kind_bit(e.kind_record, 0x45, 6))
                log_line(e, (e.flags & 0xFF) ? unit_line(110, e.kind_id, L"[80ffff]") : defeat_log_text(e, a));
            if (e.kind_id == 0x3f3) {
                const data::battle_text_entry_t* sound = data::get_battle_text(0, 322);
                const float volume = float(tuning::defeat_sound_volume());
                // The text reaches the sound only as a sound name.
                const char* name = sound ? reinterpret_cast<const char*>(sound->text().c_str()) : nullptr;
                if (name && *name) {
                    // Hung beside the chain: n1 is not moved on, so neither the sound nor the
                    // effect 0.1 after it delays the defeat that follows.
                    node_ptr end = n1->push(b.facade.play_se(basic_string_t<char>(name), volume));
                    if (e.target)
                        end->push(b.view.wait_time(0.1))
                            ->push(b.facade.play_singly_effect(45, &e.target->rect_before, UNIT_ID(e.unit), nullptr));
                }
            }
            // Taken again because log_line may have moved n1; the defeat then starts behind its
            // own line. A late entry's line goes to n2 and leaves this start alone.
            start = n1;
        } else {
            start = b.at_a(t.t6);
        }
        node_ptr out;
        const bool wait_motion = kind_bit(e.kind_record, 0x46, 2) && e.outcome == 0;
        present_defeat(out, b.facade, start, UNIT_ID(e.unit), e.kind_id, e.rect, (e.flags & 0xFF) != 0,
                       (e.flags >> 10) & 1, no_motion, token, e.outcome, wait_motion, kind_bit(e.kind_record, 0x45, 5));
    }
    // One line for the whole action, however many defeats set the marker. The player's unit must
    // pass the same voice conditions as in speaks.
    if (marker && a.user.is_player() && kind_bit(a.user.kind_record, 0x46, 5) && !a.user.carries_passive)
        b.at_b(t.t8)->push(
            b.facade.speak_lines(std::vector<Interface::voice_line_t>{{int32_t(a.user.kind_id), 0, 2}}, {}));
}

// ---- closing

void closing(builder_t& b, bool has_name)
{
    // Runs last, since it fixes what the next orders wait for. Every hold taken here is a token: a
    // command receives it early on, and a callback at a later time gives it back.
    const action_t& a = b.action;
    const timing_t& t = b.timing;
    if (b.context.pending)
        b.context.flush_pending(b.at_b(t.t8));
    // The skip input waits for the action's closing unless the player lets the battle skip.
    const auto& skip_enabled = Interface::view_services().skip_enabled;
    if (!(skip_enabled && skip_enabled()) && !(a.block_flags & no_skip_stack)) {
        // The token is moved into the callback, so this function keeps no reference of its own. It
        // is held until 0.2 after the later of t2 and t8: with t2 = 1.0 and t8 = 1.5 that is 1.7.
        auto w = Interface::make_token();
        b.on_b()->push(b.facade.stack_on_core(w));
        b.at_b(std::max(t.t2, t.t8) + 0.2)->push(b.view.callback(std::shared_ptr<void>(std::move(w))));
    } else {
        b.on_b()->push(b.view.stack_on_core_unless(true, b.token));
    }
    // The first stopper: the units' waits and the end of the action.
    auto first = std::make_shared<driver::stopper_t>();
    first->awaited.push_back(b.on_a()->push(b.facade.unit_wait(b.actor(), b.token)));
    for (const unit_t* target : b.targets)
        first->awaited.push_back(b.on_a()->push(b.facade.unit_wait(UNIT_ID(target->unit), b.token)));
    node_ptr end = b.at_a(t.t8)->push(b.view.callback(std::shared_ptr<void>(b.token)));
    first->awaited.push_back(end);
    // The context shares ownership of the stopper, so the multi-hit waits appended further down
    // still count although it is already stored here.
    b.context.lead_node = first;
    if ((a.user.flags & 0xFF) != 0 && has_name) {
        auto second = std::make_shared<driver::stopper_t>();
        // A warp lets the second stopper go almost at once, others after at least 0.4: with t7 =
        // 1.0 and t8 = 1.2 the times are 1.005 and 1.4. The callback is empty because its node
        // serves only as something to wait for.
        const double at = a.warp ? t.t7 + 0.005 : std::max(t.t8, t.t7 + 0.4);
        second->awaited.push_back(b.at_a(at)->push(b.view.callback(std::function<void()>{})));
        b.context.second_lead_node = second;
    }
    if (a.block_flags & reset_hud_13)
        for (const unit_t* m : a.multi_hit_targets)
            if (m->is_player()) {
                end->push(b.view.clear_radar_switch(13));
                break;
            }
    // Needed when t2 lies beyond the normal end at t8. The units hit more than once are then held
    // by a second token until t2, and the first stopper awaits that as well.
    if (!a.multi_hit_targets.empty() && t.t2 > t.t8) {
        auto h = Interface::make_token();
        for (const unit_t* m : a.multi_hit_targets)
            first->awaited.push_back(b.on_a()->push(b.facade.unit_wait(UNIT_ID(m->unit), h)));
        first->awaited.push_back(b.at_a(t.t2)->push(b.view.callback(std::shared_ptr<void>(std::move(h)))));
    }
    if (a.extra_wait > 0.0) {
        auto x = Interface::make_token();
        b.on_a()->push(b.facade.odd(x));
        b.at_b(t.t8 + a.extra_wait)->push(b.view.callback(std::shared_ptr<void>(std::move(x))));
    }
    // A warp holds the unit sequences until shortly before the finish.
    if (a.warp) {
        auto y = Interface::make_token();
        // The watch gets a weak reference and so doesn't keep the token alive itself; the callback
        // below receives the strong one. With t2 = 1.0 and t8 = 2.0 the hold ends at 1.5, and with
        // t8 = 1.2 at 1.1, since it must last 0.1 past t2.
        b.facade.get_unit_sequences()->push(b.view.wait_watch(std::weak_ptr<void>(y)));
        b.at_b(std::max(t.t2 + 0.1, t.t8 - 0.5))->push(b.view.callback(std::shared_ptr<void>(std::move(y))));
    }
}

// Adapts the builder to the body table. The returned start node is not needed here, as
// begin_action has already been given this action.
void run_action(action_t& action, execute_context_t& context)
{
    build_action_sequence(action, context);
}

} // namespace

// Each wait is counted from the start of track A, not from the node before it. Nodes are cached by
// their exact time, so commands placed at the same anchor share one wait; two doubles that differ
// in the last bit get separate nodes. second_start must be set first.
node_ptr node_at_a(timeline_t& line, double time)
{
    auto found = line.second.find(time);
    if (found != line.second.end())
        return found->second;
    auto pushed = line.second_start->push(line.facade->view->wait_time(time));
    line.second.emplace(time, pushed);
    return pushed;
}

// Returned by reference so that a caller can install an observer. While none is set,
// build_action_sequence skips the call; otherwise it reports the timing before anything is placed
// by it.
timing_observer_t& timing_observer()
{
    static timing_observer_t observer;
    return observer;
}

// One count for the whole program, returned by reference so that fill_timing can advance it and
// step over zero. The first serial handed out is 1.
uint32_t& presentation_counter()
{
    static uint32_t counter = 0;
    return counter;
}

// Holds the number the next warp will get. Two warps, another action and a third warp receive 0,
// 1, none and 0.
int32_t& warp_counter()
{
    static int32_t counter = 0;
    return counter;
}

// Builds the warp object on the first call and keeps it in the record, so later callers share the
// same one. The sequence number is copied at that moment, which is why open_tracks has to assign
// it before anyone calls this.
std::shared_ptr<Interface::warp_t> played_warp(const action_t& action)
{
    if (!action.warp)
        return nullptr;
    const warp_record_t& w = *action.warp;
    if (!w.played) {
        auto description = std::make_shared<Interface::warp_description_t>();
        description->word = w.sequence;
        description->origin[0] = w.from.x;
        description->origin[1] = w.from.y;
        description->origin_facing = w.from_facing;
        description->destination[0] = w.to.x;
        description->destination[1] = w.to.y;
        description->destination_facing = w.to_facing;
        auto played = std::make_shared<Interface::warp_t>();
        played->unit = UNIT_ID(w.unit);
        played->description = std::move(description);
        played->return_at_end = true;
        w.played = std::move(played);
    }
    return w.played;
}

// Symmetrical around direction 0: the height falls from 5 by one for each step away, so 1 and 7
// share 4 and direction 4 is lowest at 1. A value outside 0 to 7 gets the middle height, 3.
float miss_mark_height(int32_t direction)
{
    switch (direction) {
    case 0: return 5.0f;
    case 1:
    case 7: return 4.0f;
    case 2:
    case 6: return 3.0f;
    case 3:
    case 5: return 2.0f;
    case 4: return 1.0f;
    default: return 3.0f;
    }
}

namespace {

// Sorted, unique, with the exclusions 33 over 34, 15 over 16 and 17, 16 over 17.
std::vector<int32_t> settled_voices(std::vector<int32_t> list)
{
    // Both unique and the binary search rely on this order, and drop keeps it intact. The list 17,
    // 15, 16, 33, 34, 15 settles to 15, 33.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    auto has = [&](int32_t s) { return std::binary_search(list.begin(), list.end(), s); };
    auto drop = [&](int32_t s) { list.erase(std::remove(list.begin(), list.end(), s), list.end()); };
    if (has(33))
        drop(34);
    if (has(15))
        drop(16);
    if (has(15))
        drop(17);
    if (has(16))
        drop(17);
    return list;
}

} // namespace

// Takes all fixed situations plus one random candidate. It works on copies, so the unit is
// unchanged and a second call would draw again and might pick another line; call it once per unit
// and action.
std::vector<int32_t> unit_voice_situations(const unit_t& unit)
{
    std::vector<int32_t> list = unit.voice_situations;
    std::vector<int32_t> candidates = unit.voice_candidates;
    // Sorting and removing duplicates gives each distinct candidate one slot in the pick and
    // brings a zero entry to the front, where it is dropped. Candidates 7, 0, 7, 9 become 7, 9,
    // and a draw of 13 then takes index 1, which is 9.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    if (!candidates.empty() && candidates.front() == 0)
        candidates.erase(candidates.begin());
    // No candidate left: no pick (and no draw).
    if (!candidates.empty())
        list.push_back(candidates[xorshift128_next() % uint32_t(candidates.size())]);
    return settled_voices(std::move(list));
}

// Zero words mean no line and are left out. Nothing is drawn at random here, so the result is the
// same on each call.
std::vector<int32_t> pileup_voice_situations(const pileup_t& unit)
{
    std::vector<int32_t> list;
    for (const int32_t situation : {unit.words[1], unit.words[2]})
        if (situation != 0)
            list.push_back(situation);
    return settled_voices(std::move(list));
}

// Runs while the timing is still being filled, before any part is emitted. The header is applied
// after the parts, and also for a motion without a prepare step. emit_motion resolves the times
// again, so the emitted commands follow the final values.
void prepare_motion(const motion_t& motion, execute_context_t& context, const action_t& action, timing_t& timing)
{
    if (motion.has_prepare)
        for (const part_map* map : chosen_part_maps(motion, action))
            for (const auto& [group, times] : *map)
                for (const auto& [time, parts] : times) {
                    const double at = resolve_time(timing, group, time);
                    for (const auto& part : parts)
                        part->prepare(context, action, at, timing);
                }
    apply_motion_header(motion, action, timing);
}

// Walks each chosen map in its order and hands the parts a pair of cursors, one for each track.
// Parts that resolve to the same time in succession get the same cursors object, and a new time
// fetches fresh nodes.
void emit_motion(const motion_t& motion, timeline_t& line, execute_context_t& context, const action_t& action,
                 timing_t& timing, bool secondary)
{
    for (const part_map* map : chosen_part_maps(motion, action)) {
        double previous = 0.0;
        track_cursors cursors{line.second_start, line.first_start};
        for (const auto& [group, times] : *map)
            for (const auto& [time, parts] : times) {
                if (parts.empty())
                    continue;
                const double at = resolve_time(timing, group, time);
                if (at != previous) {
                    previous = at;
                    // A time of zero or less uses the bare track starts and needs no wait node.
                    cursors = at > 0.0 ? track_cursors{node_at_a(line, at), line.node_at(at)}
                                       : track_cursors{line.second_start, line.first_start};
                }
                for (const auto& part : parts)
                    part->emit(cursors, context, action, at, timing, motion, secondary);
            }
    }
}

namespace {

// 1-4. The warp number, the tracks and the target lists.
void open_tracks(builder_t& b, action_t& action, execute_context_t& context)
{
    // 1. Warp number: warp actions in a row are counted; any other action starts the count again.
    if (action.warp)
        action.warp->sequence = warp_counter()++;
    else
        warp_counter() = 0;
    // 2. Tracks.
    std::vector<unit_id_t> target_ids;
    for (const unit_t* t : b.targets)
        target_ids.push_back(t->unit);
    // Only kinds with bit 6 of byte 0x45 pass their value_a as the group; the others use 0.
    const int32_t group = kind_bit(action.user.kind_record, 0x45, 6) ? action.user.value_a : 0;
    b.origin_a = context.begin_action(action.user.unit, target_ids, group, action.warp != nullptr);
    b.line.second_start = b.origin_a;
    // Track B is joined onto the node just opened for track A, so begin_action has to come first.
    b.line.first_start = b.line.join_shared(b.origin_a);
    // 3. Target lists.
    action.multi_hit_targets.clear();
    action.other_hit_targets.clear();
    for (const unit_t* t : b.targets) {
        // A unit lands in one list at most: two or more hits win over second_hits. An excluded
        // unit can't be multi-hit, yet it still enters the other list if second_hits is set.
        if (!t->excluded && t->hits >= 2)
            action.multi_hit_targets.push_back(t);
        else if (t->second_hits != 0)
            action.other_hit_targets.push_back(t);
    }
    // 4. Defeats.
    action.defeats = collect_defeats(action);
}

// Where the camera returns to after the action: the player's rectangle.
struct return_view_t {
    grid_rect_t rect;
    uint32_t unit;
};

// 6. The return view.
return_view_t return_view_of(const action_t& action)
{
    // The action's stored player place is only the default. A player who acts wins outright;
    // otherwise a player among the subjects replaces it, and one among the targets replaces that.
    // The rectangles are those after the action, so the camera returns to where the player will
    // stand.
    return_view_t v{action.player_rect, action.player_id};
    if (action.user.is_player())
        return {action.user.rect_after, action.user.unit};
    for (const auto& [id, s] : action.subjects)
        if (s && s->is_player())
            v = {s->rect_after, s->unit};
    for (const auto& t : action.targets)
        if (t.is_player())
            v = {t.rect_after, t.unit};
    return v;
}

// 7. Actor state.
void actor_state_step(builder_t& b, action_t& action)
{
    if (action.user.dead)
        b.on_b()->push(Interface::make_fade_command(&b.view, b.actor(), b.token, Interface::timing_t{false},
                                                    Interface::timing_t{false}, 0, 0.0));
    if (action.user.conditions_changed) {
        // Cleared as the command is queued, so the same change is not sent again by a later build.
        action.user.conditions_changed = false;
        b.on_b()->push(b.facade.set_conditions(b.actor(), action.user.condition_ids, auras_of(action.user.auras)));
    }
}

// 14. Area effect.
void area_effect_step(builder_t& b, action_t& action, const timing_t& t)
{
    if (action.area_units.empty())
        return;
    // The two lists run in parallel: entry i of the areas belongs to entry i of the units.
    std::vector<UNIT_ID> units;
    std::vector<grid_rect_t> areas;
    for (const auto& [unit, r] : action.area_units) {
        units.push_back(UNIT_ID(unit));
        areas.push_back({std::get<0>(r), std::get<1>(r), std::get<2>(r), std::get<3>(r)});
    }
    b.at_b(t.t1)
        ->push(Interface::make_singly_effect_command(&b.view, 80, &action.user.rect_before, uint32_t(units.size()),
                                                     units.data(), 1, areas.data(), 1, {}))
        ->push(b.facade.play_se(basic_string_t<char>("ef228"), 1.0f));
}

// 16. Actor motion.
void actor_motion_step(builder_t& b, const action_t& action, const timing_t& t, const shared_u8string& name,
                       int32_t kind)
{
    // With a delay, the lead motion starts at once if it has a name, and the main one follows
    // after main_start. The last argument is the hold, or t8 without a delay; a stepped timing
    // passes 0 in both cases.
    const bool several = action.hit_count >= 2;
    if (t.delay) {
        if (!t.delay->lead_name.empty())
            b.on_a()->push(b.facade.play_motion(b.actor(), t.delay->lead_name, false, nullptr, t.delay->lead_kind,
                                                false, t.delay->main_start));
        b.on_a()
            ->push(b.view.wait_time(t.delay->main_start))
            ->push(b.facade.play_motion(b.actor(), name, several, nullptr, kind, false,
                                        t.stepped ? 0.0 : t.delay->hold));
    } else {
        b.on_a()->push(b.facade.play_motion(b.actor(), name, several, nullptr, kind, false, t.stepped ? 0.0 : t.t8));
    }
}

// 19. Opening voice. 20. Voices.
void voices_step(builder_t& b, action_t& action, const timing_t& t, bool travels)
{
    // fill_timing sets t5 to the unshifted start for a travel, so this line is spoken on departure
    // and not at the strike.
    if (!action.user.carries_passive && (travels || action.motion_id == first_motion))
        b.at_b(t.t5)->push(b.facade.speak(int32_t(action.user.kind_id), 5, {}));
    for (const part_target_t& target : part_targets(action)) {
        queue_unit_voices(b, *target.unit, 0.0);
        // The pushed units form a linked chain, each owning the next, and the walk ends at the
        // first null.
        if (target.subject)
            for (const pileup_t* p = target.subject->pileup.get(); p; p = p->pileup.get())
                queue_pileup_voices(b, *p);
    }
    queue_unit_voices(b, action.user, 0.0);
}

// 22. Reactions. 23. Miss line.
void reactions_step(builder_t& b, action_t& action, const timing_t& t)
{
    int shown = 0;
    int not_shown = 0;
    // The conditional picks which counter to raise, so present_hit runs exactly once per target.
    // The actor's own call below is left out of both counts.
    for (unit_t* target : b.targets)
        (present_hit(*target, b.facade, b.line, t, action) ? shown : not_shown)++;
    present_hit(action.user, b.facade, b.line, t, action);
    // Spoken once, and only if no target's hit was shown: with two targets and one shown, nothing
    // is said. At least one target must also have fewer than two hits and not be excluded.
    if (not_shown > 0 && shown == 0 && kind_bit(action.user.kind_record, 0x46, 5) && !action.user.carries_passive) {
        for (const unit_t* target : b.targets)
            if (target->hits < 2 && !target->excluded) {
                b.at_b(t.t3)->push(b.facade.speak_lines(
                    std::vector<Interface::voice_line_t>{{int32_t(action.user.kind_id), 0, 3}}, {}));
                break;
            }
    }
}

} // namespace

node_ptr build_action_sequence(action_t& action, execute_context_t& context)
{
    builder_t b(action, context);
    const uint32_t f = action.block_flags;
    open_tracks(b, action, context);
    // 5. Motion record.
    const bool special = action.motion_id == special_motion;
    const motion_t* motion = find_motion(int32_t(action.motion_id), int32_t(action.user.kind_id));
    const return_view_t back = return_view_of(action);
    actor_state_step(b, action);
    // 8. Opening camera.
    const bool block_counts = (action.user.flags & ((1u << 0) | (1u << 9))) != 0 || (f & camera_considered);
    opening_camera_step(b, block_counts, back.rect, back.unit);
    // 9. Warp hold: the actor warps out when its command runs and back once the pending token
    // is flushed.
    if (action.warp)
        context.defer_release(b.on_b(), action.user.unit, Interface::warp_producer(played_warp(action)));
    // 10. Turn.
    if (!special) {
        b.on_b()->push(b.facade.set_actor_direction(b.actor(), uint32_t(action.user.facing), !action.user.is_player(),
                                                    false));
        // The pause is for kinds with bit 3 of byte 0x46 that really turned; the others go on
        // while the direction is being set.
        if (action.user.turned && kind_bit(action.user.kind_record, 0x46, 3))
            b.line.advance(0.3);
    }
    // 11. Preparation effect.
    preparation_effect(b, motion);
    // 12. Motion choice: a travel plays its own motion record.
    const motion_t* travel_motion = nullptr;
    // Stays null when there is no travel or no record is found. Timing and voices then treat the
    // action as one without a travel, while the travel itself is still presented below. The
    // special motion takes precedence over the jump.
    if (action.travel)
        travel_motion = find_motion(int32_t(special                 ? special_motion
                                            : action.travel->jump ? jump_travel_motion
                                                                  : travel_motion_id),
                                    int32_t(action.user.kind_id));
    // The travel's name comes first, then the motion's, then the fixed fallback, so the timing and
    // the play command always have a name to work with.
    shared_u8string name = travel_motion && !travel_motion->name.empty() ? travel_motion->name
                           : motion && !motion->name.empty()             ? motion->name
                                                                         : make_shared_u8string("ATTACK0");
    const int32_t kind = motion && motion->motion_kind != -1 ? motion->motion_kind
                                                              : ((f & alternate_motion_kind) ? 4 : 3);
    // 13. Timing.
    fill_timing(b, motion, travel_motion, special, name);
    // A reference, not a copy: emit_motion receives the same record as changeable, so the steps
    // after the parts read whatever values it holds by then.
    const timing_t& t = b.timing;
    if (const auto& observer = timing_observer())
        observer(action, t);
    area_effect_step(b, action, t);
    // 15. Special sound.
    if (special)
        b.at_b(t.t5)->push(b.facade.play_se(basic_string_t<char>("ef014"), 1.0f));
    actor_motion_step(b, action, t, name, kind);
    // 17. Parts.
    if (plays_parts(motion, travel_motion, action))
        emit_motion(*motion, b.line, context, action, b.timing, travel_motion != nullptr);
    // 18. Hit camera.
    hit_camera_step(b, block_counts, back.rect, back.unit);
    voices_step(b, action, t, travel_motion != nullptr);
    // 21. The travel, what flies and the pop-ups.
    if (action.travel)
        present_travel(*action.travel, b.facade, b.line, t, action.serial);
    if (action.projectile)
        present_projectile(*action.projectile, b.facade, b.line, t, action.serial);
    if (action.popup_kinds)
        present_popups(*action.popup_kinds, b.facade, b.line, action.user.rect_before, (f & late_popups) != 0);
    reactions_step(b, action, t);
    // 24. Sub-orders.
    for (const auto& so : action.suborders)
        if (so)
            so->execute(b.facade, b.line, t);
    // 25. Defeats.
    if (!action.defeats.empty())
        present_defeats(b);
    // 26, 27. Closing of the shared track and the stoppers.
    closing(b, !name.empty());
    // The start of track A, from which track B was joined as well.
    return b.origin_a;
}

void add_action_bodies(body_table_t& table)
{
    table.run(&run_action);
}

} // namespace tovel::battle::act
