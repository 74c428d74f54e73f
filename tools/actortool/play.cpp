// actortool play: a JSON script run on the game's battle view and real actors at a fixed step.
//
// The script:
//   {"steps_per_second": 60, "frames": 120,
//    "actors": [{"unit": 1, "actor": 1, "cell": [x, y], "facing": 0-7, "size": 1, "scale": 1.0,
//                "opacity": 1.0}],
//    "commands": [{"frame": 0, "unit": 1, "do": NAME, ...values..., "for": SECONDS,
//                  "then": [more commands, played after this one]}],
//    "shapes": [{"actor": 2, "point": [x, y], "size": 1.0, "alpha": 1.0, "mode": 0,
//                "picture": false}],
//    "shots": [frames to draw with --shot]}
// A shape is a unit drawn at a point of the screen as the HUD makes it (a model for 'M' records,
// a sprite for 'S'), or with "picture" the camp's breathing unit picture at a point of the logical
// screen.
// NAME is the creator's name without "make_" and "_command" (run, fly, toss, launch, drop,
// subside, step, step_back, move2, recipro, hug_by, hug_at_once, end_hug, warp, fade, unfade,
// time_alpha, fade_in_out, scale, direction, place, place_on_cell, move_to_cell, set_height,
// remove, dead, blur, state_passive, motion, stop_motion, dust, body, hiscale, unit_wait, flash,
// conditions, aura, footer_number, footer_text, marker_hold, update_markers, radar, footer_hold,
// footer_text_hold, speak), and the facade's side-shows: singly (a singly record at a unit's "area"
// [x0, y0, x1, y1]), pop_number, pop_levelup and effect (a btEffect record from the user's "area"
// to "targets" [[x, y], ...]). Actors with condition icons or a footer print a second line: the
// icon shown, the marker and the footer.
// "for" keeps the command's owner alive that long (fades, blurs, waits); without it the owner
// lives for the whole run. The demo floor is btRoom row 5 with the seed 1, 2, 3, 4.
#include "play.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle_view/actor/actor.h"
#include "battle_view/actor/creators.h"
#include "battle_view/actor/effects.h"
#include "battle_view/actor/flash.h"
#include "battle_view/actor/icons.h"
#include "battle_view/actor/shapes.h"
#include "battle/floor/floor.h"
#include "battle/floor/scenery_field.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/view.h"
#include "data/file_loading.h"
#include "effect_engine/effect_host_link.h"
#include "engine/core/core.h"
#include "engine/core/field_work.h"
#include "engine/core/has_3d.h"
#include "engine/node/draw_context.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/guards.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/d3d_app.h"
#include "graphics/font.h"
#include "graphics/image_cache.h"
#include "foundation/platform/random.h"
#include "puppet/puppet.h"
#include "tools/common/back_buffer.h"
#include "tools/common/view_device.h"
#include "tools/common/write_png.h"

namespace actortool {

namespace {

using json = nlohmann::json;
using namespace tovel::Interface;

// The window, the layer, the back-buffer read and the PNG writer share this size. They must agree,
// since write_shot passes the same two numbers to the reader and the writer.
constexpr UINT kWidth = 1280;
constexpr UINT kHeight = 720;

// Keeps ASCII and puts '?' for each other code unit, so a printed line or error message is plain
// bytes whatever the console's code page. A character stored as two UTF-16 units gives two '?'.
std::string narrow(const std::wstring& w)
{
    std::string s;
    for (wchar_t c : w)
        s.push_back(c < 0x80 ? char(c) : '?');
    return s;
}

// An owner token dropped after a time (or kept for the run).
struct owner_t {
    // Commands receive a weak_ptr to this token, so resetting it is how the tool tells them that
    // their owner has gone. The number inside is not read here.
    std::shared_ptr<int> token = std::make_shared<int>(0);
    // Seconds left. A negative value at the start means no limit, and age_owners then leaves the
    // token alone.
    double remaining = -1.0;
};

// What the makers need to build a node. The pointers are borrowed from locals of play(), which
// outlive the frame loop where the commands are made.
struct context_t {
    implement_t* view;
    interface_t* facade;
    tovel::core::core_t* core;
    std::vector<owner_t>* owners;
};

// Stores the new owner in play()'s list and hands back a weak reference. Once the local copy dies,
// the list holds the token on the tool's side. The reference follows the token's control block and
// not the list element, so it stays good when the vector grows. The time in "for" starts when the
// node is built: a command under "then" is built together with its parent, so its time is already
// running while the parent plays.
std::weak_ptr<void> owner_for(context_t& c, const json& cmd)
{
    owner_t o;
    o.remaining = cmd.value("for", -1.0);
    c.owners->push_back(o);
    return c.owners->back().token;
}

// Reads a timing that may be missing, a boolean or a number. A missing key gives the boolean form
// with false, so leaving out "in" equals "in": false, while "in": 0.3 selects the number form.
timing_t timing_of(const json& cmd, const char* key)
{
    if (!cmd.contains(key))
        return timing_t{false};
    const json& v = cmd.at(key);
    // The boolean test has to come first, because reading a JSON boolean as a double throws.
    if (v.is_boolean())
        return timing_t{v.get<bool>()};
    return timing_t{v.get<double>()};
}

// For required values: a missing key or an array that is too short throws, and main turns that
// into a message and exit code 1. A fractional number is cut to an integer, so 3.7 reads as 3;
// at_f keeps the fraction.
std::int32_t at(const json& cmd, const char* key, std::size_t i) { return cmd.at(key).at(i).get<std::int32_t>(); }
float at_f(const json& cmd, const char* key, std::size_t i) { return cmd.at(key).at(i).get<float>(); }

// Builds the warp for both the "warp" command and a "step" with a "to". "from" and "to" are both
// required, so a step that names "to" must give "from" as well. The facings fall back to 0.
std::shared_ptr<warp_t> warp_of(const json& cmd, UNIT_ID unit)
{
    auto d = std::make_shared<warp_description_t>();
    d->origin[0] = at(cmd, "from", 0);
    d->origin[1] = at(cmd, "from", 1);
    d->origin_facing = cmd.value("from_facing", 0);
    d->destination[0] = at(cmd, "to", 0);
    d->destination[1] = at(cmd, "to", 1);
    d->destination_facing = cmd.value("to_facing", 0);
    auto w = std::make_shared<warp_t>();
    w->unit = unit;
    w->description = d;
    return w;
}

// Takes the four numbers in the order of the array. Fewer than four throw; further ones are
// ignored.
grid_rect_t rect_of(const json& cmd, const char* key)
{
    const json& r = cmd.at(key);
    return {r.at(0).get<std::int32_t>(), r.at(1).get<std::int32_t>(), r.at(2).get<std::int32_t>(),
            r.at(3).get<std::int32_t>()};
}

node_ptr make_command(context_t& c, const json& cmd);

// Only "origin" is required. The optional parts, "back" and "to", switch on a return point and a
// warp by being present, so an empty command object with just an origin gives a plain step.
node_ptr make_step(context_t& c, const json& cmd, UNIT_ID unit)
{
    step_args_t a;
    a.origin[0] = at(cmd, "origin", 0);
    a.origin[1] = at(cmd, "origin", 1);
    a.facing = cmd.value("facing", 0u);
    a.distance = cmd.value("distance", 1.0f);
    a.go_height = cmd.value("go_height", 0.0f);
    // NaN stands for "no height given". JSON has no NaN, so this default cannot be confused with a
    // number from the script, whereas 0 could.
    a.back_height = cmd.value("back_height", std::nanf(""));
    a.go_time = cmd.value("go_seconds", 0.1);
    a.back_time = cmd.value("back_seconds", 0.1);
    a.stay = cmd.value("stay", 0.0);
    // Without "back" the field keeps the default that step_args_t gives it. With it, a facing left
    // out is passed as -1, which no direction index from 0 to 7 can equal.
    if (cmd.contains("back"))
        a.back = return_point_t{at_f(cmd, "back", 0), at_f(cmd, "back", 1), cmd.value("back_facing", -1)};
    // Stays null unless the script names a "to", and the step is then made without a warp.
    std::shared_ptr<warp_t> warp;
    if (cmd.contains("to"))
        warp = warp_of(cmd, unit);
    return make_step_with_return_command(c.view, unit, a, warp);
}

node_ptr make_motion(context_t& c, const json& cmd, UNIT_ID unit)
{
    // The length handed on is a count of bytes, not of characters: JSON text is UTF-8, so "é"
    // counts as 2. A command without "name" passes an empty string.
    const std::string motion = cmd.value("name", std::string());
    return make_motion_command(c.view, unit, make_shared_u8string(motion.c_str(), int(motion.size())),
                               cmd.value("face", -1), cmd.value("forced", false), false, cmd.value("min", 0.0),
                               nullptr);
}

// The flash is started inside the callback, not while the command is being built, so under "then"
// it waits for its turn. The lambda copies the values it needs and keeps no reference to the JSON.
// The unit is ignored.
node_ptr make_flash(context_t& c, const json& cmd, UNIT_ID)
{
    auto* core = c.core;
    // The number is cast without a range check, so the script must give a value that the
    // enumeration has.
    const auto speed = static_cast<ScreenFlashSpeed>(cmd.value("speed", 1));
    const double fade_out = cmd.value("fade_out", 0.3);
    return std::make_shared<callback_t>(c.view, [core, speed, fade_out] { playScreenFlash(*core, speed, fade_out); });
}

// Each entry of "auras" is an array of three numbers, an integer and two floats, in the order of
// aura_entry_t. Leaving out "ids" or "auras" passes an empty list, not an error.
node_ptr make_conditions(context_t& c, const json& cmd, UNIT_ID unit)
{
    std::vector<aura_entry_t> auras;
    for (const json& e : cmd.value("auras", json::array()))
        auras.push_back({e.at(0).get<std::int32_t>(), e.at(1).get<float>(), e.at(2).get<float>()});
    return make_conditions_command(c.view, unit, cmd.value("ids", std::vector<std::int32_t>{}), auras);
}

// The text is widened byte by byte, which holds for ASCII; narrow likewise prints back ASCII
// alone.
node_ptr make_footer_text(context_t& c, const json& cmd, UNIT_ID unit)
{
    const std::string t = cmd.value("text", std::string());
    return make_footer_text_command(c.view, unit, make_shared_wstring(std::wstring(t.begin(), t.end())));
}

node_ptr make_footer_text_hold(context_t& c, const json& cmd, UNIT_ID)
{
    // The owner is made now and the hold is pushed later by the callback, so "for" is counted from
    // the building of the node. Capturing the weak reference by value keeps the callback from
    // prolonging the owner's life.
    auto owner = owner_for(c, cmd);
    return std::make_shared<callback_t>(c.view, [owner] { push_footer_text_hold(owner); });
}

node_ptr make_singly(context_t& c, const json& cmd, UNIT_ID unit)
{
    const grid_rect_t area = rect_of(cmd, "area");
    // Without an "origin" the effect starts from the area itself. Both rectangles are locals, so
    // the pointers passed below are good only for the length of the call.
    const grid_rect_t origin = cmd.contains("origin") ? rect_of(cmd, "origin") : area;
    return c.facade->play_singly_effect(cmd.at("id").get<std::int32_t>(), &origin, unit, &area);
}

node_ptr make_effect(context_t& c, const json& cmd, UNIT_ID)
{
    effect_user_t user;
    user.area = rect_of(cmd, "area");
    user.data_id = cmd.value("data", 0);
    // The facade takes pointers to points, so the points are all stored first and their addresses
    // taken in a second loop. Taking them in one loop would leave earlier pointers dangling
    // whenever push_back moved the vector.
    std::vector<grid_float_t> points;
    for (const json& t : cmd.value("targets", json::array()))
        points.push_back({t.at(0).get<float>(), t.at(1).get<float>()});
    std::vector<const grid_float_t*> targets;
    for (const auto& p : points)
        targets.push_back(&p);
    return c.facade->make_effect_command(cmd.at("id").get<std::int32_t>(), &user, cmd.value("direction", 2u), targets,
                                         {}, {}, {});
}

// "follow" is one entry of three numbers, the key first: [3, 5, 7] gives follow[3] = {5, 7}. The
// speaker is the command's unit unless "speaker" names another.
node_ptr make_speak(context_t& c, const json& cmd, UNIT_ID unit)
{
    follow_ups_t follow;
    if (cmd.contains("follow"))
        follow[cmd.at("follow").at(0).get<std::int32_t>()] = {cmd.at("follow").at(1).get<std::int32_t>(),
                                                              cmd.at("follow").at(2).get<std::int32_t>()};
    return make_speak_command(c.view, cmd.value("speaker", unit), cmd.value("line", 2), follow);
}

// A script command's name and the maker of its node.
struct command_maker_t {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; what a maker needs
    // must come through its three arguments.
    node_ptr (*make)(context_t& c, const json& cmd, UNIT_ID unit);
};

// In these makers at, at_f and cmd.at mark required values, which throw when missing, and
// cmd.value marks optional ones. The literal given as default also fixes the type read: 0.25 reads
// a double, 1.0f a float and 0u an unsigned number, so changing a suffix changes the conversion.
// Names must be unique, because make_command takes the first match.
const command_maker_t kCommandMakers[] = {
    {"run",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_run_command(c.view, unit, at(cmd, "cell", 0), at(cmd, "cell", 1), cmd.value("seconds", 0.25));
     }},
    {"fly",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_fly_command(c.view, unit, at(cmd, "cell", 0), at(cmd, "cell", 1), cmd.value("seconds", 0.5));
     }},
    {"toss",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_toss_command(c.view, unit, cmd.value("height", 5.0f), cmd.value("stretch", 1.0),
                                  cmd.value("seconds", 0.5));
     }},
    {"launch",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_launch_command(c.view, unit, cmd.value("speed", 1.0));
     }},
    {"drop",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_drop_command(c.view, unit, cmd.value("scale", 1.0));
     }},
    {"subside",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_subside_command(c.view, unit, cmd.value("scale", 1.0));
     }},
    {"step", make_step},
    {"step_back",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_step_back_command(c.view, unit, at_f(cmd, "point", 0), at_f(cmd, "point", 1),
                                       cmd.value("direction", 0u), cmd.value("hop", 1.0f), cmd.value("seconds", 0.3));
     }},
    {"move2",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_move2_command(c.view, unit, at(cmd, "cell", 0), at(cmd, "cell", 1), cmd.value("facing", -1),
                                   cmd.value("seconds", 0.5), cmd.value("dust", false), cmd.value("hop", 0.0f));
     }},
    {"recipro",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         // "home" is read as whole cells and "far" as floats, so the far end may lie between
         // cells.
         return make_recipro_command(c.view, unit, at(cmd, "home", 0), at(cmd, "home", 1), at_f(cmd, "far", 0),
                                     at_f(cmd, "far", 1), cmd.value("go", 0.2), cmd.value("hold", 0.2),
                                     cmd.value("back", 0.2));
     }},
    {"hug_by",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_hug_by_command(c.view, unit, cmd.at("holder").get<UNIT_ID>(), cmd.value("skip_lift", false));
     }},
    {"hug_at_once",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_hug_at_once_command(c.view, unit, cmd.at("holder").get<UNIT_ID>());
     }},
    {"end_hug", [](context_t& c, const json&, UNIT_ID unit) { return make_end_hug_command(c.view, unit); }},
    {"warp",
     [](context_t& c, const json& cmd, UNIT_ID unit) { return c.facade->warp(unit, warp_of(cmd, unit), nullptr); }},
    {"fade",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         // With neither "in" nor "out" both timings are false. Without "for" the owner stays until
         // the run ends, so the script sets "for" when it wants to see the fade let go.
         return make_fade_command(c.view, unit, owner_for(c, cmd), timing_of(cmd, "in"), timing_of(cmd, "out"),
                                  cmd.value("mode", 0), cmd.value("target", 0.5));
     }},
    {"unfade",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_unfade_command(c.view, unit, owner_for(c, cmd), timing_of(cmd, "in"), timing_of(cmd, "out"),
                                    cmd.value("mode", 0));
     }},
    {"time_alpha",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_time_alpha_command(c.view, unit, cmd.value("a", 0.5), cmd.value("b", 1.0), cmd.value("c", 0.25),
                                        cmd.value("d", 0.25));
     }},
    {"fade_in_out",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_fade_in_out_command(c.view, unit, cmd.value("show", true), cmd.value("instant", false));
     }},
    {"scale",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_scale_command(c.view, unit, cmd.value("target", 1.0f), cmd.value("seconds", 0.0));
     }},
    {"direction",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_direction_command(c.view, unit, cmd.value("direction", 0u), cmd.value("bias", false),
                                       cmd.value("snap", false));
     }},
    {"place",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         // "place" keeps fractions and "place_on_cell" does not: a "cell" of [3.5, 2] stays 3.5
         // here and becomes 3 there.
         return make_place_command(c.view, unit, at_f(cmd, "cell", 0), at_f(cmd, "cell", 1), cmd.value("height", 0.0f));
     }},
    {"place_on_cell",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_place_on_cell_command(c.view, unit, at(cmd, "cell", 0), at(cmd, "cell", 1),
                                           cmd.value("height", 0.0f));
     }},
    {"move_to_cell",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_move_to_cell_command(c.view, unit, at(cmd, "cell", 0), at(cmd, "cell", 1));
     }},
    {"set_height",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_set_height_command(c.view, unit, cmd.value("height", 0.0f));
     }},
    {"remove", [](context_t& c, const json&, UNIT_ID unit) { return make_remove_actor_command(c.view, unit); }},
    {"dead",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_dead_command(c.view, unit, cmd.value("instant", false));
     }},
    {"blur",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_blur_command(c.view, unit, owner_for(c, cmd));
     }},
    {"state_passive",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_state_passive_command(c.view, unit, cmd.value("state", 1), cmd.value("on", true),
                                           cmd.value("restart", false));
     }},
    {"motion", make_motion},
    {"stop_motion", [](context_t& c, const json&, UNIT_ID unit) { return make_stop_motion_command(c.view, unit); }},
    {"dust",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_dust_command(c.view, unit, cmd.value("size", 1));
     }},
    {"body",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         // "actor" is the one required value; the body's other values start from full scale and
         // full opacity.
         return make_body_command(c.view, unit, cmd.at("actor").get<std::int32_t>(), cmd.value("scale", 1.0f),
                                  cmd.value("opacity", 1.0f), cmd.value("marker", 0));
     }},
    {"hiscale",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_hiscale_command(c.view, unit, owner_for(c, cmd), cmd.value("height", 10.0f),
                                     cmd.value("scale", 2.0f));
     }},
    {"unit_wait",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_unit_wait_command(c.view, unit, owner_for(c, cmd));
     }},
    {"flash", make_flash},
    {"conditions", make_conditions},
    {"aura",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_aura_command(c.view, unit, {cmd.value("kind", 1), cmd.value("p0", 1.0f), cmd.value("p1", 1.0f)},
                                  cmd.value("on", true));
     }},
    {"footer_number",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return make_footer_number_command(c.view, unit, cmd.value("value", 0.0), cmd.value("maximum", 1.0),
                                           cmd.value("mode", 0));
     }},
    {"footer_text", make_footer_text},
    {"marker_hold",
     [](context_t&, const json& cmd, UNIT_ID) {
         return make_marker_hold_command(cmd.value("on", true));
     }},
    {"update_markers",
     [](context_t& c, const json& cmd, UNIT_ID) {
         // Read as a set, so a unit listed twice counts once. Without "units" the command gets an
         // empty set rather than a null pointer.
         return make_update_markers_command(
             c.view, std::make_shared<const std::set<UNIT_ID>>(cmd.value("units", std::set<UNIT_ID>{})));
     }},
    {"radar",
     [](context_t& c, const json& cmd, UNIT_ID) {
         return make_radar_update_command(c.view, cmd.value("keep", false));
     }},
    {"footer_hold",
     [](context_t& c, const json& cmd, UNIT_ID) { return make_footer_hold_command(c.view, owner_for(c, cmd)); }},
    {"footer_text_hold", make_footer_text_hold},
    {"singly", make_singly},
    {"pop_number",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         // The rectangle "area" is required here and in "pop_levelup"; the position comes from the
         // script and is not looked up from the unit.
         return c.facade->pop_number(rect_of(cmd, "area"), unit, cmd.value("value", 0.0), cmd.value("negative", false));
     }},
    {"pop_levelup",
     [](context_t& c, const json& cmd, UNIT_ID unit) {
         return c.facade->pop_levelup(rect_of(cmd, "area"), unit, cmd.value("sound", true));
     }},
    {"effect", make_effect},
    {"speak", make_speak},
};
// Adding or removing a command means changing this number, and it is the reminder to update the
// list of names at the top too. It checks the count, not the spelling.
static_assert(std::size(kCommandMakers) == 49, "one maker a command name the script format lists");

// Builds the node for one script command and, by calling itself, for whatever follows it. The
// whole chain is built at once, before its first command plays, so an unknown name deep in a
// "then" stops the run at the frame of the outermost command. "frame" is not read for commands
// inside "then".
node_ptr make_command(context_t& c, const json& cmd)
{
    const std::string name = cmd.at("do").get<std::string>();
    // A command without a unit gets 0, which suits the ones that ignore the unit, such as "flash"
    // and "radar".
    const UNIT_ID unit = cmd.value("unit", 0);
    const command_maker_t* maker = std::find_if(std::begin(kCommandMakers), std::end(kCommandMakers),
                                                [&](const command_maker_t& m) { return name == m.name; });
    if (maker == std::end(kCommandMakers))
        throw std::runtime_error("unknown command \"" + name + "\"");
    node_ptr node = maker->make(c, cmd, unit);
    if (cmd.contains("then")) {
        // Each new node is pushed on what the previous push returned, so the list runs in sequence
        // instead of hanging side by side on the first node. The loop copies the JSON because it
        // may add the unit to it. For unit 3 with "then" naming a fade and then a run of unit 4,
        // the fade gets unit 3 and the run keeps 4; a nested "then" inherits from its nearest
        // parent.
        node_ptr tail = node;
        for (json next : cmd.at("then")) {
            // The commands that follow concern the same unit unless they name another.
            if (!next.contains("unit"))
                next["unit"] = unit;
            tail = tail->push(make_command(c, next));
        }
    }
    // The head is returned, not the tail, since the caller pushes the whole chain by its first
    // node.
    return node;
}

// Multiplies the requests that are still alive: 0.5 and 0.8 give 0.4. A request whose owner has
// gone fails to lock and is skipped, so opacity returns to 1 when none is left.
double opacity_of(const tovel::puppet::implement_t& p)
{
    double product = 1.0;
    if (p.opacity_requests)
        for (const auto& w : *p.opacity_requests)
            if (auto value = w.lock())
                product *= *value;
    return product;
}

// A directly played motion hides the passive one, so it is tested first. "-" covers both no
// passive motion and one without a name, which keeps the printed column from being empty.
std::string motion_of(const tovel::puppet::implement_t& p)
{
    if (p.player && p.player->direct)
        return "direct";
    if (auto passive = p.current_passive.lock())
        return passive->name.empty() ? "-" : std::string(reinterpret_cast<const char*>(passive->name.c_str()),
                                                         std::size_t(passive->name.length()));
    return "-";
}

// Writes the state as text with fixed decimals, so two runs can be compared line by line. It reads
// the view and changes nothing in it.
void print_frame(std::ostream& out, int frame, double t, implement_t& view)
{
    // Shared by the prints below. snprintf cuts a longer line to fit, so a very long footer text
    // loses its end.
    char line[512];
    std::snprintf(line, sizeof line, "frame %d t %.4f\n", frame, t);
    out << line;
    for (auto& [unit, actor] : view.actors) {
        if (!actor)
            continue;
        const vec3& p = actor->field_position;
        // An actor may have no puppet yet, or an empty one. The line is then still printed, with a
        // body at zero, scale and opacity 1 and motion "-".
        tovel::puppet::implement_t* body = actor->puppet() && *actor->puppet() ? actor->puppet()->get() : nullptr;
        const float none[3] = {0, 0, 0};
        const float* b = body ? body->base_position : none;
        std::snprintf(line, sizeof line,
                      "  unit %d at %.3f %.3f %.3f body %.3f %.3f %.3f facing %.4f height %.3f scale %.3f opacity %.3f "
                      "motion %s hold %s\n",
                      unit, p.x, p.y, p.z, b[0], b[1], b[2], actor->facing, p.y, body ? body->scale_factor[0] : 1.0f,
                      body ? opacity_of(*body) : 1.0, body ? motion_of(*body).c_str() : "-",
                      actor->is_held() ? "held" : "free");
        out << line;
        // Actors with neither icons nor a footer keep to one line, so scripts that do not use them
        // give shorter output.
        if (actor->conditions || actor->footer) {
            std::string footer = "-";
            if (const auto& f = actor->footer) {
                footer = "kind " + std::to_string(f->kind);
                if (f->text)
                    footer += " text " + narrow(std::wstring(f->text->text.c_str()));
                if (f->gauge) {
                    // Reuses the line buffer as scratch space, which is possible because the
                    // actor's first line has already gone to the stream.
                    std::snprintf(line, sizeof line, " gauge %d shown %.3f%s", f->gauge->value.target,
                                  f->gauge->value.shown, f->gauge->gold ? " gold" : "");
                    footer += line;
                }
            }
            // Icon 0 is printed when the actor has a footer but no conditions. The marker's
            // "ended" is looked at only while it is shown; a marker that is not shown prints
            // "hidden" either way.
            std::snprintf(line, sizeof line, "    icon %d marker %s footer %s\n",
                          actor->conditions ? actor->conditions->current_id : 0,
                          actor->marker.shown ? (actor->marker.ended ? "ended" : "shown") : "hidden", footer.c_str());
            out << line;
        }
    }
}

// The demo data: fixed seeds, the data folder, the demo floor (btRoom row 5), the demo folder as
// the current and program folder, and the data folders under the trial's key.
void load_demo(const std::wstring& demo, tovel::stratum::holder_t& floor_holder)
{
    // Fixed seeds: the same script gives the same facings and dust on every run.
    xorshift128_state = {1, 2, 3, 4};
    // Both seeds are set before the floor and the actors are made, so that nothing random is drawn
    // from an unseeded state.
    reset_actor_state(0x0123456789ABCDEFull);
    tovel::data::set_data_folder(demo + L"\\data");
    std::int32_t size[2] = {0, 0};
    // The holder belongs to play(), which later loads the drawn floor from it, so the request must
    // succeed even for a run without pictures.
    if (!floor_holder.request({1, 2, 3, 4}, nullptr, nullptr, 0, 5, size))
        throw std::runtime_error("the demo floor cannot be built (btRoom row 5)");
    if (!SetCurrentDirectoryW(demo.c_str()))
        throw std::runtime_error("cannot open the demo folder");
    files_local::set_program_folder_override(demo + L"\\");
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
}

// The window and the device a drawn run draws on, with the game's effect host; the window.
HWND open_device()
{
    HWND window = nullptr;
    // The helper returns null on success and otherwise the text of what failed, which becomes the
    // exception's message.
    if (const char* failed =
            tools::open_view_device(window, L"actortool_play", L"actortool play", kWidth, kHeight, false))
        throw std::runtime_error(failed);
    // The actors' effects advance, draw and end through the game's own host table.
    InstallEffectHost();
    GdiplusInitialize();
    SetImageCacheEnabled(false);
    return window;
}

void close_device(HWND window)
{
    // Undoes open_device from the inside out: the effect host first, then the device, and the
    // window last because the device draws on it.
    RemoveEffectHost();
    D3D_ReleaseApplication();
    DestroyWindow(window);
}

// The script's actors on the view.
void add_actors(const json& script, implement_t& view)
{
    for (const json& a : script.value("actors", json::array())) {
        auto init = std::make_shared<unit_actor_init_t>();
        init->unit = a.at("unit").get<UNIT_ID>();
        init->info_id = a.at("actor").get<std::int32_t>();
        init->cell[0] = at(a, "cell", 0);
        init->cell[1] = at(a, "cell", 1);
        // The script's facings run from 0 to 7, so 8 tells a facing that was left out from a given
        // one.
        init->facing_index = a.value("facing", 8u);
        init->size_cells = a.value("size", 1);
        init->scale = a.value("scale", 1.0f);
        init->opacity = a.value("opacity", 1.0f);
        init->shadow_value = a.value("shadow", 100.0);
        init->marker_kind = a.value("marker", 0);
        // A missing record is reported and the run goes on without that actor. The message is
        // printed at once while the frame lines are collected, so it comes before them in the
        // output.
        if (!view.add_actor(init))
            std::printf("actor of unit %d: no btActor record %d\n", init->unit, init->info_id);
    }
}

// Shapes of units at screen points, as the HUD ("shape") and the camp ("picture") make them; the
// caller keeps them for the whole run.
std::vector<std::shared_ptr<void>> add_shapes(const json& script, tovel::core::core_t* core)
{
    // Holds two unrelated kinds of object by shared_ptr<void>; each still runs its own destructor
    // when the list is cleared. The list exists to keep them alive and is not used to reach them.
    std::vector<std::shared_ptr<void>> shapes;
    for (const json& a : script.value("shapes", json::array())) {
        const std::int32_t id = a.at("actor").get<std::int32_t>();
        const float x = at_f(a, "point", 0), y = at_f(a, "point", 1);
        const float size = a.value("size", 1.0f);
        const double alpha = a.value("alpha", 1.0);
        if (a.value("picture", false)) {
            auto picture = make_unit_picture(core, id, x, y, size, alpha);
            if (!picture)
                std::printf("picture of btActor record %d: none\n", id);
            // A null picture is reported but stored all the same; nothing dereferences the
            // entries.
            shapes.push_back(picture);
            continue;
        }
        const actorinf_t* record = find_actorinf(id);
        // The record is dereferenced only if it was found. A missing record and a failed shape
        // both end in a null shape and share the message below.
        auto shape = record ? make_unit_shape(core, *record, a.value("mode", 0)) : nullptr;
        if (!shape) {
            std::printf("shape of btActor record %d: none\n", id);
            continue;
        }
        shape->set_position(x, y);
        shape->set_size(size);
        shape->set_alpha(alpha);
        shapes.push_back(shape);
    }
    return shapes;
}

// The camera looks at the middle of the actors, from the script's "distance".
void aim_camera(const json& script, implement_t& view, tovel::core::has_3d_t::implement_t& l)
{
    // Needs at least one actor, because the sums are divided by their number; play() checks this
    // before the call. Actors at x 10 and 30 put the camera's x at 20. Height is left as the scene
    // has it.
    vec3 sum{0, 0, 0};
    for (auto& [unit, actor] : view.actors) {
        sum.x += actor->field_position.x;
        sum.z += actor->field_position.z;
    }
    const float n = float(view.actors.size());
    // Must stay ahead of the lines that write through target_camera. Those set the target camera
    // and the environment's camera to the same values, so the two agree when the run starts.
    tovel::graphic::cow_camera(l.scene.target_camera);
    l.scene.target_camera->x = l.scene.env.camera.x = sum.x / n;
    l.scene.target_camera->z = l.scene.env.camera.z = sum.z / n;
    l.scene.target_camera->distance = l.scene.env.camera.distance = script.value("distance", 60.0f);
}

// One frame drawn as the core draws its frame: the draw nodes prepared once, then each layer's
// range in the 2D device state (the overlay range holds the flash and the decorations).
void draw_frame(tovel::core::has_3d_t& layer, tovel::core::core_t& core)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    // Starts from opaque black with the farthest depth and a zero stencil, so nothing of the
    // previous frame shows in a picture.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    // The first callback prepares the nodes and the second draws the part of them that belongs to
    // the layer it is given, by its range of order values.
    layer.draw(
        [&] {
            tovel::draw::context_t context = tovel::draw::make_context();
            core.draw_nodes().prepare_all(context);
        },
        [&](tovel::core::has_3d_t::LAYER which) {
            std::int32_t low, high;
            tovel::core::layer_order_range(which, low, high);
            // Lives until the callback returns, so it covers the whole draw_range call and nothing
            // of the next layer.
            tovel::graphic::draw2d_state_guard_t guard;
            tovel::draw::context_t context = tovel::draw::make_context();
            core.draw_nodes().draw_range(context, low, high);
        });
    device->EndScene();
}

// The back buffer as "frame_NNNN.png" in the folder.
void write_shot(const std::wstring& folder, int frame)
{
    // Reads the frame that draw_frame has just finished, so it must run before the next clear. An
    // empty result means the read failed. Frame 7 becomes frame_0007.png; the number is padded to
    // four digits, not limited to them.
    const auto pixels = tools::read_back_buffer(D3D_GetDevice(), kWidth, kHeight);
    wchar_t name[64];
    std::swprintf(name, 64, L"\\frame_%04d.png", frame);
    if (pixels.empty() || !tools::write_png(folder + name, kWidth, kHeight, pixels))
        throw std::runtime_error("cannot write the picture");
}

// Owners with a time drop their token once it has passed.
void age_owners(std::vector<owner_t>& owners, double dt)
{
    // With 60 steps a second, "for": 0.04 goes to 0.023, 0.007 and then -0.010, so the token is
    // dropped after the third step. "for": 0 lasts one step. Once below zero an owner is passed
    // over, just like one without a limit; its entry stays in the list with an empty token.
    for (auto& o : owners)
        if (o.remaining >= 0.0) {
            o.remaining -= dt;
            if (o.remaining < 0.0)
                o.token.reset();
        }
}

} // namespace

// Returns 0 when the whole script has run; failures leave as exceptions, which main reports.
// Numbers and pictures come from the same loop, and without a shot folder it runs with no window
// or device.
int play(const play_options_t& options)
{
    // Opened before load_demo changes the current folder, so a relative script path is taken from
    // where the tool was started.
    std::ifstream in(std::filesystem::path(options.script));
    if (!in)
        throw std::runtime_error("cannot read the script " + narrow(options.script));
    const json script = json::parse(in);
    // Declared outside the block below, so the floor outlives the layer that loads its scenery
    // from it.
    tovel::stratum::holder_t floor_holder;
    load_demo(options.demo_folder, floor_holder);

    const bool drawing = !options.shot_folder.empty();
    HWND window = drawing ? open_device() : nullptr;
    int result = 0;
    {
        // The block ends the life of the layer and everything built on it before close_device
        // releases the device they may hold resources of.
        tovel::core::has_3d_t layer;
        auto& l = layer.implementation();
        l.width = int(kWidth);
        l.height = int(kHeight);
        if (drawing) {
            // The scenery is needed for pictures alone. It uses the same four seed numbers as the
            // floor request in load_demo, so the two must be changed together.
            l.set_field([&](auto& scene, CFieldMap& map, std::vector<CModel*>& models) {
                tovel::core::field_work_t work(scene, map, models);
                tovel::stratum::field_scenery_loader_t loader(work);
                return floor_holder.floor()->load_floor_env(loader, {1, 2, 3, 4}, 0, "demo\\field");
            });
        }
        const double dt0 = 1.0 / script.value("steps_per_second", 60);
        // The core is given the layer's address, so the layer must be declared first and outlive
        // it.
        auto core = tovel::pre_shared::make<tovel::core::core_t>(&layer, nullptr);
        layer.attach(*core);
        auto view = std::make_unique<implement_t>(*core, &layer);
        // The first step of a core runs no time.
        core->step(nullptr, false, dt0);
        interface_t facade(view.get(), core.get());
        std::vector<owner_t> owners;
        context_t c{view.get(), &facade, core.get(), &owners};

        // Actors come before the camera, which is aimed at their positions.
        add_actors(script, *view);
        std::vector<std::shared_ptr<void>> shapes = add_shapes(script, core.get());
        if (drawing && !view->actors.empty())
            aim_camera(script, *view, l);
        const int rate = script.value("steps_per_second", 60);
        const double dt = 1.0 / rate;
        const int frames = script.value("frames", 60);
        std::vector<int> shots;
        for (const json& s : script.value("shots", json::array()))
            shots.push_back(s.get<int>());
        // Several commands may share a frame, and a multimap keeps equal keys in the order they
        // were added, so they are pushed in script order. A frame below 0 or beyond "frames" is
        // never looked up, so its command does not run.
        std::multimap<int, json> queued;
        for (const json& cmd : script.value("commands", json::array()))
            queued.emplace(cmd.value("frame", 0), cmd);

        std::ostringstream out;
        // Both ends are included: "frames": 120 gives 121 passes, 0 to 120. The step comes last,
        // so what is printed and drawn for a frame is the state before that frame's step, and a
        // command pushed on frame 5 gets its first step after frame 5 is printed.
        for (int frame = 0; frame <= frames; ++frame) {
            auto [first, last] = queued.equal_range(frame);
            // "beside" sends a command to the second driver instead of the first, which keeps it
            // out of the first one's queue. It is read here alone, so inside "then" it has no
            // effect.
            for (auto it = first; it != last; ++it)
                view->drivers[it->second.value("beside", false) ? 1 : 0]->push(make_command(c, it->second));
            // The first test also keeps the remainder from dividing by zero.
            if (options.every > 0 && frame % options.every == 0)
                print_frame(out, frame, frame * dt, *view);
            // Every frame is drawn, not just those in "shots", so anything that moves on while
            // drawing has gone through the same frames whichever pictures are asked for.
            if (drawing) {
                draw_frame(layer, *core);
                for (int s : shots)
                    if (s == frame)
                        write_shot(options.shot_folder, frame);
            }
            // A fixed step: the same script gives the same numbers on every run.
            core->step(nullptr, false, dt);
            // Aged after the step, so an owner made on this frame lives through at least one step,
            // even with "for": 0.
            age_owners(owners, dt);
        }
        // The frame lines are written in one go after the loop, so a run stopped by an exception
        // prints none of them.
        std::fwrite(out.str().data(), 1, out.str().size(), stdout);
        // The order matters: owners and shapes are let go while the view and the core still exist,
        // then the view, which was built on the core, and the core last.
        owners.clear();
        shapes.clear();
        view.reset();
        core.reset();
    }
    if (drawing)
        close_device(window);
    return result;
}

} // namespace actortool
