// The shell's side of the script engine: starting the first scenario script, whether a script
// frame runs, restarting and closing the engine.
#include "app/scene_hooks.h"

#include "foundation/files/folders.h"
#include "foundation/lua/lua_call.h"
#include "script/LuaScript.h"
#include "script/scene_reset.h"
#include "script/script_engine.h"
#include "script_scene/voice/voices.h"

#include <windows.h>

namespace shell {
namespace {

// Protected calls outside the engine report their errors the way the engine's own calls do.
void publish_error_handler()
{
    ScriptContext* context = GetScriptContext();
    tovel::lua::set_lua_error_handler(context ? context->error_handler : nullptr);
}

} // namespace

bool StartFirstScript()
{
    if (!Script::Initialize())
        return false;
    publish_error_handler();
    ScriptContext* context = GetScriptContext();
    if (!context)
        return false;
    std::wstring path = ScriptPath(L"trial");
    // Loose or inside a mounted archive, as a player's copy holds its scripts.
    if (!FileExistsResolved(path.c_str())) {
        // Without the first script the scenario goes on where the engine stands, if anywhere.
        if (context->frames.empty())
            return false;
        path = context->frames.back().path;
    }
    return ExecScript(*context, path, "top");
}

bool ScriptFramesRunning()
{
    ScriptContext* context = GetScriptContext();
    return context && !context->frames.empty();
}

void RestartFirstScript()
{
    RestartScript();
    publish_error_handler();
}

void ResetSceneAndCloseScripts()
{
    // Each character's last voice outlives the run (the voice settings page plays it next time).
    SaveVoiceHistory();
    ResetScene();
    Script::Finalize();
    tovel::lua::set_lua_error_handler(nullptr);
}

} // namespace shell
