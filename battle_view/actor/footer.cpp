// Footers: what the text and gauge parts show, the gauge's animation and the footer operations of
// the actor.
#include "battle_view/actor/footer.h"

#include <algorithm>
#include <cmath>

#include "battle_view/actor/actor.h"
#include "battle_view/actor/decorations.h"
#include "battle_view/actor/overlay_place.h"
#include "battle_view/actor/side_services.h"
#include "engine/core/core.h"
#include "engine/core/rendered_camera.h"
#include "engine/node/containers.h"
#include "engine/node/draw_scope.h"
#include "puppet/puppet.h"
#include "ui/widget/font_text.h"
#include "ui/widget/image_box.h"

namespace tovel::Interface {

// Shows a text and a percent gauge under an actor. The actor's setters find or make the footer for
// its marker kind and store the new text or percent, marking the part dirty. Between draws the
// input node decides whether texts show and the gauge node rolls its number; draw() then rebuilds
// dirty parts, places them under the feet and draws them. The two hold lists are shared by all
// footers and contain weak tokens, so a hold ends when its owner lets the token die.
std::vector<std::weak_ptr<void>>& gauge_hold_list()
{
    static std::vector<std::weak_ptr<void>> list;
    return list;
}

std::vector<std::weak_ptr<void>>& footer_text_hold_list()
{
    static std::vector<std::weak_ptr<void>> list;
    return list;
}

void push_footer_text_hold(const std::weak_ptr<void>& token)
{
    auto& list = footer_text_hold_list();
    drop_expired_back(list);
    if (!token.expired())
        list.push_back(token);
}

namespace {

constexpr std::int32_t footer_order_key = 0x7FFF8001;
constexpr std::uint32_t detection_bit5 = 0x20;

// The footer input node of the core that asked last (one serves every footer of a core).
std::weak_ptr<footer_t::input_t>& remembered_input()
{
    static std::weak_ptr<footer_t::input_t> input;
    return input;
}

std::shared_ptr<footer_t::input_t> input_for(core::core_t* core)
{
    // Only the latest node is remembered, and weakly. A footer of another core replaces it here,
    // while earlier footers keep their own node through their shared pointer. Without a core the
    // node is made but pushed nowhere.
    auto input = remembered_input().lock();
    if (input && input->core == core)
        return input;
    input = std::make_shared<footer_t::input_t>();
    input->core = core;
    if (core)
        core->input_nodes().push(std::shared_ptr<inputter::node_t>(input));
    remembered_input() = input;
    return input;
}

// The vertical nudge of footer widgets on a back buffer larger than the logical screen.
float scale_nudge() { return float((screen_fit().scale - 1.0) * 3.25); }

} // namespace

// Footers that already exist keep the node they took in their constructor; only the lookup for
// later ones starts afresh.
void reset_footer_input() { remembered_input().reset(); }

bool footer_t::input_t::input(inputter::state_t&)
{
    const auto& setting = side_services().text_visible_setting;
    // The setting and the skip input win over the holds, so the hold list is neither read nor
    // trimmed while one of them is on.
    if ((setting && setting()) || core::is_skip_input_down()) {
        text_visible = true;
        return true;
    }
    auto& list = footer_text_hold_list();
    drop_expired_back(list);
    text_visible = !list.empty();
    return true;
}

bool rolling_number_t::set(std::int32_t value, bool immediate)
{
    target = value;
    // NaN means that nothing has been shown yet, so the first value appears at once, without
    // rolling up from 0.
    if (std::isnan(shown)) {
        shown = value;
        moving = false;
        return true;
    }
    if (immediate) {
        shown = value;
        // moving stays on although the value is already there: the next roll() then snaps, reports
        // one change and stops.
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
        // The speed falls with the distance. From 0 towards 100 a step of 1/60 second moves
        // 100^0.75 * 15 / 60, about 7.9. The min() keeps a long step from overshooting the target.
        const double by = std::min(std::fabs(d), std::pow(std::fabs(d), 0.75) * seconds * 15.0);
        shown += d < 0.0 ? -by : by;
    }
    // Only a new whole number counts as a change: 7.9 to 8.1 reports true, 8.1 to 8.9 false. This
    // spares the callers a rebuild for movement nobody could see.
    return std::trunc(shown) != before;
}

bool rolling_number_t::roll(double seconds)
{
    if (!moving)
        return false;
    if (std::fabs(double(target) - shown) < 1.0) {
        shown = target;
        moving = false;
        return true;
    }
    return step(seconds);
}

footer_icons_t footer_gauge_icons(std::int32_t kind, bool gold)
{
    // Kinds 6 and 7, and any kind not listed below, keep these defaults. As an example, kind 8 in
    // gold gives frame 1220 and bar 1230.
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
    // Filled from the end backwards. The longest result, -2147483648, needs 11 characters and the
    // terminator, so 16 are enough. The do loop runs at least once, which makes 0 come out as "0".
    wchar_t digits[16];
    int at = 16;
    digits[--at] = 0;
    // Widened first: the smallest int has no positive twin.
    std::int64_t v = n;
    const bool negative = v < 0;
    if (negative)
        v = -v;
    do {
        digits[--at] = wchar_t(L'0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative)
        digits[--at] = L'-';
    return make_shared_wstring(digits + at);
}

footer_t::footer_t(core::core_t* core_, std::weak_ptr<actor_t> owner_, std::int32_t kind_)
    : owner(std::move(owner_)), kind(kind_), gauge_kind(kind_ >= 6 && kind_ <= 13),
      number_kind(kind_ >= 6 && kind_ <= 11), detection_gated(kind_ == 2), core(core_),
      bone(graphic::identity_matrix())
{
    // This is a raw pointer into the view's markers, so the view has to outlive the footer's
    // draws.
    if (auto actor = owner.lock(); actor && actor->view)
        detection = &actor->view->markers.detection;
    input = input_for(core);
    // Both texts and gauges of gauge kinds start visible. For the other kinds they start hidden
    // and appear once the input node allows it. A gauge of a gauge kind never follows the input.
    text_state = {gauge_kind, true, false};
    gauge_state = {gauge_kind, !gauge_kind, false};
    draw::node_t::order = footer_order_key;
}

footer_t::~footer_t() = default;

std::shared_ptr<footer_t> footer_t::make(core::core_t* core, std::weak_ptr<actor_t> owner, std::int32_t kind)
{
    auto footer = std::make_shared<footer_t>(core, std::move(owner), kind);
    if (core)
        core->draw_nodes().push(std::shared_ptr<draw::node_t>(footer));
    return footer;
}

void footer_t::set_text(const basic_string_t<wchar_t>& value, bool small, std::uint32_t colour)
{
    // An unchanged text returns before dirty is set, so callers may repeat the same text every
    // frame without a rebuild.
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
    if (gauge)
        gauge->hide();
    gauge.reset();
    set_text(value, false, 0xFFFFFFFFu);
}

void footer_t::set_number(const actorinf_t* record, std::int32_t mode, double value, double maximum)
{
    if (record && (record->flags & actor_flag_marker3))
        return;
    // A maximum below 1, or NaN, counts as 1, which keeps the division below from dividing by 0.
    // The value is capped at the maximum: 37 of 150 gives 24 percent, 200 of 150 gives 100.
    const double m = maximum >= 1.0 ? maximum : 1.0;
    // NaN compares false everywhere: it counts as below 1.
    const double v = value >= 1.0 ? std::min(value, m) : 0.0;
    const auto percent = static_cast<std::int32_t>(std::trunc(v * 100.0 / m));
    const bool gold = mode == 1;
    if (gauge) {
        if (gauge->value.set(percent, false))
            gauge->dirty = true;
        if (gauge->gold != gold) {
            gauge->gold = gold;
            // hp_t::update only makes widgets that are missing, so the old frame and bar must go
            // before the icons of the other colour can appear.
            gauge->hide();
            gauge->dirty = true;
        }
    } else {
        gauge = std::make_shared<hp_t>();
        // With NaN in shown, the set() below jumps straight to the percent; a default of 0 would
        // not mark the value as never shown.
        gauge->value.shown = std::nan("");
        gauge->value.set(percent, true);
        gauge->gold = gold;
        if (core)
            core->advance_nodes().push(std::shared_ptr<advancer::node_t>(gauge));
    }
    if (number_kind) {
        const std::int32_t n = v < 1.0 ? 0 : std::max<std::int32_t>(1, static_cast<std::int32_t>(std::trunc(v)));
        set_text(footer_number_text(n), true, gold ? 0xFFFF952Bu : 0xFFFFFFFFu);
    }
}

bool footer_t::hp_t::advance(advancer::state_t& record)
{
    if (record.running && value.step(record.advance_time))
        dirty = true;
    return true;
}

bool footer_t::hp_t::update(const footer_t& footer, std::int32_t k)
{
    if (k == 0) {
        hide();
        return false;
    }
    bool made = false;
    // The icons come from the footer's own kind; k only tells hidden (0) from shown.
    const footer_icons_t icons = footer_gauge_icons(footer.kind, gold);
    const widget::vector2_t at{0.0f, scale_nudge()};
    if (!frame) {
        frame = std::make_shared<widget::image_box_t>(icons.frame, at, 1.0f, 1.0);
        made = true;
    }
    if (!bar) {
        bar = std::make_shared<widget::image_gauge_t>(icons.bar, widget::dir_right, at, 1.0f, 1.0);
        bar->set_range(0.0, 100.0);
        made = true;
    }
    bar->set_value(std::trunc(value.shown));
    return made;
}

void footer_t::hp_t::hide()
{
    frame.reset();
    bar.reset();
}

bool footer_t::text_part_t::update(const footer_t&, std::int32_t k)
{
    if (k == 0) {
        hide();
        return false;
    }
    bool made = false;
    if (!widget) {
        // Small text sits 3.75 lower. At a screen scale of 1.5 the nudge is 1.625, so its y is
        // 2.125; at scale 1 the nudge is 0.
        const float y = float((small ? 3.0 : 0.0) * 125.0 / 100.0) - scale_nudge();
        widget = std::make_shared<widget::font_text_t>(small ? 12u : 15u, widget::vector2_t{0.0f, y}, 0xFFFFFFFFu, 1.0);
        // Centred under the point, hanging below it.
        widget->set_align(0, -1);
        made = true;
    }
    widget->set_text(text);
    widget->set_color(colour);
    return made;
}

void footer_t::text_part_t::hide() { widget.reset(); }

template <class Drawer> bool footer_t::update_part(part_state_t& state, Drawer* drawer)
{
    const bool bit5 = detection && (*detection & detection_bit5) != 0;
    // The state is updated even when there is no drawer. Nothing is lost by that, because a new
    // text or gauge part starts dirty and reads the current state on its first update.
    if (state.follows_input && input && input->text_visible != state.visible) {
        state.visible = input->text_visible;
        state.detection_bit = bit5;
        if (drawer)
            drawer->dirty = true;
    }
    if (detection_gated && bit5 != state.detection_bit) {
        state.detection_bit = bit5;
        if (drawer)
            drawer->dirty = true;
    }
    if (drawer && drawer->dirty) {
        drawer->dirty = false;
        // Zero makes the part drop its widgets. A kind 2 footer gets it whenever detection bit 5
        // is clear, whatever the input says.
        const std::int32_t k = (!state.visible || (detection_gated && !bit5)) ? 0 : kind;
        drawer->update(*this, k);
    }
    return drawer && drawer->has_widget();
}

void footer_t::hide_parts()
{
    if (gauge)
        gauge->hide();
    if (text)
        text->hide();
}

void footer_t::draw(draw::context_t& context)
{
    // While waiting, update_part gets a null gauge and leaves its dirty flag alone. When the last
    // hold is gone the gauge is marked dirty here, since hold_gauge_footers dropped its widgets
    // and they must be made again.
    if (waiting) {
        auto& holds = gauge_hold_list();
        drop_expired_back(holds);
        if (holds.empty()) {
            waiting = false;
            if (gauge)
                gauge->dirty = true;
        }
    }
    const bool has_gauge = update_part(gauge_state, waiting ? static_cast<hp_t*>(nullptr) : gauge.get());
    const bool has_text = update_part(text_state, text.get());
    if (!has_gauge && !has_text)
        return;
    auto actor = owner.lock();
    if (!actor) {
        hide_parts();
        return;
    }
    if (auto* body = actor->puppet() && *actor->puppet() ? actor->puppet()->get() : nullptr) {
        const float* p = body->base_position;
        // The height is a fixed 0.05 and not the body's own y, so the footer stays near the ground
        // when the actor rises.
        const auto q = graphic::project_point(graphic::rendered_camera(), p[0], 0.05f, p[2]);
        // Written as a negated range so that a NaN depth also hides the footer.
        if (!(q.z > 0.0f && q.z < 1.0f)) {
            opacity = 0.0;
        } else {
            const std::int32_t key = actor->footer_order != 0 ? footer_order_key + 1 : footer_order_key;
            // The shared draw order is only reported as changed when the key or the depth differs,
            // so a still footer forces no new sorting.
            if (draw::node_t::order != key || draw::node_t::sub_order != q.z) {
                draw::node_t::order = key;
                draw::node_t::sub_order = q.z;
                bump_draw_order();
            }
            const std::int32_t x = round_even(q.x), y = round_even(q.y);
            if (x != last_x || y != last_y) {
                last_x = x;
                last_y = y;
                const screen_fit_t fit = screen_fit();
                const double d = gauge_kind ? 10.0 : -4.0;
                bone = graphic::identity_matrix();
                // The offset d is added before dividing by the scale, so it is in back buffer
                // pixels: at scale 1.5 and no margin, point (960, 600) with d = 10 lands at (640,
                // 406.67).
                graphic::translate_matrix(bone, float((x - fit.left) / fit.scale), float((y + d - fit.top) / fit.scale));
            }
            opacity = double(body->opacity);
        }
    }
    draw::child_scope_t scope(context, bone, 0, -1);
    scope.context().scale *= opacity;
    // Frames first, then bars, then texts.
    auto draw_widget = [&scope](draw::node_t* w) {
        if (!w)
            return;
        w->prepare(scope.context());
        w->draw(scope.context());
    };
    if (has_gauge && !waiting && gauge) {
        draw_widget(gauge->frame.get());
        draw_widget(gauge->bar.get());
    }
    if (has_text && text)
        draw_widget(text->widget.get());
}

namespace {

footer_t& footer_of(actor_t& actor)
{
    // A changed marker kind replaces the whole footer, so its stored text, gauge and rolling value
    // are not carried over.
    if (!actor.footer || actor.footer->kind != actor.marker.kind)
        actor.footer = footer_t::make(actor.view ? actor.view->core : nullptr, actor.weak_from_this(), actor.marker.kind);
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
    // Flagged records must take the text path, because set_number returns at once for them and
    // would leave the footer as it was.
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
    // Only kinds 12 and 13 are held back, and a footer that already waits is skipped. Hiding the
    // gauge here is needed because draw() does not update it while it waits.
    for (auto& [unit, actor] : actors)
        if (actor && (actor->marker.kind == 12 || actor->marker.kind == 13) && actor->footer &&
            !actor->footer->waiting) {
            actor->footer->waiting = true;
            if (actor->footer->gauge)
                actor->footer->gauge->hide();
        }
}

} // namespace tovel::Interface
