// What every top-level menu shares: the scripts' system voices, the menu sounds, the key
// resynchronisation and the removal of waiting input messages, and the shell's hooks.
#include "menus/toplevel/toplevel.h"
#include "menus/toplevel/toplevel_local.h"
#include "menus/system_menus.h"

#include "graphics/d3d_app.h"
#include "input_audio/input/frame_input.h"
#include "input_audio/input/input_state.h"
#include "script/LuaScript.h"
#include "script_scene/message/button_bar.h"

#include <windows.h>

#include <lua.hpp>

namespace {

// Gives the menus their voices, sounds and input clean-up, with one set of host callbacks behind
// them. A voice is looked up in the scripts' Lua table first and falls back to a sound, which goes
// to the host's player when one is installed. Input clean-up drops queued key and button messages.
// The teardown calls empty the stack before they drop the kept frames.
toplevel_host_t g_host;

// Removes the waiting messages of a range from the main window's queue; a WM_QUIT met on the
// way goes back into the queue and ends the walk.
void flush_range(UINT first, UINT last)
{
    HWND window = D3D_GetMainWindow();
    if (!window)
        return;
    MSG message;
    while (PeekMessageW(&message, window, first, last, PM_REMOVE | PM_NOYIELD)) {
        if (message.message == WM_QUIT) {
            // Without the break the next peek would take the reposted quit again, and the loop
            // would never end.
            PostQuitMessage(int(message.wParam));
            break;
        }
    }
}

} // namespace

void InstallToplevelHost(const toplevel_host_t& host) { g_host = host; }
const toplevel_host_t& toplevel_host() { return g_host; }

bool PlaySystemVoice(const char* name, const wchar_t* fallback)
{
    bool played = false;
    ScriptContext* context = GetScriptContext();
    lua_State* L = context ? context->state : nullptr;
    if (L && name) {
        const int top = lua_gettop(L);
        lua_getglobal(L, "system_voice");
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, name);
            if (lua_isfunction(L, -1)) {
                int handler = 0;
                if (context->error_handler) {
                    lua_pushcfunction(L, context->error_handler);
                    lua_insert(L, -2);
                    handler = lua_gettop(L) - 1;
                }
                // With top = 5 the table is at 6 and the function at 7; a handler is slipped in at
                // 7 and the function moves to 8. base is then 7, or 6 without a handler, so the
                // first result sits at base + 1 either way.
                const int base = lua_gettop(L) - 1;
                if (lua_pcall(L, 0, LUA_MULTRET, handler) == 0 && lua_gettop(L) > base)
                    played = lua_toboolean(L, base + 1) != 0;
            }
        }
        lua_settop(L, top);
    }
    // A missing table or function, a Lua error and a false or absent result all arrive here with
    // played false, and the return value stays false even when the fallback sounds.
    if (!played && fallback)
        PlayToplevelSound(fallback);
    return played;
}

void PlayToplevelSound(const wchar_t* name)
{
    if (!name)
        return;
    if (g_host.play_sound)
        g_host.play_sound(name);
    else
        PlaySystemSound(name);
}

void flush_key_messages() { flush_range(WM_KEYFIRST, WM_KEYLAST); }

// WM_MOUSEMOVE lies just below this range, so waiting moves stay queued.
void flush_mouse_messages() { flush_range(WM_LBUTTONDOWN, WM_MOUSEHWHEEL); }

void refresh_mouse_hover(HWND__* window)
{
    if (!window)
        return;
    POINT p{};
    if (!tovel::input::PointerOnScreen(p) || !ScreenToClient(window, &p))
        return;
    PostMessageW(window, WM_MOUSEMOVE, WPARAM(GetMouseKeyFlags()), MAKELPARAM(p.x, p.y));
}

void resync_toplevel_input()
{
    DIApplication::SyncKeyState(tovel::input::key_clear_switch != 0);
    flush_key_messages();
    flush_mouse_messages();
}

bool is_disguise_available() { return g_host.disguise_available && g_host.disguise_available(); }

void CloseToplevelForExit()
{
    // The stack goes first: a process that ends here may hand its backdrop to the spare, which the
    // next call then releases.
    toplevel_local::reset_stack();
    DropKeptToplevelBackdropFrame();
}

void ResetToplevelForTests()
{
    toplevel_local::reset_stack();
    toplevel_local::reset_messagebox_keys();
    g_host = toplevel_host_t{};
    DropKeptToplevelBackdropFrame();
}
