// Script functions served by the application shell: the settings dialog. The shell installs the
// handlers when it starts; until then the functions do nothing.
#include "script/bind/binding_package.h"

namespace {

void (*g_open_config)() = nullptr;

// _OpenConfig(): opens the settings dialog on its sound page over the game.
int bind__OpenConfig(lua_State* L)
{
    CheckScriptArgs(L, "_OpenConfig", {});
    if (g_open_config)
        g_open_config();
    return 0;
}

const ScriptFunction kShellFunctions[] = {{"_OpenConfig", bind__OpenConfig}};

} // namespace

void SetOpenConfigHandler(void (*handler)()) { g_open_config = handler; }

void OpenShellBindings(lua_State* state) { RegisterBindingFunctions(state, kShellFunctions); }
