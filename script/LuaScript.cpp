// The Lua host: the state with the host's globals, calls by name, chunks and script files.
#include "script/LuaScript.h"

#include <lua.hpp>

#include <float.h>

#include "data/formulas.h"
#include "data/script_hooks.h"
#include "script/bind/binding_package.h"
#include "script/host/host_services_local.h"
#include "script/script_engine.h"
#include "script/script_error_report.h"
#include "script/script_frames.h"
#include "script/script_local.h"
#include "script/script_log.h"

namespace {

// Shared by all threads, unlike the error count below, and not owned here.
ScriptContext* g_context = nullptr;
// Zeroed on entry to every CallScriptFunction and RunScriptBuffer on this thread, nested ones
// included, so it covers only what happened since the latest entry.
thread_local int t_script_errors = 0;

// The source name the report lines carry.
constexpr const wchar_t* kSourceName = L"script/LuaScript";

void log_failure(const std::string& what, const std::string& report)
{
    ScriptLogLine(std::wstring(kSourceName) + L" : " + script_host::utf8_to_wide(what) + L" : " +
                  script_host::utf8_to_wide(report));
}

// Expects the error value on top of the stack and leaves it there; the callers restore the stack
// height. A value that is neither string nor number has no text, so only the kind and the
// separator come out.
std::string script_error_text(lua_State* state, int status)
{
    const char* kind = "";
    switch (status) {
    case LUA_ERRRUN: kind = "SCRIPT RUNTIME ERROR"; break;
    case LUA_ERRSYNTAX: kind = "SCRIPT SYNTAX ERROR"; break;
    case LUA_ERRMEM: kind = "SCRIPT MEMORY ERROR"; break;
    case LUA_ERRFILE: kind = "SCRIPT FILE ERROR"; break;
    default: break;
    }
    size_t length = 0;
    const char* message = lua_tolstring(state, -1, &length);
    std::string text = kind;
    text += " : ";
    if (message) text.append(message, length);
    return text;
}

// The report of a failed call, load or run, as it goes to the log: at most 4095 bytes.
std::string failure_report(lua_State* state, int status)
{
    char report[4096];
    ReportScriptError(report, sizeof report, state, status);
    return report;
}

void push_value(lua_State* state, const ScriptValue& value)
{
    switch (value.type) {
    case ScriptValue::Boolean: lua_pushboolean(state, value.boolean); break;
    case ScriptValue::Number: lua_pushnumber(state, value.number); break;
    // The explicit length keeps zero bytes inside the text; append_value reads strings back the
    // same way.
    case ScriptValue::String: lua_pushlstring(state, value.text.data(), value.text.size()); break;
    default: lua_pushnil(state); break;
    }
}

void append_value(lua_State* state, int index, ScriptValues& out)
{
    // Tests the actual type, so a string such as "12" stays a string. Tables, functions and other
    // types become nil, which keeps each later result at its expected position.
    switch (lua_type(state, index)) {
    case LUA_TBOOLEAN: out.AddBoolean(lua_toboolean(state, index) != 0); break;
    case LUA_TNUMBER: out.AddNumber(lua_tonumber(state, index)); break;
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(state, index, &length);
        out.AddString(std::string(text, length));
        break;
    }
    default: out.AddNil(); break;
    }
}

std::string calling_text(const char* name)
{
    return std::string("calling function<") + (name ? name : "") + ">";
}

// The coroutine.resume of the standard library with the host's report for failures.
enum { CoRunning, CoSuspended, CoNormal, CoDead };
const char* const kCoStatusNames[] = {"running", "suspended", "normal", "dead"};

int coroutine_status(lua_State* state, lua_State* co)
{
    if (state == co) return CoRunning;
    switch (lua_status(co)) {
    case LUA_YIELD: return CoSuspended;
    case 0: {
        lua_Debug ar;
        // A coroutine with active frames that is not suspended by a yield has itself resumed
        // another one. Without frames, an empty stack means it has finished, while a remaining
        // value is the function of one that has not started.
        if (lua_getstack(co, 0, &ar) > 0) return CoNormal;
        return lua_gettop(co) == 0 ? CoDead : CoSuspended;
    }
    default: return CoDead;
    }
}

// The global print: tostring of each argument, tab-separated, to the debugger and the log file.
int print_values(lua_State* state)
{
    ScriptPrecisionScope precision;
    const int count = lua_gettop(state);
    // The tostring function stays on top of the stack between rounds: each round pushes a copy of
    // it and the argument, and pops the one result.
    lua_getglobal(state, "tostring");
    for (int i = 1; i <= count; ++i) {
        if (i > 1) ScriptLogRaw(L"\t", false);
        lua_pushvalue(state, -1);
        lua_pushvalue(state, i);
        lua_call(state, 1, 1);
        size_t length = 0;
        const char* text = lua_tolstring(state, -1, &length);
        // Empty text and text that is not valid UTF-8 are left out, but the tab before them has
        // already been written, so the columns still line up.
        if (text && length) {
            bool ok = false;
            std::wstring wide = script_host::utf8_to_wide(text, length, &ok);
            if (ok && !wide.empty()) ScriptLogRaw(wide, false);
        }
        lua_pop(state, 1);
    }
    ScriptLogRaw(L"", true);
    return 0;
}

int resume_coroutine(lua_State* state)
{
    lua_State* co = lua_tothread(state, 1);
    luaL_argcheck(state, co, 1, "coroutine expected");
    const int narg = lua_gettop(state) - 1;
    if (!lua_checkstack(co, narg)) return luaL_error(state, "too many arguments to resume");
    const int status = coroutine_status(state, co);
    // A refusal is an ordinary result, false and a message, and does not go through the error
    // report.
    if (status != CoSuspended) {
        lua_pushboolean(state, 0);
        lua_pushfstring(state, "cannot resume %s coroutine", kCoStatusNames[status]);
        return 2;
    }
    // From here the arguments belong to the coroutine's stack. On success everything left on that
    // stack is a result, which is why nres is simply its height.
    lua_xmove(state, co, narg);
    // Carries the caller's C call depth over, so that nested resumes still count towards Lua's
    // limit.
    lua_setlevel(state, co);
    const int result = lua_resume(co, narg);
    if (result == 0 || result == LUA_YIELD) {
        const int nres = lua_gettop(co);
        if (!lua_checkstack(state, nres + 1)) return luaL_error(state, "too many results to resume");
        lua_pushboolean(state, 1);
        lua_xmove(co, state, nres);
        // The leading true counts as a result: a coroutine that yields two values returns three.
        return nres + 1;
    }
    // The raw error value is replaced by the report of the coroutine's own call stack.
    lua_xmove(co, state, 1);
    // Lua does not unwind a coroutine that failed, so its frames can still be read here. The error
    // value has been moved to the caller's stack and is popped once the report exists.
    std::string report = BuildScriptErrorReport(state, co);
    lua_pop(state, 1);
    lua_pushboolean(state, 0);
    lua_pushlstring(state, report.data(), report.size());
    return 2;
}

} // namespace

ScriptContext::ScriptContext() = default;

ScriptContext::~ScriptContext() { ResetScriptContext(*this); }

ScriptContext* GetScriptContext() { return g_context; }
// Stores the pointer only: the caller must keep the context alive for as long as it is set here.
void SetScriptContext(ScriptContext* context) { g_context = context; }

void ScriptValues::AddBoolean(bool value)
{
    ScriptValue v;
    v.type = ScriptValue::Boolean;
    v.boolean = value;
    values_.push_back(std::move(v));
}

void ScriptValues::AddNumber(double value)
{
    ScriptValue v;
    v.type = ScriptValue::Number;
    v.number = value;
    values_.push_back(std::move(v));
}

void ScriptValues::AddString(const std::string& utf8)
{
    ScriptValue v;
    v.type = ScriptValue::String;
    v.text = utf8;
    values_.push_back(std::move(v));
}

void ScriptValues::AddNil() { values_.emplace_back(); }

// Gives null for an index out of range and for a value of another type. The pointer refers into
// this list and may dangle once another value is added.
const char* ScriptValues::GetString(size_t i) const
{
    if (i >= values_.size() || values_[i].type != ScriptValue::String) return nullptr;
    return values_[i].text.c_str();
}

int GetScriptErrorCount() { return t_script_errors; }
void SetScriptErrorCount(int count) { t_script_errors = count; }
// Lets code called from a script mark the running call as failed: CallScriptFunction and
// RunScriptBuffer return false on a nonzero count even when Lua itself reports success.
void AddScriptError() { ++t_script_errors; }

// Lua numbers are doubles, and Direct3D 9 by default lowers the x87 unit to single precision,
// which would round script arithmetic. The scope raises it to 53 bits on 32-bit x86 and does
// nothing in other builds.
ScriptPrecisionScope::ScriptPrecisionScope()
{
#if defined(__i386__)
    unsigned int current = 0;
    if (_controlfp_s(&current, 0, 0) == 0) {
        saved_ = current & _MCW_PC;
        unsigned int ignored = 0;
        // The destructor writes the saved bits back only if both the read and the change
        // succeeded, and it touches only the precision field.
        restore_ = _controlfp_s(&ignored, _PC_53, _MCW_PC) == 0;
    }
#endif
}

ScriptPrecisionScope::~ScriptPrecisionScope()
{
#if defined(__i386__)
    if (restore_) {
        unsigned int ignored = 0;
        _controlfp_s(&ignored, saved_, _MCW_PC);
    }
#endif
}

void ResetScriptContext(ScriptContext& context)
{
    if (context.state) {
        // The data hooks must let go of the state before it is closed. They are cleared only if
        // they hold this very state, so closing one context does not disconnect another's.
        if (tovel::data::script_state() == context.state) tovel::data::set_script_state(nullptr);
        lua_close(context.state);
        context.state = nullptr;
    }
    context.error_handler = nullptr;
    context.frames.clear();
    // A new state knows none of the old globals, so the scripts have to count as not loaded and
    // run again.
    context.loaded_scripts.clear();
}

bool OpenLuaState()
{
    ScriptContext* context = g_context;
    if (!context) return false;
    ResetScriptContext(*context);
    t_script_errors = 0;
    lua_State* state = luaL_newstate();
    if (!state) return false;
    context->state = state;
    luaL_openlibs(state);
    context->error_handler = ScriptErrorHandler;
    // Registered after the standard libraries, which would otherwise put their own print back over
    // this one.
    lua_register(state, "print", ScriptPrint);
    // As the panic function it logs the values on the stack; Lua ends the process when it returns.
    lua_atpanic(state, ScriptPrint);
    OpenBitLibraries(state);
    lua_register(state, "coroutine_resume", ScriptCoroutineResume);
    OpenBindingPackage(state);
    // The game data's hooks (SpiritInit and the others) call into this state from now on.
    tovel::data::set_script_state(state, ScriptErrorHandler);
    // The camp, the battles and the item re-rolls read the scenario's "Difficulty" through this.
    tovel::data::set_difficulty_reader([] { return Script::GetVar("Difficulty"); });
    // These are reset only once the state is open, so a host sets its callback and user data after
    // this call, not before.
    context->host_callback = nullptr;
    context->user_data = 0;
    context->report_summary = 1;
    return true;
}

bool CallScriptFunction(lua_State* state, lua_CFunction handler, const char* name,
                        ScriptValues* results, int result_count, const ScriptValues* args)
{
    t_script_errors = 0;
    if (!state || !name) {
        log_failure(calling_text(name), "the function not found.");
        ++t_script_errors;
        return false;
    }
    // Every exit below returns the stack to this height, which drops the handler, the results and
    // any error value together.
    const int top = lua_gettop(state);
    if (handler) lua_pushcfunction(state, handler);
    lua_getglobal(state, name);
    // Only a real function passes: a table with a __call metamethod is reported as not found.
    if (!lua_isfunction(state, -1)) {
        log_failure(calling_text(name), "the function not found.");
        ++t_script_errors;
        lua_settop(state, top);
        return false;
    }
    // LUA_MULTRET is negative and therefore means no results here, not all of them.
    if (result_count < 0) result_count = 0;
    int status = 0;
    {
        ScriptPrecisionScope precision;
        int count = 0;
        if (args) {
            lua_checkstack(state, static_cast<int>(args->size()) + 4);
            for (size_t i = 0; i < args->size(); ++i, ++count) push_value(state, (*args)[i]);
        }
        // The handler lies beneath the function, so its absolute index is top + 1 whatever the
        // argument count. With top 0 the handler is at 1, the function at 2 and the arguments
        // start at 3.
        status = lua_pcall(state, count, result_count, handler ? top + 1 : 0);
    }
    if (status != 0) {
        log_failure(calling_text(name), failure_report(state, status));
        ++t_script_errors;
        lua_settop(state, top);
        return false;
    }
    if (results) {
        // Lua pads or cuts the results to exactly result_count, so they are the topmost values:
        // with a handler at 1 and two results, slots 2 and 3. They are appended to what the
        // caller's list already holds, and append_value must leave the stack height alone because
        // the loop rereads it.
        for (int i = lua_gettop(state) - result_count + 1; i <= lua_gettop(state); ++i)
            append_value(state, i, *results);
    }
    lua_settop(state, top);
    // The results have already been appended by now, so a false return can still come with values
    // in the list.
    return t_script_errors == 0;
}

bool RunScriptBuffer(lua_State* state, lua_CFunction handler, const void* buffer, size_t size,
                     const wchar_t* chunk_name)
{
    t_script_errors = 0;
    if (!state) {
        ++t_script_errors;
        return false;
    }
    const int top = lua_gettop(state);
    if (handler) lua_pushcfunction(state, handler);
    std::string name = chunk_name ? script_host::wide_to_utf8(chunk_name) : std::string("?");
    // The name carries no leading '@' or '=', so Lua's messages show it in the form [string
    // "..."].
    int status = luaL_loadbuffer(state, static_cast<const char*>(buffer), size, name.c_str());
    if (status != 0) {
        log_failure("loading buffer", failure_report(state, status));
        ++t_script_errors;
        lua_settop(state, top);
        return false;
    }
    {
        ScriptPrecisionScope precision;
        // The chunk runs without arguments and its return values are dropped; it has an effect
        // only through what it changes, such as globals.
        status = lua_pcall(state, 0, 0, handler ? top + 1 : 0);
    }
    if (status != 0) {
        log_failure("executing buffer", failure_report(state, status));
        ++t_script_errors;
        lua_settop(state, top);
        return false;
    }
    lua_settop(state, top);
    return t_script_errors == 0;
}

bool LoadScript(ScriptContext& context, const std::wstring& path)
{
    // Paths are compared as plain text, so another spelling of the same file runs it again.
    if (context.loaded_scripts.count(path)) return true;
    std::vector<char> bytes;
    // An empty file is treated like a missing one.
    if (!script_host::read_whole_file(path, bytes) || bytes.empty()) {
        ScriptLogLine(L"error: LoadScript: script is not found. " + path);
        return false;
    }
    bool ok = RunScriptBuffer(context.state, context.error_handler, bytes.data(), bytes.size(), path.c_str());
    // A script that failed is not recorded, so the next request reads and runs it again.
    if (ok) context.loaded_scripts.insert(path);
    return ok;
}

void ReportScriptError(char* buffer, size_t capacity, lua_State* state, int status)
{
    if (!buffer || capacity == 0) return;
    std::string text = script_error_text(state, status);
    // One byte is kept for the terminator. With capacity 4 and the four bytes of "abé", n starts
    // at 3, which points at the second byte of "é", so it steps back to 2 and the buffer holds
    // "ab".
    size_t n = text.size() < capacity ? text.size() : capacity - 1;
    // Never cut a UTF-8 sequence in half: the report is converted to UTF-16 afterwards.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    text.copy(buffer, n);
    buffer[n] = '\0';
}

int ScriptPrint(lua_State* state)
{
    return RunGuarded(state, [&] { return print_values(state); });
}

int ScriptCoroutineResume(lua_State* state)
{
    return RunGuarded(state, [&] { return resume_coroutine(state); });
}
