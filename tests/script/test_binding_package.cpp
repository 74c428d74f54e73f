// The binding package: registration, argument checks with their error texts, the guard against
// C++ exceptions, and the tolua++ run-time that generated bindings use.
#include "tests/script/script_test_support.h"

#include <tolua++.h>

#include <stdexcept>

#include "script/bind/binding_package.h"

using script_test::ScriptEngineTest;

namespace {

class BindingPackage : public ScriptEngineTest {
protected:
    // The error text of running the chunk, or "" when it ran.
    std::string ErrorOf(const std::string& source)
    {
        // luaL_loadstring uses the source itself as the chunk name, so the raw message would begin
        // with the tested code; that is why the position is checked and then cut off. The call has
        // no error handler, so no call stack is added to the text.
        lua_State* s = L();
        if (luaL_loadstring(s, source.c_str()) == 0 && lua_pcall(s, 0, 0, 0) == 0) return "";
        std::string error = lua_tostring(s, -1);
        // The message is copied before the pop, because Lua may free the string once it is off the
        // stack.
        lua_pop(s, 1);
        // Like every Lua error, a binding's carries the caller's position.
        EXPECT_EQ(error.rfind("[string \"", 0), 0u) << error;
        return script_test::WithoutPosition(error);
    }
};

bool g_unwound = false;
// Records that a local object was destroyed. A Lua error raised by a long jump out of the binding
// would skip this destructor and leave the flag false.
struct Unwinds {
    ~Unwinds() { g_unwound = true; }
};

int bind_throws(lua_State* L)
{
    Unwinds guard;
    throw std::runtime_error("table index out of range");
}

int bind_mixed(lua_State* L)
{
    // A mismatch raises a Lua error here, so the sum below works on checked values. The fourth
    // argument counts only when it is present: Mixed(1, 2, nil, 5) gives 6 and Mixed(1, 'a', true)
    // gives 1.
    CheckScriptArgs(L, "Mixed", {ScriptArg::Number, ScriptArg::String, ScriptArg::Boolean, ScriptArg::OptionalNumber});
    lua_pushnumber(L, lua_tonumber(L, 1) + (lua_gettop(L) >= 4 ? lua_tonumber(L, 4) : 0));
    return 1;
}

const ScriptFunction kTestFunctions[] = {{"Throws", bind_throws}, {"Mixed", bind_mixed}};

// A binding as the tolua++ generator writes it.
int tolua_generated_Twice(lua_State* tolua_S)
{
    tolua_Error tolua_err;
    // The second check rejects any argument after the first.
    if (!tolua_isnumber(tolua_S, 1, 0, &tolua_err) || !tolua_isnoobj(tolua_S, 2, &tolua_err))
        goto tolua_lerror;
    {
        // The braces end the scope of value before the label; C++ does not allow a goto to jump
        // past an initialised variable that is still in scope there.
        double value = tolua_tonumber(tolua_S, 1, 0);
        tolua_pushnumber(tolua_S, value * 2);
    }
    return 1;
tolua_lerror:
    // The "#f" prefix makes tolua_error append the argument report from tolua_err. It does not
    // return, so the line after it is there for the compiler.
    tolua_error(tolua_S, "#ferror in function 'Twice'.", &tolua_err);
    return 0;
}

int tolua_generated_open(lua_State* tolua_S)
{
    tolua_open(tolua_S);
    tolua_usertype(tolua_S, "USERICONINF");
    tolua_module(tolua_S, nullptr, 0);
    // Begin pushes the table that the following registrations go into, here the globals, and end
    // pops it. The calls must pair up, or the stack check in the test fails.
    tolua_beginmodule(tolua_S, nullptr);
    tolua_function(tolua_S, "Twice", tolua_generated_Twice);
    tolua_constant(tolua_S, "ICON_MAX", 12);
    tolua_module(tolua_S, "sub", 0);
    tolua_beginmodule(tolua_S, "sub");
    tolua_function(tolua_S, "Twice", tolua_generated_Twice);
    tolua_endmodule(tolua_S);
    tolua_endmodule(tolua_S);
    return 1;
}

} // namespace

TEST_F(BindingPackage, AWrongArgumentNamesTheFunctionTheArgumentAndBothTypes)
{
    // Each later L() call runs Script::Initialize again, so the cases rely on that keeping the
    // state and these functions. A nil passes as a boolean but a missing argument does not, and a
    // surplus one is reported as '[no object]' expected. GetVarF and SetVar are the engine's own
    // bindings, held to the same texts.
    RegisterBindingFunctions(L(), kTestFunctions);
    struct Case {
        const char* call;
        const char* error;
    } cases[] = {
        {"assert(Mixed(1, 'a', true) == 1)", ""},
        {"assert(Mixed(1, 2, nil, 5) == 6)", ""}, // numbers pass as strings, nil as a boolean
        {"Mixed('x', 'a', true)",
         "error in function 'Mixed'.\n     argument #1 is 'string'; 'number' expected.\n"},
        {"Mixed(1, {}, true)", "error in function 'Mixed'.\n     argument #2 is 'table'; 'string' expected.\n"},
        {"Mixed(1, 'a', 0)", "error in function 'Mixed'.\n     argument #3 is 'number'; 'boolean' expected.\n"},
        {"Mixed(1, 'a')", "error in function 'Mixed'.\n     argument #3 is '[no object]'; 'boolean' expected.\n"},
        {"Mixed(1, 'a', true, 2, 3)",
         "error in function 'Mixed'.\n     argument #5 is 'number'; '[no object]' expected.\n"},
        {"GetVarF({})", "error in function 'GetVarF'.\n     argument #1 is 'table'; 'string' expected.\n"},
        {"SetVar('a', 'b')", "error in function 'SetVar'.\n     argument #2 is 'string'; 'number' expected.\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.call), c.error) << c.call;
}

TEST_F(BindingPackage, ACppExceptionBecomesALuaErrorAfterUnwinding)
{
    RegisterBindingFunctions(L(), kTestFunctions);
    g_unwound = false;
    EXPECT_EQ(ErrorOf("Throws()"), "table index out of range");
    EXPECT_TRUE(g_unwound);
    // The second half goes through CallScriptFunction, whose error handler logs the message with
    // its position and the call stack instead of handing it back.
    ASSERT_TRUE(Run("function calls_throw() Throws() end"));
    ClearLog();
    EXPECT_FALSE(CallScriptFunction(L(), Engine().error_handler, "calls_throw", nullptr, 0, nullptr));
    EXPECT_TRUE(LogHas(L"SCRIPT RUNTIME ERROR : "));
    EXPECT_TRUE(LogHas(L"]:1: table index out of range\r\n-- Lua call stack\r\n"));
}

TEST_F(BindingPackage, GeneratedBindingsRegisterAndCheckThroughTheRuntime)
{
    lua_State* s = L();
    const int top = lua_gettop(s);
    tolua_generated_open(s);
    tolua_generated_open(s); // opening twice is harmless
    EXPECT_EQ(lua_gettop(s), top);
    EXPECT_EQ(ErrorOf("assert(Twice(4) == 8 and sub.Twice(1) == 2 and ICON_MAX == 12)"), "");
    EXPECT_EQ(ErrorOf("Twice()"), "error in function 'Twice'.\n     argument #1 is '[no object]'; 'number' expected.\n");

    int icon = 7;
    // Lua gets the bare address of a local and does not own it, so the value must be off the stack
    // before icon goes out of scope.
    tolua_pushusertype(s, &icon, "USERICONINF");
    tolua_Error err{};
    EXPECT_TRUE(tolua_isusertype(s, -1, "USERICONINF", 0, &err));
    EXPECT_FALSE(tolua_isusertype(s, -1, "OTHER", 0, &err));
    EXPECT_EQ(tolua_tousertype(s, -1, nullptr), &icon);
    // tolua_typename pushes the name it returns, so index -1 no longer means the icon after this
    // call.
    EXPECT_STREQ(tolua_typename(s, -1), "USERICONINF");
    lua_settop(s, top);

    tolua_pushstring(s, nullptr);
    EXPECT_TRUE(lua_isnil(s, -1));
    // The stack holds one value above top here, so top + 5 is an absent argument and the default
    // comes back.
    EXPECT_STREQ(tolua_tostring(s, top + 5, "default"), "default");
    EXPECT_EQ(tolua_tonumber(s, top + 5, 3.5), 3.5);
    lua_settop(s, top);
}

TEST_F(BindingPackage, AMessageWithoutArgumentReportIsNeverAFormat)
{
    lua_State* s = L();
    // Called straight from C++ with no Lua caller, so the message has no position prefix and can
    // be compared whole. Read as a format, its %s and %d would take arguments that were never
    // passed.
    lua_pushcfunction(s, [](lua_State* L) {
        tolua_error(L, "100% done %s %d", nullptr);
        return 0;
    });
    ASSERT_NE(lua_pcall(s, 0, 0, 0), 0);
    EXPECT_STREQ(lua_tostring(s, -1), "100% done %s %d");
    lua_pop(s, 1);
}
