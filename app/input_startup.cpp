/*
 * Starts DirectInput on the main window, hands the stored pad choice to the input layer and
 * remembers whether a pad came up. The main window must exist before StartGameInput runs.
 */
#include "app/input_startup.h"

#include "app/shell_globals.h"

#include "foundation/settings/registry_settings.h"
#include "input_audio/input/input_state.h"

#include <windows.h>

#include <cstdint>

namespace {
bool g_pad_ready = false;
}

bool StartGameInput()
{
    // Cleared first, so a failed restart does not leave the last result standing.
    g_pad_ready = false;
    // Without DirectInput the program runs on; the failure is in the log.
    if (FAILED(DIApplication::Initialize(shell::state().main_window)))
        return false;
    input::PadChoice choice;
    std::uint32_t enabled = 1;
    // A missing "PadEnable" counts as on.
    if (RegReadDword(L"main", L"PadEnable", &enabled))
        choice.enabled = enabled != 0;
    std::uint32_t state = 0;
    // The stored DWORD is reread as signed, so 0xFFFFFFFF becomes -1.
    if (RegReadDword(L"main", L"PadState", &state))
        choice.state = std::int32_t(state);
    std::uint8_t identity[16]{};
    std::uint32_t size = 0;
    if (RegReadSetting(L"main", L"PadIdentity", identity, sizeof identity, &size) && size <= sizeof identity) {
        choice.identity = identity;
        choice.identitySize = size;
    }
    g_pad_ready = input::StartInputDevices(choice);
    return g_pad_ready;
}

void StopGameInput()
{
    DIApplication::Release();
    g_pad_ready = false;
}

bool GamePadReady() { return g_pad_ready; }
