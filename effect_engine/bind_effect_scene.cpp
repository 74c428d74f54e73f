// The scene script commands: the scripts steer the ambient particle scene of a scripted scene
// with them. Every command checks its arguments and names itself in the error it raises; a
// command with wrong arguments changes nothing. They belong to the effect engine's layer (the
// scene manager is its object) and join the binding package at start-up.
#include <lua.hpp>

#include <cmath>
#include <limits>

#include "effect_engine/scene_mgr.h"
#include "script/bind/binding_package.h"

namespace {

float float_arg(lua_State* L, int index) { return static_cast<float>(lua_tonumber(L, index)); }

// A whole number of a script; a value outside the int range (or not finite) is a type no scene has.
int int_arg(lua_State* L, int index)
{
    const double value = lua_tonumber(L, index);
    if (!std::isfinite(value) || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(value);
}

// _SceneSetInfo(type, speed, size, rate[, texture])
int bind__SceneSetInfo(lua_State* L)
{
    CheckScriptArgs(L, "_SceneSetInfo",
                    {ScriptArg::Number, ScriptArg::Number, ScriptArg::Number, ScriptArg::Number,
                     ScriptArg::OptionalString});
    SceneSetInfo(int_arg(L, 1), float_arg(L, 2), float_arg(L, 3), lua_tonumber(L, 4), lua_tostring(L, 5));
    return 0;
}

// _SceneSetArea(x, top, bottom)
int bind__SceneSetArea(lua_State* L)
{
    CheckScriptArgs(L, "_SceneSetArea", {ScriptArg::Number, ScriptArg::Number, ScriptArg::Number});
    SceneSetArea(float_arg(L, 1), float_arg(L, 2), float_arg(L, 3));
    return 0;
}

// _SceneSetCamera(duration, yaw, pitch, roll), angles in degrees.
int bind__SceneSetCamera(lua_State* L)
{
    CheckScriptArgs(L, "_SceneSetCamera", {ScriptArg::Number, ScriptArg::Number, ScriptArg::Number, ScriptArg::Number});
    SceneSetCamera(lua_tonumber(L, 1), float_arg(L, 2), float_arg(L, 3), float_arg(L, 4));
    return 0;
}

// _SceneSetFov([degrees]): 0 (no argument) is the default 60 degrees.
int bind__SceneSetFov(lua_State* L)
{
    CheckScriptArgs(L, "_SceneSetFov", {ScriptArg::OptionalNumber});
    SceneSetFov(static_cast<float>(luaL_optnumber(L, 1, 0.0)));
    return 0;
}

// _SceneExec([prerun])
int bind__SceneExec(lua_State* L)
{
    CheckScriptArgs(L, "_SceneExec", {ScriptArg::OptionalBoolean});
    SceneExec(lua_toboolean(L, 1) != 0);
    return 0;
}

int bind__SceneSetActive(lua_State* L)
{
    CheckScriptArgs(L, "_SceneSetActive", {ScriptArg::Boolean});
    if (g_sceneMgr)
        g_sceneMgr->m_active = lua_toboolean(L, 1) != 0;
    return 0;
}

int bind__SceneSetVisible(lua_State* L)
{
    CheckScriptArgs(L, "_SceneSetVisible", {ScriptArg::Boolean});
    if (g_sceneMgr)
        g_sceneMgr->m_visible = lua_toboolean(L, 1) != 0;
    return 0;
}

int bind__SceneIsActive(lua_State* L)
{
    CheckScriptArgs(L, "_SceneIsActive", {});
    lua_pushboolean(L, g_sceneMgr && g_sceneMgr->m_active);
    return 1;
}

int bind__SceneIsVisible(lua_State* L)
{
    CheckScriptArgs(L, "_SceneIsVisible", {});
    lua_pushboolean(L, g_sceneMgr && g_sceneMgr->m_visible);
    return 1;
}

int bind__SceneRelease(lua_State* L)
{
    CheckScriptArgs(L, "_SceneRelease", {});
    SceneRelease();
    return 0;
}

const ScriptFunction kSceneFunctions[] = {
    {"_SceneSetInfo", bind__SceneSetInfo},       {"_SceneSetArea", bind__SceneSetArea},
    {"_SceneSetCamera", bind__SceneSetCamera},   {"_SceneSetFov", bind__SceneSetFov},
    {"_SceneExec", bind__SceneExec},             {"_SceneSetActive", bind__SceneSetActive},
    {"_SceneSetVisible", bind__SceneSetVisible}, {"_SceneIsActive", bind__SceneIsActive},
    {"_SceneIsVisible", bind__SceneIsVisible},   {"_SceneRelease", bind__SceneRelease},
};
static_assert(sizeof(kSceneFunctions) / sizeof(kSceneFunctions[0]) == 10);

} // namespace

void OpenEffectSceneBindings(lua_State* state) { RegisterBindingFunctions(state, kSceneFunctions); }

void InstallEffectSceneBindings() { AddBindingDomain(OpenEffectSceneBindings); }
