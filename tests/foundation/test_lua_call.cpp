/*
 * Exercises the Lua call wrapper, the userdata base class and two stack helpers against real Lua
 * states. A call_t is made first, then the function and its arguments are pushed, then pcall or
 * call runs them; the result tells where the caller's own values end and how many results lie
 * above. Results and error values stay on the stack until the caller removes them, so the tests
 * keep checking the stack height.
 */
#include "foundation/lua/lua_call.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Owns one Lua state for a test. The error handler is set without naming a state, so the
// destructor clears it as well; otherwise later tests would still run their errors through
// tag_error.
struct LuaState {
    LuaState() : L(luaL_newstate()) { luaL_openlibs(L); }
    ~LuaState()
    {
        tovel::lua::set_lua_error_handler(nullptr);
        lua_close(L);
    }
    lua_State* L;
};

int tag_error(lua_State* L)
{
    // lua_pushstring copies the text, so the temporary string may die at the end of this
    // statement. The error value at index 1 has to be a string or a number, since lua_tostring
    // gives null for other types.
    lua_pushstring(L, (std::string("handled: ") + lua_tostring(L, 1)).c_str());
    return 1;
}

class Counter : public tovel::lua::full_userdata_t {
public:
    static int fills;
    static int alive;
    Counter() { ++alive; }
    ~Counter() override { --alive; }
    int value = 41;
    // The function is pushed before lua_setfield uses `methods`, so that must be an absolute
    // index; a negative one would shift. lua_setfield pops the function, which leaves the stack as
    // it was.
    void fill_metatable(lua_State* L, int methods, int meta) override
    {
        ++fills;
        lua_pushcfunction(L, [](lua_State* L) -> int {
            auto self = std::static_pointer_cast<Counter>(tovel::lua::to_full_userdata(L, 1));
            lua_pushinteger(L, self ? ++self->value : -1);
            return 1;
        });
        lua_setfield(L, methods, "next");
    }
};
int Counter::fills = 0;
int Counter::alive = 0;

} // namespace

TEST(LuaCall, ProtectedCallsAndTheirResults)
{
    LuaState lua;
    luaL_dostring(lua.L, "function add(a, b) return a + b, 'x' end function boom() error('bad') end");
    lua_pushinteger(lua.L, 99);  // something of the caller's below the call
    {
        tovel::lua::call_t call(lua.L);
        lua_getglobal(lua.L, "add");
        lua_pushinteger(lua.L, 2);
        lua_pushinteger(lua.L, 3);
        tovel::lua::call_result_t result = call.pcall();
        EXPECT_TRUE(result.ok);
        // The caller's 99 fills slot 1, so the base is 1 and the two results, 5 and 'x', lie in
        // slots 2 and 3. The guard below cuts the stack back to that base as the block ends.
        EXPECT_EQ(result.base, 1);
        EXPECT_EQ(result.count, 2);
        EXPECT_EQ(lua_tointeger(lua.L, result.base + 1), 5);
        lua_stack_guard guard(lua.L, result.base);
    }
    EXPECT_EQ(lua_gettop(lua.L), 1);

    tovel::lua::set_lua_error_handler(tag_error);
    {
        tovel::lua::call_t call(lua.L);
        lua_getglobal(lua.L, "boom");
        tovel::lua::call_result_t result = call.pcall();
        EXPECT_FALSE(result.ok);
        ASSERT_EQ(result.count, 1);
        // Searched for rather than compared whole, because Lua's error function puts the source
        // position in front of "bad".
        EXPECT_NE(std::string(lua_tostring(lua.L, -1)).find("handled: "), std::string::npos);
        EXPECT_NE(std::string(lua_tostring(lua.L, -1)).find("bad"), std::string::npos);
        lua_settop(lua.L, result.base);
    }
    EXPECT_EQ(lua_gettop(lua.L), 1);
}

TEST(LuaCall, AbsentFunctions)
{
    LuaState lua;
    {
        tovel::lua::call_t call(lua.L);  // nothing pushed: nil is called
        tovel::lua::call_result_t result = call.pcall();
        EXPECT_FALSE(result.ok);
        lua_settop(lua.L, result.base);
    }
    {
        tovel::lua::call_t call(lua.L);
        lua_getglobal(lua.L, "missing");
        lua_pushinteger(lua.L, 1);
        // With true, a missing function counts as a successful call without results, and the
        // argument pushed for it is removed too. With false, as below, it fails and leaves an
        // error value.
        tovel::lua::call_result_t result = call.call(true);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.count, 0);
        EXPECT_EQ(lua_gettop(lua.L), 0);
    }
    {
        tovel::lua::call_t call(lua.L);
        lua_getglobal(lua.L, "missing");
        EXPECT_FALSE(call.call(false).ok);
    }
    EXPECT_EQ(lua_gettop(lua.L), 1);  // the error value stays for the caller
}

TEST(LuaCall, UserdataShareOneMetatablePerType)
{
    // The count is static and would carry over when the test is repeated in one process.
    Counter::fills = 0;
    {
        LuaState lua;
        auto a = std::make_shared<Counter>();
        auto b = std::make_shared<Counter>();
        a->push(lua.L);
        lua_setglobal(lua.L, "a");
        b->push(lua.L);
        lua_setglobal(lua.L, "b");
        EXPECT_EQ(Counter::fills, 1);
        ASSERT_EQ(luaL_dostring(lua.L, "x = a:next() + b:next(); same = getmetatable(a) == getmetatable(b)"), 0);
        lua_getglobal(lua.L, "x");
        // Both counters start at 41 and next() adds one before it answers, so 42 + 42 = 84.
        EXPECT_EQ(lua_tointeger(lua.L, -1), 84);
        lua_getglobal(lua.L, "same");
        EXPECT_TRUE(lua_toboolean(lua.L, -1));
        a.reset();
        b.reset();
        EXPECT_EQ(Counter::alive, 2);  // the scripts still hold them
    }
    // The userdata held the last references, so closing the state at the end of the block
    // destroyed both objects.
    EXPECT_EQ(Counter::alive, 0);

    Counter unowned;
    LuaState lua;
    EXPECT_THROW(unowned.push(lua.L), std::bad_weak_ptr);
}

TEST(LuaCall, IndicesAndRunOnce)
{
    LuaState lua;
    lua_pushnil(lua.L);
    lua_pushnil(lua.L);
    EXPECT_EQ(int(lua_abs_index(lua.L, -1)), 2);
    EXPECT_EQ(int(lua_abs_index(lua.L, 1)), 1);
    EXPECT_EQ(int(lua_abs_index(lua.L, LUA_GLOBALSINDEX)), LUA_GLOBALSINDEX);
    int runs = 0;
    auto init = [&](lua_State*) { ++runs; };
    lua_run_once_per_state(lua.L, "_init_mark", init);
    lua_run_once_per_state(lua.L, "_init_mark", init);
    EXPECT_EQ(runs, 1);
    // A script overwrites the mark with a plain 1. That is not taken for a finished run, so the
    // function runs a second time.
    luaL_dostring(lua.L, "_init_mark = 1");
    lua_run_once_per_state(lua.L, "_init_mark", init);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(lua_gettop(lua.L), 2);
    lua_run_once_per_state(nullptr, "_init_mark", init);
    EXPECT_THROW(lua_run_once_per_state(lua.L, "_other", nullptr), std::bad_function_call);
}
