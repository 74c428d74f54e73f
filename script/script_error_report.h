// The report that replaces a bare Lua error message: the message (file paths with backslashes),
// the Lua call stack with file, line, function name and the values of upvalues and locals, and a
// closing line:
//   <message>
//   -- Lua call stack
//   <path>(<line>): <function>() name=value ...
//   --
// Built as UTF-16 and handed to Lua as UTF-8. Every function leaves the Lua stack as it found it
// (the handler leaves exactly the report).
#pragma once

#include <string>

struct lua_State;

// The message handler of every protected call of the host.
int ScriptErrorHandler(lua_State* state);

// The report of the value on top of the state's stack with the call stack of `thread` (of the
// state itself when null), as UTF-8.
std::string BuildScriptErrorReport(lua_State* state, lua_State* thread);

void DumpLuaCallStack(std::wstring& text, lua_State* thread);

struct LuaValuePrintOptions {
    bool expand_nested = true;
    bool expand_this = true;
    int index = -1; // negative = from the top
    lua_State* state = nullptr;
};
void PrintLuaValue(std::wstring& text, const LuaValuePrintOptions& options);

// Every slash, together with a backslash right after it, becomes one backslash.
std::wstring NormalizeScriptPath(const std::wstring& text);
