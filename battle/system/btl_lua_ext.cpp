// The battle system's script extension (the least the scenario needs until the battle system's
// own script functions arrive).
#include "battle/system/btl_lua_ext.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <set>
#include <vector>

#include <lua.hpp>

#include "battle/system/report.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/script_items.h"
#include "data/party_ops.h"
#include "data/valets.h"
#include "foundation/log/debug_log.h"

namespace tovel::battle {

namespace {

// "BTL_GetValets" (id = 0) -> table: every companion id in ascending order for 0, else {id} when
// the id is a companion, else an empty table.
int lua_get_valets(lua_State* L)
{
    const int32_t id = int32_t(luaL_optinteger(L, 1, 0));
    lua_settop(L, 0);
    // The stack was cleared just above, so the new table sits at index 1, the fixed index the
    // lua_rawseti calls below write to.
    lua_newtable(L);
    const auto& valets = data::valets().get();
    if (id == 0) {
        int k = 0;
        for (const auto& [valet, record] : valets) {
            lua_pushinteger(L, valet);
            lua_rawseti(L, 1, ++k);
        }
    } else if (valets.count(id) != 0) {
        lua_pushinteger(L, id);
        lua_rawseti(L, 1, 1);
    }
    return 1;
}

// "BTL_GetBuildUpCost" (id = 0, flag) -> the build-up values from the second one on.
int lua_get_build_up_cost(lua_State* L)
{
    const int32_t id = int32_t(luaL_optinteger(L, 1, 0));
    const bool flag = lua_toboolean(L, 2) != 0;
    lua_settop(L, 0);
    const std::vector<int32_t> values = data::valet_build_up_values(id, flag);
    lua_newtable(L);
    // Lua index i takes values[i], which leaves values[0] out: values {5, 7, 9} give the table {7,
    // 9}. A list of one value or none gives an empty table.
    for (size_t i = 1; i < values.size(); ++i) {
        lua_pushinteger(L, values[i]);
        lua_rawseti(L, 1, int(i));
    }
    return 1;
}

// The youriki rank check pushed as status, target, requirement and cost; all 0 for id 0.
int push_rank_check(lua_State* L, int32_t id, int32_t wanted)
{
    // This drops the caller's arguments, so they must be read before the call. The four pushes
    // below are then the whole stack, and the 4 returned here is passed on by both callers as
    // their own result count.
    lua_settop(L, 0);
    data::rank_check_t check;
    if (id != 0)
        check = data::youriki_rank_check(id, data::valet_youriki_rank(id), wanted);
    lua_pushnumber(L, check.state);
    lua_pushnumber(L, check.target);
    lua_pushnumber(L, check.requirement);
    lua_pushnumber(L, check.cost);
    return 4;
}

// "BTL_TrySetValetYourikiRank" (id = 0, rank = 0).
int lua_try_set_youriki_rank(lua_State* L)
{
    const int32_t id = int32_t(luaL_optinteger(L, 1, 0));
    const int32_t rank = int32_t(luaL_optinteger(L, 2, 0));
    return push_rank_check(L, id, rank);
}

// "BTL_TryAddValetYourikiRank" (id = 0, step = 1).
int lua_try_add_youriki_rank(lua_State* L)
{
    const int32_t id = int32_t(luaL_optinteger(L, 1, 0));
    const int64_t step = luaL_optinteger(L, 2, 1);
    // The sum is taken in 64 bits and clamped afterwards: rank 5 with a step of 2147483647 asks
    // for 2147483647 instead of wrapping to a negative rank. Id 0 has no rank to look up and
    // counts from 0.
    const int64_t wanted = int64_t(id == 0 ? 0 : data::valet_youriki_rank(id)) + step;
    return push_rank_check(L, id, int32_t(std::clamp<int64_t>(wanted, INT32_MIN, INT32_MAX)));
}

// The text must end with an open bracket, because the index and the closing one are appended here:
// "empty x[" with index 3 logs "empty x[3]". The line is a fixed number from the caller, printed
// as given.
void log_stop_entry_error(const wchar_t* text, int line, size_t index)
{
    std::wostream& log = LOG::get_logstream();
    log << L"battle\\btSystem" << L"(" << line << L"): error: " << text << index << L"]";
    write_crlf_flush(log);
}

// "BTL_AddInitialStopSp" ({density, entries...}): special stops on the floor before the battle.
int lua_add_special_stops(lua_State* L)
{
    system_t* battle = running_system();
    // Without a running battle or a table argument the call does nothing and reports no error to
    // the script.
    if (!battle || !lua_istable(L, 1)) {
        lua_settop(L, 0);
        return 0;
    }
    lua_rawgeti(L, 1, 1);
    const double density = luaL_optnumber(L, -1, 0.0);
    lua_pop(L, 1);
    std::map<int32_t, double> weights;
    // A density of 0 or less skips the entries altogether, so faulty ones are not logged in that
    // case either.
    if (density > 0.0) {
        const size_t n = lua_objlen(L, 1);
        for (size_t i = 2; i <= n; ++i) {
            lua_rawgeti(L, 1, int(i));
            // The entry's absolute index is kept because the pushes below move the top of the
            // stack, and -1 would no longer mean the entry.
            const int e = lua_gettop(L);
            if (lua_istable(L, e)) {
                const size_t len = lua_objlen(L, e);
                if (len < 1) {
                    log_stop_entry_error(L"BTL_AddInitialStopSp: empty x[", 7636, i);
                } else {
                    lua_rawgeti(L, e, 1);
                    const int32_t id = int32_t(luaL_optinteger(L, -1, 0));
                    lua_pop(L, 1);
                    double weight = 1.0;
                    if (len >= 2) {
                        lua_rawgeti(L, e, 2);
                        weight = luaL_optnumber(L, -1, 1.0);
                        lua_pop(L, 1);
                    }
                    // Id 0 is dropped. Weights of a repeated id add up from 0, so the list {10, 5,
                    // {5, 2}} means density 10 and weight 3 for id 5.
                    if (id != 0)
                        weights[id] += weight;
                }
            } else if (lua_type(L, e) == LUA_TNUMBER) {
                // A bare number is an id of weight 1. The type itself is tested, so a string such
                // as "5" falls through to the error below.
                if (const int32_t id = int32_t(lua_tointeger(L, e)); id != 0)
                    weights[id] += 1.0;
            } else {
                log_stop_entry_error(L"BTL_AddInitialStopSp: unknown x[", 7642, i);
            }
            lua_pop(L, 1);
        }
    }
    lua_settop(L, 0);
    if (density > 0.0)
        add_special_stops(*battle, density, weights);
    return 0;
}

// "_BTL_CarryEnemy" (unit id) -> boolean: the selected item goes to the enemy with the id.
int lua_carry_enemy(lua_State* L);

// The array has no closing null entry, since register_btl_lua_ext walks it with a range-based for.
// A call that looks for such an end, like luaL_register, could not take it as it stands.
const luaL_Reg extension_functions[] = {
    {"BTL_GetZakoLevel", data::placeholder_two_zeros},
    {"BTL_GetValets", lua_get_valets},
    {"BTL_GetBuildUpCost", lua_get_build_up_cost},
    {"BTL_ResetDisableZako", data::lua_no_result},
    {"BTL_AddInitialStopSp", lua_add_special_stops},
    {"BTL_AddValet", data::lua_add_valet},
    {"BTL_GetCannotImportItems", data::lua_no_result},
    {"_BTL_GetDungeonReminiscences", data::placeholder_two_zeros},
    {"_BTL_GetReminiscenceNumbers", data::placeholder_empty_table},
    {"BTL_TrySetValetYourikiRank", lua_try_set_youriki_rank},
    {"BTL_TryAddValetYourikiRank", lua_try_add_youriki_rank},
};

int lua_carry_enemy(lua_State* L)
{
    // The type is tested without conversion, so the string "12" is refused as well. luaL_error
    // does not return; it unwinds into the calling script.
    if (lua_type(L, 1) != LUA_TNUMBER)
        return luaL_error(L, "error in function '_BTL_CarryEnemy'.\n     argument #1 is '%s'; 'number' expected.\n",
                          luaL_typename(L, 1));
    const int32_t id = int32_t(lua_tointeger(L, 1));
    system_t* battle = running_system();
    // With no running battle the right side is not evaluated, and the script simply receives
    // false.
    const bool carried = battle && carry_selected_item(*battle, id);
    lua_settop(L, 0);
    lua_pushboolean(L, carried ? 1 : 0);
    return 1;
}

} // namespace

// The partition does not keep the relative order. With only cell 3 covered, {1, 2, 3, 4} becomes
// {3, 2, 1, 4}: front stops at 1, back skips 4 and stops at 3, the two trade places, and the next
// round ends the loop.
void move_covered_cells_first(const system_t& battle, std::vector<int32_t>& candidates)
{
    std::set<int32_t> covered;
    for (const auto& [key, u] : battle.units) {
        if (!u)
            continue;
        const stratum::grid_rect_t r = u->rect();
        // The rectangle is half open, with x1 and y1 outside it: x0 = 4 and x1 = 6 cover columns 4
        // and 5.
        for (int32_t y = r.y0; y < r.y1; ++y)
            for (int32_t x = r.x0; x < r.x1; ++x)
                covered.insert(system_t::cell_number(x, y));
    }
    // Two ends meet: covered cells found from the back trade places with uncovered ones from the
    // front.
    size_t front = 0, back = candidates.size();
    for (;;) {
        while (front < back && covered.count(candidates[front]) != 0)
            ++front;
        while (front < back && covered.count(candidates[back - 1]) == 0)
            --back;
        if (front >= back)
            break;
        std::swap(candidates[front], candidates[back - 1]);
    }
}

int32_t add_special_stops(system_t& battle, double density, const std::map<int32_t, double>& weights)
{
    std::vector<const info::unitinf_t*> pool;
    for (const auto& [id, weight] : weights) {
        const info::unitinf_t* row = tables::btUnit.find(id);
        // A row is taken only if its own id equals the id asked for; unknown ids are skipped
        // without a message.
        if (weight < 1.0 || !row || row->id != id)
            continue;
        // The fraction is cut off, so weight 2.9 gives two copies. The cap of 100000 copies per id
        // bounds the pool when a script passes a huge weight.
        for (int64_t k = 0; k < int64_t(weight) && k < 100000; ++k)
            pool.push_back(row);
    }
    if (pool.empty())
        return 0;
    std::vector<int32_t> candidates = battle.make_placement_filter(1, false, false, true, nullptr);
    move_covered_cells_first(battle, candidates);
    const int64_t n = int64_t(candidates.size());
    // With 200 candidates and density 5 the limit is 10 and the attempts are 20. The product is
    // truncated, so 30 candidates at density 3 give 0.9 and nothing is placed. A density above 100
    // is held to the number of candidates.
    int64_t limit = std::min<int64_t>(n, int64_t(double(n) * density / 100.0));
    const int64_t attempts = 2 * limit;
    int32_t placed = 0;
    for (int64_t a = 0; a < attempts && limit > 0 && !candidates.empty(); ++a) {
        // The attempt number picks the row, so a failed attempt also moves on to the next one. A
        // pool of 5, 5, 5, 7 is walked in that order and then starts over.
        const info::unitinf_t* row = pool[size_t(a) % pool.size()];
        stratum::grid_point_t cell{INT_MIN, INT_MIN};
        int32_t direction = 4;
        if (!battle.choose_placement_cell(*row, cell, direction, candidates, 0.0))
            continue;
        if (!battle.add_trap(*row, cell, 0, 0))
            continue;
        ++placed;
        const int32_t index = system_t::cell_number(cell.x, cell.y);
        // The used cell leaves the list so that later attempts are not offered it again. The
        // search runs from the back, and std::next(it).base() turns the reverse iterator into a
        // forward one on the same element, as erase needs.
        if (auto it = std::find(candidates.rbegin(), candidates.rend(), index); it != candidates.rend())
            candidates.erase(std::next(it).base());
        // Only a successful placement lowers the limit. The number of attempts was fixed before
        // the loop and does not shrink with it.
        --limit;
    }
    return placed;
}

bool carry_selected_item(system_t& battle, int32_t unit_id)
{
    // The cast yields null both for an unknown id and for a unit that is not an enemy, so one test
    // below covers the two.
    auto enemy = std::dynamic_pointer_cast<unit::enemy_unit_t>(battle.unit_by_id(unit_id, true));
    const data::item_t* selected = data::selected_container_entry();
    if (!enemy || !selected || selected->id == 0)
        return false;
    // The pointer refers to the selection's own entry, so the item has to be handed over before
    // the selection is cleared.
    enemy->add_item(*selected);
    data::clear_item_selection();
    return true;
}

void register_btl_lua_ext(lua_State* state)
{
    for (const luaL_Reg& f : extension_functions)
        lua_register(state, f.name, f.func);
    lua_register(state, "_BTL_CarryEnemy", lua_carry_enemy);
}

} // namespace tovel::battle
