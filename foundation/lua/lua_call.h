// Calling into Lua scripts from native code and handing native objects to them: a protected call
// that runs with the script engine's error handler and 53-bit floating-point precision, a guard
// that puts the stack top back, absolute stack indices, native objects as full userdata with one
// metatable per type, and a run-once-per-state initialiser. Game thread only (the thread that
// owns the Lua state).
//
//   tovel::lua::call_t call(L);
//   lua_getglobal(L, "SpiritInit");
//   lua_pushinteger(L, 3);
//   auto result = call.call(true);   // absent function allowed
//   lua_stack_guard guard(L, result.base);
#pragma once

#include <functional>
#include <memory>

#include <lua.hpp>

namespace tovel::lua {

struct call_result_t {
    lua_State* state;
    int base;
    int count;  // values above the base
    bool ok;
};

class call_t {
public:
    // Records the stack top; the caller then pushes the function and its arguments.
    explicit call_t(lua_State* state);
    call_t(const call_t&) = delete;
    call_t& operator=(const call_t&) = delete;
    // Sets the top back to the base unless a call took place.
    virtual ~call_t();

    // With allow_absent, a nil function gives ok and no results instead of an error.
    virtual call_result_t call(bool allow_absent);
    virtual call_result_t pcall();

    int base() const { return base_; }

private:
    lua_State* state_;
    int base_;
};

// Native objects that scripts hold: pushed as full userdata that keeps one shared reference.
class full_userdata_t : public std::enable_shared_from_this<full_userdata_t> {
public:
    full_userdata_t() = default;
    full_userdata_t(const full_userdata_t&) = delete;
    full_userdata_t& operator=(const full_userdata_t&) = delete;
    virtual ~full_userdata_t() = default;

    // Registers the type's methods into the table at methods_index (metatable at meta_index).
    virtual void fill_metatable(lua_State* state, int methods_index, int meta_index) = 0;
    // Pushes the object; throws std::bad_weak_ptr when no shared reference owns it.
    void push(lua_State* state);
};

// The "__gc" of those userdata.
int full_userdata_gc(lua_State* state);
// The shared object of a userdata pushed by full_userdata_t::push, or null.
std::shared_ptr<full_userdata_t> to_full_userdata(lua_State* state, int index);

// The script engine's error handler for protected calls; null when no script context exists.
using error_handler_t = lua_CFunction;
void set_lua_error_handler(error_handler_t handler);
error_handler_t lua_error_handler();

} // namespace tovel::lua

struct lua_stack_guard {
    lua_stack_guard(lua_State* state, int top) : state(state), top(top) {}
    explicit lua_stack_guard(lua_State* state) : state(state), top(lua_gettop(state)) {}
    ~lua_stack_guard() { lua_settop(state, top); }
    lua_stack_guard(const lua_stack_guard&) = delete;
    lua_stack_guard& operator=(const lua_stack_guard&) = delete;
    lua_State* state;
    int top;
};

struct lua_abs_index {
    lua_abs_index(lua_State* state, int index);
    operator int() const { return index; }
    lua_State* state;
    int index;
};

// Runs initialiser once per Lua state, marked by a light userdata in the global name; a script
// that overwrites the global makes it run again.
void lua_run_once_per_state(lua_State* state, const char* name, const std::function<void(lua_State*)>& initialiser);
