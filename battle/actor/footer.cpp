// Footers: what the text and gauge parts show, the gauge's animation and the footer operations of
// the actor.
#include "battle/actor/footer.h"

#include <algorithm>
#include <cmath>

#include "battle/actor/actor.h"
#include "battle/actor/decorations.h"
#include "engine/core/core.h"

namespace tovel::Interface {

// One list for the whole program, made on first use. The entries are weak, so being listed does
// not keep a hold alive.
std::vector<std::weak_ptr<void>>& gauge_hold_list()
{
    static std::vector<std::weak_ptr<void>> list;
    return list;
}

bool rolling_number_t::set(std::int32_t value, bool immediate)
{
    target = value;
    // NaN marks a number that was never shown. The default is 0.0, so a caller that wants the
    // first value to appear without rolling must store NaN beforehand.
    if (std::isnan(shown)) {
        shown = value;
        moving = false;
        return true;
    }
    if (immediate) {
        shown = value;
        // Left true although nothing remains to travel: the next step finds a distance of 0,
        // settles and clears it.
        moving = true;
        return true;
    }
    moving = double(value) != shown;
    return false;
}

bool rolling_number_t::step(double seconds)
{
    const double before = std::trunc(shown);
    const double d = double(target) - shown;
    if (moving && std::fabs(d) < 1.0) {
        shown = target;
        moving = false;
    } else if (d != 0.0) {
        // The speed falls as the distance shrinks, and the cap prevents overshooting. From 100 to
        // 84 the distance is 16 and 16^0.75 is 8: 0.1 seconds move it by 12 to 88, while 0.2
        // seconds would give 24 and are cut to 16.
        const double by = std::min(std::fabs(d), std::pow(std::fabs(d), 0.75) * seconds * 15.0);
        shown += d < 0.0 ? -by : by;
    }
    return std::trunc(shown) != before;
}

footer_icons_t footer_gauge_icons(std::int32_t kind, bool gold)
{
    // Kinds 6 and 7, and any kind not tested below, keep this pair. Frames span 1212 to 1216 and
    // bars 1222 to 1226, so the gold offset of five meets no plain icon: gold kind 9 gives 1221
    // and 1231.
    std::int32_t frame = 1214, bar = 1224;
    if (kind == 8) {
        frame = 1215;
        bar = 1225;
    } else if (kind >= 9 && kind <= 11) {
        frame = 1216;
        bar = 1226;
    } else if (kind == 12) {
        frame = 1213;
        bar = 1223;
    } else if (kind == 13) {
        frame = 1212;
        bar = 1222;
    }
    // The gold icons follow five ids later.
    return gold ? footer_icons_t{frame + 5, bar + 5} : footer_icons_t{frame, bar};
}

basic_string_t<wchar_t> footer_number_text(std::int32_t n)
{
    wchar_t digits[16];
    int at = 16;
    digits[--at] = 0;
    // Widened first: the smallest int has no positive twin.
    std::int64_t v = n;
    const bool negative = v < 0;
    if (negative)
        v = -v;
    do {
        // Digits are written from the end of the buffer backwards, and the loop runs at least once
        // so that 0 gives "0". The longest result, a minus sign, ten digits and the terminator,
        // takes 12 of the 16 places.
        digits[--at] = wchar_t(L'0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative)
        digits[--at] = L'-';
    return make_shared_wstring(digits + at);
}

footer_t::footer_t(core::core_t* core_, std::weak_ptr<actor_t> owner_, std::int32_t kind_)
    : owner(std::move(owner_)), kind(kind_), gauge_kind(kind_ >= 6 && kind_ <= 13),
      number_kind(kind_ >= 6 && kind_ <= 11), detection_gated(kind_ == 2), core(core_)
{
}

footer_t::~footer_t() = default;

void footer_t::set_text(const basic_string_t<wchar_t>& value, bool small, std::uint32_t colour)
{
    if (text && text->text == value && text->small == small && text->colour == colour)
        return;
    if (!text)
        text = std::make_unique<text_part_t>();
    text->text = value;
    text->small = small;
    text->colour = colour;
    text->dirty = true;
}

void footer_t::show_text(const basic_string_t<wchar_t>& value)
{
    // A number set later makes a new gauge, which starts at its value instead of rolling from the
    // old one.
    gauge.reset();
    set_text(value, false, 0xFFFFFFFFu);
}

void footer_t::set_number(const actorinf_t* record, std::int32_t mode, double value, double maximum)
{
    if (record && (record->flags & actor_flag_marker3))
        return;
    // A maximum below 1 or NaN counts as 1, so the division below never meets zero.
    const double m = maximum >= 1.0 ? maximum : 1.0;
    // NaN compares false everywhere: it counts as below 1.
    const double v = value >= 1.0 ? std::min(value, m) : 0.0;
    // Rounded down: 45.5 of 60 is 75.83 and gives 75.
    const auto percent = static_cast<std::int32_t>(std::trunc(v * 100.0 / m));
    const bool gold = mode == 1;
    if (gauge) {
        if (gauge->value.set(percent, false))
            gauge->dirty = true;
        if (gauge->gold != gold) {
            gauge->gold = gold;
            gauge->dirty = true;
        }
    } else {
        gauge = std::make_shared<hp_t>();
        gauge->value.shown = std::nan("");
        gauge->value.set(percent, true);
        gauge->gold = gold;
        // Without a core nothing here registers the gauge to be advanced, so it would stay at its
        // first percent.
        if (core)
            core->advance_nodes().push(std::shared_ptr<advancer::node_t>(gauge));
    }
    if (number_kind) {
        // v is either 0 or at least 1, so 0 is shown only for values below 1. The number changes
        // at once, while an existing gauge rolls to its new percent.
        const std::int32_t n = v < 1.0 ? 0 : std::max<std::int32_t>(1, static_cast<std::int32_t>(std::trunc(v)));
        set_text(footer_number_text(n), true, gold ? 0xFFFF952Bu : 0xFFFFFFFFu);
    }
}

bool footer_t::hp_t::advance(advancer::state_t& record)
{
    // While the record is not running the gauge stands still. It becomes dirty only when the whole
    // percent changes, so a step from 40.2 to 40.7 asks for no rebuild.
    if (record.running && value.step(record.advance_time))
        dirty = true;
    return true;
}

namespace {

footer_t& footer_of(actor_t& actor)
{
    // A footer's kind is fixed when it is made, so a changed marker kind replaces the whole
    // footer, with its text, gauge and waiting flag. The actor owns the footer and is held by it
    // weakly, which avoids an ownership cycle.
    if (!actor.footer || actor.footer->kind != actor.marker.kind)
        actor.footer = std::make_shared<footer_t>(actor.view ? actor.view->core : nullptr, actor.weak_from_this(),
                                                  actor.marker.kind);
    return *actor.footer;
}

} // namespace

void actor_t::set_footer_text(const basic_string_t<wchar_t>& value)
{
    footer_of(*this).show_text(value);
}

void actor_t::set_footer_number(std::int32_t mode, double value, double maximum)
{
    footer_of(*this).set_number(record, mode, value, maximum);
}

void actor_t::set_footer_value(const basic_string_t<wchar_t>& text_value, std::int32_t mode, double value,
                               double maximum)
{
    // Records with this flag show the text and ignore the number; all others, and actors without a
    // record, do the reverse.
    if (record && (record->flags & actor_flag_marker3))
        set_footer_text(text_value);
    else
        set_footer_number(mode, value, maximum);
}

void implement_t::hold_gauge_footers(const std::weak_ptr<void>& token)
{
    if (token.expired())
        return;
    auto& list = gauge_hold_list();
    drop_expired_back(list);
    list.push_back(token);
    // Marks only footers that exist now and whose actor has marker kind 12 or 13; the gauges of
    // kinds 6 to 11 are not held back.
    for (auto& [unit, actor] : actors)
        if (actor && (actor->marker.kind == 12 || actor->marker.kind == 13) && actor->footer &&
            !actor->footer->waiting)
            actor->footer->waiting = true;
}

} // namespace tovel::Interface
