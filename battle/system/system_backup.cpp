// The resource backup of a destroyed battle, kept as a Lua full userdata.
#include "battle/system/system_backup.h"

#include <new>
#include <utility>

#include <lua.hpp>

#include "battle/system/system.h"
#include "battle/system/system_view.h"
#include "script/LuaScript.h"

namespace tovel::battle {

namespace {

constexpr const char* global_name = "btl_backuped_resource";
constexpr const char* type_name = "btl_backuped_resource_t";

struct btl_backuped_resource_t {
    resource_list_t resources;
};

// The userdata's block holds one shared reference; the collector releases it.
int collect_backup(lua_State* L)
{
    auto* block = static_cast<std::shared_ptr<btl_backuped_resource_t>*>(lua_touserdata(L, 1));
    if (block)
        block->~shared_ptr();
    return 0;
}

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
    auto held = std::make_shared<btl_backuped_resource_t>(btl_backuped_resource_t{std::move(resources)});
    void* block = lua_newuserdata(L, sizeof(std::shared_ptr<btl_backuped_resource_t>));
    ::new (block) std::shared_ptr<btl_backuped_resource_t>(std::move(held));
    if (luaL_newmetatable(L, type_name)) {
        lua_pushvalue(L, -1);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, collect_backup);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    lua_setglobal(L, global_name);
}

void clear_resource_backup(lua_State* L)
{
    if (!L)
        return;
    lua_pushnil(L);
    lua_setglobal(L, global_name);
    lua_gc(L, LUA_GCCOLLECT, 0);
}

std::vector<std::shared_ptr<const void>> system_t::collect_scene_resources()
{
    std::vector<std::shared_ptr<const void>> out;
    if (const auto& collect = view_maker().collect_resources)
        collect(*this, out);
    return out;
}

} // namespace tovel::battle
