// The effect test's script functions: create the test over the story, add static models, begin,
// enable, capture into a layer and release. Registered in every new Lua state through the binding
// package's registrars (InstallEffectTest, called at start-up).
#include "scene/efftest.h"

#include <lua.hpp>

#include <string>

#include "foundation/files/file_load.h"
#include "script/bind/binding_package.h"
#include "script/engine_functions.h"
#include "script_scene/objects/scene_draw.h"

namespace brasca {

namespace {

// Links Lua to a single effect test process, held in this pointer. Create hands the pointer's
// address to the new process, and the process's destructor empties it, so the other functions test
// it before use. A script creates the scene, may add models, then begins it to bring it to the
// top. Create, AddObject and Begin return a boolean; the rest return nothing.
CGameProc<CEffTest>* g_process = nullptr;

// A value that is neither string nor number gives an empty string. The conversion runs to the
// first zero byte, so text after an embedded zero is lost.
std::wstring wide_arg(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text ? ToWideString(CP_UTF8, std::string(text, length).c_str(), -1) : std::wstring();
}

float float_arg(lua_State* L, int index)
{
    return float(lua_tonumber(L, index));
}

int bind_EFFTEST_Create(lua_State* L)
{
    CheckScriptArgs(L, "EFFTEST_Create", {ScriptArg::String, ScriptArg::String});
    const std::wstring field = wide_arg(L, 1), character = wide_arg(L, 2);
    // The old process must go first: both use the same holder, and a later destructor would clear
    // the pointer to the new one.
    ReleaseEffectTest();
    auto* process = new CGameProc<CEffTest>(&g_process);
    bool ok = false;
    // Only a process without a game is released here. If the game's Create returns false, the
    // script gets false and the process stays until EFFTEST_Release or the next EFFTEST_Create.
    if (process->game)
        ok = process->game->Create(field.c_str(), character.c_str());
    else
        ReleaseEffectTest();
    lua_pushboolean(L, ok);
    return 1;
}

int bind_EFFTEST_AddObject(lua_State* L)
{
    CheckScriptArgs(L, "_EFFTEST_AddObject",
                    {ScriptArg::String, ScriptArg::Number, ScriptArg::Number, ScriptArg::Number, ScriptArg::Number,
                     ScriptArg::Number, ScriptArg::Number, ScriptArg::Number, ScriptArg::Number, ScriptArg::Number});
    bool ok = false;
    if (g_process && g_process->game) {
        const std::wstring model = wide_arg(L, 1);
        // Script arguments 2 to 4 are the position, 5 to 7 the scale and 8 to 10 pitch, yaw and
        // roll.
        ok = g_process->game->AddObject(model.c_str(), float_arg(L, 2), float_arg(L, 3), float_arg(L, 4),
                                        float_arg(L, 5), float_arg(L, 6), float_arg(L, 7), float_arg(L, 8),
                                        float_arg(L, 9), float_arg(L, 10));
    }
    lua_pushboolean(L, ok);
    return 1;
}

int bind_EFFTEST_Begin(lua_State* L)
{
    CheckScriptArgs(L, "EFFTEST_Begin", {});
    bool ok = false;
    if (g_process && g_process->game) {
        g_process->game->Begin();
        g_process->active = g_process->visible = 1;
        RaiseProcess(g_process);
        ok = true;
    }
    lua_pushboolean(L, ok);
    return 1;
}

int bind_EFFTEST_SetEnable(lua_State* L)
{
    CheckScriptArgs(L, "EFFTEST_SetEnable", {ScriptArg::Boolean});
    // Sets both flags together and leaves the process order alone; raising is done by
    // EFFTEST_Begin.
    if (g_process)
        g_process->active = g_process->visible = lua_toboolean(L, 1) ? 1 : 0;
    return 0;
}

int bind_EFFTEST_Capture(lua_State* L)
{
    CheckScriptArgs(L, "EFFTEST_Capture", {});
    if (g_process) {
        // The update gets a step of zero, and the draw comes before the capture so that the layer
        // receives this frame.
        g_process->Update(0.0);
        g_process->Draw();
        CaptureLayer(L"EffTest", nullptr, 1.0f, 0);
    }
    return 0;
}

int bind_EFFTEST_Release(lua_State* L)
{
    CheckScriptArgs(L, "EFFTEST_Release", {});
    ReleaseEffectTest();
    return 0;
}

const ScriptFunction kEffectTestFunctions[] = {
    {"EFFTEST_Create", bind_EFFTEST_Create},       {"_EFFTEST_AddObject", bind_EFFTEST_AddObject},
    {"EFFTEST_Begin", bind_EFFTEST_Begin},         {"EFFTEST_SetEnable", bind_EFFTEST_SetEnable},
    {"EFFTEST_Capture", bind_EFFTEST_Capture},     {"EFFTEST_Release", bind_EFFTEST_Release},
};
// Adding or removing a script function means changing this count too.
static_assert(sizeof kEffectTestFunctions / sizeof kEffectTestFunctions[0] == 6);

} // namespace

void OpenEffectTestBindings(lua_State* L)
{
    RegisterBindingFunctions(L, kEffectTestFunctions);
}

CGameProc<CEffTest>* CurrentEffectTest()
{
    return g_process;
}

void ReleaseEffectTest()
{
    // The process's destructor clears the holder.
    if (g_process)
        g_process->Release();
}

void InstallEffectTest()
{
    // The flag keeps a repeated call from adding the registrar again, which would register the
    // functions twice in each new state.
    static bool installed = false;
    if (!installed)
        AddScriptFunctionRegistrar(OpenEffectTestBindings);
    installed = true;
}

} // namespace brasca
