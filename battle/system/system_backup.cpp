// The resource backup of a destroyed battle, kept as a Lua full userdata.
#include "battle/system/system_backup.h"

#include <utility>

#include <lua.hpp>

#include "battle/system/system.h"
#include "battle/system/system_view.h"
#include "data/utilities.h"
#include "script/LuaScript.h"

namespace tovel::battle {

namespace {

// Shared pointers keep a scene's resources alive past their battle: one method gathers them
// through the view's hook, a store parks such a list in a single Lua global, and a clear drops it.
constexpr const char* global_name = "btl_backuped_resource";

} // namespace

lua_State* script_state()
{
    ScriptContext* context = GetScriptContext();
    return context ? context->state : nullptr;
}

void store_resource_backup(resource_list_t resources)
{
    store_resource_backup(script_state(), std::move(resources));
}

void store_resource_backup(lua_State* L, resource_list_t resources)
{
    if (!L)
        return; // the resources go with the vector
    data::make_backuped_resource(std::move(resources))->push(L);
    // Pops the userdata, leaving the stack balanced; an earlier backup merely loses this reference
    // and waits for the collector.
    lua_setglobal(L, global_name);
}

void clear_resource_backup(lua_State* L)
{
    if (!L)
        return;
    lua_pushnil(L);
    lua_setglobal(L, global_name);
    // Nil only drops the reference; a full cycle finalizes the unreachable userdata now, not at
    // some later collection.
    lua_gc(L, LUA_GCCOLLECT, 0);
}

std::vector<std::shared_ptr<const void>> system_t::collect_scene_resources()
{
    std::vector<std::shared_ptr<const void>> out;
    // Without this hook the list stays empty.
    if (const auto& collect = view_maker().collect_resources)
        collect(*this, out);
    return out;
}

} // namespace tovel::battle
