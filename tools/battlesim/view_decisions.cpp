/*
 * Checks one view decision and carries it out on the HUD, either directly or through view_command.
 * view_decision_frames does the checks of name and frame count without touching the view, and
 * view_decision calls it first, so an unknown operation throws before anything is logged or
 * changed. Some effects last only while something holds their token or node; these are kept in a
 * static list until release_view_tokens. The returned frame count is left to the caller to spend.
 */
#include "tools/battlesim/view_decisions.h"

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle_view/actor/actor.h"
#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/hud.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/msgbox.h"
#include "battle_view/hud/view.h"
#include "battle_view/system/view_link.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "engine/core/core.h"
#include "engine/graphic/device_link.h"
#include "engine/node/nodes.h"
#include "tools/battlesim/decision_support.h"
#include "tools/battlesim/scenario.h"
#include "tools/battlesim/view_arguments.h"
#include "tools/battlesim/view_commands.h"

namespace battlesim {

namespace {

using json = nlohmann::json;

// A flat colour behind the HUD (the screen cleared to it before the HUD draws), so that read-back
// checks see what the HUD's translucent parts do to a known colour.
class backdrop_t : public tovel::draw::node_t {
public:
    explicit backdrop_t(uint32_t colour) : colour(colour) { order = 0x7FFF8000; }
    void draw(tovel::draw::context_t&) override
    {
        // Clears only the colour target, so depth and stencil keep their contents and the last two
        // arguments have no effect. Without a device the draw does nothing.
        if (IDirect3DDevice9* device = tovel::graphic::current_device())
            device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
    }
    // Packed as alpha, red, green and blue from the top byte down, so 0xFF808080 is an opaque mid
    // grey.
    uint32_t colour;
};

// The tokens and nodes the decisions hold for the rest of the run (the log's narrowing, the
// backdrop).
std::vector<std::shared_ptr<void>>& held_tokens()
{
    // A shared_ptr<void> still destroys its object by the real type, so tokens and nodes of
    // different types can share the list.
    static std::vector<std::shared_ptr<void>> tokens;
    return tokens;
}

} // namespace

// Both stores are static and would otherwise keep their contents until the program exits, so a
// following run would start with the old tokens and owners.
void release_view_tokens()
{
    held_tokens().clear();
    release_view_owners();
}

// Returns the decision's frame count, 0 when absent, or throws. It needs no facade, so a decision
// can be checked before there is a view.
int view_decision_frames(const json& d, const std::string& where)
{
    // The tests run from left to right, so "do" is read only from an object that has it.
    if (!d.is_object() || !d.contains("do") || !d["do"].is_string())
        throw scenario_error(where + ": an object with \"do\" naming the operation is expected");
    // Lists the operations handled directly below; the queued ones come from view_command_names. A
    // new branch needs its name here, or the check refuses it. "wait" has no branch, because its
    // frame count is its whole effect.
    static const std::set<std::string> known = {"markers", "radar",    "ping",     "alert",   "anacoustic",
                                                "log",     "squeeze",  "notice",   "history", "backdrop",
                                                "panels",  "hp",       "wait",     "guide",   "objects"};
    if (!known.count(d["do"].get<std::string>()) && !view_command_names().count(d["do"].get<std::string>()))
        throw scenario_error(where + ".do: unknown view operation \"" + d["do"].get<std::string>() + "\"");
    const int32_t frames = argument<int32_t>(d, "frames", 0, where);
    // Both ends are allowed: 0 and 100000 pass, -1 and 100001 throw.
    if (frames < 0 || frames > 100000)
        throw scenario_error(where + ".frames: a count from 0 to 100000 is expected");
    return frames;
}

// The facade must already have its view and the view its cockpit, as both are dereferenced for
// every operation.
int view_decision(tovel::Interface::interface_t& facade, const json& d, const std::string& where, std::ostream& out)
{
    const int frames = view_decision_frames(d, where);
    const std::string name = d["do"].get<std::string>();
    tovel::Interface::implement_t& view = *facade.view;
    tovel::Interface::cockpit_t& cockpit = *view.cockpit;
    // Logged before the operation runs, so the lines it writes itself follow this one.
    out << "view " << name << " frames=" << frames << "\n";
    // The empty body is intended: view_command has done the work, and only the frame count is left
    // to return.
    if (view_command(facade, d, where, out)) {
    } else if (name == "markers") {
        view.markers.detection = argument<uint32_t>(d, "detection", 0x7Eu, where);
        // Only the lowest settings bit changes; the others keep their state.
        if (argument<bool>(d, "reveal", true, where))
            view.settings |= 1u;
        else
            view.settings &= ~1u;
        ++view.actors_changed;
        view.refresh_markers_and_radar(false);
        out << "view markers:";
        // Each actor is written as its unit, a sign and its marker's kind: "12=3" is a shown
        // marker of kind 3, "12/3" a hidden one.
        for (const auto& [unit, actor] : view.actors)
            if (actor)
                out << " " << unit << (actor->marker.shown ? "=" : "/") << actor->marker.kind;
        out << "\n";
    } else if (name == "radar") {
        cockpit.set_radar_mode(argument<int32_t>(d, "mode", 2, where));
    } else if (name == "ping") {
        cockpit.clear_radar_switch(argument<int32_t>(d, "kind", 0, where));
    } else if (name == "alert") {
        cockpit.show_alert(argument<bool>(d, "on", true, where));
    } else if (name == "anacoustic") {
        cockpit.show_anacoustic(argument<bool>(d, "on", true, where));
    } else if (name == "log") {
        const uint64_t serial = uint64_t(argument<int32_t>(d, "serial", 0, where));
        cockpit.push_log(serial, make_shared_wstring(wide(argument<std::string>(d, "text", "", where))), {});
    } else if (name == "squeeze") {
        // The log stays narrow while the returned token is held. Each further squeeze adds another
        // token, and they are all let go together.
        held_tokens().push_back(cockpit.squeeze_log());
    } else if (name == "notice") {
        const float offset = argument<float>(d, "offset", 0.0f, where);
        // "sub_key" takes precedence: when it is present, "text" and "offset" have no effect on
        // the box.
        const auto box =
            d.contains("sub_key")
                ? tovel::Interface::make_notice_msgbox_by_id(facade.core, argument<uint32_t>(d, "sub_key", 0u, where),
                                                             nullptr)
                : tovel::Interface::make_notice_msgbox(
                      facade.core, offset, make_shared_wstring(wide(argument<std::string>(d, "text", "", where))),
                      nullptr);
        // A box object comes back in either case, so its missing menu is the sign that nothing is
        // on screen.
        if (!box->menu)
            out << "view notice: no box shown\n";
    } else if (name == "panels") {
        tovel::Interface::party_status_t current, maximum;
        current.hp = argument<double>(d, "hp", 100.0, where);
        maximum.hp = argument<double>(d, "max_hp", 100.0, where);
        current.mp = argument<int32_t>(d, "mp", 0, where);
        maximum.mp = argument<int32_t>(d, "max_mp", 0, where);
        // One value fills both current and maximum, so the satiety read-out starts full.
        current.satiety = maximum.satiety = argument<int32_t>(d, "satiety", 100, where);
        cockpit.setup_panels(argument<int32_t>(d, "face", 1, where), argument<int32_t>(d, "level", 1, where), current,
                             maximum, argument<int32_t>(d, "floor", 1, where));
    } else if (name == "hp") {
        cockpit.set_pc_hp(argument<double>(d, "hp", 0.0, where), argument<double>(d, "max_hp", 100.0, where),
                          argument<bool>(d, "immediate", false, where));
    } else if (name == "backdrop") {
        // Read through id_of because argument takes whole numbers only up to INT32_MAX, and an
        // opaque colour such as 0xFF808080 lies above that.
        const uint32_t colour = d.contains("colour") ? id_of(d["colour"], where + ".colour") : 0xFF808080u;
        auto node = std::make_shared<backdrop_t>(colour);
        facade.core->draw_nodes().push(std::shared_ptr<tovel::draw::node_t>(node));
        // This reference keeps the node alive until the tokens are released, whatever the draw
        // list does with its own.
        held_tokens().push_back(node);
    } else if (name == "history") {
        // An expired result means that no history window was opened, which is logged and not
        // treated as an error.
        if (cockpit.open_log_history(argument<int32_t>(d, "start", 0, where), nullptr).expired())
            out << "view history: nothing logged\n";
    } else if (name == "objects") {
        // From here on placed objects get their actors and land as on the game's view.
        if (tovel::battle::system_t* battle = tovel::battle::running_system())
            tovel::battle::connect_object_actors(*battle, facade);
    } else if (name == "guide") {
        // As with the history, a guide that does not open is only noted in the log.
        if (cockpit.open_guide(nullptr).expired())
            out << "view guide: not opened\n";
    }
    return frames;
}

} // namespace battlesim
