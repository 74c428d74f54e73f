/*
 * Runs named Lua globals as protected calls and turns their numeric answers into game limits with
 * fixed lower bounds or defaults. The registered state and handler sit in one static that the
 * value functions consult before calling. Results stay on the Lua stack while a script_call_result
 * owns them, and are read by position until its destructor drops them. Only the storage settings
 * are cached, behind a refetch flag.
 */
#include "data/script_hooks.h"

#include <float.h>

#include <algorithm>
#include <utility>

#include <lua.hpp>

namespace tovel::data {
namespace {

struct script_link_t {
    lua_State* state = nullptr;
    int (*handler)(lua_State*) = nullptr;
};

script_link_t& link()
{
    static script_link_t l;
    return l;
}

struct storage_cache_t {
    storage_settings_t settings;
    bool refetch = true;
};

storage_cache_t& storage_cache()
{
    static storage_cache_t c;
    return c;
}

// Scripts see 53-bit double arithmetic whatever the caller left in the control word.
class fpu_precision_53 {
public:
    fpu_precision_53()
    {
#if defined(_M_IX86) || defined(__i386__)
        // A zero mask changes nothing and only reads the current control word.
        ok_ = _controlfp_s(&saved_, 0, 0) == 0;
        unsigned int unused;
        if (ok_)
            _controlfp_s(&unused, _PC_53, _MCW_PC);
#endif
    }
    ~fpu_precision_53()
    {
#if defined(_M_IX86) || defined(__i386__)
        unsigned int unused;
        // Restores the precision bits alone; other control bits keep what the script left in them.
        if (ok_)
            _controlfp_s(&unused, saved_ & _MCW_PC, _MCW_PC);
#endif
    }

private:
    unsigned int saved_ = 0;
    bool ok_ = false;
};

} // namespace

void set_script_state(lua_State* state, int (*error_handler)(lua_State*))
{
    link() = {state, error_handler};
}

lua_State* script_state()
{
    return link().state;
}

// The source is left with a null state and base -1, so its destructor does not cut the stack a
// second time.
script_call_result::script_call_result(script_call_result&& other) noexcept
    : state_(std::exchange(other.state_, nullptr)), base_(std::exchange(other.base_, -1)),
      count_(std::exchange(other.count_, 0)), ok_(std::exchange(other.ok_, false))
{
}

script_call_result& script_call_result::operator=(script_call_result&& other) noexcept
{
    if (this != &other) {
        release();
        state_ = std::exchange(other.state_, nullptr);
        base_ = std::exchange(other.base_, -1);
        count_ = std::exchange(other.count_, 0);
        ok_ = std::exchange(other.ok_, false);
    }
    return *this;
}

script_call_result::~script_call_result()
{
    release();
}

void script_call_result::release()
{
    // Drops everything above base, including later pushes, so nested results must be released
    // innermost first.
    if (state_ && base_ >= 0)
        lua_settop(state_, base_);
    state_ = nullptr;
    base_ = -1;
}

bool script_call_result::integer_at(int32_t i, int32_t& out) const
{
    if (!ok_ || !state_ || i < 0 || i >= count_)
        return false;
    int index = base_ + 1 + i;
    if (!lua_isnumber(state_, index))
        return false;
    lua_Number n = lua_tonumber(state_, index);
    // Out-of-range answers are clamped rather than converted with undefined results.
    if (!(n == n))
        return false;
    if (n >= 2147483647.0)
        out = INT32_MAX;
    else if (n <= -2147483648.0)
        out = INT32_MIN;
    else
        out = int32_t(lua_tointeger(state_, index));
    return true;
}

script_call_result call_script_global(lua_State* state, const char* name)
{
    if (!state)
        return {};
    const int base = lua_gettop(state);
    lua_getfield(state, LUA_GLOBALSINDEX, name);
    int handler = 0;
    // The handler belongs to the registered state, so a call on another state runs without it.
    if (link().handler && link().state == state) {
        lua_pushcfunction(state, link().handler);
        // Moves the handler below the function: with base 4 it sits at 5 and the function at 6.
        // lua_pcall needs that fixed index.
        lua_insert(state, base + 1);
        handler = base + 1;
    }
    int status;
    {
        fpu_precision_53 precision;
        status = lua_pcall(state, 0, LUA_MULTRET, handler);
    }
    // With the handler gone, results start at base + 1, where integer_at looks. After an error the
    // one value there is the message, and ok is false.
    if (handler)
        lua_remove(state, handler);
    return {state, base, lua_gettop(state) - base, status == 0};
}

script_call_result call_spirit_init()
{
    return call_script_global(script_state(), "SpiritInit");
}

script_call_result call_item_max_init()
{
    return call_script_global(script_state(), "ItemMaxInit");
}

script_call_result call_get_storage_settings()
{
    return call_script_global(script_state(), "DAT_GetStorageSettings");
}

int32_t spirit_init_mp_max()
{
    if (!script_state())
        return 1;
    script_call_result r = call_spirit_init();
    int32_t n;
    return r.integer_at(0, n) ? std::max(1, n) : 1;
}

int32_t bag_limit_from_script()
{
    if (!script_state())
        return 3;
    script_call_result r = call_item_max_init();
    int32_t n;
    return r.integer_at(0, n) ? std::max(3, n) : 3;
}

storage_settings_t storage_settings()
{
    storage_cache_t& c = storage_cache();
    // Without a state the flag stays set, so the fetch waits until a script exists.
    if (c.refetch && script_state()) {
        c.refetch = false;
        script_call_result r = call_get_storage_settings();
        int32_t a, b, d;
        // The struct is declared third to first, hence the reversed order: answers 5, 6, 7 give
        // first 5, second 6, third 7. An incomplete answer keeps the previous settings.
        if (r.count() >= 3 && r.integer_at(0, a) && r.integer_at(1, b) && r.integer_at(2, d))
            c.settings = {d, b, a, true};
    }
    return c.settings;
}

void request_storage_settings_refetch()
{
    // The old settings stay in place until a fetch succeeds.
    storage_cache().refetch = true;
}

void reset_storage_settings()
{
    storage_cache() = {};
}

int32_t container_reset_limit(container_kind kind)
{
    switch (kind) {
    case container_kind::bag:
        return bag_limit_from_script();
    case container_kind::storage:
        return storage_settings().first;
    default:
        return -1;
    }
}

} // namespace tovel::data
