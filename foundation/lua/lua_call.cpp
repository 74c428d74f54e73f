/*
 * Runs protected Lua calls on the part of the stack above a recorded base, and lends native
 * objects to scripts as userdata that holds one shared_ptr. A call_t notes the top, the caller
 * pushes a function and its arguments, and pcall replaces them with the results; from then on the
 * caller must clear that part of the stack, because the destructor leaves it alone. push and
 * to_full_userdata rely on full_userdata_gc: finding it as "__gc" in a metatable is what
 * identifies a block as a holder_t.
 */
#include "foundation/lua/lua_call.h"

#include <float.h>

#include <atomic>
#include <new>
#include <typeinfo>

namespace tovel::lua {

namespace {

std::atomic<error_handler_t> g_error_handler{nullptr};

// The x87 precision the scripts' arithmetic expects. x86-64 has no x87 precision control; SSE
// arithmetic is double already.
struct precision_53 {
#if defined(__i386__)
    // A mask of 0 only reads the control word. If either call fails, have stays false and the
    // destructor restores nothing.
    precision_53() { have = _controlfp_s(&previous, 0, 0) == 0 && _controlfp_s(nullptr, _PC_53, _MCW_PC) == 0; }
    ~precision_53()
    {
        if (have)
            _controlfp_s(nullptr, previous & _MCW_PC, _MCW_PC);
    }
    unsigned int previous = 0;
    bool have = false;
#endif
};

using holder_t = std::shared_ptr<full_userdata_t>;

} // namespace

void set_lua_error_handler(error_handler_t handler)
{
    g_error_handler.store(handler);
}

error_handler_t lua_error_handler()
{
    return g_error_handler.load();
}

call_t::call_t(lua_State* state) : state_(state), base_(lua_gettop(state))
{
}

call_t::~call_t()
{
    if (base_ >= 0)
        lua_settop(state_, base_);
}

call_result_t call_t::pcall()
{
    int base = base_;
    // With nothing pushed, a nil takes the function's place, so lua_pcall reports an error instead
    // of reaching below the base.
    if (base >= lua_gettop(state_))
        lua_pushnil(state_);
    int handler = 0;
    if (error_handler_t function = lua_error_handler()) {
        lua_pushcclosure(state_, function, 0);
        // The handler goes beneath the function. With base 4 and a function and two arguments in
        // slots 5 to 7, the handler takes slot 5, function_index is 6, the top is 8 and arguments
        // is 2.
        lua_insert(state_, base + 1);
        handler = base + 1;
    }
    int function_index = handler ? base + 2 : base + 1;
    int arguments = lua_gettop(state_) - function_index;
    int status;
    {
        [[maybe_unused]] precision_53 precision;
        status = lua_pcall(state_, arguments, LUA_MULTRET, handler);
    }
    // lua_pcall leaves the handler in place; removing it moves the results, or the single error
    // value, down to base + 1.
    if (handler)
        lua_remove(state_, handler);
    base_ = -1;
    return {state_, base, lua_gettop(state_) - base, status == 0};
}

call_result_t call_t::call(bool allow_absent)
{
    if (base_ >= 0 && allow_absent && lua_gettop(state_) > base_ && lua_isnil(state_, base_ + 1)) {
        int base = base_;
        lua_settop(state_, base);
        base_ = -1;
        return {state_, base, 0, true};
    }
    return pcall();
}

void full_userdata_t::push(lua_State* state)
{
    // Taken first, so that std::bad_weak_ptr is thrown before anything is pushed.
    holder_t self = shared_from_this();
    void* block = lua_newuserdata(state, sizeof(holder_t));
    new (block) holder_t(std::move(self));
    // Answers 0 and pushes the existing table when the dynamic type is already registered, so
    // filling happens once per type and state.
    if (luaL_newmetatable(state, typeid(*this).name())) {
        int meta = lua_gettop(state);
        lua_pushvalue(state, meta);
        lua_setfield(state, meta, "__index");
        lua_pushcfunction(state, full_userdata_gc);
        lua_setfield(state, meta, "__gc");
        lua_getfield(state, meta, "__index");
        fill_metatable(state, lua_gettop(state), meta);
        lua_pop(state, 1);
    }
    lua_setmetatable(state, -2);
}

int full_userdata_gc(lua_State* state)
{
    if (lua_gettop(state) >= 1 && lua_type(state, 1) == LUA_TUSERDATA && lua_topointer(state, 1)) {
        auto* holder = static_cast<holder_t*>(lua_touserdata(state, 1));
        holder->~holder_t();
    }
    lua_settop(state, 0);
    return 0;
}

std::shared_ptr<full_userdata_t> to_full_userdata(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TUSERDATA || lua_objlen(state, index) != sizeof(holder_t))
        return nullptr;
    if (!lua_getmetatable(state, index))
        return nullptr;
    lua_getfield(state, -1, "__gc");
    bool ours = lua_tocfunction(state, -1) == full_userdata_gc;
    lua_pop(state, 2);
    if (!ours)
        return nullptr;
    // The copy adds a reference, so the object outlives collection of the userdata while the
    // caller holds it.
    return *static_cast<holder_t*>(lua_touserdata(state, index));
}

} // namespace tovel::lua

lua_abs_index::lua_abs_index(lua_State* state, int index) : state(state), index(index)
{
    // With 5 values on the stack, -1 becomes 5 + -1 + 1 = 5. Pseudo-indices such as the registry
    // stay as they are.
    if (index < 0 && index > LUA_REGISTRYINDEX)
        this->index = lua_gettop(state) + index + 1;
}

void lua_run_once_per_state(lua_State* state, const char* name, const std::function<void(lua_State*)>& initialiser)
{
    if (!state)
        return;
    static const char marker = 0;
    void* mark = const_cast<char*>(&marker);
    lua_stack_guard guard(state);
    lua_getglobal(state, name);
    bool done = lua_islightuserdata(state, -1) && lua_touserdata(state, -1) == mark;
    lua_settop(state, guard.top);
    if (done)
        return;
    // Marked before the initialiser runs, so a nested call for the same name returns at once and
    // an initialiser that throws is not run again.
    lua_pushlightuserdata(state, mark);
    lua_setglobal(state, name);
    lua_settop(state, guard.top);
    if (!initialiser)
        throw std::bad_function_call();
    initialiser(state);
}
