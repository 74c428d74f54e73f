// The player, valet and DP panels: HP law and colour, faces, levels, rows and the DP layers.
#include "battle_view/hud/unit_panels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "battle_view/actor/actor_info.h"
#include "data/deviltry.h"
#include "data/tuning.h"
#include "ui/widget/image_box.h"
#include "ui/widget/image_text.h"
#include "ui/widget/primitives.h"

namespace tovel::Interface {

// The values follow the member order of hp_layout_t. The gauge is left, top, right, bottom, so
// this bar is 116 wide and 4 high, and the valet's below is 72 by 2.
const hp_layout_t pc_layout = {1100, 2, 1000, {40, 27}, {40, 27}, 3, 4, {193, 22}, {136, 23, 252, 27},
                               0xFF36C100u, 0xFFF2BE17u};
const hp_layout_t vl_layout = {1109, 2, 1000, {38, 22}, {38, 23}, 4, 7, {114, 17}, {76, 19, 148, 21},
                               0xFF36C100u, 0xFFF2BE17u};

namespace {

constexpr std::int32_t separator_glyph = 10;

widget::vector2_t at(point2_t p) { return {p.x, p.y}; }

widget::rect_t gauge_rect(const hp_layout_t& l) { return {l.gauge[0], l.gauge[1], l.gauge[2], l.gauge[3]}; }

// The gauge rectangle grown by one back-buffer pixel on every side.
widget::rect_t background_rect(const hp_layout_t& l)
{
    // The gauge is in logical pixels, so the one-pixel border has to be converted before it is
    // added.
    const float p = back_buffer_pixel();
    return {l.gauge[0] - p, l.gauge[1] - p, l.gauge[2] + p, l.gauge[3] + p};
}

std::shared_ptr<widget::image_box_t> make_face(const widget::imageinf_t& record)
{
    return std::make_shared<widget::image_box_t>(&record, widget::vector2_t{0.0f, 0.0f}, 1.0f, 1.0);
}

} // namespace

// The name is built in a local buffer first, so out stays untouched on every false return. Number
// 7 gives "battle\face\ch007", 17 characters long.
bool face_picture(std::int32_t face_id, widget::imageinf_t& out)
{
    const actorinf_t* record = find_actorinf(face_id);
    if (!record || record->number == 0)
        return false;
    char name[32];
    const int n = std::snprintf(name, sizeof name, "battle\\face\\ch%03d", record->number);
    // snprintf returns the length the full name needs, so 32 or more means it was cut short to
    // make room for the terminator.
    if (n < 0 || n >= int(sizeof name))
        return false;
    out = {};
    out.anchor_x = 0.0f;
    out.anchor_y = 0.0f;
    out.right = std::nanf("");
    out.bottom = std::nanf("");
    // Only the n characters are copied, without a terminator; the bytes after them are those left
    // by the reset of out above.
    std::memcpy(out.file, name, std::size_t(n));
    return true;
}

// ---- HP panels

bool base_hp_drawer_t::set_hp(double current, double maximum_hp, bool immediate)
{
    // NaN is replaced before any comparison, because clamp would pass it through and casting it to
    // an integer is undefined. A NaN maximum counts as 1 and a NaN current as 0.
    const double top = std::max(1.0, std::isnan(maximum_hp) ? 1.0 : maximum_hp);
    const double value = std::clamp(std::isnan(current) ? 0.0 : current, 0.0, top);
    // The cap at INT_MAX comes before the cast, since converting a larger double is undefined too.
    // With current 250.9 and maximum 200.5, value becomes 200.5 and both m and v end as 200.
    const std::int32_t m = std::max(1, std::int32_t(std::min(std::trunc(top), double(INT_MAX))));
    const std::int32_t v = std::clamp(std::int32_t(std::min(std::trunc(value), double(INT_MAX))), 0, m);
    // Compared before the two assignments below, which replace the old state. hud_t::add_valet
    // rebuilds the HP widgets only when this is true.
    const bool changed = v != hp.target || m != maximum;
    hp.set(v, immediate);
    maximum = m;
    return changed;
}

std::uint32_t base_hp_drawer_t::hp_colour() const
{
    const float r = float(tuning::hud_hp_warning_fraction());
    // Uses the rolling value, not the target, so the colour changes while the number rolls. With a
    // fraction of 0.25 and maximum 200, a shown 49.9 gives 49 / 200 = 0.245 and warns, while 50
    // gives exactly 0.25 and does not. The max guards the division while maximum is still 0.
    const float share = float(std::trunc(hp.shown)) / float(std::max(1, maximum));
    return r > share ? layout->warning : layout->normal;
}

// All widgets are created here once and later only updated, except the face, which is replaced
// inside face_group. Frame, level label and level text start at alpha 0 and stay hidden until
// show_frame_and_face and show_level raise them. With show false, face_id and level remain 0, so
// the first set_face or set_level with a nonzero value is what reveals those parts.
pc_drawer_t::pc_drawer_t(core::core_t* core_, std::int32_t face_id_, std::int32_t level_, bool show,
                         double current_hp, double maximum_hp)
    : movable_widgets_drawer_t(core_, {0.0f, 10.0f})
{
    layout = &pc_layout;
    const auto& l = *layout;
    frame = std::make_shared<widget::image_box_t>(l.frame_image, widget::vector2_t{0, 0}, 1.0f, 0.0);
    face_group = std::make_shared<widget_group_t>();
    level_label = std::make_shared<widget::image_box_t>(l.level_label, at(l.level_label_at), 1.0f, 0.0);
    level_text = std::make_shared<widget::image_text_t>(l.level_font, at(l.level_text), 0.0, 1.0f);
    level_text->set_align(-1, 1);
    background = std::make_shared<widget::solid_box_t>(background_rect(l), 0xFF000000u, 1.0);
    maximum_text = std::make_shared<widget::image_text_t>(l.maximum_font, at(l.numbers), 1.0, 1.0f);
    // Both numbers are anchored at the same point with opposite horizontal alignment, and the
    // separator glyph is the prefix of the maximum, so it moves with that text.
    maximum_text->set_align(-1, 1).set_prefix(separator_glyph);
    gauge = std::make_shared<widget::solid_gauge_t>(gauge_rect(l), widget::dir_right, l.normal, 1.0);
    current_text = std::make_shared<widget::image_text_t>(l.current_font, at(l.numbers), 1.0, 1.0f);
    current_text->set_align(1, 1);
    push_child(children, frame);
    push_child(children, face_group);
    push_child(children, level_text);
    push_child(children, level_label);
    push_child(children, background);
    push_child(children, gauge);
    push_child(children, maximum_text);
    push_child(children, current_text);
    // Must come before update_loss and refresh, which read hp and maximum.
    set_hp(current_hp, maximum_hp, true);
    if (show) {
        face_id = face_id_;
        show_frame_and_face();
        level = level_;
        show_level();
        update_loss();
        refresh();
    }
}

void pc_drawer_t::show_frame_and_face()
{
    frame->set_alpha(1.0);
    face_group->children.drop_all();
    // Cleared first so that face is null, not a stale widget, when the new id has no picture.
    face.reset();
    if (face_picture(face_id, face_record_))
        face = push_child(face_group->children, make_face(face_record_));
}

void pc_drawer_t::show_level()
{
    level_label->set_alpha(1.0);
    level_text->set_alpha(1.0).set_number(std::uint32_t(level));
}

void pc_drawer_t::set_level(std::int32_t value)
{
    if (value == level)
        return;
    level = value;
    show_level();
}

void pc_drawer_t::set_face(std::int32_t value)
{
    if (value == face_id)
        return;
    face_id = value;
    show_frame_and_face();
}

// Applies the panel's alpha to the HP widgets alone; frame, face and level keep their own. It
// leaves the current number and the gauge value to refresh, which is why the constructor calls
// both.
void pc_drawer_t::update_loss()
{
    current_text->set_alpha(alpha);
    maximum_text->set_number(std::uint32_t(maximum)).set_alpha(alpha);
    gauge->set_range(gauge->range().minimum, double(maximum));
    gauge->set_color(hp_colour()).set_alpha(alpha);
    background->set_alpha(alpha);
}

void pc_drawer_t::refresh()
{
    // The maximum follows the unit's (a level-up, equipment, a condition) as the current HP does.
    maximum_text->set_number(std::uint32_t(maximum));
    current_text->set_number(shown_number(hp));
    gauge->set_value(std::trunc(hp.shown));
    gauge->set_range(gauge->range().minimum, double(maximum));
    gauge->set_color(hp_colour());
}

bool pc_drawer_t::advance(advancer::state_t& record)
{
    // While the record is not running, neither the number nor the panel's movement advances.
    if (!record.running)
        return true;
    if (hp.roll(record.advance_time))
        refresh();
    move_step(record);
    return true;
}

// The start position has a negative y, which place() reads as "never given a row". The four groups
// are added once in a fixed order, so rebuilding one part later swaps that group's children
// without disturbing the others.
vl_drawer_t::vl_drawer_t(core::core_t* core_, std::int32_t character_id_, std::int32_t level_, bool show,
                         double current_hp, double maximum_hp)
    : movable_widgets_drawer_t(core_, {-300.0f, -100.0f}), character_id(character_id_), level(level_)
{
    layout = &vl_layout;
    frame_node = push_child(children, std::make_shared<widget_group_t>());
    face_node = push_child(children, std::make_shared<widget_group_t>());
    level_node = push_child(children, std::make_shared<widget_group_t>());
    hp_node = push_child(children, std::make_shared<widget_group_t>());
    set_hp(current_hp, maximum_hp, true);
    if (show) {
        show_frame_and_face();
        build_level(false);
        build_hp(false);
    }
}

void vl_drawer_t::show_frame_and_face()
{
    frame_node->children.drop_all();
    frame = push_child(frame_node->children,
                       std::make_shared<widget::image_box_t>(layout->frame_image, widget::vector2_t{0, 0}, 1.0f, 1.0));
    face_node->children.drop_all();
    face.reset();
    if (face_picture(character_id, face_record_))
        face = push_child(face_node->children, make_face(face_record_));
}

// With rebuild false, existing widgets are kept and just the number is written; the first call
// creates them either way, because level_text is still null.
void vl_drawer_t::build_level(bool rebuild)
{
    const auto& l = *layout;
    if (!level_text || rebuild) {
        level_node->children.drop_all();
        level_label = push_child(level_node->children,
                                 std::make_shared<widget::image_box_t>(l.level_label, at(l.level_label_at), 1.0f, 1.0));
        level_text = push_child(level_node->children,
                                std::make_shared<widget::image_text_t>(l.level_font, at(l.level_text), 1.0, 1.0f));
        level_text->set_align(-1, 1);
    }
    level_text->set_number(std::uint32_t(level));
}

// Serves as first build, forced rebuild, value update and fade step. The gauge pointer tells
// whether the widgets exist, and everything below the block runs on each call, so new widgets
// receive the current numbers, colour and alpha at once.
void vl_drawer_t::build_hp(bool rebuild)
{
    const auto& l = *layout;
    if (!gauge || rebuild) {
        hp_node->children.drop_all();
        maximum_text = std::make_shared<widget::image_text_t>(l.maximum_font, at(l.numbers), 1.0, 1.0f);
        maximum_text->set_align(-1, 1).set_prefix(separator_glyph);
        current_text = std::make_shared<widget::image_text_t>(l.current_font, at(l.numbers), 1.0, 1.0f);
        current_text->set_align(1, 1);
        background = std::make_shared<widget::solid_box_t>(background_rect(l), 0xFF000000u, 1.0);
        // This colour is a placeholder; hp_colour() replaces it before the function returns.
        gauge = std::make_shared<widget::solid_gauge_t>(gauge_rect(l), widget::dir_right, 0xFF404040u, 1.0);
        push_child(hp_node->children, background);
        push_child(hp_node->children, maximum_text);
        push_child(hp_node->children, gauge);
        push_child(hp_node->children, current_text);
    }
    maximum_text->set_number(std::uint32_t(maximum)).set_alpha(alpha);
    current_text->set_number(shown_number(hp)).set_alpha(alpha);
    gauge->set_value(std::trunc(hp.shown));
    gauge->set_range(gauge->range().minimum, double(maximum));
    gauge->set_color(hp_colour()).set_alpha(alpha);
    background->set_alpha(alpha);
}

void vl_drawer_t::set_level(std::int32_t value)
{
    if (value == level)
        return;
    level = value;
    build_level(false);
}

void vl_drawer_t::place(std::int32_t row, bool immediate)
{
    if (!visible || !owned())
        return;
    // Row 1 lies at y = 78 and row 2 at 104. hud_t::relocate starts valets at row 1, because the
    // DP panel at y = 50 occupies the place of row 0.
    const float y = float(26 * row + 52);
    // A new panel first jumps to the left of its own row, so the move below is purely horizontal;
    // without this it would slide in diagonally from y = -100. Afterwards y is positive, so later
    // row changes start from where the panel stands.
    if (position.y < 0.0f && !immediate)
        move_to({-300.0f, y}, true, false);
    move_to({0.0f, y}, immediate, false);
    show_frame_and_face();
    build_level(true);
    build_hp(true);
}

bool vl_drawer_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    // HP can roll before any widgets exist, when the panel was built with show false, hence the
    // gauge test. The maximum is not written here; a new one reaches the widgets through build_hp.
    if (hp.roll(record.advance_time) && gauge) {
        current_text->set_number(shown_number(hp));
        gauge->set_value(std::trunc(hp.shown));
        gauge->set_color(hp_colour());
    }
    move_step(record);
    return true;
}

// ---- DP panel

namespace {
std::int32_t& cached_party_maximum()
{
    // -1 means not built yet; 0 is a valid cached result.
    static std::int32_t value = -1;
    return value;
}

// Offsets and scales of the layers by the number of extra layers.
struct layer_place_t {
    float x, y, scale;
};
// The first index is the number of extra layers, the second the layer. With one extra layer, layer
// 0 sits at (65 + 13, 16 + 4) = (78, 20) at scale 0.9 and layer 1 at (64, 14) at full scale.
// Entries past the extra count are never applied, as refresh hides those layers.
constexpr layer_place_t layer_places[3][3] = {
    {{0, 0, 1.0f}, {0, 0, 1.0f}, {0, 0, 1.0f}},
    {{13, 4, 0.9f}, {-1, -2, 1.0f}, {0, 0, 1.0f}},
    {{26, 6, 0.8f}, {12, 1, 0.9f}, {-2, -5, 1.0f}},
};
constexpr float layer_x = 65.0f, layer_y = 16.0f;
} // namespace

std::int32_t party_gauge_maximum()
{
    auto& value = cached_party_maximum();
    if (value < 0) {
        const auto set = data::build_deviltry_skills(99);
        // Negative costs are raised to 0 so that they cannot look like the unbuilt mark. A missing
        // skill set is cached as 0 as well, and is not tried again until
        // reset_party_gauge_maximum.
        value = set ? std::max(0, set->max_cost) : 0;
    }
    return value;
}

void reset_party_gauge_maximum() { cached_party_maximum() = -1; }

dp_drawer_t::dp_drawer_t(core::core_t* core_, double alpha_, std::int32_t maximum_)
    : movable_widgets_drawer_t(core_, {-300.0f, 50.0f}), maximum(std::max(0, maximum_))
{
    alpha = alpha_;
    // One layer holds a third of the maximum, rounded down.
    capacity = maximum / 3;
    percent_base = tuning::dp_percent_base();
    background = push_child(children, std::make_shared<widget::image_box_t>(1107, widget::vector2_t{0, 0}, 1.0f, 1.0));
    for (int i = 0; i < 3; ++i) {
        auto& layer = layers[i];
        layer.frame = push_child(children,
                                 std::make_shared<widget::image_box_t>(1202, widget::vector2_t{layer_x, layer_y}, 1.0f, 0.0));
        for (int g = 0; g < 3; ++g) {
            const int k = 3 * i + g;
            layer.gauges[g] = push_child(children, std::make_shared<widget::image_gauge_t>(
                                                       1203 + k, widget::dir_right,
                                                       widget::vector2_t{layer_x, layer_y}, 1.0f, 0.0));
            // The nine gauges split three capacities into consecutive ranges. With capacity 100,
            // gauge k = 4 covers 133 to 166: the division is done in integers, but each upper
            // bound equals the next lower bound, so no gap appears.
            layer.gauges[g]->set_range(double(k * capacity / 3), double((k + 1) * capacity / 3));
        }
    }
    percentage = push_child(children,
                            std::make_shared<widget::image_text_t>(2, widget::vector2_t{100.0f, 10.0f}, 1.0, 0.8f));
    percentage->set_align(1, 1).set_suffix(separator_glyph);
}

std::int32_t dp_drawer_t::extra_layers(std::int32_t shown) const
{
    // Without capacity nothing divides: one (empty) layer shows.
    if (capacity <= 0)
        return 0;
    // Subtracting 1 keeps an exactly full layer from opening the next. With capacity 100, a shown
    // 100 gives 0, 101 gives 1 and 201 gives 2. Zero gives -1 / 100, which truncates to 0. The
    // upper clamp matters when the maximum is not a multiple of 3: maximum 100 has capacity 33,
    // and 99 / 33 would be 3.
    return std::clamp((shown - 1) / capacity, 0, 2);
}

void dp_drawer_t::refresh()
{
    // NaN counts as 0, since casting it to an integer is undefined.
    const std::int32_t s = std::isnan(dp.shown) ? 0 : std::int32_t(std::trunc(dp.shown));
    const std::int32_t extra = extra_layers(s);
    for (int i = 0; i < 3; ++i) {
        const auto& place = layer_places[extra][i];
        const double a = i <= extra ? alpha : 0.0;
        const widget::vector2_t p{layer_x + place.x, layer_y + place.y};
        auto& layer = layers[i];
        if (i <= extra) {
            layer.frame->set_position(p).set_scale(place.scale);
            for (auto& g : layer.gauges)
                g->set_position(p).set_scale(place.scale);
        }
        layer.frame->set_alpha(a);
        // Each gauge gets the whole shown value; its own range decides which part it represents.
        for (auto& g : layer.gauges)
            g->set_alpha(a).set_value(double(s));
    }
    const std::int32_t base = percent_base != 0 ? percent_base : 100;
    // Widened to 64 bits so that the multiplication by 100 cannot overflow. The share is taken of
    // percent_base, not of maximum, so it can pass 100: 250 with base 200 shows 125.
    percentage->set_alpha(alpha).set_number(std::uint32_t(std::int64_t(s) * 100 / base));
}

void dp_drawer_t::set_dp(std::int32_t value, bool immediate)
{
    // The clamp needs maximum >= 0, which the constructor ensures. When set does not report a
    // jump, advance redraws as the number rolls.
    const bool jumped = dp.set(std::clamp(value, 0, maximum), immediate);
    if (jumped)
        refresh();
}

void dp_drawer_t::show(bool immediate)
{
    if (!owned())
        return;
    // hide_timer also holds the panel's state: negative while shown, positive while a delayed hide
    // counts down, 0 once hiding has begun. hud_t::relocate decides by its sign, so show and hide
    // must both set it.
    hide_timer = -1.0;
    move_to({0.0f, 50.0f}, immediate, false);
}

void dp_drawer_t::hide(bool immediate)
{
    if (!owned())
        return;
    hide_timer = 0.0;
    move_to({-300.0f, 50.0f}, immediate, true);
}

bool dp_drawer_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    // hide() sets the timer to 0, so the delayed hide fires once.
    if (hide_timer > 0.0) {
        hide_timer -= record.advance_time;
        if (hide_timer <= 0.0)
            hide(false);
    }
    if (dp.roll(record.advance_time))
        refresh();
    move_step(record);
    return true;
}

} // namespace tovel::Interface
