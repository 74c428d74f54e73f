// The script error report: message, Lua call stack with upvalues and locals, closing line.
#include "script/script_error_report.h"

#include <lua.hpp>

#include <cstdint>
#include <exception>
#include <iomanip>
#include <sstream>
#include <vector>

#include "script/LuaScript.h"
#include "script/host/host_services_local.h"
#include "script/script_engine.h"

namespace {

// Turns a Lua error value and the call stack behind it into one readable text. ScriptErrorHandler
// runs while the failing calls are still on the stack, has BuildScriptErrorReport put the message
// first, and lets DumpLuaCallStack walk the levels from the innermost outwards. Each listed
// upvalue or local goes through PrintLuaValue to print_value and print_table, which call each
// other for nested tables. They all work on the stack of the Lua state being examined, so each
// step must restore the stack height it started from.
std::wstring from_utf8(const char* text)
{
    if (!text) return {};
    return script_host::utf8_to_wide(text, std::char_traits<char>::length(text));
}

std::wstring address_text(const void* p)
{
    std::wostringstream out;
    // Eight digits are the minimum: 0x1a2b gives "00001a2b", and a longer address is written in
    // full.
    out << std::hex << std::setw(8) << std::setfill(L'0') << reinterpret_cast<uintptr_t>(p);
    return out.str();
}

bool listed_name(const char* name)
{
    // Lua gives its internal slots names such as "(*temporary)" and the upvalues of C functions an
    // empty name; both are left out, and so are names starting with an underscore.
    return name && name[0] != '\0' && name[0] != '(' && name[0] != '_';
}

int absolute(lua_State* L, int index)
{
    // Printing pushes values, which would shift a negative index. With five values on the stack,
    // -1 becomes 5. Pseudo-indices, from LUA_REGISTRYINDEX down, do not depend on the height and
    // stay as they are.
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

// Tables being printed, so a table that holds itself is not expanded again.
struct PrintWalk {
    // Holds just the tables on the path from the outermost value to the current one. print_table
    // removes its entry at the end, so a table that two fields share is printed in full both
    // times.
    std::vector<const void*> open;
    bool is_open(const void* t) const
    {
        for (const void* p : open)
            if (p == t) return true;
        return false;
    }
};

void print_value(std::wstring& text, lua_State* L, int index, bool expand_nested, bool expand_this,
                 PrintWalk& walk);

void print_table(std::wstring& text, lua_State* L, int index, bool expand_nested, PrintWalk& walk)
{
    const void* identity = lua_topointer(L, index);
    if (walk.is_open(identity)) {
        text += L"{" + address_text(identity) + L"}";
        return;
    }
    walk.open.push_back(identity);
    lua_checkstack(L, 4);
    text += L"{";
    // The raw length; no metamethod runs here or in the raw reads and lua_next below.
    const int length = static_cast<int>(lua_objlen(L, index));
    for (int i = 1; i <= length; ++i) {
        if (i > 1) text += L",";
        lua_rawgeti(L, index, i);
        print_value(text, L, lua_gettop(L), expand_nested, expand_nested, walk);
        lua_pop(L, 1);
    }
    bool first_pair = true;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        const int key = lua_gettop(L) - 1;
        bool in_array = false;
        if (lua_type(L, key) == LUA_TNUMBER) {
            lua_Number k = lua_tonumber(L, key);
            // Keys the first loop has already printed. With length 3, the keys 1 to 3 are skipped,
            // while 2.5 and 4 are printed as pairs. The range is tested first, so the cast to int
            // sees only values that fit.
            in_array = k >= 1 && k <= length && k == static_cast<lua_Number>(static_cast<int>(k));
        }
        if (!in_array) {
            if (first_pair) {
                // A comma and a space part the array from the pairs: two elements and one pair
                // give {1,2, "x"=3}.
                if (length > 0) text += L", ";
            } else {
                text += L",";
            }
            first_pair = false;
            // lua_next needs the key unchanged. print_value calls lua_tolstring only on real
            // strings, so a number key is never converted in place.
            print_value(text, L, key, expand_nested, expand_nested, walk);
            text += L"=";
            print_value(text, L, key + 1, expand_nested, expand_nested, walk);
        }
        // Drops the value and leaves the key, from which lua_next goes on.
        lua_pop(L, 1);
    }
    text += L"}";
    walk.open.pop_back();
}

void print_value(std::wstring& text, lua_State* L, int index, bool expand_nested, bool expand_this,
                 PrintWalk& walk)
{
    // Must come before anything is pushed, since the cases below go on using the index.
    index = absolute(L, index);
    switch (lua_type(L, index)) {
    case LUA_TNONE: text += L"none"; break;
    case LUA_TNIL: text += L"nil"; break;
    case LUA_TBOOLEAN: text += lua_toboolean(L, index) ? L"true" : L"false"; break;
    case LUA_TLIGHTUSERDATA: text += L"<" + address_text(lua_touserdata(L, index)) + L">"; break;
    case LUA_TNUMBER: {
        std::wostringstream out;
        // The stream's default of six significant digits applies: 1234567 appears as 1.23457e+06.
        out << lua_tonumber(L, index);
        text += out.str();
        break;
    }
    case LUA_TSTRING: {
        size_t length = 0;
        const char* s = lua_tolstring(L, index, &length);
        if (!s) {
            text += L"(NULL)";
        } else {
            text += L"\"" + script_host::utf8_to_wide(s, length) + L"\"";
        }
        break;
    }
    case LUA_TTABLE:
        if (expand_this) {
            print_table(text, L, index, expand_nested, walk);
        } else {
            text += L"{" + address_text(lua_topointer(L, index)) + L"}";
        }
        break;
    case LUA_TFUNCTION: text += L"fun(" + address_text(lua_topointer(L, index)) + L")"; break;
    case LUA_TUSERDATA: {
        text += L"<" + address_text(lua_touserdata(L, index)) + L"," +
                std::to_wstring(lua_objlen(L, index));
        if (expand_this && lua_getmetatable(L, index)) {
            // The height before lua_getmetatable pushed, so one lua_settop removes the metatable
            // and whatever the call left, result or error.
            const int top = lua_gettop(L) - 1;
            lua_getfield(L, -1, "__tostring");
            if (lua_isfunction(L, -1)) {
                lua_pushvalue(L, index);
                // No message handler is given, so a failing __tostring cannot start a second
                // report; its text is just missing.
                if (lua_pcall(L, 1, 1, 0) == 0) {
                    text += L",";
                    if (lua_type(L, -1) == LUA_TSTRING) {
                        text += from_utf8(lua_tostring(L, -1));
                    } else {
                        print_value(text, L, -1, expand_nested, expand_nested, walk);
                    }
                }
            }
            lua_settop(L, top);
        }
        text += L">";
        break;
    }
    case LUA_TTHREAD: text += L"co(" + address_text(lua_topointer(L, index)) + L")"; break;
    default: text += L"unknown"; break;
    }
}

std::wstring location_of(const lua_Debug& ar)
{
    // Lua marks a chunk loaded from a file with "@"; for other chunks the shortened source text is
    // shown in quotes.
    if (ar.source && ar.source[0] == '@') {
        std::wstring path = NormalizeScriptPath(from_utf8(ar.short_src));
        // A drive letter or a leading backslash marks a full path; anything else is taken as a
        // script name and looked up in the script folder.
        const bool absolute_path = (path.size() >= 2 && path[1] == L':') || (!path.empty() && path[0] == L'\\');
        if (!absolute_path) path = script_host::resolve_localized(ScriptPath(path));
        return path;
    }
    return L"\"" + from_utf8(ar.short_src) + L"\"";
}

} // namespace

std::wstring NormalizeScriptPath(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'/') {
            out += L'\\';
            // "a/\b" becomes "a\b", but "a//b" keeps two backslashes, as each slash counts for
            // itself.
            if (i + 1 < text.size() && text[i + 1] == L'\\') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void PrintLuaValue(std::wstring& text, const LuaValuePrintOptions& options)
{
    if (!options.state) return;
    PrintWalk walk;
    const int top = lua_gettop(options.state);
    print_value(text, options.state, options.index, options.expand_nested, options.expand_this, walk);
    lua_settop(options.state, top);
}

void DumpLuaCallStack(std::wstring& text, lua_State* L)
{
    const int h = lua_gettop(L);
    bool written = false;
    lua_Debug ar;
    for (int level = 0; lua_getstack(L, level, &ar); ++level) {
        lua_checkstack(L, 4);
        // The "f" pushes the level's function, which therefore lies at h + 1 for the upvalue loop.
        if (!lua_getinfo(L, "Slunf", &ar)) {
            lua_settop(L, h);
            continue;
        }
        const std::string what = ar.what ? ar.what : "";
        // "tail" marks a call that Lua 5.1 dropped from the stack, so it has nothing to show. C
        // functions are skipped only until the first written level, which hides the ones that
        // raised the error but keeps those between Lua functions.
        if (what == "tail" || (!written && what == "C")) {
            lua_settop(L, h);
            continue;
        }
        if (written) text += L"\r\n";
        written = true;
        text += location_of(ar);
        if (ar.currentline != -1) text += L"(" + std::to_wstring(ar.currentline) + L")";
        text += L":";
        if (ar.name && ar.name[0]) text += L" " + from_utf8(ar.name) + L"()";
        if (ar.nups >= 1 && lua_isfunction(L, h + 1)) {
            for (int i = 1; i <= ar.nups; ++i) {
                const char* name = lua_getupvalue(L, h + 1, i);
                if (name && listed_name(name)) {
                    text += L" " + from_utf8(name) + L"=";
                    PrintLuaValue(text, LuaValuePrintOptions{true, true, -1, L});
                }
                // Removes the upvalue but keeps the function, which the next lua_getupvalue reads.
                lua_settop(L, h + 1);
            }
        }
        for (int i = 1;; ++i) {
            // Pushes the local's value, or pushes nothing and returns null after the last one,
            // which ends the loop.
            const char* name = lua_getlocal(L, &ar, i);
            if (!name) break;
            if (listed_name(name)) {
                text += L" " + from_utf8(name) + L"=";
                PrintLuaValue(text, LuaValuePrintOptions{true, true, -1, L});
            }
            lua_settop(L, h);
        }
        lua_settop(L, h);
    }
    lua_settop(L, h);
}

std::string BuildScriptErrorReport(lua_State* state, lua_State* thread)
{
    std::wstring text;
    const int t = lua_type(state, -1);
    if (t == LUA_TSTRING || t == LUA_TNUMBER) {
        size_t length = 0;
        const char* message = lua_tolstring(state, -1, &length);
        text += NormalizeScriptPath(script_host::utf8_to_wide(message, length)) + L"\r\n";
    } else {
        text += L"unknown error\r\n";
    }
    text += L"-- Lua call stack\r\n";
    const size_t stack_start = text.size();
    // The message is read from one state, but the levels may come from another: a failed coroutine
    // keeps its own call stack.
    DumpLuaCallStack(text, thread ? thread : state);
    // Every written level is a line of its own, the last one too.
    if (text.size() > stack_start) text += L"\r\n";
    text += L"--\r\n";
    return script_host::wide_to_utf8(text);
}

int ScriptErrorHandler(lua_State* state)
{
    std::string report;
    try {
        ScriptPrecisionScope precision;
        report = BuildScriptErrorReport(state, nullptr);
    } catch (const std::exception&) {
        // Without room for the report the bare error value is still worth passing on.
        lua_settop(state, 1);
        return 1;
    }
    lua_settop(state, 0);
    lua_pushlstring(state, report.data(), report.size());
    return 1;
}
