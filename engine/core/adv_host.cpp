// Serving and teardown of the adventure request host.
#include "engine/core/adv_host.h"

#include <lua.hpp>

#include "engine/core/core.h"
#include "engine/core/script_link.h"

namespace tovel::core {

// Runs queued script requests one at a time for a core. serve() and after_draw() see to it that a
// busy token exists while requests wait. run_front() takes a request off the queue, puts its
// completion in one_shot and starts its script; a later serve(), or teardown(), calls that
// completion.
has_adv_t::~has_adv_t() = default;

void has_adv_t::make_token(busy_tokens_t& busy)
{
    // Only the lifetime counts, not the value: the host holds the strong reference and the list a
    // weak one, so resetting busy_token expires the entry.
    busy_token = std::make_shared<int>(1);
    busy.tokens.push_back(busy_token);
}

bool has_adv_t::serve(busy_tokens_t& busy, bool top)
{
    if (!requests.empty() && !busy_token)
        make_token(busy);
    if (one_shot) {
        // Moved out first: the action may install the next one.
        auto action = std::move(one_shot);
        one_shot = nullptr;
        action();
    }
    if (!requests.empty() && top)
        return run_front();
    return false;
}

void has_adv_t::after_draw(busy_tokens_t& busy, bool top)
{
    if (requests.empty()) {
        // While another process is on top the token stays, so the core still reads as busy until
        // its own process is back.
        if (busy_token && top) {
            busy_token.reset();
            if (core)
                core->hold_input();
        }
    } else if (!busy_token) {
        make_token(busy);
    }
}

bool has_adv_t::run_front()
{
    while (!requests.empty()) {
        request_t request = std::move(requests.front());
        requests.pop_front();
        one_shot = std::move(request.completion);
        if (request.start)
            request.start();
        script_link::reading_modes_off();
        const std::wstring& script = request.script.empty() ? default_script : request.script;
        if (start_script(script, request.argument)) {
            started = 1;
            return true;
        }
    }
    return false;
}

bool has_adv_t::start_script(const std::wstring& script, const std::string& label)
{
    return script_link::call_script(script, label);
}

void has_adv_t::teardown()
{
    if (one_shot) {
        auto action = std::move(one_shot);
        one_shot = nullptr;
        action();
    }
    busy_token.reset();
    release();
}

void has_adv_t::release()
{
    if (lua_State* L = script_link::lua_state())
        lua_gc(L, LUA_GCCOLLECT, 0);
    // The action called by teardown() may have installed another one, which is dropped here
    // without a call.
    one_shot = nullptr;
    // Dropped from the back to the front, as they were queued.
    while (!requests.empty())
        requests.pop_back();
    default_script.clear();
}

} // namespace tovel::core
