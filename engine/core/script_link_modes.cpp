// The reading modes as the game cores see them: the engine core's skip switch, and the queued
// script calls that start with the automatic and skip modes off.
#include "engine/core/script_link.h"

#include "script/message/reading_modes.h"
#include "script/system_flags.h"

namespace tovel::core::script_link {

bool skip_switch() { return SystemFlag(kMsgSkipFlag) != 0; }

void reading_modes_off()
{
    SystemFlag(kMsgAutoMode) = 0;
    if (SystemFlag(kMsgSkipMode))
        ToggleSkipMode();
}

} // namespace tovel::core::script_link
