// What the tests of the battle on its core start from: no processes, the host's defaults, no
// cores, clear input tables and the battle's game-data hooks.
#pragma once

#include "battle/system/running_battle.h"
#include "engine/core/registry.h"
#include "engine/host/host.h"
#include "engine/process/process.h"
#include "input_audio/input/device_tables.h"

namespace play_test {

inline void reset_battle_world()
{
    ResetProcessList();
    tovel::host::reset();
    tovel::core::core_registry_reset();
    ::input::ResetInputState();
    tovel::battle::install_battle_data_hooks();
}

} // namespace play_test
