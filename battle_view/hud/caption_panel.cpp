// Caption bands: the queue of requested captions, their build and their fades.
#include "battle_view/hud/caption_panel.h"

#include <cmath>

#include "data/tuning.h"
#include "foundation/log/debug_log.h"
#include "ui/widget/font_text.h"
#include "ui/widget/image_tables.h"
#include "ui/widget/primitives.h"

namespace tovel::Interface {

namespace {
// Shows the newest live caption of a queue in a band that fades in and out. A request enters
// through show_caption, is queued by show and laid out by build; advance then moves the state from
// fading_in through showing and fading_out to idle. Owners are checked in the showing state, and
// the band's widgets are let go once the fade-out ends. The drawer's wide flag picks the layout,
// the entry's own flag whether the band skips its fades.
constexpr std::uint32_t band_colour = 0xC8001040u, band_clear = 0x00001040u;
constexpr float line_y = 27.75f;

bool blank(const caption_drawer_t::entry_t& e) { return e.line0.length() == 0 && e.line1.length() == 0; }
} // namespace

caption_drawer_t::caption_drawer_t(core::core_t* core_, bool wide_)
    : widgets_drawer_t(core_, hud_order::captions), wide(wide_)
{
    content = std::make_shared<widget_group_t>();
    content->opacity = 0.0;
    children.push(std::shared_ptr<draw::node_t>(content));
    set_bone(640.0f, 42.0f);
}

void caption_drawer_t::show(const entry_t& entry)
{
    if (blank(entry))
        return;
    queue.push_back(entry);
    // A band caught on its way out turns back from its current opacity: at 0.4 it needs another
    // 0.3 s to reach 1. In the showing state the new text simply replaces the old.
    if (state == idle || state == fading_out)
        state = fading_in;
    build(entry);
    // The state is still fading_in, but the next running frame finds the opacity full and passes
    // on to showing in the same call.
    if (entry.wide)
        content->opacity = 1.0;
}

void caption_drawer_t::build(const entry_t& entry)
{
    const float w = wide ? 640.0f : 250.0f;
    if (!backgrounds[0]) {
        backgrounds[0] = std::make_shared<widget::gradation_box_t>(widget::rect_t{-w, 0, 0, 37}, widget::dir_left,
                                                                  band_colour, band_clear, 1.0, 0.7f * w);
        backgrounds[1] = std::make_shared<widget::gradation_box_t>(widget::rect_t{0, 0, w, 37}, widget::dir_right,
                                                                  band_colour, band_clear, 1.0, 0.7f * w);
        for (auto& b : backgrounds)
            content->children.push(std::shared_ptr<draw::node_t>(b));
    }
    // Height, position and alignment apply when the widget is made; later calls return the same
    // one until its slot is reset.
    auto line = [this](int i, float x, std::uint32_t height, std::int32_t align) {
        if (!lines[i]) {
            lines[i] = std::make_shared<widget::font_text_t>(height, widget::vector2_t{x, line_y}, 0xFFFFFFFFu, 1.0);
            lines[i]->font_kind = 2;
            lines[i]->set_align(align, 1);
            content->children.push(std::shared_ptr<draw::node_t>(lines[i]));
        }
        return lines[i];
    };
    if (wide) {
        auto first = line(0, 640.0f * tuning::wide_caption_x_share(), 25, 0);
        // advance calls build on every running frame while a live entry is showing, so text that
        // has not changed is not set again.
        if (!(first->text() == entry.line0))
            first->set_text(entry.line0);
        auto second = line(1, 448.0f, 18, 1);
        if (!second->icon_sheet) {
            second->icon_sheet = widget::create_image_texture(1013);
            second->format_flags |= 0x800u;
        }
        if (!(second->text() == entry.line1))
            second->set_text(entry.line1);
    } else {
        auto first = line(0, 0.0f, 25, 0);
        if (!(first->text() == entry.line0))
            first->set_text(entry.line0);
        lines[1].reset();
    }
    instant_hide = entry.wide;
}

bool caption_drawer_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    const double dt = record.advance_time;
    if (state == fading_in) {
        content->opacity += 2.0 * dt;
        if (content->opacity < 1.0)
            return true;
        content->opacity = 1.0;
        state = showing;
        // The line a driver of the game waits for before it takes a picture of the caption.
        debug_printf("battle view: the %s caption is up", wide ? "wide" : "narrow");
    }
    if (state == showing) {
        // Entries leave from the back alone. With A, B and C queued and B expired, C stays up;
        // once C expires too, both go and A returns.
        while (!queue.empty() && queue.back().owner.expired())
            queue.pop_back();
        if (!queue.empty()) {
            build(queue.back());
        } else {
            state = fading_out;
            debug_printf("battle view: the %s caption goes", wide ? "wide" : "narrow");
            if (instant_hide)
                content->opacity = 0.0;
        }
        return true;
    }
    if (state == fading_out) {
        content->opacity -= 2.0 * dt;
        if (content->opacity <= 0.0) {
            content->opacity = 0.0;
            state = idle;
            // Empty slots are what make the next build create its widgets again.
            for (auto& b : backgrounds)
                b.reset();
            for (auto& l : lines)
                l.reset();
        }
    }
    return true;
}

void show_caption(caption_drawer_t* narrow, caption_drawer_t* wide_caption, const shared_wstring& line0,
                  const shared_wstring& line1, const std::weak_ptr<void>& owner, bool wide)
{
    // The entries stay queued: an emptied owner reads as expired, so advance drops them once they
    // reach the back in the showing state.
    if (wide && narrow) {
        for (auto& e : narrow->queue)
            if (e.line0 == line0 && e.line1.length() == 0)
                e.owner.reset();
    }
    caption_drawer_t* target = wide ? wide_caption : narrow;
    if (target)
        target->show({line0, line1, wide, owner});
}

} // namespace tovel::Interface
