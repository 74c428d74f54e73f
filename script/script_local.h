// Pieces of the script engine shared between its own files.
#pragma once

struct lua_State;

// Creates the global tables bit32 and flag32.
void OpenBitLibraries(lua_State* state);
