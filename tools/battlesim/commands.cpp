/*
 * Runs a scenario's Lua chunks against the running battle and writes a plain text trace of what
 * the battle asked of its view. run_commands plugs a recorder into the battle's callbacks, hands
 * the chunks to run_lua_chunks, unplugs the recorder and then dumps and checks the floor. The
 * recorder and the chunk runner share only the output stream, so view lines land between a chunk's
 * text and its results in the order things happened. The callbacks point at a recorder on the
 * stack, so they must be cleared before run_commands leaves, by return or by exception. The Lua
 * helpers find the battle through running_system() rather than through an argument.
 */
#include "tools/battlesim/commands.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <lua.hpp>

#include "battle/system/btl_lua_ext.h"
#include "battle/system/fill_bindings.h"
#include "battle/system/floor_bindings.h"
#include "battle/system/landing.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/logic/range_floor.h"
#include "battle/unit/object.h"
#include "data/game_state.h"
#include "data/item_container.h"
#include "battle/unit/player.h"
#include "foundation/strings/string_cast.h"

namespace battlesim {

namespace {

// The width is fixed at ten characters, so 163 gives "0x000000A3"; print_filled_floor relies on
// this when it cuts off the first eight. Signed serials and ids are cast by the callers, so -1
// shows as 0xFFFFFFFF.
std::string hex(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08" PRIX32, v);
    return buf;
}

// %.17g, with NaN and the infinities spelled the same on every C library.
std::string real(double v)
{
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v < 0 ? "-inf" : "inf";
    char buf[40];
    // Seventeen significant digits let a double be read back exactly, at the price of long forms:
    // 3.0 prints as "3", but 0.1 prints as "0.10000000000000001".
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string quoted(const std::wstring& text)
{
    // Going through c_str() ends the text at its first null character.
    const std::u8string u = to_u8string(text).c_str();
    std::string out = "\"";
    for (char8_t c : u) {
        // Only the quote and the backslash are escaped, so a"b is written as "a\"b"; other bytes
        // pass through as UTF-8.
        if (c == '"' || c == '\\')
            out += '\\';
        out += char(c);
    }
    return out + "\"";
}

// The recording view: what the battle queues for its view, in the order it queues it. Owners
// (the light's and the carried ones) are numbered by first sight.
class recorder_t {
public:
    explicit recorder_t(std::ostream& out) : out_(out) {}

    // The callbacks stored here capture this, so the recorder must stay alive and in place until
    // disconnect has run.
    void connect(tovel::battle::system_t& battle, const scenario_camera_t& camera)
    {
        battle.fill_view = [this](const tovel::battle::system_t::fill_command_t& c) { command(c); };
        // The camera is captured by value, so each look returns the same scenario figures and does
        // not depend on the scenario object staying alive.
        battle.camera_state = [camera] {
            tovel::battle::system_t::camera_state_t s;
            s.skipping = camera.skipping;
            s.yaw = camera.yaw;
            s.pitch = camera.pitch;
            s.distance = camera.distance;
            s.eye_distance = camera.eye_distance;
            s.saved_yaw = camera.saved_yaw;
            s.saved_pitch = camera.saved_pitch;
            s.saved_distance = camera.saved_distance;
            s.default_time = camera.default_time;
            s.display_aspect = camera.display_aspect;
            s.screen_aspect = camera.screen_aspect;
            return s;
        };
        auto& hooks = battle.placement_hooks;
        hooks.object_added = [this](const std::shared_ptr<tovel::battle::unit::object_t>& o,
                                    const tovel::battle::actor_callback_t&) {
            const tovel::battle::unit::cell_pos_t* p = o->position_ref();
            out_ << "  actor object " << hex(uint32_t(o->serial)) << " id=" << hex(uint32_t(o->data_id()))
                 << " cell=(" << p->x << "," << p->z << ")\n";
        };
        hooks.unit_added = [this](const std::shared_ptr<tovel::battle::unit::unit_t>& u,
                                  const tovel::battle::actor_callback_t&, bool) {
            out_ << "  actor unit " << hex(uint32_t(u->serial)) << " id=" << hex(uint32_t(u->data_id()))
                 << " cell=(" << u->x << "," << u->z << ") facing=" << u->dir << "\n";
        };
        hooks.player_made = [this](const std::shared_ptr<tovel::battle::unit::player_unit_t>& p, int32_t mode,
                                   const std::vector<tovel::battle::system_t::unit_ptr>& retired,
                                   const tovel::battle::system_t::player_link_t& link) {
            // The retired players' serials follow in the order given, separated by single spaces,
            // for example retired=[0x00000005 0x00000007]; an empty list prints as [].
            out_ << "  actor player " << hex(uint32_t(p->serial)) << " mode=" << mode << " retired=[";
            for (size_t i = 0; i < retired.size(); ++i)
                out_ << (i ? " " : "") << hex(uint32_t(retired[i]->serial));
            out_ << "]";
            // A zero serial in the link means there is nothing to report, so the holds and
            // releases parts are left out instead of printing a zero.
            if (link.held != 0)
                out_ << " holds=" << hex(uint32_t(link.held));
            if (link.released != 0)
                out_ << " releases=" << hex(uint32_t(link.released));
            out_ << "\n";
        };
        hooks.first_placement = [this](const std::shared_ptr<tovel::battle::unit::player_unit_t>& p) {
            out_ << "  player panels " << (p ? hex(uint32_t(p->serial)) : std::string("none")) << "\n";
        };
        hooks.disguised = [this](tovel::battle::unit::unit_t& u, int32_t body, const tovel::shared_wstring& name) {
            out_ << "  actor disguise " << hex(uint32_t(u.serial)) << " body=" << hex(uint32_t(body)) << " "
                 << quoted(std::wstring(name.c_str())) << "\n";
        };
        hooks.conditions_settled = [this](tovel::battle::unit::unit_t& u,
                                          const tovel::battle::system_t::condition_settlement_t& settled) {
            out_ << "  actor conditions " << hex(uint32_t(u.serial)) << " look=" << (settled.look_changed ? 1 : 0)
                 << " icons=" << (settled.conditions_changed ? 1 : 0) << "\n";
        };
        // A landing: lifted at once, falling after what it waits for.
        tovel::battle::set_relocation_hook(battle, [this](const std::shared_ptr<tovel::battle::unit::object_t>& o,
                                                          const std::shared_ptr<void>& watched, double wait) {
            // One landing gives two lines, the lift first. The height is fixed text, not a value
            // passed to the hook; only the wait and whether something is watched come from the
            // battle.
            out_ << "  actor lift " << hex(uint32_t(o->serial)) << " height=2\n";
            out_ << "  actor fall " << hex(uint32_t(o->serial)) << " after=" << (watched ? "watched" : "none")
                 << " wait=" << real(wait) << "\n";
        });
        battle.warning_hooks.log = [this](const std::wstring& line) { out_ << "  warning log " << quoted(line) << "\n"; };
        battle.warning_hooks.miasma = [this](int32_t level, bool quiet) {
            out_ << "  warning miasma level=" << level << " quiet=" << (quiet ? "true" : "false") << "\n";
        };
    }

    // Static because it needs nothing from a recorder: it empties every callback that connect
    // sets, including the relocation hook, which is set through a function of its own. A callback
    // added to connect must be cleared here too.
    static void disconnect(tovel::battle::system_t& battle)
    {
        battle.fill_view = nullptr;
        battle.camera_state = nullptr;
        battle.placement_hooks = {};
        battle.warning_hooks = {};
        tovel::battle::set_relocation_hook(battle, nullptr);
    }

private:
    void command(const tovel::battle::system_t::fill_command_t& c)
    {
        // Container 1 is the view's current command container, any other its shared sequence.
        out_ << "  view " << c.name << " on=" << (c.container == 1 ? "commands" : "shared");
        if (c.after_queued)
            out_ << " after=queued";
        if (c.owner) {
            // The number is worked out before the insertion, so the first owner gets 1 and the
            // next new one 2. For an owner already in the map, emplace changes nothing and returns
            // the old entry, so its number stays the same. Numbers rather than addresses keep the
            // trace equal between runs.
            auto [it, added] = owners_.emplace(c.owner.get(), int32_t(owners_.size()) + 1);
            (void)added;
            out_ << " owner=" << it->second;
        }
        for (double v : c.values)
            out_ << " " << real(v);
        // An empty text is normally left out, but a log_line still prints "" so that an empty log
        // line remains visible.
        if (!c.text.empty() || c.name == "log_line")
            out_ << " " << quoted(c.text);
        out_ << "\n";
    }

    std::ostream& out_;
    std::map<const void*, int32_t> owners_;
};

// Switching on the actual type matters: lua_tolstring would turn a number on the stack into a
// string in place, and here it is reached only for real strings. Strings keep their full length,
// embedded zeros included, and are not escaped; tables, functions and other types print only their
// type name.
std::string value_text(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TNIL:
        return "nil";
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TNUMBER:
        return real(lua_tonumber(L, index));
    case LUA_TSTRING: {
        size_t n = 0;
        const char* s = lua_tolstring(L, index, &n);
        return "\"" + std::string(s, n) + "\"";
    }
    default:
        return lua_typename(L, lua_type(L, index));
    }
}

// What the chunks left on the floor, then the invariants of a filled floor: every floor object on
// a cell of the grid that can be entered, one object a cell, the cell index agreeing with the
// objects' cells; every unit inside the grid, live units on walkable cells, no two units on one
// cell. The first broken one, or empty.
std::string print_filled_floor(tovel::battle::system_t& battle, std::ostream& out)
{
    using tovel::stratum::grid_point_t;
    // Only the first breach is kept, but the checks carry on, so the listing is complete even when
    // an early one fails. The order of the loops therefore decides which breach is reported: cell
    // index, then objects, then units.
    std::string broken;
    auto breaks = [&](const std::string& invariant, const std::string& detail) {
        if (broken.empty())
            broken = invariant + ": " + detail;
    };
    const tovel::battle::logic::floor_cells_t* floor = battle.floor_view.cells;
    // Without a floor, or for a point index_of answers with a negative index, the cell counts as
    // closed, and cell() is not called.
    auto open = [&](int32_t x, int32_t y) {
        const int32_t index = floor ? floor->index_of({x, y}) : -1;
        return index >= 0 && floor->cell({x, y}).passable;
    };
    out << "== after commands\n";
    // The index is refreshed before its entries are read, so that they are compared with where the
    // objects stand after the chunks.
    battle.cell_index.refresh();
    std::map<int32_t, std::shared_ptr<tovel::battle::unit::object_t>> objects;
    std::map<int32_t, int32_t> object_cells;
    for (const auto& e : battle.cell_index.entries()) {
        // Keying by serial prints the objects in ascending serial order whatever the index's own
        // order, and lists an object once even if it has several entries.
        objects[e.object->serial] = e.object;
        const tovel::battle::unit::cell_pos_t* p = e.object->position_ref();
        if (!floor || int32_t(e.cell) != floor->index_of({p->x, p->z}))
            breaks("cell index and object cells agreeing", hex(uint32_t(e.object->serial)));
    }
    for (const auto& [serial, object] : objects) {
        const tovel::battle::unit::cell_pos_t* p = object->position_ref();
        out << "object " << hex(uint32_t(serial)) << " id=" << hex(uint32_t(object->data_id())) << " cell=(" << p->x << ","
            << p->z << ")";
        if (auto trap = std::dynamic_pointer_cast<tovel::battle::unit::ltrap_t>(object))
            out << " trap concealed=" << int(trap->ext);
        if (auto item = std::dynamic_pointer_cast<tovel::battle::unit::litem_t>(object))
            out << " item count=" << item->item.stack_count();
        out << "\n";
        // The occupancy test runs only for open cells. emplace reports false when the cell already
        // has an object, so with serials 5 and 9 on one cell, 9 is the one named.
        if (!open(p->x, p->z))
            breaks("floor objects on open cells of the grid", hex(uint32_t(serial)));
        else if (!object_cells.emplace(floor->index_of({p->x, p->z}), serial).second)
            breaks("one floor object a cell", hex(uint32_t(serial)));
    }
    // Kept apart from object_cells, so a unit standing on a floor object is not an overlap.
    std::map<int32_t, int32_t> unit_cells;
    for (const auto& [serial, unit] : battle.units) {
        // Sizes below 1 are treated as 1, so each unit takes up at least its own cell.
        const int32_t size = unit->size >= 1 ? unit->size : 1;
        // The flag byte prints as two digits: substr(8) drops "0x" and six leading digits, turning
        // 0x000000A3 into A3.
        out << "unit " << hex(uint32_t(serial)) << " id=" << hex(uint32_t(unit->data_id())) << " cell=(" << unit->x << ","
            << unit->z << ") facing=" << unit->dir << " flags=" << hex(tovel::battle::second_flag_byte(*unit)).substr(8)
            << " hp=" << real(unit->hp()) << "\n";
        // A unit with 0.5 HP is not live. Written as a negation, the test counts a NaN as live, so
        // such a unit is still checked.
        const bool live = !(unit->hp() < 1.0);
        // The unit's cell is the lowest corner of its square: size 2 at (4,7) covers (4,7), (5,7),
        // (4,8) and (5,8).
        for (int32_t dy = 0; dy < size; ++dy)
            for (int32_t dx = 0; dx < size; ++dx) {
                const grid_point_t p{unit->x + dx, unit->z + dy};
                const int32_t index = floor ? floor->index_of(p) : -1;
                if (index < 0) {
                    breaks("units inside the grid", hex(uint32_t(serial)));
                    // Skipping the rest is necessary here: the floor may be null, and a negative
                    // index would make all outside cells look like one shared cell.
                    continue;
                }
                if (live && !floor->cell(p).passable)
                    breaks("live units on walkable cells in the grid", hex(uint32_t(serial)));
                // Dead units are excused from the walkable test above but still take part in this
                // one.
                if (!unit_cells.emplace(index, serial).second)
                    breaks("no overlap", hex(uint32_t(serial)));
            }
    }
    // The bag: what the floor hook grows and transforms.
    const tovel::data::item_container_t& bag = tovel::data::bag().get();
    for (size_t i = 0; i < bag.size(); ++i) {
        const tovel::data::item_t& item = bag.entries[i];
        out << "bag " << i << " id=" << hex(uint32_t(item.id)) << " count=" << item.stack_count()
            << " growth=" << real(item.rot) << "\n";
    }
    // NaN marks a factor that has not been stored, so the line appears only when there is a value.
    if (!std::isnan(battle.stop_1014_factor_cache))
        out << "stop factor 1014 " << real(battle.stop_1014_factor_cache) << "\n";
    out << (broken.empty() ? "invariants hold\n" : "invariant broken: " + broken + "\n");
    return broken;
}

// The probe's own Lua helpers, beside the battle's script functions: Probe_Bag() answers the bag
// as one text ("id count growth" an entry, entries separated by "; "); Probe_MakeReserves(x, y,
// direction, count, bypass, chance) spawns reserves as the turn flow (bypass false) or a summon
// (bypass true) does, at floor cells (INT_MIN for anywhere), and answers their serials;
// Probe_Defeated(id, ...) puts unit ids into the player's defeated races ("kill"), and
// BTL_ReserveMutant() is the game's script function.
int probe_bag(lua_State* L)
{
    const tovel::data::item_container_t& bag = tovel::data::bag().get();
    std::string text;
    for (size_t i = 0; i < bag.size(); ++i) {
        const tovel::data::item_t& item = bag.entries[i];
        text += (i ? "; " : "") + hex(uint32_t(item.id)) + " " + std::to_string(item.stack_count()) + " " + real(item.rot);
    }
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int probe_make_reserves(lua_State* L)
{
    tovel::battle::system_t* battle = tovel::battle::running_system();
    if (!battle)
        return luaL_error(L, "Probe_MakeReserves: no battle");
    // Lua numbers are cut to integers toward zero, so 2.9 becomes 2. INT_MIN is exactly
    // representable as a double and arrives unchanged.
    const auto arg = [L](int i) { return int32_t(luaL_checknumber(L, i)); };
    const auto units = battle->make_reserves({arg(1), arg(2)}, arg(3), arg(4), 0, lua_toboolean(L, 5) != 0,
                                             float(luaL_checknumber(L, 6)));
    // Each serial is a separate Lua result, not a table entry; an empty pointer answers 0, so
    // positions still match the returned list.
    for (const auto& u : units)
        lua_pushinteger(L, u ? u->serial : 0);
    return int(units.size());
}

int probe_defeated(lua_State* L)
{
    auto& defeated = tovel::data::defeated_kinds().edit();
    // Ids are inserted as they are read, so those before a bad argument are already in when the
    // error is raised.
    for (int i = 1; i <= lua_gettop(L); ++i)
        defeated.insert(int32_t(luaL_checknumber(L, i)));
    return 0;
}

int probe_reserve_mutant(lua_State* L)
{
    (void)L;
    // Without a running battle this does nothing, where Probe_MakeReserves raises an error.
    if (tovel::battle::system_t* battle = tovel::battle::running_system())
        battle->reserve_mutant();
    return 0;
}

// Lets unique_ptr close the state on every way out, including the scenario_error throws.
struct lua_closer_t {
    void operator()(lua_State* L) const { lua_close(L); }
};

} // namespace

// All chunks run in one state, so a global set by lua[0] is still there for lua[1]. The first
// chunk that fails ends the run, and what earlier chunks did to the battle remains.
void run_lua_chunks(const scenario_t& s, std::ostream& out)
{
    std::unique_ptr<lua_State, lua_closer_t> state(luaL_newstate());
    if (!state)
        throw scenario_error("lua: no Lua state");
    lua_State* L = state.get();
    luaL_openlibs(L);
    tovel::battle::register_btl_lua_ext(L);
    tovel::battle::open_floor_bindings(L);
    tovel::battle::open_fill_bindings(L);
    lua_register(L, "Probe_Bag", probe_bag);
    lua_register(L, "Probe_MakeReserves", probe_make_reserves);
    lua_register(L, "Probe_Defeated", probe_defeated);
    lua_register(L, "BTL_ReserveMutant", probe_reserve_mutant);
    for (size_t i = 0; i < s.lua.size(); ++i) {
        const std::string name = "lua[" + std::to_string(i) + "]";
        // Written before the chunk runs, so that anything it makes the view record appears beneath
        // it.
        out << "lua " << i << ": " << s.lua[i] << "\n";
        const int top = lua_gettop(L);
        // The leading "=" makes Lua use the name as it is in messages. The chunk is called only if
        // it loaded, and either failure leaves its error value on top of the stack, where one
        // branch can read both.
        if (luaL_loadbuffer(L, s.lua[i].data(), s.lua[i].size(), ("=" + name).c_str()) != 0 ||
            lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            // Lua names the chunk and line itself ("lua[1]:1: ...").
            const char* message = lua_tostring(L, -1);
            // The message is null when the error value is neither a string nor a number, for
            // example after error({}), hence the fallback. The text belongs to Lua and has to be
            // copied into the exception before unwinding closes the state.
            throw scenario_error(message ? message : name + ": an error without a message");
        }
        const int results = lua_gettop(L) - top;
        if (results > 0) {
            out << "  returns";
            for (int r = top + 1; r <= lua_gettop(L); ++r)
                out << " " << value_text(L, r);
            out << "\n";
        }
        // Drops the chunk's results, so the next chunk starts at the same stack height and its own
        // results are counted correctly.
        lua_settop(L, top);
    }
}

std::string run_commands(const scenario_t& s, tovel::battle::system_t& battle, std::ostream& out)
{
    recorder_t recorder(out);
    recorder.connect(battle, s.camera);
    out << "== commands\n";
    try {
        run_lua_chunks(s, out);
    } catch (...) {
        // Without this the battle would keep callbacks into a recorder destroyed by the unwinding.
        // The error then goes on to the caller, and no floor listing is printed.
        recorder_t::disconnect(battle);
        throw;
    }
    // Unplugged before the floor is examined, so nothing done by the listing can add view lines to
    // it.
    recorder_t::disconnect(battle);
    return print_filled_floor(battle, out);
}

} // namespace battlesim
