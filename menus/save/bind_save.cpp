// The script functions of the save files: loading a slot now or through the window's command,
// writing the memory variables into the copy of the newest autosave, and opening the save and
// load menus.
#include "menus/save/save_bindings.h"
#include "menus/save/save_slots.h"
#include "menus/system_menus.h"

#include "graphics/d3d_app.h"
#include "script/bind/binding_package.h"
#include "script/engine_functions.h"

#include <windows.h>

#include <lua.hpp>

#include <string>

namespace {

// A negative slot means the newest autosave; slots beyond the interrupt slot mean nothing (-1).
int resolve_slot(lua_Number value)
{
    const int slot = value < 0 ? -1 : value > kInterruptSlot ? kSaveSlotCount : int(value);
    if (slot >= kSaveSlotCount)
        return -1;
    if (slot >= 0)
        return slot;
    if (NewestAutoSaveSlot() < 0)
        ScanSaveSlots();
    const int newest = NewestAutoSaveSlot();
    return newest >= kAutoSlotFirst && GetSaveSlotInfo(newest).valid ? newest : -1;
}

// _LoadGameData(slot): loads the slot now; the load's result (4: no such slot).
int bind__LoadGameData(lua_State* L)
{
    CheckScriptArgs(L, "_LoadGameData", {ScriptArg::Number});
    const int slot = resolve_slot(lua_tonumber(L, 1));
    lua_pushinteger(L, slot < 0 ? 4 : LoadGameData(kLoadIdBase + slot));
    return 1;
}

// _LoadGameFile(slot): asks the window to load the slot at its next message (true when asked).
int bind__LoadGameFile(lua_State* L)
{
    CheckScriptArgs(L, "_LoadGameFile", {ScriptArg::Number});
    const int slot = resolve_slot(lua_tonumber(L, 1));
    HWND window = D3D_GetMainWindow();
    lua_pushboolean(L, slot >= 0 && window && PostMessageW(window, WM_COMMAND, WPARAM(kLoadIdBase + slot), 0));
    return 1;
}

// _RedefinitionMemoryVar(name): writes the live value of a memory variable ("*": all of them)
// into the copy of the newest autosave; whether it was written.
int bind__RedefinitionMemoryVar(lua_State* L)
{
    CheckScriptArgs(L, "_RedefinitionMemoryVar", {ScriptArg::String});
    const char* name = lua_tostring(L, 1);
    if (!name) {
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_pushboolean(L, SaveMemoryVars(std::string(name) == "*" ? nullptr : name));
    return 1;
}

// _SaveMenu(allow_switch): opens the save menu (it may switch to the load menu when allowed);
// false when a script's save or load menu is open already.
int bind__SaveMenu(lua_State* L)
{
    CheckScriptArgs(L, "_SaveMenu", {ScriptArg::OptionalBoolean});
    lua_pushboolean(L, open_save_menu(true, lua_toboolean(L, 1) != 0));
    return 1;
}

// _LoadMenu(): opens the load menu; false when a script's save or load menu is open already.
int bind__LoadMenu(lua_State* L)
{
    CheckScriptArgs(L, "_LoadMenu", {});
    lua_pushboolean(L, open_load_menu(true));
    return 1;
}

const ScriptFunction kSaveFunctions[] = {
    {"_LoadGameData", bind__LoadGameData},
    {"_LoadGameFile", bind__LoadGameFile},
    {"_RedefinitionMemoryVar", bind__RedefinitionMemoryVar},
    {"_SaveMenu", bind__SaveMenu},
    {"_LoadMenu", bind__LoadMenu},
};
static_assert(sizeof(kSaveFunctions) / sizeof(kSaveFunctions[0]) == 5);

void open_save_bindings(lua_State* L) { RegisterBindingFunctions(L, kSaveFunctions); }

} // namespace

void InstallSaveBindings() { AddScriptFunctionRegistrar(open_save_bindings); }
