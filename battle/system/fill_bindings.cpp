// The floor-filling script functions over the running battle.
#include "battle/system/fill_bindings.h"

#include <climits>
#include <cmath>
#include <set>
#include <string>

#include <lua.hpp>

#include "battle/system/running_battle.h"
#include "battle/system/script_numbers.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"
#include "data/btText.h"
#include "data/dungeon_record.h"
#include "foundation/log/debug_log.h"
#include "script/bind/binding_package.h"

namespace tovel::battle {

namespace {

using A = ScriptArg;
// Marks a float argument as not given, since 0.0 is a value a script may really pass.
constexpr double nan_value = __builtin_nan("");

int32_t int_arg(lua_State* L, int index, int32_t missing) { return script_int_arg(L, index, missing); }

// A float argument; NaN when it is not given.
double float_arg(lua_State* L, int index)
{
    return lua_isnoneornil(L, index) ? nan_value : lua_tonumber(L, index);
}

// A script cell coordinate: the scripts count from the floor's inner corner, two cells in.
int32_t cell_arg(lua_State* L, int index)
{
    // INT_MIN marks a missing coordinate and must pass unshifted to stay recognisable. Values
    // above INT_MAX - 2 are also left as they are, because adding 2 would overflow. Otherwise 0
    // becomes 2 and 5 becomes 7.
    const int32_t v = int_arg(L, index, INT_MIN);
    return v == INT_MIN || v > INT_MAX - 2 ? v : v + 2;
}

// The returned 1 tells Lua how many results were pushed.
int push_bool(lua_State* L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

// Installs the script's answers on the battle for the length of one script call.
class script_answers_t {
public:
    // The previous queries are copied in the initialiser list, before the body replaces them, and
    // the destructor puts them back. The new ones hold the raw Lua state, so they must not outlive
    // the script call they were made for.
    script_answers_t(system_t& battle, lua_State* L) : battle_(battle), saved_(battle.script_queries)
    {
        battle.script_queries.opened_kotodama = [L](int32_t group) {
            return ask_script_integer(L, "BTL_GetOpenedKotodama", group);
        };
        battle.script_queries.stage_rank = [L](int32_t rank) { return ask_script_integer(L, "BTL_GetStageRank", rank); };
    }
    ~script_answers_t() { battle_.script_queries = saved_; }
    script_answers_t(const script_answers_t&) = delete;
    script_answers_t& operator=(const script_answers_t&) = delete;

private:
    system_t& battle_;
    system_t::script_queries_t saved_;
};

int add_initial_stop(lua_State* L)
{
    CheckScriptArgs(L, "BTL_AddInitialStop", {});
    system_t* battle = running_system();
    // Without a running battle the script gets false; the same pattern serves the other placement
    // functions.
    return push_bool(L, battle && battle->add_initial_stop_set());
}

int add_initial_trap(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_AddInitialTrap",
                    {A::OptionalBoolean, A::OptionalNumber, A::OptionalNumber, A::OptionalNumber, A::Value});
    // The fifth argument may be left out, but anything given that is not a table raises a Lua
    // error here, before a trap is placed.
    if (!lua_isnoneornil(L, 5))
        luaL_checktype(L, 5, LUA_TTABLE);
    system_t* battle = running_system();
    return push_bool(L, battle && battle->add_initial_traps(false, lua_toboolean(L, 1) != 0));
}

int add_initial_item(lua_State* L)
{
    CheckScriptArgs(L, "BTL_AddInitialItem", {});
    system_t* battle = running_system();
    return push_bool(L, battle && battle->add_initial_items(false));
}

int add_initial_enemy(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_AddInitialEnemy", {A::Number, A::Number});
    system_t* battle = running_system();
    return push_bool(L, battle && battle->add_initial_enemies(int_arg(L, 1, 0), int_arg(L, 2, INT_MIN)));
}

int add_initial_rescue_enemy(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_AddInitialRescueEnemy", {A::OptionalNumber});
    system_t* battle = running_system();
    return push_bool(L, battle && battle->add_initial_enemies(0, 1));
}

// (x, y, direction, bonus, kotodama, exclude) -> 1 kotodama granted, -n youkon, 0 nothing.
int add_reward_item(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_AddRewardItem",
                    {A::OptionalNumber, A::OptionalNumber, A::OptionalNumber, A::OptionalNumber, A::OptionalNumber,
                     A::OptionalBoolean});
    system_t* battle = running_system();
    if (!battle) {
        lua_pushinteger(L, 0);
        return 1;
    }
    // Must stay alive across `add_reward_items`, so that questions asked during the placement
    // reach this script; it is undone when the function returns.
    script_answers_t answers(*battle, L);
    const double bonus = float_arg(L, 4);
    // Cells (3, 5) from the script arrive as (5, 7). Left out, a coordinate arrives as INT_MIN,
    // the direction as 4, the kotodama as 0 and the bonus as 0.0.
    const int32_t result = battle->add_reward_items(cell_arg(L, 1), cell_arg(L, 2), int_arg(L, 3, 4), int_arg(L, 5, 0),
                                                    lua_toboolean(L, 6) != 0, std::isnan(bonus) ? 0.0f : float(bonus));
    lua_pushinteger(L, result);
    return 1;
}

// Walks the switches in steps of two: <1, 5> clears 1, 3 and 5, while <0, 0> clears just 0. It
// only turns switches off, and does nothing without a running battle.
template <int First, int Last>
int cancel_rewards(lua_State* L, const char* name)
{
    CheckScriptArgs(L, name, {});
    if (system_t* battle = running_system())
        for (int i = First; i <= Last; i += 2)
            battle->reward_switches[i] = false;
    return 0;
}

// Lua needs a plain function taking only the state, so each wrapper fixes the range and the name
// used for the argument check. The zako functions clear one even switch each, the boss function
// the three odd ones.
int zako_kotodama_canceller(lua_State* L) { return cancel_rewards<0, 0>(L, "_BTL_ZakoKotodamaCanceller"); }
int zako_youkon_canceller(lua_State* L) { return cancel_rewards<2, 2>(L, "_BTL_ZakoYoukonCanceller"); }
int zako_youriki_canceller(lua_State* L) { return cancel_rewards<4, 4>(L, "_BTL_ZakoYourikiCanceller"); }
int boss_grab_canceller(lua_State* L) { return cancel_rewards<1, 5>(L, "_BTL_BossGrabCanceller"); }

int look_player(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_LookPlayer", {A::Number});
    system_t* battle = running_system();
    return push_bool(L, battle && battle->look_player(lua_tonumber(L, 1)));
}

int look_boss(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_LookBoss",
                    {A::Number, A::Number, A::Number, A::Number, A::OptionalNumber, A::OptionalNumber,
                     A::OptionalNumber, A::OptionalNumber, A::OptionalNumber, A::OptionalNumber});
    system_t* battle = running_system();
    if (!battle)
        return push_bool(L, false);
    // Scripts give angles in degrees and the request takes radians, so 90 becomes about 1.5708. A
    // missing angle stays NaN.
    auto radians = [](double degrees) { return std::isnan(degrees) ? degrees : degrees * 0.017453292; };
    system_t::look_request_t request;
    const double flag = lua_tonumber(L, 1);
    // Converting a NaN or a double beyond the int32 range is undefined, so those give framing 1.
    // Other values lose their fraction: 2.9 becomes 2.
    request.framing = std::isnan(flag) || std::fabs(flag) >= 2147483648.0 ? 1 : int32_t(flag);
    request.x = lua_tonumber(L, 2);
    request.y = lua_tonumber(L, 3);
    request.z = lua_tonumber(L, 4);
    // The arguments from the fifth on are optional and reach `look_boss` as NaN when left out,
    // which keeps them apart from a given 0.
    request.yaw = radians(float_arg(L, 5));
    request.pitch = radians(float_arg(L, 6));
    request.distance = float_arg(L, 7);
    request.fov = radians(float_arg(L, 8));
    request.intensity = float_arg(L, 9);
    request.time = float_arg(L, 10);
    return push_bool(L, battle->look_boss(request));
}

int added_summons(lua_State* L)
{
    CheckScriptArgs(L, "BTL_AddedSummons", {});
    if (system_t* battle = running_system())
        battle->added_summons();
    return 0;
}

int on_initialized_floor(lua_State* L)
{
    CheckScriptArgs(L, "BTL_OnInitializedFloor", {});
    system_t* battle = running_system();
    if (!battle)
        return 0;
    // Copied before the bag items are matured, so the radar set-up gets the flags as they stood on
    // entry.
    const uint32_t reveal = data::dungeon_record().edit().floor_flags;
    battle->mature_bag_items();
    battle->apply_floor_radar(reveal);
    return 0;
}

int popup_kotodama(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_PopupKotodama", {A::Number, A::Number, A::OptionalBoolean});
    system_t* battle = running_system();
    const int32_t id = int_arg(L, 1, 0), group = int_arg(L, 2, 0);
    // Group 0 shows nothing at all, whereas id 0 with a real group still pops up, with text id 0
    // and no table lookup.
    if (!battle || group == 0)
        return 0;
    const uint32_t text_id = id == 0 ? 0 : data::battle_text_id(uint32_t(group), uint32_t(id));
    if (const auto player = battle->get_player())
        battle->popup_kotodama(text_id, lua_toboolean(L, 3) != 0, {player->rect().x0, player->rect().y0});
    return 0;
}

int popup_youkon(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_PopupYoukon", {A::Number, A::OptionalBoolean});
    system_t* battle = running_system();
    const int32_t n = int_arg(L, 1, 0);
    // A count of 0 or less, which includes a missing one, shows nothing.
    if (!battle || n <= 0)
        return 0;
    if (const auto player = battle->get_player())
        battle->popup_youkon(n, lua_toboolean(L, 2) != 0, {player->rect().x0, player->rect().y0});
    return 0;
}

int get_dead_time(lua_State* L)
{
    CheckScriptArgs(L, "BTL_GetDeadTime", {});
    system_t* battle = running_system();
    // An infinite or NaN time is answered as 0.0, as is a missing battle, so the script gets a
    // finite number in every case.
    lua_pushnumber(L, battle && std::isfinite(battle->dead_time) ? battle->dead_time : 0.0);
    return 1;
}

// The first member is the name scripts call. Each function repeats it in its own argument check,
// so a rename has to change both places.
const ScriptFunction fill_functions[] = {
    {"BTL_AddInitialStop", add_initial_stop},
    {"_BTL_AddInitialTrap", add_initial_trap},
    {"BTL_AddInitialItem", add_initial_item},
    {"_BTL_AddInitialEnemy", add_initial_enemy},
    {"_BTL_AddInitialRescueEnemy", add_initial_rescue_enemy},
    {"_BTL_AddRewardItem", add_reward_item},
    {"_BTL_ZakoKotodamaCanceller", zako_kotodama_canceller},
    {"_BTL_ZakoYoukonCanceller", zako_youkon_canceller},
    {"_BTL_ZakoYourikiCanceller", zako_youriki_canceller},
    {"_BTL_BossGrabCanceller", boss_grab_canceller},
    {"_BTL_LookPlayer", look_player},
    {"_BTL_LookBoss", look_boss},
    {"BTL_AddedSummons", added_summons},
    {"BTL_OnInitializedFloor", on_initialized_floor},
    {"_BTL_PopupKotodama", popup_kotodama},
    {"_BTL_PopupYoukon", popup_youkon},
    {"BTL_GetDeadTime", get_dead_time},
};

// Failures of the script's answers already logged ("function: cause").
std::set<std::string>& logged_failures()
{
    // Never emptied here, so a failure is logged once for the whole run of the program, not once a
    // battle.
    static std::set<std::string> causes;
    return causes;
}

void log_failure_once(const char* function, const std::string& cause)
{
    const std::string key = std::string(function) + ": " + cause;
    // `insert` reports true only for a new key. The cause is part of the key, so a second,
    // different failure of the same function is still logged.
    if (logged_failures().insert(key).second)
        log_printf_utf8("script answer %s failed: %s", function, cause.c_str());
}

} // namespace

// Calls a global script function with one integer. The answer is empty when there is no state, no
// such function, an error in the call, or a result that is no number fitting an int32.
std::optional<int32_t> ask_script_integer(lua_State* L, const char* function, int32_t argument)
{
    if (!L)
        return std::nullopt;
    // Each way out below sets the stack back to this height, so the caller's arguments keep their
    // positions.
    const int top = lua_gettop(L);
    lua_getglobal(L, function);
    if (!lua_isfunction(L, -1)) {
        lua_settop(L, top);
        log_failure_once(function, "not a function");
        return std::nullopt;
    }
    lua_pushinteger(L, argument);
    // The protected call turns a script error into a message on the stack instead of letting it
    // run through the battle code that asked.
    if (lua_pcall(L, 1, 1, 0) != 0) {
        const char* message = lua_tostring(L, -1);
        // Logged before the stack is reset, because the message text belongs to the Lua value
        // still lying there. An error value that is not text gives null and is logged as "error".
        log_failure_once(function, message ? message : "error");
        lua_settop(L, top);
        return std::nullopt;
    }
    std::optional<int32_t> answer;
    // The type is tested strictly: a numeric string such as "5" is no answer, although Lua would
    // convert it. This case is not logged.
    if (lua_type(L, -1) == LUA_TNUMBER) {
        const double v = lua_tonumber(L, -1);
        // The bounds lie one beyond the int32 range because the conversion cuts off the fraction:
        // 2147483647.9 still gives INT_MAX, while 2147483648.0 is refused.
        if (std::isfinite(v) && v > double(INT_MIN) - 1.0 && v < double(INT_MAX) + 1.0)
            answer = int32_t(v);
    }
    lua_settop(L, top);
    return answer;
}

void open_fill_bindings(lua_State* state)
{
    RegisterBindingFunctions(state, fill_functions);
}

} // namespace tovel::battle
