/*
 * Turns the recorded value changes of action targets into the number a pop-up shows, and prints
 * the snapshots to an order printer. Hits reach a target through add_hit, which folds them into
 * one shared hp_ex; shown_change later derives the number from that total. Each print override
 * opens its own object with begin, and the protected helpers only append fields to it, so a helper
 * must run after begin. Values go first and nested records follow as children.
 */
#include "battle/act/targets.h"

#include <algorithm>
#include <climits>

#include "data/numeric.h"

namespace tovel::battle::act {

namespace {

// A value as the pop-ups count it: NaN is 0, out-of-range values clamp, the rest truncate.
int64_t shown_int(double v)
{
    // Widening to 64 bits lets callers subtract and negate the result without overflow, even at
    // INT32_MIN.
    return data::saturate_to_int32(v);
}

int32_t clamp32(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

} // namespace

// The sign of the accumulated change picks the case, so damage and healing on one target are
// judged by their sum. A zero or NaN change falls through to the plain difference.
int32_t hp_ex::shown_change() const
{
    const int64_t b = shown_int(before), a = shown_int(after), m = shown_int(maximum), d = shown_int(change);
    if (change < 0.0) {
        // Tested on the truncated value, so 0.4 left counts as emptied.
        if (!full && a > 0)
            return clamp32(a - b);
        // Overkill stays visible: 30 before with a change of -50 gives min(-50, -30) = -50, while
        // a change of -10 flagged full gives -30.
        return clamp32(std::min(d, -b));
    }
    if (change > 0.0) {
        if (!full && m > a)
            return clamp32(a - b);
        // From 80 of 100, a heal of 50 shows max(50, 20) = 50, not the 20 gained.
        return clamp32(std::max(d, m - b));
    }
    return clamp32(a - b);
}

void hp_ex::print(order_printer_t& p) const
{
    p.begin("hp_ex")("before", before)("after", after)("maximum", maximum)("change", change)("full", full)("kind", kind);
    p("shown", shown_change());
}

void detail::pre_unit_t::print_pre_unit(order_printer_t& p) const
{
    p("unit", unit)("kind_id", kind_id)("flags", flags)("carries_passive", carries_passive);
    p("controller_flag", controller_flag)("own_flag", own_flag)("unlinked", unlinked);
}

void displacement_t::print(order_printer_t& p) const
{
    p.begin("displacement")("unit", unit)("flags", flags)("rect_before", rect_before)("rect_after", rect_after);
    p("direction", direction)("footer_number", footer_number)("start_offset", start_offset);
    p("shown", values.shown_change());
}

void pre_unit_t::print_rects(order_printer_t& p) const
{
    print_pre_unit(p);
    p("rect_before", rect_before)("rect_after", rect_after)("extra_ids", extra_ids)("words", words);
    if (!moved_units.empty())
        p("moved_units", moved_units);
}

void pre_unit_t::print(order_printer_t& p) const
{
    p.begin("pre_unit_t");
    print_rects(p);
}

void unit_t::print_unit_part(order_printer_t& p) const
{
    print_rects(p);
    p("word_a", word_a)("word_b", word_b)("unset_value", unset_value)("word_c", word_c)("second_amount", second_amount);
    p("flag", flag);
    p("hit_state", hit_state)("shown_unaffected", shown_unaffected)("facing", facing)("doa", doa)("dead_reason", dead_reason);
    p("defeat_value", defeat_value)("reflected", reflected)("condition_triggers", condition_triggers);
    p("trigger_types", trigger_types);
    if (kill)
        p("kill", kill);
}

void unit_t::print(order_printer_t& p) const
{
    p.begin("unit_t");
    print_unit_part(p);
    p.child("hp", hp.get());
}

void user_t::print(order_printer_t& p) const
{
    p.begin("user_t");
    print_unit_part(p);
    p("value_a", value_a)("value_b", value_b);
    p.child("hp", hp.get());
}

void pre_subject_t::print_subject_part(order_printer_t& p) const
{
    p("index", index)("flag_a", flag_a)("flag_b", flag_b);
}

void pre_subject_t::print_subject_children(order_printer_t& p) const
{
    p.child("displacement", displacement.get());
    // Walks the chain here because pileup_t::print does not print its own successor; each link
    // appears once, as a sibling. The chain must end in null.
    for (const pileup_t* e = pileup.get(); e; e = e->pileup.get())
        p.child("pileup", e);
}

void subject_t::print(order_printer_t& p) const
{
    p.begin("subject_t");
    print_unit_part(p);
    p("no_mark", no_mark)("count", count)("voice_kind", voice_kind)("word", word)("voice_flag", voice_flag);
    if (panel)
        for (const panel_entry_t& e : *panel)
            p("panel", std::vector<int32_t>{e.first, e.current, e.maximum, e.fourth});
    if (capture_outcome != 0)
        p("capture_outcome", capture_outcome)("recaptured", recaptured);
    if (withdrawal != 0)
        p("withdrawal", withdrawal);
    // Every field before the first child line, so the object stays on one line.
    print_subject_part(p);
    p.child("hp", hp.get());
    print_subject_children(p);
}

void pileup_t::print(order_printer_t& p) const
{
    p.begin("pileup_t");
    print_rects(p);
    p("index", index);
    p.child("displacement", displacement.get());
    p.child("crash", crash.get());
}

void add_hit(unit_t& target, double amount, int32_t kind, double before, double after, double maximum)
{
    if (!target.hp) {
        target.hp = std::make_shared<hp_ex>(before, after, maximum, amount, false, kind);
        return;
    }
    // Copies of the target share this record, so they see later hits too. Hits of -10 and -15 from
    // 50 leave before 50, after 25 and change -25.
    hp_ex& r = *target.hp;
    if (std::isnan(r.before))
        r.before = before;
    r.after = after;
    r.maximum = maximum;
    r.kind = kind;
    r.change += amount;
}

} // namespace tovel::battle::act
