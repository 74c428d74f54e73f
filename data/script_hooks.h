// Script data hooks: the few new-game values that the scenario script decides (the party's MP
// maximum, the bag size, the storage settings). The game data calls the Lua globals SpiritInit,
// ItemMaxInit and DAT_GetStorageSettings by name and falls back to fixed defaults when no script
// state exists or a function does not answer with numbers.
//
// The script engine hands its Lua state (and its error handler, when it has one) to
// set_script_state; until then, and after it clears it, no hook is called. Runs on the game
// thread only.
#pragma once

#include <cstdint>

struct lua_State;

namespace tovel::data {

// The script engine's state, or null; the handler (may be null) is inserted below every hook
// call as the protected call's message handler.
void set_script_state(lua_State* state, int (*error_handler)(lua_State*) = nullptr);
lua_State* script_state();

// The results of one hook call; releasing it pops them (sets the stack top back to base).
class script_call_result {
public:
    script_call_result() = default;
    script_call_result(lua_State* state, int32_t base, int32_t count, bool ok)
        : state_(state), base_(base), count_(count), ok_(ok) {}
    script_call_result(script_call_result&& other) noexcept;
    script_call_result& operator=(script_call_result&& other) noexcept;
    script_call_result(const script_call_result&) = delete;
    script_call_result& operator=(const script_call_result&) = delete;
    ~script_call_result();

    bool ok() const { return ok_; }
    int32_t count() const { return count_; }
    // Result i (0-based) as an integer when the call succeeded and it is a number (or a text
    // that reads as one).
    bool integer_at(int32_t i, int32_t& out) const;

private:
    void release();
    lua_State* state_ = nullptr;
    int32_t base_ = -1;
    int32_t count_ = 0;
    bool ok_ = false;
};

// Calls the global of that name with no arguments, keeping every result; a missing function
// fails like a script error.
script_call_result call_script_global(lua_State* state, const char* name);

script_call_result call_spirit_init();
script_call_result call_item_max_init();
script_call_result call_get_storage_settings();

// Persistent integer 14 of a new game: max(1, SpiritInit's first result), 1 without an answer.
int32_t spirit_init_mp_max();
// The bag's limit: max(3, ItemMaxInit's first result), 3 without an answer.
int32_t bag_limit_from_script();

struct storage_settings_t {
    int32_t third = 1;
    int32_t second = 1;
    int32_t first = 0;
    bool valid = false;
};

// The storage settings; fetched from DAT_GetStorageSettings once per game-data reset (the flag
// is cleared before the call, so a failing answer is not retried until the next reset).
storage_settings_t storage_settings();
// Asks for a new fetch on the next storage_settings call (the game-data reset does this).
void request_storage_settings_refetch();
// Start state of the cached settings and the refetch flag.
void reset_storage_settings();

// Containers whose limits the reset of a container sets.
enum class container_kind { bag, storage, delivery, other };
// The limit a container gets when it is emptied: the bag's from ItemMaxInit, the storage's from
// the storage settings, -1 for every other container.
int32_t container_reset_limit(container_kind kind);

} // namespace tovel::data
