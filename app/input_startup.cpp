// STAND-IN until the input device layer is on main: the devices are then created here; until
// that, the key table is fed by the window messages the input state reads.
#include "app/input_startup.h"

#include "foundation/log/debug_log.h"

void StartInputDevices()
{
    log_wline(L"Mouse: Uninitialized.");
    log_wline(L"Keyboard: Uninitialized.");
}

void StopInputDevices() {}
