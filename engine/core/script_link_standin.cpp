// Stand-in until the reading modes exist: the script engine never fast-forwards, and there is no
// automatic or skip mode to switch off. With the reading modes: skip_switch answers the skip
// mode; reading_modes_off sets MsgAutoMode = 0 and calls ToggleSkipMode when MsgSkipMode is on.
#include "engine/core/script_link.h"

namespace tovel::core::script_link {

bool skip_switch() { return false; }

void reading_modes_off() {}

} // namespace tovel::core::script_link
