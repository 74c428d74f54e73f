// The scene reset: the whole scenario side back to its starting state (no script, pictures,
// windows, menus or sounds; default flags), at start, before a load, before a restart and before
// the shutdown.
#include "app/process/scene.h"
#include "app/process/script_process_local.h"

#include "data/game_data_chunk.h"
#include "engine/process/process.h"
#include "graphics/effect_host.h"
#include "graphics/image_cache.h"
#include "graphics/mesh/skinning_pool.h"
#include "input_audio/music/music_stream.h"
#include "script_scene/backlog/backlog.h"
#include "script/engine_functions.h"
#include "script_scene/history/read_history.h"
#include "script_scene/message/button_bar.h"
#include "script_scene/message/message_window.h"
#include "script_scene/message/page_waits.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/message/reveal.h"
#include "script_scene/objects/scene_draw.h"
#include "script/scene_reset.h"
#include "script/script_engine.h"
#include "script/script_process.h"
#include "script_scene/system_flags.h"
#include "script_scene/voice/voices.h"
#include "ui/legacy/menu.h"

#include <vector>

void ResetSceneParts()
{
    D3D_FlushBackgroundLoads();
    ClearScriptRestartRequest();
    Script::Finalize();
    ReleasePixelLengthFonts();
    ResetMessageWindows(true);
    ResetLinks();
    ResetTouchAreas();
    ResetSaveSnapshot();
    ResetBacklog();
    message::ClearRevealRecords();
    TextDrawTimeSetting() = -1;
    GetTextDrawPoint() = TextDrawPoint{};
    TextColumnCount() = 28;
    GetEnterCursorFlags() = EnterCursorFlags{};
    // Every process ends, the newest first; a process that does not leave the list when released
    // is taken out so the walk ends. The top-level menus' process ends with its menus.
    for (size_t guard = process_list().size() + 1; CProcess* top = GetTopReleasableProcess(); --guard) {
        if (guard == 0) {
            ResetProcessList();
            break;
        }
        top->Release();
    }
    // The scenario's effects (fireflies and the like) end with the scene that made them.
    if (const EffectHostOps* effects = GetEffectHostOps(); effects && effects->release_all)
        effects->release_all();
    tovel::data::reset_game_data();
    ResetTouchAreas();
    ClearChoiceMenu();
    {
        const std::vector<CMenu*> menus = CMenu::List();
        for (CMenu* menu : menus)
            if (CMenu::Exists(menu))
                delete menu;
    }
    ResetChoices();
    SceneClearColour() = 0xFF000000;
    for (int id : {kLoadEnable, kSaveEnable, kRestartEnable})
        SystemFlag(id) = 1;
    for (int id : {kMsgSkipMode, kDisableSkip, kDisableCtrlSkip, kDisableSystemMenu, kDisableInput, kDisableLog,
                   kDisableRecord, kDisableSavePoint, kDisableSelSkip, kMsgAutoMode, kMsgSkipFlag, kSkipRender,
                   kCancelLoadSkip, kEnableRealtimeScene, kThumbnailMosaic})
        SystemFlag(id) = 0;
    ResetPageWaits();
    ResetButtonBarSlide();
    ResetScriptProcessState();
    DestroyBackVoices();
    GetPageWaits().script_wait = 0;
    ResetSceneTimers();
    SystemFlag(kSSUploadEnable) = 0;
    music::StopBgm();
    StopAllVoices();
    ReleaseLoopingSounds();
    InitScriptVars(true, true);
    // The game data was reset while no script ran: the scenario's own start values now.
    tovel::data::ask_script_new_game_values();
    ResetReadHistoryFlags();
    ClearFileImageCache();
    ResetReplay();
    ResetSceneCommands();
}
