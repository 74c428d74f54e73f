// Pieces of the script engine shared between its own files.
#pragma once

#include <lua.hpp>

#include <exception>
#include <string>

// Runs the body of a Lua C function; a C++ exception from it becomes a Lua error raised here, so
// none crosses the protected call above. Lua's own errors pass through untouched.
template <typename Body>
int RunGuarded(lua_State* state, Body&& body)
{
    std::string failure;
    try {
        return body();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    return luaL_error(state, "%s", failure.c_str());
}

// Creates the global tables bit32 and flag32.
void OpenBitLibraries(lua_State* state);
