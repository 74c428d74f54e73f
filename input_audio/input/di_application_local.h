// What the input device object's own files share: the XInput entry points as installed, the
// acquire loop and the table reset.
#pragma once

#include "input_audio/input/input_state.h"

struct _XINPUT_STATE;
struct _XINPUT_CAPABILITIES;

namespace input {

// ERROR_DEVICE_NOT_CONNECTED when no XInput library is present.
unsigned long XInputState(unsigned long slot, _XINPUT_STATE* state);
unsigned long XInputCapabilities(unsigned long slot, _XINPUT_CAPABILITIES* caps);

// Acquire or Unacquire, repeated (a bounded number of times) while the device answers
// DIERR_INPUTLOST; failures other than DIERR_OTHERAPPHASPRIO are logged with tag.
long AcquirePad(IDirectInputDevice8W* device, bool acquire, const char* tag);

// Every table back to its start state: nothing pressed, hats centred, the poll count at 1.
void ResetTables(DIApplication& d);

} // namespace input
