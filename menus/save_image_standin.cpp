// STAND-IN until the save slots exist: the save image is built and kept in memory (one a kind),
// a load restores from it; no file or thumbnail is written.
#include "menus/save_image.h"

#include "data/game_data_chunk.h"
#include "foundation/log/debug_log.h"
#include "foundation/strings/string_cast.h"
#include "script/LuaScript.h"
#include "script/scene_reset.h"
#include "script/script_engine.h"
#include "script/script_frames.h"
#include "script/system_flags.h"

#include <windows.h>

#include <lua.hpp>

#include <cstring>

namespace {

// Builds a save image from the running script and restores the game from it, all in memory.
// SaveGame fills one of two static images, picked by GetSaveImage, and LoadGameData reads it back.
// The image's data holds the variable chunk first and the game data behind it, and the length
// stored in the chunk marks where one ends and the other begins. The scene adds its replay block
// through the installed hooks, which are null until InstallSaveReplayHooks runs, so each use
// checks them.
SaveImageData g_images[2];
SaveReplayHooks g_hooks;

// The shifts fix the byte order and let p be unaligned; the caller must have checked that four
// bytes are there.
uint32_t read_le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string to_utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    // The first call only measures. The length is passed explicitly, so no terminator is counted
    // or written.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace

// Any kind other than 1 selects the main image, so the index stays in range.
SaveImageData& GetSaveImage(int kind) { return g_images[kind == 1 ? 1 : 0]; }

void InstallSaveReplayHooks(const SaveReplayHooks& hooks) { g_hooks = hooks; }

int SaveGame(const wchar_t* caption, const char* label, bool write, bool force, int kind)
{
    SaveImageData& image = GetSaveImage(kind);
    if (caption) {
        // An empty caption, or one starting with '*', leaves the previous caption standing while
        // script, label and variables are still renewed.
        if (caption[0] && caption[0] != L'*') {
            image.caption = caption;
            if (image.caption.size() > 63)
                image.caption.resize(63);
        }
        std::wstring name;
        std::string top_label;
        GetScriptFrameName(0, name);
        GetScriptFrameLabel(0, top_label);
        image.script = to_utf8(name);
        if (image.script.size() > 31)
            image.script.resize(31);
        image.label = label && label[0] ? label : top_label;
        image.data = Script::BuildDataChunk(Script::Vars());
    } else if (image.data.size() >= 12) {
        // The snapshot of a battle keeps the variables of the image and renews the game data.
        image.data.resize(read_le32(image.data.data() + 8) <= image.data.size() ? read_le32(image.data.data() + 8)
                                                                                : image.data.size());
    } else {
        // Without the 12 header bytes there is no stored chunk length (bytes 8 to 11) to cut at,
        // so the chunk is built afresh from the current variables.
        image.data = Script::BuildDataChunk(Script::Vars());
    }
    // At this point data ends with the variable chunk. With a chunk length of 400, the load later
    // decodes the game data from offset 400 on.
    if (!tovel::data::encode_game_data(image.data))
        return 3;
    image.replay = g_hooks.build_replay ? g_hooks.build_replay() : std::vector<uint8_t>();
    image.valid = true;
    (void)write;
    (void)force;
    return 0;
}

int LoadGameData(int load_id)
{
    if (load_id < 0 || load_id >= 111)
        return 4;
    // Ids 0 to 109 share the main image and 110 takes the interrupt one. The load works on a copy,
    // so a save made by a script it starts cannot change the data being restored.
    SaveImageData image = GetSaveImage(load_id == 110 ? 1 : 0);
    // Tested before ResetScene, so a load without an image leaves the running scene alone.
    if (!image.valid)
        return 1;
    ResetScene();
    Script::Initialize();
    int result = 0;
    if (!image.data.empty()) {
        const uint32_t chunk = image.data.size() >= 12 ? read_le32(image.data.data() + 8) : 0;
        Script::VarMap vars;
        // The variables are read into a local map first and replace the live ones only when the
        // whole chunk was accepted.
        if (chunk > image.data.size() || !Script::SetData(vars, image.data.data(), chunk)) {
            debug_printf("%s:%s: error. LoadScriptData", "saveload", "LoadGameData");
            return 3;
        }
        Script::Vars() = std::move(vars);
        SetSystemFlag(kLoadEnable, 1);
        SetSystemFlag(kSaveEnable, 1);
        SetSystemFlag(kRestartEnable, 1);
        SystemFlag(kSSUploadEnable) = 0;
        if (g_hooks.force_music)
            g_hooks.force_music();
        // A failure here sets the result but does not stop the load: the script and the replay
        // below still run.
        if (!tovel::data::decode_game_data(image.data.data() + chunk, image.data.size() - chunk))
            result = 3;
    }
    ScriptContext* context = GetScriptContext();
    if (context && !image.script.empty()) {
        const std::wstring path = ScriptPath(utf8_to_wstring(image.script.c_str(), int(image.script.size())));
        if (ExecScript(*context, path, image.label.c_str()) && context->state) {
            // load_init is optional for a script, so it is looked up first and called only when it
            // is a function.
            lua_getglobal(context->state, "load_init");
            const bool defined = lua_isfunction(context->state, -1);
            lua_pop(context->state, 1);
            if (defined)
                CallScriptFunction(context->state, context->error_handler, "load_init", nullptr, 0, nullptr);
        }
    }
    // The replay needs the restored page counter and choice history, so it runs only after
    // restore_replay returned true.
    if (!image.replay.empty() && g_hooks.restore_replay &&
        g_hooks.restore_replay(image.replay.data(), image.replay.size()) && g_hooks.replay_after_load)
        g_hooks.replay_after_load();
    return result;
}

int SaveThumbnail(int, const void*, bool, const std::wstring&) { return 0; }

// No autosave copy is written yet.
bool LoadMemoryVars() { return false; }
