// STAND-IN until the scene exists: resetting it only tears the script engine down and drops the
// restart request. Replace with the scene reset.
#include "script/scene_reset.h"

#include "data/game_data_chunk.h"

#include "script/script_engine.h"
#include "script/script_process.h"

void ResetScene()
{
    // Every piece of game data back to its new-game state (while the script state still exists,
    // so that the party's MP maximum comes from SpiritInit).
    tovel::data::reset_game_data();
    ClearScriptRestartRequest();
    Script::Finalize();
}
