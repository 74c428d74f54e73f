// The run-time support that tolua++ bindings call (declared by the installed tolua++.h): modules
// and functions as globals, argument type tests with the standard error report, conversions and
// pushes, and plain user types. Only what the game's bindings use is here; a binding that needs
// more of tolua++ adds it here.
//
// Type tests follow tolua++: an absent optional argument passes, "string" and "boolean" accept nil,
// and a failed test fills the tolua_Error that tolua_error turns into
//   "<message>\n     argument #<n> is '<provided>'; '<expected>' expected.\n"
#include <lua.hpp>

#include <tolua++.h>

#include <cstdlib>
#include <cstring>

namespace {

// Registry keys: the opened marker, and per user type its metatable (by name) and the name (by
// metatable).
const char kOpenedKey[] = "tolua_opened";

bool absent(lua_State* L, int lo) { return lua_gettop(L) < std::abs(lo); }

int fail(tolua_Error* err, int lo, const char* type)
{
    if (err) {
        err->index = lo;
        err->array = 0;
        err->type = type;
    }
    return 0;
}

// The registered user-type name of the userdata at lo, or null.
const char* usertype_name(lua_State* L, int lo)
{
    if (!lua_getmetatable(L, lo)) return nullptr;
    lua_rawget(L, LUA_REGISTRYINDEX);
    const char* name = lua_isstring(L, -1) ? lua_tostring(L, -1) : nullptr;
    lua_pop(L, 1);
    return name; // the string stays alive: the registry holds it
}

// The engine pointer boxed in a full userdata made by tolua_pushusertype. Any other full userdata
// (a file of the io library, a newproxy, a value of another binding) holds no such box: handing
// out its bytes as a pointer would crash, so it is a script error naming the argument.
void* boxed_pointer(lua_State* L, int narg, void* def)
{
    if (!usertype_name(L, narg) || lua_objlen(L, narg) < sizeof(void*))
        luaL_argerror(L, narg, "a userdata of the game expected");
    void** box = static_cast<void**>(lua_touserdata(L, narg));
    return box ? *box : def;
}

// Pushes the accessor table[field][key] of the table at index t; false, with nothing pushed, when
// there is none.
bool push_accessor(lua_State* L, int t, const char* field, int key)
{
    lua_pushstring(L, field);
    lua_rawget(L, t);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushvalue(L, key);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (!lua_iscfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

// __index of a user type (value, key): a variable's getter, else a method of the class table.
int class_index_event(lua_State* L)
{
    lua_settop(L, 2);
    if (!lua_getmetatable(L, 1)) return 0;
    if (push_accessor(L, 3, ".get", 2)) {
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        return 1;
    }
    lua_pushvalue(L, 2);
    lua_rawget(L, 3);
    return 1;
}

// __newindex of a user type (value, key, new): a variable's setter; anything else is refused.
int class_newindex_event(lua_State* L)
{
    lua_settop(L, 3);
    if (lua_getmetatable(L, 1) && push_accessor(L, 4, ".set", 2)) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
        return 0;
    }
    const char* key = lua_tostring(L, 2);
    return luaL_error(L, "field '%s' cannot be set", key ? key : "?");
}

// __index of a module with variables (module, key): the variable's getter.
int module_index_event(lua_State* L)
{
    lua_settop(L, 2);
    if (!push_accessor(L, 1, ".get", 2)) return 0;
    lua_call(L, 0, 1);
    return 1;
}

// __newindex of a module with variables (module, key, new): the setter gets (module, new) as
// tolua++ passes it; any other key becomes a plain field.
int module_newindex_event(lua_State* L)
{
    lua_settop(L, 3);
    if (push_accessor(L, 1, ".set", 2)) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
        return 0;
    }
    lua_rawset(L, 1);
    return 0;
}

} // namespace

extern "C" {

const char* tolua_typename(lua_State* L, int lo)
{
    const int tag = lua_type(L, lo);
    if (tag == LUA_TNONE) {
        lua_pushstring(L, "[no object]");
    } else if (tag == LUA_TUSERDATA) {
        const char* name = usertype_name(L, lo);
        lua_pushstring(L, name ? name : lua_typename(L, tag));
    } else {
        lua_pushstring(L, lua_typename(L, tag));
    }
    return lua_tostring(L, -1);
}

void tolua_error(lua_State* L, const char* msg, tolua_Error* err)
{
    if (msg && msg[0] == '#' && err) {
        const char* expected = err->type;
        const char* provided = tolua_typename(L, err->index);
        if (msg[1] == 'f') {
            luaL_error(L, "%s\n     argument #%d is '%s'; '%s' expected.\n", msg + 2, err->index, provided,
                       expected);
        } else if (msg[1] == 'v') {
            luaL_error(L, "%s\n     value is '%s'; '%s' expected.\n", msg + 2, provided, expected);
        }
        luaL_error(L, "%s", msg + 2);
    }
    // The message is data, never a format.
    luaL_error(L, "%s", msg ? msg : "");
}

int tolua_isnoobj(lua_State* L, int lo, tolua_Error* err)
{
    if (absent(L, lo)) return 1;
    return fail(err, lo, "[no object]");
}

int tolua_isvalue(lua_State* L, int lo, int def, tolua_Error* err)
{
    if (def || !absent(L, lo)) return 1;
    return fail(err, lo, "value");
}

int tolua_isboolean(lua_State* L, int lo, int def, tolua_Error* err)
{
    if (def && absent(L, lo)) return 1;
    if (lua_isnil(L, lo) || lua_isboolean(L, lo)) return 1;
    return fail(err, lo, "boolean");
}

int tolua_isnumber(lua_State* L, int lo, int def, tolua_Error* err)
{
    if (def && absent(L, lo)) return 1;
    if (lua_isnumber(L, lo)) return 1;
    return fail(err, lo, "number");
}

int tolua_isstring(lua_State* L, int lo, int def, tolua_Error* err)
{
    if (def && absent(L, lo)) return 1;
    if (lua_isnil(L, lo) || lua_isstring(L, lo)) return 1;
    return fail(err, lo, "string");
}

int tolua_istable(lua_State* L, int lo, int def, tolua_Error* err)
{
    if (def && absent(L, lo)) return 1;
    if (lua_istable(L, lo)) return 1;
    return fail(err, lo, "table");
}

int tolua_isusertype(lua_State* L, int lo, const char* type, int def, tolua_Error* err)
{
    if (def && absent(L, lo)) return 1;
    if (lua_isnil(L, lo)) return 1;
    if (lua_type(L, lo) == LUA_TUSERDATA) {
        const char* name = usertype_name(L, lo);
        if (name && type && std::strcmp(name, type) == 0) return 1;
    }
    return fail(err, lo, type);
}

void tolua_open(lua_State* L)
{
    const int top = lua_gettop(L);
    lua_pushstring(L, kOpenedKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool opened = lua_toboolean(L, -1) != 0;
    lua_settop(L, top);
    if (opened) return;
    lua_pushstring(L, kOpenedKey);
    lua_pushboolean(L, 1);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void tolua_usertype(lua_State* L, const char* type)
{
    if (luaL_newmetatable(L, type)) {
        // metatable -> name, so a value's type can be named in error reports.
        lua_pushvalue(L, -1);
        lua_pushstring(L, type);
        lua_rawset(L, LUA_REGISTRYINDEX);
        lua_pushcfunction(L, class_index_event);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, class_newindex_event);
        lua_setfield(L, -2, "__newindex");
    }
    lua_pop(L, 1);
}

// Modules: the table on top of the stack is the current module; the root module is the globals.
void tolua_module(lua_State* L, const char* name, int hasvar)
{
    if (name) {
        lua_pushstring(L, name);
        lua_rawget(L, -2);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushstring(L, name);
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        }
    } else {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
    }
    if (hasvar) {
        // A module with variables reads and writes them through its ".get" and ".set" tables.
        if (!lua_getmetatable(L, -1)) lua_newtable(L);
        lua_pushcfunction(L, module_index_event);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, module_newindex_event);
        lua_setfield(L, -2, "__newindex");
        lua_setmetatable(L, -2);
    }
    lua_pop(L, 1);
}

void tolua_beginmodule(lua_State* L, const char* name)
{
    if (name) {
        lua_pushstring(L, name);
        lua_rawget(L, -2);
    } else {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
    }
}

void tolua_endmodule(lua_State* L) { lua_pop(L, 1); }

void tolua_function(lua_State* L, const char* name, lua_CFunction func)
{
    lua_pushstring(L, name);
    lua_pushcfunction(L, func);
    lua_rawset(L, -3);
}

void tolua_constant(lua_State* L, const char* name, lua_Number value)
{
    lua_pushstring(L, name);
    lua_pushnumber(L, value);
    lua_rawset(L, -3);
}

// A user type used as a class: its metatable is the class table, reachable under the class name in
// the current module; methods and variables registered inside it serve every value of the type.
// Values the engine pushes stay the engine's: no collector runs on them.
void tolua_cclass(lua_State* L, const char* lname, const char* name, const char* base, lua_CFunction col)
{
    tolua_usertype(L, name);
    lua_pushstring(L, lname);
    luaL_getmetatable(L, name);
    lua_rawset(L, -3);
}

// A variable of the current module or class: its getter (and setter) under the module's ".get"
// (".set") table.
void tolua_variable(lua_State* L, const char* name, lua_CFunction get, lua_CFunction set)
{
    auto add = [&](const char* table, lua_CFunction f) {
        lua_pushstring(L, table);
        lua_rawget(L, -2);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushstring(L, table);
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        }
        lua_pushstring(L, name);
        lua_pushcfunction(L, f);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    };
    add(".get", get);
    if (set) add(".set", set);
}

void tolua_pushboolean(lua_State* L, int value) { lua_pushboolean(L, value); }
void tolua_pushnumber(lua_State* L, lua_Number value) { lua_pushnumber(L, value); }

void tolua_pushstring(lua_State* L, const char* value)
{
    if (value) {
        lua_pushstring(L, value);
    } else {
        lua_pushnil(L);
    }
}

void tolua_pushusertype(lua_State* L, void* value, const char* type)
{
    if (!value) {
        lua_pushnil(L);
        return;
    }
    *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = value;
    luaL_getmetatable(L, type);
    if (lua_istable(L, -1)) {
        lua_setmetatable(L, -2);
    } else {
        lua_pop(L, 1);
    }
}

lua_Number tolua_tonumber(lua_State* L, int narg, lua_Number def)
{
    return absent(L, narg) ? def : lua_tonumber(L, narg);
}

const char* tolua_tostring(lua_State* L, int narg, const char* def)
{
    return absent(L, narg) ? def : lua_tostring(L, narg);
}

void* tolua_touserdata(lua_State* L, int narg, void* def)
{
    if (absent(L, narg)) return def;
    if (lua_islightuserdata(L, narg)) return lua_touserdata(L, narg);
    if (lua_type(L, narg) == LUA_TUSERDATA) return boxed_pointer(L, narg, def);
    return def;
}

void* tolua_tousertype(lua_State* L, int narg, void* def)
{
    if (absent(L, narg) || lua_type(L, narg) != LUA_TUSERDATA) return def;
    return boxed_pointer(L, narg, def);
}

int tolua_toboolean(lua_State* L, int narg, int def)
{
    return absent(L, narg) ? def : lua_toboolean(L, narg);
}

} // extern "C"
