#include "script/scene_reset.h"

#include "data/game_data_chunk.h"

#include "script/script_engine.h"
#include "script/script_process.h"

namespace {
void (*g_reset)() = nullptr;
}

void SetSceneResetHandler(void (*reset)()) { g_reset = reset; }

void ResetScene()
{
    if (g_reset) {
        g_reset();
        return;
    }
    // Every piece of game data back to its new-game state (while the script state still exists,
    // so that the party's MP maximum comes from SpiritInit).
    tovel::data::reset_game_data();
    ClearScriptRestartRequest();
    Script::Finalize();
}
