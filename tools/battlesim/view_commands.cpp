/*
 * Builds one HUD command from a named JSON decision and pushes it on the view's shared sequence.
 * view_command picks the maker by name and pushes at a single place at the end, so a branch only
 * has to set the command; branches that act at once leave it null. Owners live in a static map
 * that holds the only lasting strong references, while the commands get weak ones. Erasing an
 * entry is therefore what ends an owner's life.
 */
#include "tools/battlesim/view_commands.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/view.h"
#include "battle_view/hud/hud.h"
#include "tools/battlesim/decision_support.h"
#include "tools/battlesim/hud_snapshot.h"
#include "tools/battlesim/view_arguments.h"

namespace battlesim {

std::wstring wide(const std::string& text)
{
    // MultiByteToWideChar fails on a length of zero, so empty text is answered here.
    if (text.empty())
        return {};
    // The first call only counts. The length is passed explicitly, so no terminator is counted,
    // and a failure gives 0 and an empty result.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(n > 0 ? size_t(n) : 0, L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

namespace {

using json = nlohmann::json;

// The numbers held mean nothing; only the lifetime of each pointer matters.
std::map<std::string, std::shared_ptr<int>>& owners()
{
    static std::map<std::string, std::shared_ptr<int>> held;
    return held;
}

// The decision's owner, made on first use.
std::weak_ptr<void> owner_of(const json& d, const std::string& where)
{
    // The lookup adds a null slot for a new name, which is filled below. After a release the same
    // name gets a fresh owner, and weak pointers to the old one stay expired.
    auto& held = owners()[argument<std::string>(d, "owner", "run", where)];
    if (!held)
        held = std::make_shared<int>(0);
    return held;
}

// A missing key gives an empty text, not an error.
tovel::basic_string_t<wchar_t> text_of(const json& d, const char* key, const std::string& where)
{
    return make_shared_wstring(wide(argument<std::string>(d, key, "", where)));
}

} // namespace

const std::set<std::string>& view_command_names()
{
    // Keep this in step with the branches of view_command. A name without a branch would count as
    // handled and do nothing, and a branch whose name is missing here would never be reached.
    static const std::set<std::string> names = {
        "add_valet_cockpit", "set_valet_hp",   "remove_valet",     "update_dp_values", "show_caption",
        "show_scope",        "show_loss",      "set_darkness",     "show_miasma",      "pop_image",
        "pop_result_image",  "pop_result_kind", "pop_exclamation", "pop_actor_model",  "release",
        "hud",               "wait_time"};
    return names;
}

void release_view_owners() { owners().clear(); }

// Expects "do" to be a string already. An unlisted name returns false before the view is touched,
// so the caller can try its own operations.
bool view_command(tovel::Interface::interface_t& facade, const json& d, const std::string& where, std::ostream& out)
{
    const std::string name = d["do"].get<std::string>();
    if (!view_command_names().count(name))
        return false;
    tovel::Interface::implement_t& view = *facade.view;
    // These short readers bind the decision and its place, so each argument error names the key
    // that caused it.
    auto unit = [&](const char* key) { return tovel::Interface::UNIT_ID(argument<int32_t>(d, key, 0, where)); };
    auto whole = [&](const char* key, int32_t fallback = 0) { return argument<int32_t>(d, key, fallback, where); };
    auto flag = [&](const char* key, bool fallback = false) { return argument<bool>(d, key, fallback, where); };
    std::shared_ptr<tovel::driver::node_t> command;
    if (name == "add_valet_cockpit") {
        tovel::Interface::valet_spec_t spec;
        spec.value = whole("character");
        spec.flag = whole("level", 1); // the panel's level, where the battle's own makers put it
        // The order is -1 unless given, which keeps it apart from a real position 0.
        spec.layout[1] = whole("order", -1);
        spec.layout[2] = flag("late") ? 1 : 0;
        spec.unit = unit("unit");
        spec.hp = argument<double>(d, "hp", 100.0, where);
        spec.max_hp = argument<double>(d, "max_hp", 100.0, where);
        command = facade.add_valet_cockpit(spec, owner_of(d, where));
    } else if (name == "set_valet_hp") {
        command = facade.set_valet_hp(unit("unit"), argument<double>(d, "hp", 0.0, where),
                                      argument<double>(d, "max_hp", 100.0, where), flag("immediate"));
    } else if (name == "remove_valet") {
        // Acts on the view directly and leaves no command to push.
        view.remove_valet(unit("unit"), flag("immediate") ? 1 : 0);
    } else if (name == "update_dp_values") {
        command = view.update_dp_values(whole("value"), flag("immediate"));
    } else if (name == "show_caption") {
        // "wide" is read only for a single line, since a second line already selects the wide
        // form.
        if (d.contains("second"))
            command = view.show_caption(text_of(d, "text", where), text_of(d, "second", where), owner_of(d, where));
        else
            command = facade.show_caption(text_of(d, "text", where), owner_of(d, where), flag("wide"));
    } else if (name == "show_scope") {
        command = facade.show_scope(whole("kind"), owner_of(d, where), flag("at_once"));
    } else if (name == "show_loss") {
        // An absent "hide" means true, unlike the other flags here.
        command = facade.show_loss(flag("hide", true), flag("immediate"));
    } else if (name == "set_darkness") {
        command = view.set_darkness(whole("key"), argument<float>(d, "level", 0.0f, where));
    } else if (name == "show_miasma") {
        command = view.show_miasma(whole("level"), flag("immediate"));
    } else if (name == "pop_image") {
        command = view.pop_image(whole("info"), whole("x"), whole("y"), whole("curve"), unit("effect_unit"));
    } else if (name == "pop_result_image") {
        command = view.pop_result_image(whole("x"), whole("y"));
    } else if (name == "pop_result_kind") {
        // A missing "value" is read as 0.
        command = view.pop_result_kind(id_of(d.value("value", json(0)), where + ".value"), whole("x"), whole("y"));
    } else if (name == "pop_actor_model") {
        command = view.pop_actor_model(whole("info"), whole("x"), whole("y"));
    } else if (name == "wait_time") {
        command = view.wait_time(argument<double>(d, "seconds", 0.0, where));
    } else if (name == "pop_exclamation") {
        command = view.pop_exclamation(whole("x"), whole("y"));
    } else if (name == "hud") {
        // Without a cockpit or HUD nothing is written, yet the decision still counts as handled.
        if (view.cockpit && view.cockpit->hud)
            write_hud_snapshot(*view.cockpit->hud, out);
    } else if (name == "release") {
        const std::string owner = argument<std::string>(d, "owner", "run", where);
        // Erasing returns the number of entries removed, so 0 means that the name was never made
        // or is already released.
        if (!owners().erase(owner))
            out << "view release: no owner \"" << owner << "\"\n";
    }
    // Null here means that the branch acted at once or that its maker gave no command.
    if (command)
        view.get_shared_state()->push(command);
    return true;
}

} // namespace battlesim
