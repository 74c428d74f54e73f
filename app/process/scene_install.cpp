// The scene's start-up: the script engine's process operations, the scene reset, the script
// commands, and the variable set-up the start-up and the reset share.
#include "app/process/scene.h"
#include "app/process/script_process_local.h"

#include "app/scene_host_link.h"
#include "battle/system/btl_lua_ext.h"
#include "battle/system/fill_bindings.h"
#include "battle/system/floor_bindings.h"
#include "data/game_data_chunk.h"
#include "menus/save/save_image.h"
#include "menus/save/save_slots.h"
#include "menus/title/bind_title.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/message/message_line_hook.h"
#include "script/LuaScript.h"
#include "script/engine_functions.h"
#include "script_scene/message/button_bar.h"
#include "script_scene/message/message_window.h"
#include "script_scene/objects/script_objects.h"
#include "script_scene/scene_host/scene_host.h"
#include "script/scene_reset.h"
#include "script/script_flags.h"
#include "script/script_engine.h"
#include "script_scene/system_flags.h"

#include <lua.hpp>

#include <cstring>
#include <string>

// Connects the scene with the script engine, the save code and the backlog by handing them
// handlers and filled hook tables, and brings the script variables to their starting state.
// InstallScriptScene does the connecting and draws or runs nothing of the scene itself.
// InitScriptVars keeps a fixed order: old variables go first, the memory variables are loaded, the
// game data is reset if asked, and then the script's own "initialized" function runs on the
// result.
void InitScriptVars(bool new_game, bool keep_game_data)
{
    Script::Initialize();
    // Must come before LoadMemoryVars, or the values just loaded would be lost.
    Script::Vars().clear();
    LoadMemoryVars();
    ScriptContext* context = GetScriptContext();
    // Without a script state the Lua steps are left out, but the variables and the game data are
    // still reset.
    if (context && context->state)
        lua_gc(context->state, LUA_GCCOLLECT, 0);
    // Done before "initialized" is called, so that the script function finds the fresh data.
    // keep_game_data holds it back even for a new game.
    if (new_game && !keep_game_data)
        tovel::data::reset_game_data();
    if (context && context->state) {
        ScriptValues args;
        args.AddBoolean(new_game);
        CallScriptFunction(context->state, context->error_handler, "initialized", nullptr, 0, &args);
        // A second collection, for what the script function left behind.
        lua_gc(context->state, LUA_GCCOLLECT, 0);
    }
}

namespace {

// The save-information dump's view of the saves: the image the next autosave writes (its caption
// is the autosave text) and its header.
std::wstring autosave_caption() { return SaveHeaderCaption(GetSaveImage(0).header); }

bool autosave_header(SaveImageHeader& out)
{
    const SaveHeader& header = GetSaveImage(0).header;
    out.size = header.size;
    out.version = header.version;
    out.product_version = header.program_version;
    // The product field has a fixed size and may fill it without a closing zero, so the length is
    // bounded: "ABC" copies 3 characters, a full field copies all of its bytes.
    out.product_name.assign(header.product, strnlen(header.product, sizeof header.product));
    return true;
}

} // namespace

void InstallScriptScene()
{
    shell::InstallSceneHost();
    scene_host::connect_scene();
    InstallScriptProcess();
    SetSceneResetHandler(ResetSceneParts);
    SetMessageLineHook(AppendSnapshotCaption);
    AddScriptFunctionRegistrar(OpenSceneBindings);
    // The scenario builds its title screen and plays the staff roll.
    AddScriptFunctionRegistrar(OpenTitleBindings);
    SetLayerPageHandler(ApplyAnimePage);
    SetLinkHoverRefresh(RefreshLinkHover);
    SetBacklogLinkHooks(BacklogLinkHooks{EndLinkHover, RefreshHoverAfterBacklog});
    SetReReadingCommand(ToggleBacklogFromCommand);
    AddScriptFunctionRegistrar(tovel::battle::register_btl_lua_ext);
    AddScriptFunctionRegistrar(tovel::battle::open_floor_bindings);
    AddScriptFunctionRegistrar(tovel::battle::open_fill_bindings);
    // Each hook table here is filled before it is handed over; a new field has to be assigned
    // above the matching install call.
    SaveReplayHooks hooks;
    hooks.build_replay = BuildReplayBlock;
    hooks.restore_replay = RestoreReplayBlock;
    hooks.replay_after_load = ReplayAfterLoad;
    hooks.force_music = [] { ForceMusicFlag() = 1; };
    InstallSaveReplayHooks(hooks);
    SaveSlotHooks slots;
    slots.write_thumbnail = [](int slot) { SaveSnapshotThumbnail(slot); };
    slots.queue_thumbnail = [](int slot) { QueueSnapshotThumbnail(slot); };
    // The save information below uses the same function, so both judge a running replay alike.
    slots.is_replaying = IsReplaying;
    slots.play_load_sound = [] { PlaySystemSound(L"se001"); };
    InstallSaveSlotHooks(slots);
    InstallBattleSaveHooks();
    SaveInformationSource information;
    information.autosave_text = autosave_caption;
    information.header = autosave_header;
    information.replaying = IsReplaying;
    SetSaveInformationSource(information);
    EngineFunctionHooks functions;
    // Gives false while no choice menu is being built, so the caller has to be ready for a missing
    // width.
    functions.measure_with_choice_font = MeasureWithChoiceFont;
    functions.message_text_size = MessageBaseTextSize;
    functions.message_window_font = GetCurrentWindowFontStyle;
    InstallTextInputDialog(functions);
    InstallEngineFunctionHooks(functions);
}
