// STAND-IN until the scene exists: resetting it only tears the script engine down and drops the
// restart request. Replace with the scene reset.
#include "script/scene_reset.h"

#include "script/script_engine.h"
#include "script/script_process.h"

void ResetScene()
{
    ClearScriptRestartRequest();
    Script::Finalize();
}
