// Script functions of the game data: persistent integers, reals and texts, the item selection
// and its containers, equipment texts, the party operations between dungeon runs, and the youkon
// of the party and its companions; the companions' level, experience and build-up.
#include "script/bind/binding_package.h"

#include <lua.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/item_names.h"
#include "data/party_ops.h"
#include "data/script_items.h"
#include "data/utilities.h"
#include "data/valets.h"
#include "data/values.h"

namespace {

using namespace tovel::data;

// Persistent arrays grow to any index they are given: the scripts may use indices up to this.
constexpr lua_Number max_value_index = 65535;

int32_t int_arg(lua_State* L, int index)
{
    lua_Number v = lua_tonumber(L, index);
    if (!std::isfinite(v) || v >= 2147483648.0 || v < -2147483648.0)
        return 0;
    return int32_t(v);
}

// An index of a persistent array; a negative, fractional or huge one is a script error.
int32_t index_arg(lua_State* L, const char* function, int index)
{
    lua_Number v = lua_tonumber(L, index);
    if (!(v >= 0 && v <= max_value_index) || std::trunc(v) != v)
        luaL_error(L, "error in function '%s'.\n     argument #%d is %f; an index 0-%d expected.\n", function, index,
                   double(v), int(max_value_index));
    return int32_t(v);
}

std::string text_arg(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text ? std::string(text, length) : std::string();
}

void push_text(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

void push_wide(lua_State* L, const tovel::shared_wstring& text)
{
    push_text(L, to_utf8_text(text));
}

container_part_t& bag_part() { return bag(); }
container_part_t& storage_part() { return storage(); }
container_part_t& delivery_part() { return delivery_box(); }

int bind_DAT_GetSigned(lua_State* L)
{
    CheckScriptArgs(L, "DAT_GetSigned", {ScriptArg::Number});
    lua_pushnumber(L, signed_value_at(index_arg(L, "DAT_GetSigned", 1)));
    return 1;
}

int bind_DAT_SetSigned(lua_State* L)
{
    CheckScriptArgs(L, "DAT_SetSigned", {ScriptArg::Number, ScriptArg::Number});
    set_signed_value(index_arg(L, "DAT_SetSigned", 1), int_arg(L, 2));
    return 0;
}

int bind_DAT_GetReal(lua_State* L)
{
    CheckScriptArgs(L, "DAT_GetReal", {ScriptArg::Number});
    int32_t i = index_arg(L, "DAT_GetReal", 1);
    const std::vector<double>& v = real_values();
    lua_pushnumber(L, size_t(i) < v.size() ? v[size_t(i)] : 0.0);
    return 1;
}

int bind_DAT_SetReal(lua_State* L)
{
    CheckScriptArgs(L, "DAT_SetReal", {ScriptArg::Number, ScriptArg::Number});
    int32_t i = index_arg(L, "DAT_SetReal", 1);
    double value = lua_tonumber(L, 2);
    const std::vector<double>& current = real_values();
    if (size_t(i) < current.size() ? current[size_t(i)] == value : value == 0.0)
        return 0;
    std::vector<double>& v = real_values_for_write();
    if (v.size() <= size_t(i))
        v.resize(size_t(i) + 1, 0.0);
    v[size_t(i)] = value;
    return 0;
}

int bind_DAT_GetString(lua_State* L)
{
    CheckScriptArgs(L, "DAT_GetString", {ScriptArg::Number});
    tovel::shared_string t = text_value_at(index_arg(L, "DAT_GetString", 1));
    lua_pushstring(L, convert_code_page(65001, 3, t.c_str(), t.length()));
    return 1;
}

int bind_DAT_SetString(lua_State* L)
{
    CheckScriptArgs(L, "DAT_SetString", {ScriptArg::Number, ScriptArg::String});
    int32_t i = index_arg(L, "DAT_SetString", 1);
    std::string utf8 = text_arg(L, 2);
    std::string narrow = convert_code_page(3, 65001, utf8.c_str(), int(utf8.size()));
    std::vector<tovel::shared_string>& v = text_values_for_write();
    if (v.size() <= size_t(i))
        v.resize(size_t(i) + 1);
    v[size_t(i)] = tovel::shared_string(narrow.c_str(), int(narrow.size()));
    return 0;
}

int bind_DAT_GetSelectItemGroup(lua_State* L)
{
    CheckScriptArgs(L, "DAT_GetSelectItemGroup", {});
    lua_pushnumber(L, selection_group());
    return 1;
}

template <container_part_t& (*Part)()>
int select_at(lua_State* L, const char* name)
{
    CheckScriptArgs(L, name, {ScriptArg::Number});
    lua_pushboolean(L, select_entry_at(Part(), int_arg(L, 1)));
    return 1;
}
int bind_DAT_SelectItem(lua_State* L) { return select_at<bag_part>(L, "DAT_SelectItem"); }
int bind_DAT_SelectStorage(lua_State* L) { return select_at<storage_part>(L, "DAT_SelectStorage"); }
int bind_DAT_SelectDelivery(lua_State* L) { return select_at<delivery_part>(L, "DAT_SelectDelivery"); }

template <container_part_t& (*Part)()>
int find_in(lua_State* L, const char* name)
{
    CheckScriptArgs(L, name, {});
    lua_pushboolean(L, select_same_kind(Part()));
    return 1;
}
int bind_DAT_FindItem(lua_State* L) { return find_in<bag_part>(L, "DAT_FindItem"); }
int bind_DAT_FindStorage(lua_State* L) { return find_in<storage_part>(L, "DAT_FindStorage"); }
int bind_DAT_FindDelivery(lua_State* L) { return find_in<delivery_part>(L, "DAT_FindDelivery"); }

template <container_part_t& (*Part)()>
int can_add_to(lua_State* L, const char* name)
{
    CheckScriptArgs(L, name, {});
    lua_pushnumber(L, can_add_selection(Part()));
    return 1;
}
int bind_DAT_CanAddItem(lua_State* L) { return can_add_to<bag_part>(L, "DAT_CanAddItem"); }
int bind_DAT_CanAddStorage(lua_State* L) { return can_add_to<storage_part>(L, "DAT_CanAddStorage"); }
int bind_DAT_CanAddDelivery(lua_State* L) { return can_add_to<delivery_part>(L, "DAT_CanAddDelivery"); }

template <container_part_t& (*Part)()>
int add_to(lua_State* L, const char* name)
{
    CheckScriptArgs(L, name, {});
    lua_pushboolean(L, add_selection(Part()));
    return 1;
}
int bind_DAT_AddItem(lua_State* L) { return add_to<bag_part>(L, "DAT_AddItem"); }
int bind_DAT_AddStorage(lua_State* L) { return add_to<storage_part>(L, "DAT_AddStorage"); }
int bind_DAT_AddDelivery(lua_State* L) { return add_to<delivery_part>(L, "DAT_AddDelivery"); }

int erase(lua_State* L, const char* name)
{
    CheckScriptArgs(L, name, {ScriptArg::Number, ScriptArg::Number});
    lua_pushboolean(L, erase_items_by_id(int_arg(L, 1), int_arg(L, 2)));
    return 1;
}
int bind_DAT_EraseItem2(lua_State* L) { return erase(L, "DAT_EraseItem2"); }
int bind_DAT_EraseItemDungeon(lua_State* L) { return erase(L, "DAT_EraseItemDungeon"); }

int bind_DAT_CanAllStorage(lua_State* L)
{
    CheckScriptArgs(L, "DAT_CanAllStorage", {ScriptArg::Number});
    lua_pushnumber(L, can_store_all(int_arg(L, 1)));
    return 1;
}

int bind_DAT_AllStorage(lua_State* L)
{
    CheckScriptArgs(L, "DAT_AllStorage", {ScriptArg::Number});
    lua_pushboolean(L, store_all(int_arg(L, 1)));
    return 1;
}

int bind_DAT_SetSelectItemFlags(lua_State* L)
{
    CheckScriptArgs(L, "DAT_SetSelectItemFlags", {ScriptArg::Number});
    lua_pushboolean(L, set_selection_flags(uint32_t(int64_t(lua_tonumber(L, 1)))));
    return 1;
}

// (item id, flags): an item of the selection's own, its flags set as "DAT_SetSelectItemFlags".
int bind__DAT_MakeItem(lua_State* L)
{
    CheckScriptArgs(L, "_DAT_MakeItem", {ScriptArg::Number, ScriptArg::OptionalNumber});
    bool made = make_selection_item(int_arg(L, 1));
    if (made && lua_gettop(L) >= 2)
        set_selection_flags(uint32_t(int64_t(lua_tonumber(L, 2))));
    lua_pushboolean(L, made);
    return 1;
}

// (floor id): the selected equipment rolled again as if found on that floor.
int bind_DAT_SetSelectEquopmentAutoLF(lua_State* L)
{
    CheckScriptArgs(L, "DAT_SetSelectEquopmentAutoLF", {ScriptArg::Number});
    lua_pushboolean(L, reroll_selection(int_arg(L, 1)));
    return 1;
}

int push_record_value(lua_State* L, const char* name, int32_t (*value)(const tovel::info::unitinf_t&))
{
    CheckScriptArgs(L, name, {});
    item_t* e = selected_container_entry();
    lua_pushnumber(L, e && e->info ? value(*e->info) : 0);
    return 1;
}
int bind__DAT_GetSelectItemStackInit(lua_State* L)
{
    return push_record_value(L, "_DAT_GetSelectItemStackInit", record_stack_init);
}
int bind__DAT_GetSelectItemStackLimit(lua_State* L)
{
    return push_record_value(L, "_DAT_GetSelectItemStackLimit", record_stack_limit);
}
int bind__DAT_GetSelectItemStaticFlags(lua_State* L)
{
    return push_record_value(L, "_DAT_GetSelectItemStaticFlags", record_static_flags);
}

int name_of_selection(lua_State* L, const char* name, bool long_name)
{
    CheckScriptArgs(L, name, {});
    item_t* e = selected_container_entry();
    if (!e) {
        lua_pushstring(L, "");
        return 1;
    }
    push_wide(L, long_name ? compose_long_name(*e, true) : compose_short_name(*e, true));
    return 1;
}
int bind__DAT_GetSelectItemLongName(lua_State* L) { return name_of_selection(L, "_DAT_GetSelectItemLongName", true); }
int bind__DAT_GetSelectItemShortName(lua_State* L) { return name_of_selection(L, "_DAT_GetSelectItemShortName", false); }

// (unit id, record kind, short, details)
int bind__DAT_GetEquipName(lua_State* L)
{
    CheckScriptArgs(L, "_DAT_GetEquipName",
                    {ScriptArg::Number, ScriptArg::Number, ScriptArg::Boolean, ScriptArg::Boolean});
    push_text(L, equipment_name_text(int_arg(L, 1), int_arg(L, 2), lua_toboolean(L, 3), lua_toboolean(L, 4)));
    return 1;
}

int bind__BTL_ResetStatus(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_ResetStatus", {ScriptArg::Boolean});
    lua_pushboolean(L, reset_status(lua_toboolean(L, 1)));
    return 1;
}

int bind_BTL_ResetGameData(lua_State* L)
{
    CheckScriptArgs(L, "BTL_ResetGameData", {});
    lua_pushboolean(L, reset_run_data());
    return 1;
}

// Forgets which item kinds the run has met and identified: new items of every kind come unknown.
int bind_BTL_ResetItem(lua_State* L)
{
    CheckScriptArgs(L, "BTL_ResetItem", {});
    reset_dungeon_kind_states();
    return 0;
}

int bind__BTL_TestStatus(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_TestStatus",
                    {ScriptArg::Number, ScriptArg::Number, ScriptArg::Number, ScriptArg::Number, ScriptArg::Number,
                     ScriptArg::Number, ScriptArg::Number, ScriptArg::Number, ScriptArg::Number});
    test_status(int_arg(L, 1), lua_tonumber(L, 2), int_arg(L, 3), lua_tonumber(L, 4), int_arg(L, 7), int_arg(L, 8),
                lua_tonumber(L, 9));
    return 0;
}

int bind_BTL_IsExistPlayer(lua_State* L)
{
    CheckScriptArgs(L, "BTL_IsExistPlayer", {ScriptArg::Number});
    lua_pushboolean(L, is_party_member(int_arg(L, 1)));
    return 1;
}

int bind_BTL_AddExistPlayer(lua_State* L)
{
    CheckScriptArgs(L, "BTL_AddExistPlayer", {ScriptArg::Number});
    lua_pushboolean(L, add_party_member(int_arg(L, 1)));
    return 1;
}

int bind_BTL_ResetActiveValets(lua_State* L)
{
    CheckScriptArgs(L, "BTL_ResetActiveValets", {});
    reset_active_valets();
    return 0;
}

// (companion id, active): the companion goes into, or leaves, the party that a battle brings along.
int bind_BTL_SetValetActive(lua_State* L)
{
    CheckScriptArgs(L, "BTL_SetValetActive", {ScriptArg::Number, ScriptArg::Boolean});
    set_valet_active(int_arg(L, 1), lua_toboolean(L, 2) != 0);
    return 0;
}

// A level change as the scripts get it: (change, from, to); change 2 a new best level, 1 risen,
// 0 unchanged, -1 fallen; from and to the best levels before and after.
int push_level_change(lua_State* L, const level_change_t& report)
{
    lua_pushinteger(L, report.change);
    lua_pushinteger(L, report.from);
    lua_pushinteger(L, report.to);
    return 3;
}

// The companion of argument 1 for writing; null for id 0 or one that is not a companion.
valet_record_t* valet_arg(lua_State* L)
{
    const int32_t id = int_arg(L, 1);
    return id != 0 ? find_valet(id) : nullptr;
}

// (companion id): its level, 0 for one that is not a companion.
int bind_BTL_GetValetLevel(lua_State* L)
{
    CheckScriptArgs(L, "BTL_GetValetLevel", {ScriptArg::Number});
    lua_pushinteger(L, valet_level(int_arg(L, 1)));
    return 1;
}

// (companion id): the experience it still needs for its next level.
int bind_BTL_GetRemainExp(lua_State* L)
{
    CheckScriptArgs(L, "BTL_GetRemainExp", {ScriptArg::Number});
    lua_pushinteger(L, valet_remaining_exp(int_arg(L, 1)));
    return 1;
}

// (companion id, level[, reset]): the level within the companions' cap; with reset the
// experience starts at the level's threshold. The change; nothing changes for an unknown id.
int bind_BTL_SetValetLevel(lua_State* L)
{
    CheckScriptArgs(L, "BTL_SetValetLevel", {ScriptArg::Number, ScriptArg::Number, ScriptArg::OptionalBoolean});
    valet_record_t* valet = valet_arg(L);
    if (!valet)
        return push_level_change(L, {});
    return push_level_change(L, set_valet_level(*valet, int_arg(L, 2), lua_toboolean(L, 3) ? 1 : 0));
}

// (companion id, experience): the experience, and the level it reaches. The change.
int bind_BTL_SetValetExp(lua_State* L)
{
    CheckScriptArgs(L, "BTL_SetValetExp", {ScriptArg::Number, ScriptArg::Number});
    valet_record_t* valet = valet_arg(L);
    if (!valet)
        return push_level_change(L, {});
    const int64_t delta = int64_t(int_arg(L, 2)) - valet->exp;
    return push_level_change(L, add_valet_exp(*valet, int32_t(std::clamp<int64_t>(delta, INT32_MIN, INT32_MAX))));
}

// (companion id, experience): adds the experience (a negative amount takes it away). The change.
int bind_BTL_AddValetExp(lua_State* L)
{
    CheckScriptArgs(L, "BTL_AddValetExp", {ScriptArg::Number, ScriptArg::Number});
    valet_record_t* valet = valet_arg(L);
    if (!valet)
        return push_level_change(L, {});
    return push_level_change(L, add_valet_exp(*valet, int_arg(L, 2)));
}

// (companion id, levels): the paid build-up. (done, change, from, to); done is false, and
// nothing is paid, for an unknown id, a step count outside the costs or too little money.
int bind_BTL_BuildUpValet(lua_State* L)
{
    CheckScriptArgs(L, "BTL_BuildUpValet", {ScriptArg::Number, ScriptArg::Number});
    const build_up_report_t report = build_up_valet(int_arg(L, 1), int_arg(L, 2));
    lua_pushboolean(L, report.valid);
    return 1 + push_level_change(L, report);
}

// (companion id): true for a companion whose condition value is above 0.
int bind__BTL_IsValetAlive(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_IsValetAlive", {ScriptArg::Number});
    const int32_t id = int_arg(L, 1);
    lua_pushboolean(L, is_valet(id) && valet_condition(id) > 0.0);
    return 1;
}

// (unit id): the default and lowest level of a companion's unit record (signed), 0 for a unit
// of another kind or an unknown id.
int bind_BTL_GetValetMinLevel(lua_State* L)
{
    CheckScriptArgs(L, "BTL_GetValetMinLevel", {ScriptArg::Number});
    const int32_t id = int_arg(L, 1);
    const tovel::info::unitinf_t* unit = id != 0 ? tovel::tables::btUnit.find(id) : nullptr;
    lua_pushinteger(L, unit && unit->kind == 1 ? unit->unit.min_level : 0);
    return 1;
}

// (0 or 10, slot 0-9, id): the slot holds the kind in its high word and the id in its low word.
int bind__BTL_SetShortcut(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_SetShortcut", {ScriptArg::Number, ScriptArg::Number, ScriptArg::Number});
    int32_t kind = int_arg(L, 1);
    lua_Number slot = lua_tonumber(L, 2);
    if ((kind != 0 && kind != 10) || !(slot >= 0 && slot < 10))
        luaL_error(L, "error in function '_BTL_SetShortcut'.\n     a kind 0 or 10 and a slot 0-9 expected.\n");
    int64_t value = (int64_t(kind) << 32) | uint32_t(int_arg(L, 3));
    lua_pushboolean(L, set_shortcut(int32_t(slot), value));
    return 1;
}

// Youkon: the party's pool, and each companion's four fields (1-3 share the companion's total).
// A companion not in the party reads 0 and takes no change.
int32_t sum_arg(int32_t value, lua_State* L, int index)
{
    return int32_t(std::clamp<int64_t>(int64_t(value) + int_arg(L, index), INT32_MIN, INT32_MAX));
}

int bind_BTL_GetYoukon(lua_State* L)
{
    CheckScriptArgs(L, "BTL_GetYoukon", {});
    lua_pushinteger(L, signed_value_at(youkon_pool));
    return 1;
}

// (value): the pool takes the value within 0 and its limit; the change.
int bind_BTL_SetYoukon(lua_State* L)
{
    CheckScriptArgs(L, "BTL_SetYoukon", {ScriptArg::Number});
    lua_pushinteger(L, set_youkon(int_arg(L, 1)));
    return 1;
}

// (points): the pool gains the points (or loses them) within 0 and its limit; the change.
int bind_BTL_AddYoukon(lua_State* L)
{
    CheckScriptArgs(L, "BTL_AddYoukon", {ScriptArg::Number});
    lua_pushinteger(L, set_youkon(sum_arg(signed_value_at(youkon_pool), L, 1)));
    return 1;
}

int bind_BTL_GetYoukonLimit(lua_State* L)
{
    CheckScriptArgs(L, "BTL_GetYoukonLimit", {});
    lua_pushinteger(L, youkon_limit());
    return 1;
}

// (companion id, field 0-3, or 4 for the total of 1-3).
int bind__BTL_GetValetYoukon(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_GetValetYoukon", {ScriptArg::Number, ScriptArg::Number});
    lua_pushinteger(L, valet_youkon(int_arg(L, 1), int_arg(L, 2)));
    return 1;
}

// (companion id, field): the most the field may hold while the others stay; for 4 the total.
int bind__BTL_GetValetYoukonLimit(lua_State* L)
{
    CheckScriptArgs(L, "_BTL_GetValetYoukonLimit", {ScriptArg::Number, ScriptArg::Number});
    lua_pushinteger(L, valet_youkon_limit_by_id(int_arg(L, 1), int_arg(L, 2)));
    return 1;
}

// (companion id, field 0-3, value): the field takes the value within its limit; the change.
int bind_BTL_SetValetYoukon(lua_State* L)
{
    CheckScriptArgs(L, "BTL_SetValetYoukon", {ScriptArg::Number, ScriptArg::Number, ScriptArg::Number});
    lua_pushinteger(L, set_valet_youkon(int_arg(L, 1), int_arg(L, 2), int_arg(L, 3)));
    return 1;
}

// (companion id, field 0-3, points): the field gains the points within its limit; the change.
int bind_BTL_AddValetYoukon(lua_State* L)
{
    CheckScriptArgs(L, "BTL_AddValetYoukon", {ScriptArg::Number, ScriptArg::Number, ScriptArg::Number});
    const int32_t id = int_arg(L, 1), field = int_arg(L, 2);
    const int32_t current = field >= 0 && field <= 3 ? valet_youkon(id, field) : 0;
    lua_pushinteger(L, set_valet_youkon(id, field, sum_arg(current, L, 3)));
    return 1;
}

// (companion id, field 0-3, target): the money raising the field to the target costs, within the
// field's limit.
int bind_BTL_ComputeSetYoukonCost(lua_State* L)
{
    CheckScriptArgs(L, "BTL_ComputeSetYoukonCost", {ScriptArg::Number, ScriptArg::Number, ScriptArg::Number});
    const valet_record_t* valet = int_arg(L, 1) != 0 ? get_valet(int_arg(L, 1)) : nullptr;
    lua_pushinteger(L, valet ? youkon_cost(*valet, int_arg(L, 2), int_arg(L, 3)) : 0);
    return 1;
}

// (companion id, field 0-3, points): the money raising the field by that many points costs.
int bind_BTL_ComputeAddYoukonCost(lua_State* L)
{
    CheckScriptArgs(L, "BTL_ComputeAddYoukonCost", {ScriptArg::Number, ScriptArg::Number, ScriptArg::Number});
    lua_pushinteger(L, youkon_add_cost(int_arg(L, 1), int_arg(L, 2), int_arg(L, 3)));
    return 1;
}

const ScriptFunction kDataFunctions[] = {
    {"DAT_GetSigned", bind_DAT_GetSigned},
    {"DAT_SetSigned", bind_DAT_SetSigned},
    {"DAT_GetReal", bind_DAT_GetReal},
    {"DAT_SetReal", bind_DAT_SetReal},
    {"DAT_GetString", bind_DAT_GetString},
    {"DAT_SetString", bind_DAT_SetString},
    {"DAT_GetSelectItemGroup", bind_DAT_GetSelectItemGroup},
    {"DAT_SelectItem", bind_DAT_SelectItem},
    {"DAT_SelectStorage", bind_DAT_SelectStorage},
    {"DAT_SelectDelivery", bind_DAT_SelectDelivery},
    {"DAT_FindItem", bind_DAT_FindItem},
    {"DAT_FindStorage", bind_DAT_FindStorage},
    {"DAT_FindDelivery", bind_DAT_FindDelivery},
    {"DAT_CanAddItem", bind_DAT_CanAddItem},
    {"DAT_CanAddStorage", bind_DAT_CanAddStorage},
    {"DAT_CanAddDelivery", bind_DAT_CanAddDelivery},
    {"DAT_AddItem", bind_DAT_AddItem},
    {"DAT_AddStorage", bind_DAT_AddStorage},
    {"DAT_AddDelivery", bind_DAT_AddDelivery},
    {"DAT_EraseItem2", bind_DAT_EraseItem2},
    {"DAT_EraseItemDungeon", bind_DAT_EraseItemDungeon},
    {"DAT_CanAllStorage", bind_DAT_CanAllStorage},
    {"DAT_AllStorage", bind_DAT_AllStorage},
    {"DAT_SetSelectItemFlags", bind_DAT_SetSelectItemFlags},
    {"_DAT_MakeItem", bind__DAT_MakeItem},
    {"DAT_SetSelectEquopmentAutoLF", bind_DAT_SetSelectEquopmentAutoLF},
    {"_DAT_GetSelectItemStackInit", bind__DAT_GetSelectItemStackInit},
    {"_DAT_GetSelectItemStackLimit", bind__DAT_GetSelectItemStackLimit},
    {"_DAT_GetSelectItemStaticFlags", bind__DAT_GetSelectItemStaticFlags},
    {"_DAT_GetSelectItemLongName", bind__DAT_GetSelectItemLongName},
    {"_DAT_GetSelectItemShortName", bind__DAT_GetSelectItemShortName},
    {"_DAT_GetEquipName", bind__DAT_GetEquipName},
    {"_BTL_ResetStatus", bind__BTL_ResetStatus},
    {"BTL_ResetGameData", bind_BTL_ResetGameData},
    {"BTL_ResetItem", bind_BTL_ResetItem},
    {"_BTL_TestStatus", bind__BTL_TestStatus},
    {"BTL_IsExistPlayer", bind_BTL_IsExistPlayer},
    {"BTL_AddExistPlayer", bind_BTL_AddExistPlayer},
    {"BTL_ResetActiveValets", bind_BTL_ResetActiveValets},
    {"BTL_SetValetActive", bind_BTL_SetValetActive},
    {"BTL_GetValetLevel", bind_BTL_GetValetLevel},
    {"BTL_GetRemainExp", bind_BTL_GetRemainExp},
    {"BTL_SetValetLevel", bind_BTL_SetValetLevel},
    {"BTL_SetValetExp", bind_BTL_SetValetExp},
    {"BTL_AddValetExp", bind_BTL_AddValetExp},
    {"BTL_BuildUpValet", bind_BTL_BuildUpValet},
    {"_BTL_IsValetAlive", bind__BTL_IsValetAlive},
    {"BTL_GetValetMinLevel", bind_BTL_GetValetMinLevel},
    {"_BTL_SetShortcut", bind__BTL_SetShortcut},
    {"BTL_GetYoukon", bind_BTL_GetYoukon},
    {"BTL_SetYoukon", bind_BTL_SetYoukon},
    {"BTL_AddYoukon", bind_BTL_AddYoukon},
    {"BTL_GetYoukonLimit", bind_BTL_GetYoukonLimit},
    {"_BTL_GetValetYoukon", bind__BTL_GetValetYoukon},
    {"_BTL_GetValetYoukonLimit", bind__BTL_GetValetYoukonLimit},
    {"BTL_SetValetYoukon", bind_BTL_SetValetYoukon},
    {"BTL_AddValetYoukon", bind_BTL_AddValetYoukon},
    {"BTL_ComputeSetYoukonCost", bind_BTL_ComputeSetYoukonCost},
    {"BTL_ComputeAddYoukonCost", bind_BTL_ComputeAddYoukonCost},
};
static_assert(std::size(kDataFunctions) == 59, "one entry a script function of the game data");

} // namespace

void OpenDataBindings(lua_State* state) { RegisterBindingFunctions(state, kDataFunctions); }
