// Script functions served by the application shell: the settings dialog, the web-site list, the
// information server, the update query and the two text encoders the server requests use. The
// shell installs the handlers when it starts; until then the functions answer as if offline.
#include "script/bind/binding_package.h"

#include <lua.hpp>

#include <string>

namespace {

void (*g_open_config)() = nullptr;
ShellScriptHandlers g_handlers;

// _OpenConfig(): opens the settings dialog on its sound page over the game.
int bind__OpenConfig(lua_State* L)
{
    CheckScriptArgs(L, "_OpenConfig", {});
    if (g_open_config)
        g_open_config();
    return 0;
}

// _GetWebSiteInfomations([kind]): an array of {caption, number}, kind 0 every web site, kind 1
// those tagged for the scripts.
int bind__GetWebSiteInfomations(lua_State* L)
{
    CheckScriptArgs(L, "_GetWebSiteInfomations", {ScriptArg::OptionalNumber});
    const int kind = static_cast<int>(luaL_optinteger(L, 1, 0));
    lua_settop(L, 0);
    std::vector<std::pair<std::string, int>> list;
    if (g_handlers.website_list)
        list = g_handlers.website_list(kind);
    lua_createtable(L, static_cast<int>(list.size()), 0);
    int index = 1;
    for (const auto& [caption, number] : list) {
        lua_createtable(L, 2, 0);
        lua_pushlstring(L, caption.data(), caption.size());
        lua_rawseti(L, -2, 1);
        lua_pushinteger(L, number);
        lua_rawseti(L, -2, 2);
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

std::string_view string_argument(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text ? std::string_view(text, length) : std::string_view();
}

// _UrlEncode(text): the text as a URL parameter (reserved, space and non-ASCII bytes escaped).
int bind__UrlEncode(lua_State* L)
{
    CheckScriptArgs(L, "_UrlEncode", {ScriptArg::String});
    if (!g_handlers.url_encode) {
        lua_pushnil(L);
        return 1;
    }
    const std::string encoded = g_handlers.url_encode(string_argument(L, 1));
    lua_pushlstring(L, encoded.data(), encoded.size());
    return 1;
}

// _EncodeBase64(text[, escape]): Base64 of the text's bytes; with escape '+' and '/' are
// written as "%2b" and "%2f" for a URL.
int bind__EncodeBase64(lua_State* L)
{
    CheckScriptArgs(L, "_EncodeBase64", {ScriptArg::String, ScriptArg::OptionalBoolean});
    if (!g_handlers.base64_encode) {
        lua_pushnil(L);
        return 1;
    }
    const std::string encoded = g_handlers.base64_encode(string_argument(L, 1), lua_toboolean(L, 2) != 0);
    lua_pushlstring(L, encoded.data(), encoded.size());
    return 1;
}

// _RequestGameServer(path[, extra]): the information server's answer to a page below the
// product's folder with extra parameters (already URL-encoded), or nil when the request failed
// or network use is off.
int bind__RequestGameServer(lua_State* L)
{
    CheckScriptArgs(L, "_RequestGameServer", {ScriptArg::String, ScriptArg::OptionalString});
    const char* path = lua_tostring(L, 1);
    const char* extra = lua_tostring(L, 2);
    std::string answer;
    if (!g_handlers.request_game_server || !g_handlers.request_game_server(path, extra, answer)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushlstring(L, answer.data(), answer.size());
    return 1;
}

// CheckUpdate(): true when the update server offers a newer version (false offline).
int bind_CheckUpdate(lua_State* L)
{
    CheckScriptArgs(L, "CheckUpdate", {});
    lua_pushboolean(L, g_handlers.update_available && g_handlers.update_available());
    return 1;
}

// _LanguageListLacksCurrentLanguage(folder): true when the game installed under the maker's
// folder of that name cannot show this game's language (its list names it not, or it has none);
// false for an empty name, and offline.
int bind__LanguageListLacksCurrentLanguage(lua_State* L)
{
    CheckScriptArgs(L, "_LanguageListLacksCurrentLanguage", {ScriptArg::String});
    lua_pushboolean(L, g_handlers.language_missing && g_handlers.language_missing(string_argument(L, 1)));
    return 1;
}

const ScriptFunction kShellFunctions[] = {
    {"_OpenConfig", bind__OpenConfig},
    {"_GetWebSiteInfomations", bind__GetWebSiteInfomations},
    {"_UrlEncode", bind__UrlEncode},
    {"_EncodeBase64", bind__EncodeBase64},
    {"_RequestGameServer", bind__RequestGameServer},
    {"CheckUpdate", bind_CheckUpdate},
    {"_LanguageListLacksCurrentLanguage", bind__LanguageListLacksCurrentLanguage},
};

} // namespace

void SetOpenConfigHandler(void (*handler)()) { g_open_config = handler; }

void SetShellScriptHandlers(const ShellScriptHandlers& handlers) { g_handlers = handlers; }

void OpenShellBindings(lua_State* state) { RegisterBindingFunctions(state, kShellFunctions); }
