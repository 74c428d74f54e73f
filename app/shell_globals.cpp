/*
 * Holds the shell's single state and settings objects and the two replaceable functions through
 * which it opens documents and plays sounds. Callers share the objects by reference, and
 * reset_state assigns into them, so references already held stay valid. It leaves the two
 * replaceable functions as they are.
 */
#include "app/shell_globals.h"

#include "foundation/settings/registry_settings.h"

#include <shellapi.h>

namespace shell {
namespace {

ShellState g_state;
MainSettings g_settings;

bool open_with_shell(HWND owner, const wchar_t* target, int show)
{
    auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(owner, nullptr, target, nullptr, nullptr, show));
    // ShellExecuteW reports success as a value above 32; lower values are error codes.
    return result > 32;
}
void no_sound(const char*) {}

ShellOpenFn g_open = open_with_shell;
PlaySoundFn g_sound = no_sound;

} // namespace

ShellState& state() { return g_state; }
MainSettings& settings() { return g_settings; }

void reset_state()
{
    g_state = ShellState{};
    g_settings = MainSettings{};
}

bool shell_open(HWND owner, const wchar_t* target, int show) { return g_open(owner, target, show); }
void set_shell_open(ShellOpenFn fn) { g_open = fn ? fn : open_with_shell; }
void play_shell_sound(const char* name) { g_sound(name); }
void set_play_shell_sound(PlaySoundFn fn) { g_sound = fn ? fn : no_sound; }

void write_main_dword(const wchar_t* name, std::uint32_t value) { RegWriteDword(L"main", name, value); }

} // namespace shell
