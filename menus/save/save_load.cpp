// Loading a slot into the running game, the memory variables of file 980 and the start-up
// recovery of the save folder.
#include "menus/save/save_local.h"
#include "menus/save/save_slots.h"
#include "menus/save/thumbnails.h"

#include "data/game_data_chunk.h"
#include "foundation/files/safe_save.h"
#include "foundation/log/debug_log.h"
#include "foundation/strings/string_cast.h"
#include "script/LuaScript.h"
#include "script/scene_reset.h"
#include "script/script_engine.h"
#include "script/script_frames.h"
#include "script_scene/system_flags.h"

#include <windows.h>

#include <lua.hpp>

#include <cstring>
#include <map>
#include <set>

namespace {

// Stores the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01. The
// caller must own four writable bytes at p.
void write_le32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// The variables' chunk is the first directory entry and starts at offset 0, so its size is also
// the offset where the game data begins. An image without a directory gives 0.
uint32_t script_chunk_size(const SaveImage& image)
{
    return image.directory.empty() ? 0 : image.directory[0].second;
}

// A script need not define load_init, so the global is looked up first and the call is made only
// when it is a function. The pop keeps the Lua stack level on both ways out.
void run_load_init(ScriptContext& context)
{
    if (!context.state)
        return;
    lua_getglobal(context.state, "load_init");
    const bool defined = lua_isfunction(context.state, -1);
    lua_pop(context.state, 1);
    if (defined)
        CallScriptFunction(context.state, context.error_handler, "load_init", nullptr, 0, nullptr);
}

// DeleteFileW refuses a read-only file, so the attributes are reset first. Once the safe writer
// has been stopped nothing is deleted, and the change counter stays as it was.
void delete_file(const std::wstring& path)
{
    if (SafeSaveStopped())
        return;
    save_local::note_file_change();
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
}

// Deletes every file of the save folder whose name matches the pattern.
void delete_matching(const std::wstring& folder, const wchar_t* pattern)
{
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + pattern).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        // The pattern can match a folder too; only files are deleted.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            delete_file(folder + found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

} // namespace

// Gives 0 when loaded, 4 for an id outside the slots, 1 for a file that cannot be loaded and 3
// when the game data does not decode. With 4 and 1 the running game is untouched; 3 comes after
// the scene reset and the change of variables. A script that does not start or a replay that is
// refused is not an error here: the result is still 0.
int LoadGameData(int load_id)
{
    const int slot = LoadIdToSlot(load_id);
    if (slot < 0)
        return 4;
    const std::wstring path = SaveSlotFilePath(slot, L".dat");
    SaveImage image;
    std::string reason;
    // Everything is checked before anything changes: a file that is not a save, or whose
    // variables do not parse, leaves the running game as it was.
    Script::VarMap vars;
    bool ok = ReadSaveFile(path.c_str(), 0, image, &reason);
    if (ok && !image.built()) {
        ok = false;
        reason = "no save marker";
    }
    // The variables are parsed into a local map and moved into the engine only after the scene
    // reset, so a parse failure has nothing to undo.
    if (ok && !image.data.empty() && !Script::SetData(vars, image.data.data(), script_chunk_size(image))) {
        ok = false;
        reason = "script variables damaged";
    }
    if (!ok) {
        debug_printf("%s:%s: slot %d (file %d) is not a save: %s", "saveload", "LoadGameData", slot, slot + 1,
                     reason.c_str());
        return 1;
    }
    SaveImage& kept = GetSaveImage(slot == kInterruptSlot ? 1 : 0);
    kept = image;
    ResetScene();
    const SaveReplayHooks& replay = GetSaveReplayHooks();
    const SaveSlotHooks& hooks = save_local::hooks();
    // An image with an empty data block skips the variables, flags and game data, but its script
    // is still started below.
    if (!kept.data.empty()) {
        Script::Vars() = std::move(vars);
        if (hooks.play_load_sound)
            hooks.play_load_sound();
        SetSystemFlag(kLoadEnable, 1);
        SetSystemFlag(kSaveEnable, 1);
        SetSystemFlag(kRestartEnable, 1);
        SystemFlag(kSSUploadEnable) = 0;
        if (replay.force_music)
            replay.force_music();
        // The game data is whatever follows the variables: with a chunk of 300 bytes in a block of
        // 1000, the decoder gets 700 bytes from offset 300.
        const uint32_t size = script_chunk_size(kept);
        if (!tovel::data::decode_game_data(kept.data.data() + size, kept.data.size() - size)) {
            debug_printf("%s:%s: error. game data", "saveload", "LoadGameData");
            return 3;
        }
    }
    // Must come after the slot's variables are in place: the memory variables of file 980 then
    // replace the older values the slot was saved with. When that file cannot be read, the slot's
    // values stay.
    LoadMemoryVars();
    Script::Initialize();
    ScriptContext* context = GetScriptContext();
    std::string script = SaveHeaderScript(kept.header);
    std::wstring name = utf8_to_wstring(script.c_str(), int(script.size()));
    // A header without a script name falls back on the name of frame 0.
    if (name.empty())
        GetScriptFrameName(0, name);
    if (context && !name.empty()) {
        const std::string label = SaveHeaderLabel(kept.header);
        SetSavedScriptLabel(label);
        if (ExecScript(*context, ScriptPath(name), label.c_str()))
            run_load_init(*context);
        else
            debug_wprintf(L"saveload:LoadGameData: error. ExecScript \"%ls\" [%hs]", name.c_str(), label.c_str());
    }
    // The position is replayed only after the script has been started at its label, and only when
    // restore_replay accepted the block.
    if (!kept.replay.empty() && replay.restore_replay &&
        replay.restore_replay(kept.replay.data(), kept.replay.size()) && replay.replay_after_load)
        replay.replay_after_load();
    if (slot == kInterruptSlot) {
        // An interrupt save is loaded once; it comes back only after a restart of the program.
        const std::wstring moved = SaveFileNumberPath(kLoadedInterruptFileNumber);
        // The copy comes first and the original goes only when it succeeded, so a failure at
        // either step leaves at least one whole file.
        if (save_local::copy_file_whole(moved, path))
            delete_file(path);
        else
            debug_wprintf(L"saveload:LoadGameData: error. interrupt save not moved \"%ls\"", path.c_str());
        // Forced, because the table still lists the interrupt slot as valid although its file has
        // just been moved.
        RescanSaveSlots(true);
    }
    save_local::note_load(slot);
    return 0;
}

// Takes over only the names registered as memory variables; the file's other variables are
// ignored. Each false return comes before the first assignment, so a failure changes nothing.
bool LoadMemoryVars()
{
    SaveImage image;
    const std::wstring path = SaveFileNumberPath(kMemoryVarFileNumber);
    if (!ReadSaveFile(path.c_str(), 0, image) || image.data.empty())
        return false;
    Script::VarMap file_vars;
    if (!Script::SetData(file_vars, image.data.data(), script_chunk_size(image)))
        return false;
    for (const std::string& name : Script::MemoryVarNames()) {
        const auto found = file_vars.find(name);
        // A registered name the file does not hold is set to 0 rather than left at its current
        // value.
        Script::Vars()[name] = found == file_vars.end() ? 0 : found->second;
    }
    return true;
}

// Writes one live variable, or with a null name all registered ones, into the existing file 980.
// The chunk is patched as bytes, so the file's other variables, game data, header and replay block
// go back as they were read. The file must already be there: an autosave creates it.
bool SaveMemoryVars(const char* name)
{
    if (name && !*name)
        return false;
    const std::wstring path = SaveFileNumberPath(kMemoryVarFileNumber);
    SaveImage image;
    if (!ReadSaveFile(path.c_str(), 0, image) || image.data.empty())
        return false;
    const uint32_t chunk = script_chunk_size(image);
    Script::VarMap parsed;
    // The parsed map is not used further; parsing only proves the chunk well formed before its
    // bytes are walked below.
    if (!Script::SetData(parsed, image.data.data(), chunk))
        return false;
    std::map<std::string, uint64_t> wanted;
    auto live = [](const std::string& n) {
        const auto found = Script::Vars().find(n);
        return found == Script::Vars().end() ? uint64_t(0) : found->second;
    };
    if (name)
        wanted[name] = live(name);
    else
        for (const std::string& n : Script::MemoryVarNames())
            wanted[n] = live(n);
    if (wanted.empty())
        return false;
    std::vector<uint8_t> data(image.data.begin(), image.data.begin() + chunk);
    std::set<std::string> seen;
    // Entries start at byte 12, each a name, a zero byte and eight value bytes. For "abc" at 12
    // the length is 3, the value lies at 16 and the next entry at 24.
    for (size_t at = 12; at < chunk;) {
        const char* entry = reinterpret_cast<const char*>(data.data() + at);
        const size_t length = strnlen(entry, chunk - at);
        const std::string entry_name(entry, length);
        const size_t value_at = at + length + 1;
        const auto found = wanted.find(entry_name);
        if (found != wanted.end()) {
            // The new value has the same eight bytes, low byte first, so no later entry moves.
            for (int i = 0; i < 8; ++i)
                data[value_at + size_t(i)] = uint8_t(found->second >> (8 * i));
        }
        seen.insert(entry_name);
        at = value_at + 8;
    }
    // Names the walk did not meet are appended in the same layout, which lengthens the chunk.
    for (const auto& [n, value] : wanted) {
        if (seen.count(n))
            continue;
        data.insert(data.end(), n.begin(), n.end());
        data.push_back(0);
        for (int i = 0; i < 8; ++i)
            data.push_back(uint8_t(value >> (8 * i)));
    }
    // The chunk's own length field, at byte 8, must count the appended entries. It is set before
    // the game data is added, while the buffer still holds the chunk alone.
    write_le32(data.data() + 8, uint32_t(data.size()));
    const uint32_t new_chunk = uint32_t(data.size());
    data.insert(data.end(), image.data.begin() + chunk, image.data.end());
    image.data = std::move(data);
    // The game data has moved by as much as the chunk grew: a chunk going from 300 to 312 bytes
    // puts it at offset 312.
    image.directory = {{0u, new_chunk}, {new_chunk, uint32_t(image.data.size()) - new_chunk}};
    return WriteSaveImage(path.c_str(), image, true);
}

bool RestoreInterruptSave()
{
    const std::wstring interrupt = SaveSlotFilePath(kInterruptSlot, L".dat");
    const std::wstring moved = SaveFileNumberPath(kLoadedInterruptFileNumber);
    // Keeps the trailing backslash. A path without one gives an empty folder, and the clean-up is
    // then skipped instead of running in the current directory.
    std::wstring folder = interrupt.substr(0, interrupt.rfind(L'\\') + 1);
    // What a stopped copy, swap or write left behind: a copy or swap is rolled back from its
    // undo marker, then its staging files and the safe writer's temporary files go.
    RecoverSlotOperation();
    if (!folder.empty())
        delete_matching(folder, L"QUI*.tmp");
    // The moved save comes back only into an empty slot, so an interrupt save written since the
    // load is not overwritten.
    if (GetFileAttributesW(interrupt.c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetFileAttributesW(moved.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (save_local::copy_file_whole(interrupt, moved))
            delete_file(moved);
        DeleteThumbnail(kInterruptSlot);
        RescanSaveSlots(true);
    }
    return true;
}
