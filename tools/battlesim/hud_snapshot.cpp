/*
 * Writes the HUD as text: a header line for each live panel, then its widgets, indented by depth.
 * write_hud_snapshot fixes the order of the panels, write_panel prints the header and skips a null
 * panel, and write_widgets walks the children and calls itself for groups.
 */
#include "tools/battlesim/hud_snapshot.h"

#include <cstdio>
#include <memory>
#include <string>

#include "battle_view/hud/hud.h"
#include "ui/widget/image_box.h"
#include "ui/widget/image_text.h"
#include "ui/widget/primitives.h"

namespace battlesim {

namespace {

namespace widget = tovel::widget;
using tovel::Interface::widget_group_t;

// Hands over four doubles whatever the pattern uses; printf ignores surplus arguments, so callers
// pad with zeros. The pattern may therefore hold at most four conversions, all for doubles such as
// %g, and text beyond 159 characters is cut.
std::string format(const char* pattern, double a, double b, double c, double d)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    return text;
}

void write_widgets(tovel::draw::container_t& children, const std::string& indent, std::ostream& out)
{
    children.for_each([&](tovel::draw::node_t& node) {
        out << indent;
        // The first cast that fits names the widget, so a type derived from another one tested
        // here must be tested before its base.
        if (auto* g = dynamic_cast<widget::image_gauge_t*>(&node)) {
            out << "gauge " << g->image_id()
                << format(" at=(%g,%g) scale=%g alpha=%g", g->position().x, g->position().y, g->scale().x, g->alpha())
                << format(" value=%g range=%g..%g", double(g->value()), double(g->range().minimum),
                          double(g->range().maximum), 0.0);
        } else if (auto* b = dynamic_cast<widget::image_box_t*>(&node)) {
            out << "image " << b->image_id()
                << format(" at=(%g,%g) scale=%g alpha=%g", b->position().x, b->position().y, b->scale().x, b->alpha());
        } else if (auto* t = dynamic_cast<widget::image_text_t*>(&node)) {
            out << "number";
            // With no value, or with 0xFFFFFFFF, the line says "number" and goes straight on to
            // the position.
            if (const auto* n = t->number_value(); n && n->number != 0xFFFFFFFFu)
                out << " " << n->number;
            out << format(" at=(%g,%g) scale=%g alpha=%g", t->position().x, t->position().y, t->scale(), t->alpha());
        } else if (auto* s = dynamic_cast<widget::solid_gauge_t*>(&node)) {
            // The colour is formatted apart because format takes doubles only.
            char colour[16];
            std::snprintf(colour, sizeof colour, "0x%08X", s->color());
            out << "bar " << colour
                << format(" alpha=%g value=%g range=%g..%g", s->alpha(), double(s->value()),
                          double(s->range().minimum), double(s->range().maximum));
        } else if (auto* box = dynamic_cast<widget::solid_box_t*>(&node)) {
            out << format("box alpha=%g", box->alpha(), 0, 0, 0);
        } else if (auto* group = dynamic_cast<widget_group_t*>(&node)) {
            // The group ends its own line before its children write theirs. The return below
            // leaves only this node's call, skipping the shared newline that would add a blank
            // line; the walk goes on.
            out << format("group opacity=%g", group->opacity, 0, 0, 0) << "\n";
            write_widgets(group->children, indent + "  ", out);
            return;
        } else if (auto* a = dynamic_cast<widget::readable_alpha_t*>(&node)) {
            out << format("other alpha=%g", a->alpha(), 0, 0, 0);
        } else {
            out << "other";
        }
        out << "\n";
    });
}

void write_panel(const char* name, tovel::Interface::widgets_drawer_t* panel, std::ostream& out)
{
    if (!panel)
        return;
    out << "hud " << name;
    if (auto* m = dynamic_cast<tovel::Interface::movable_widgets_drawer_t*>(panel)) {
        out << format(" at=(%g,%g)", m->position.x, m->position.y, 0, 0);
        if (m->motion)
            out << format(" sliding (%g,%g) to (%g,%g)", m->motion->x, m->motion->y, m->motion->target_x,
                          m->motion->target_y)
                << (m->motion->die ? " and going" : "");
    }
    // The number printed as opacity is the panel's scale field.
    out << format(" opacity=%g", panel->scale, 0, 0, 0) << "\n";
    write_widgets(panel->children, "  ", out);
}

} // namespace

void write_hud_snapshot(tovel::Interface::hud_t& hud, std::ostream& out)
{
    write_panel("player", hud.pc.get(), out);
    write_panel("mp", hud.mp.get(), out);
    write_panel("tp", hud.tp.get(), out);
    write_panel("floor", hud.floor.get(), out);
    // The pointer from lock() lives until the statement ends, which keeps the panel alive while it
    // is written; an expired one gives null and prints nothing.
    write_panel("dp", hud.dp.lock().get(), out);
    // A valet whose panel has gone is skipped, and the lock is held for the whole write.
    for (const auto& [character, weak] : hud.valets_by_character)
        if (auto panel = weak.lock())
            write_panel(("valet " + std::to_string(character)).c_str(), panel.get(), out);
    write_panel("narrow caption", hud.narrow_caption.get(), out);
    write_panel("wide caption", hud.wide_caption.get(), out);
}

} // namespace battlesim
