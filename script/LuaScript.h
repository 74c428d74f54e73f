// The Lua host of the scenario engine: the one script context with its Lua state, typed values
// crossing into and out of Lua, calls of global Lua functions by name, chunks run from memory
// and script files loaded once per state.
//
// Scripts never stop the program. Every failure (a missing function, a Lua error, a syntax error
// in a chunk) is written to the debug log as one classed report and counted in a per-thread
// script error count; the caller gets false. The scenario stops advancing while the count is not
// 0 (see script_frames.h), the program goes on.
//
// Lifetime: Script::Initialize (script_engine.h) creates the context and opens the state;
// Script::Finalize closes it. Everything here runs on the main thread; the context has no lock.
// Text crosses the Lua boundary as UTF-8; paths and names are kept as UTF-16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "script/script_frames.h"

struct lua_State;
typedef int (*lua_CFunction)(lua_State*);

struct ScriptContext;

// Told of frame changes and asked questions by the frame operations (events in script_frames.h).
using ScriptHostCallbackFn = int32_t (*)(ScriptContext* context, int32_t event, int32_t result,
                                         uint32_t user_data);

struct ScriptContext {
    ScriptContext();
    ~ScriptContext();
    ScriptContext(const ScriptContext&) = delete;
    ScriptContext& operator=(const ScriptContext&) = delete;

    std::vector<ScriptFrame> frames;       // the script call stack, top = last element
    std::set<std::wstring> loaded_scripts; // paths LoadScript has run in this state
    lua_State* state = nullptr;
    lua_CFunction error_handler = nullptr; // message handler below every protected call
    ScriptHostCallbackFn host_callback = nullptr;
    uint32_t user_data = 0;
    uint8_t report_summary = 1; // the outermost frame operation sends one summary event
};

// The program's one context; null before Script::Initialize and after Script::Finalize.
ScriptContext* GetScriptContext();
void SetScriptContext(ScriptContext* context);

// One typed value between the engine and Lua. Types are the Lua type codes; any other code is
// pushed as nil.
struct ScriptValue {
    enum : int32_t { Nil = 0, Boolean = 1, Number = 3, String = 4 };
    int32_t type = Nil;
    bool boolean = false;
    double number = 0.0;
    std::string text; // UTF-8
};

class ScriptValues {
public:
    void AddBoolean(bool value);
    void AddNumber(double value);
    void AddString(const std::string& utf8);
    void AddNil();
    size_t size() const { return values_.size(); }
    const ScriptValue& operator[](size_t i) const { return values_[i]; }
    // The text of element i when it is a string, else null.
    const char* GetString(size_t i) const;
    void clear() { values_.clear(); }

private:
    std::vector<ScriptValue> values_;
};

// The per-thread count of reported script failures.
int GetScriptErrorCount();
void SetScriptErrorCount(int count);
void AddScriptError();

// (Re)creates the context's Lua state with the host's globals and the binding package. True when
// a state exists afterwards.
bool OpenLuaState();
// Closes the state and forgets the frames (without host events) and the loaded scripts.
void ResetScriptContext(ScriptContext& context);

// Calls the global Lua function `name` (UTF-8). True only when the call succeeded and no failure
// was reported during it (a failing nested call makes the outer one false too). Missing results
// are nil.
bool CallScriptFunction(lua_State* state, lua_CFunction handler, const char* name,
                        ScriptValues* results, int result_count, const ScriptValues* args);
// Compiles and runs a chunk (Lua source or a precompiled chunk) from memory.
bool RunScriptBuffer(lua_State* state, lua_CFunction handler, const void* buffer, size_t size,
                     const wchar_t* chunk_name);
// Runs the script file at `path` unless it already ran in this state.
bool LoadScript(ScriptContext& context, const std::wstring& path);

// "<class> : <message>" for a Lua status code and the message on top of the stack.
void ReportScriptError(char* buffer, size_t capacity, lua_State* state, int status);

// The host's own Lua C functions (the global print, also the panic function, and
// coroutine_resume).
int ScriptPrint(lua_State* state);
int ScriptCoroutineResume(lua_State* state);

// Sets the x87 precision to 53 bits for its lifetime: the graphics device leaves the unit in
// single precision and Lua numbers are doubles. Does nothing where doubles use SSE only.
class ScriptPrecisionScope {
public:
    ScriptPrecisionScope();
    ~ScriptPrecisionScope();
    ScriptPrecisionScope(const ScriptPrecisionScope&) = delete;
    ScriptPrecisionScope& operator=(const ScriptPrecisionScope&) = delete;

private:
    unsigned int saved_ = 0;
    bool restore_ = false;
};
