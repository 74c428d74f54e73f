// A target's reaction on track B: its value display (HP panel, footer, pop-ups), the results of
// units pushed along or crashed into, the MP, satiety and DP panels, the miss mark and the miss voice.
#include "battle_view/act/action_sequence.h"

#include <algorithm>
#include <cmath>

#include "battle_view/act/bodies.h"
#include "battle_view/hud/view_services.h"
#include "data/info_rules.h"

namespace tovel::battle::act {

using Interface::interface_t;
using Interface::timeline_t;
using Interface::UNIT_ID;

// Chains the HP panel, the footer number and up to two pop-ups one after another and returns the
// last node, so the caller can continue from there or leave the chain as a side branch. Null
// values skip the panels and the first pop-up.
node_ptr queue_value_display(interface_t& facade, const node_ptr& node, uint32_t unit, uint32_t flags,
                             const grid_rect_t& first, const grid_rect_t& second, const hp_ex* values, bool shown,
                             double second_amount)
{
    node_ptr last = node;
    int32_t change = 0;
    if (values) {
        if (unit::is_player_type(flags))
            last = last->push(facade.set_pc_hp(values->after, values->maximum, false));
        else if (flags & 2)
            last = last->push(facade.set_valet_hp(UNIT_ID(unit), values->after, values->maximum, false));
        last = last->push(
            facade.set_footer_number(UNIT_ID(unit), values->after, values->maximum, 0));
        change = values->shown_change();
    }
    double remaining = double(change);
    bool show = values != nullptr;
    // The second amount is split off the total. A change of 30 with a second amount of 12 pops 18,
    // then 12 after 0.4 seconds; with a second amount of 30 the rest is under 0.5, so only the
    // second pop-up appears.
    if (second_amount > 0.0) {
        remaining -= second_amount;
        if (std::fabs(remaining) < 0.5)
            show = false;
    }
    if (show)
        last = last->push(facade.pop_number_between(first, second, UNIT_ID(unit), remaining, shown));
    if (second_amount > 0.0) {
        last = last->push(facade.view->wait_time(0.4));
        last = last->push(facade.pop_number_between(first, second, UNIT_ID(unit), second_amount, false));
    }
    return last;
}

namespace {

double lead_time(const timing_t& t, uint32_t flags)
{
    // The flags are tested from the longest lead down, so the longest wins if several are set. A
    // span of 0.8 gives 0.8, 0.4 or 0.2, and no flag gives 0.
    const double span = t.t6 - t.t0;
    if (flags & lead_full)
        return span;
    if (flags & lead_half)
        return span * 0.5;
    if (flags & lead_quarter)
        return span * 0.25;
    return 0.0;
}

bool present_result(const unit_t& target, interface_t& facade, node_ptr& node, const action_t& action)
{
    // With neither an HP change nor a second amount nothing is queued, and false lets present_hit
    // consider a miss.
    if (!target.hp && !(target.second_amount > 0.0))
        return false;
    const pre_unit_t& at = action.show_at_user ? static_cast<const pre_unit_t&>(action.user) : target;
    const grid_rect_t& rect = (action.block_flags & result_at_before) ? at.rect_before : at.rect_after;
    // The action's own record says whether its effect is offensive: a change of 0 from it pops
    // with a loss's number effect, from any other action with a gain's.
    node = queue_value_display(facade, node, target.unit, target.flags, rect, rect, target.hp.get(),
                               data::entry_kind_check(action.record),
                               target.second_amount);
    // Moves the caller's node on, so panels pushed later wait until the number has had its time.
    node = node->push(facade.view->wait_time(0.4));
    return true;
}

void present_displacement(interface_t& facade, node_ptr& node, const displacement_t& d, uint32_t subject,
                          const grid_rect_t& rect, double lead)
{
    // The node sits lead seconds before t6, so adding lead makes the display start at t6 plus the
    // unit's own offset.
    double delay = d.start_offset + lead;
    // The subject's own display comes slightly later and never without a wait: an offset of 0
    // gives 0.05, and -0.04 gives 1/60 instead of 0.01.
    if (d.unit == subject)
        delay = std::max(1.0 / 60.0, delay + 0.05);
    node_ptr start = delay > 0.0 ? node->push(facade.view->wait_time(delay)) : node;
    // The result is dropped and node stays where it was, so these displays run beside the main
    // chain without delaying it.
    queue_value_display(facade, start, d.unit, d.flags, d.rect_after, rect, &d.values, true, 0.0);
}

bool present_subject_result(subject_t& s, interface_t& facade, node_ptr& node, const action_t& action, double lead)
{
    // The target's own push gets no lead added, so it starts from the early node, unlike the
    // pile-up below.
    if (s.displacement)
        present_displacement(facade, node, *s.displacement, s.unit, s.displacement->rect_after, 0.0);
    for (const pileup_t* p = s.pileup.get(); p; p = p->pileup.get()) {
        if (p->displacement) {
            grid_rect_t at = p->displacement->rect_after;
            if (at == p->displacement->rect_before) {
                // Blocked: one step back against its direction.
                static const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
                static const int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
                // The mask keeps the index within the tables. Direction 2 gives a step of (1, 0),
                // so the rectangle moves one cell towards lower x and the pop-up gets two distinct
                // places.
                const int d = p->displacement->direction & 7;
                at.x0 -= dx[d];
                at.x1 -= dx[d];
                at.y0 -= dy[d];
                at.y1 -= dy[d];
            }
            present_displacement(facade, node, *p->displacement, s.unit, at, lead);
        }
        if (p->crash)
            present_displacement(facade, node, *p->crash, s.unit, p->crash->rect_after, lead);
    }
    // Only the target's own result decides the return value; pushes and crashes shown above do not
    // stop it from counting as a miss.
    return present_result(s, facade, node, action);
}

} // namespace

// Returns false only when the target has nothing to show or was missed. A target that is not a
// subject_t gets its own result alone, with no panels, mark or voice.
bool present_hit(unit_t& target, interface_t& facade, timeline_t& line, const timing_t& timing, const action_t& action)
{
    const double lead = lead_time(timing, action.block_flags);
    node_ptr node = line.node_at(timing.t6 - lead);
    auto* subject = dynamic_cast<subject_t*>(&target);
    if (!subject)
        return present_result(target, facade, node, action);
    // The results are queued first, whatever count is. A count above 1 rules a miss out even when
    // no result was shown.
    bool miss = !present_subject_result(*subject, facade, node, action, lead) && subject->count <= 1;
    if (subject->panel) {
        const auto& entries = *subject->panel;
        // INT32_MIN in first marks an entry as unused. A used entry cancels the miss for any unit,
        // although only the player's panel is updated.
        if (entries[0].first != INT32_MIN) {
            // The panel receives miss as it stands before this entry clears it.
            if (subject->is_player())
                node->push(facade.view->set_mp(entries[0].current, entries[0].maximum, miss));
            miss = false;
        }
        // The satiety entry: only the player's unit has a TP panel; a change of it is no miss.
        if (entries[1].first != INT32_MIN) {
            if (subject->is_player())
                node->push(facade.set_tp(UNIT_ID(subject->unit), entries[1].current, entries[1].maximum, false));
            miss = false;
        }
        if (entries[2].first != INT32_MIN) {
            if (subject->is_player())
                node->push(facade.view->update_dp_values(entries[2].current, false));
            return true;
        }
    }
    if (!miss)
        return true;
    if (!subject->no_mark)
        node->push(facade.pop_subject(subject->rect_after, UNIT_ID(subject->unit), miss_mark_height(subject->facing)));
    // A target without a mark is silent too, unless the action always speaks.
    if (subject->no_mark && !action.always_speak)
        return false;
    // Sides are compared by whether the low byte of the flags is zero: 0x00 and 0x02 differ, while
    // 0x01 and 0x02 count as the same side.
    const bool sides_differ = ((action.user.flags & 0xFF) == 0) != ((subject->flags & 0xFF) == 0);
    // always_speak overrides the side test but not carries_passive.
    if ((sides_differ || action.always_speak) && !subject->carries_passive) {
        const int32_t group = subject->voice_flag ? 40 : 14;
        const int32_t kind = subject->voice_kind != 0 ? subject->voice_kind : int32_t(subject->kind_id);
        // The voice is placed at t1 through node_at_a, so neither the lead nor the waits queued
        // above shift it.
        node_at_a(line, timing.t1)
            ->push(facade.speak_lines(std::vector<Interface::voice_line_t>{{kind, group, group}}, {}));
    }
    return false;
}
} // namespace tovel::battle::act
