/*
 * Runs queued script requests one at a time through the script engine. run_next takes requests off
 * the front until CallScript accepts one, and keeps that request's finish action in on_finish.
 * script_finished consumes that action before it starts another request, since run_next overwrites
 * the member. current_script_path stands apart and only reads the engine's frame stack.
 */
#include "input_audio/script_queue/script_caller.h"

#include "input_audio/script_queue/reading_modes_link.h"
#include "script/LuaScript.h"
#include "script/script_engine.h"
#include "script/script_frames.h"

#include <lua.hpp>

#include <cwctype>
#include <string>

namespace tovel::core {
namespace {

// Debug scenes that start battles for testing; the battle belongs to the scene below them. Frame
// names carry no extension.
bool is_test_script(const std::wstring& name)
{
    // The comparison ignores case, so "Battle_Test" counts too, but "test2" does not.
    std::wstring base = name;
    for (wchar_t& c : base)
        c = wchar_t(std::towlower(c));
    return base == L"test" || base == L"battle_test";
}

} // namespace

script_caller_t::~script_caller_t()
{
    if (on_finish) {
        auto action = std::move(on_finish);
        on_finish = nullptr;
        action();
    }
    if (ScriptContext* context = GetScriptContext(); context && context->state)
        lua_gc(context->state, LUA_GCCOLLECT, 0);
    requests.clear();
    default_script = shared_wstring();
}

bool script_caller_t::run_next()
{
    while (!requests.empty()) {
        // Taken off the queue before before_call runs, so that action may enqueue further requests
        // without disturbing this one.
        script_call_t request = std::move(requests.front());
        requests.pop_front();
        on_finish = std::move(request.on_finish);
        if (request.before_call)
            request.before_call();
        script_queue::reading_modes_off();
        std::wstring path;
        if (!request.script.empty())
            path = ScriptPath(std::wstring(request.script.view()));
        else if (!default_script.empty())
            path = std::wstring(default_script.view());
        const std::string label = request.label.empty() ? std::string() : std::string(request.label.view());
        if (CallScript(path, label.c_str()) != 0) {
            script_running = true;
            return true;
        }
    }
    return false;
}

bool script_caller_t::script_finished()
{
    script_running = false;
    if (on_finish) {
        // Moved out first: the action may queue the next request and its own finish action.
        auto action = std::move(on_finish);
        on_finish = nullptr;
        action();
    }
    return !requests.empty() && run_next();
}

shared_wstring current_script_path()
{
    std::wstring name, top;
    bool found = false;
    for (int n = 0; GetScriptFrameName(n, name); ++n) {
        if (n == 0)
            top = name;
        if (!is_test_script(name)) {
            found = true;
            break;
        }
    }
    // With nothing but test scripts on the stack the topmost name is used: "battle_test" above
    // "test" gives the path of "battle_test".
    if (!found)
        name = top;
    if (name.empty())
        return shared_wstring();
    return make_shared_wstring(ScriptPath(name));
}

} // namespace tovel::core
