// The save image of the scenario: what a save point writes (the script variables as an "SCR "
// chunk, the game data after it, the script name and label of the top frame, the caption) and the
// replay block of the scene (page counter and choice history) that a load hands back to it.
//
// The slot files and thumbnails are the save menus' business; until they exist the image is kept
// in memory only, so save points and the load replay work within one run.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SaveImageData {
    std::wstring caption;
    std::string script;   // the top frame's script name, UTF-8
    std::string label;
    std::vector<uint8_t> data;    // "SCR " chunk, then the game data
    std::vector<uint8_t> replay;  // the scene's replay block
    bool valid = false;
};

// The image of a kind (0 main, 1 interrupt).
SaveImageData& GetSaveImage(int kind);

// What the scene gives a save and takes back from a load.
struct SaveReplayHooks {
    // The replay block of the current scene position.
    std::vector<uint8_t> (*build_replay)() = nullptr;
    // Restores the page counter and the choice history of a loaded block; false when damaged.
    bool (*restore_replay)(const uint8_t* block, size_t size) = nullptr;
    // Replays the restored scene up to the saved page.
    bool (*replay_after_load)() = nullptr;
    // The next music request restarts the music even when the number plays.
    void (*force_music)() = nullptr;
};
void InstallSaveReplayHooks(const SaveReplayHooks& hooks);

// Builds the image (caption null: keep the header and the variables of the image as they are);
// label null or empty: the top frame's. 0, or 3 when the game data could not be encoded.
int SaveGame(const wchar_t* caption, const char* label, bool write, bool force, int kind);
// Loads the image of the slot's kind into the running game: 0 loaded, 1 no image, 3 variables or
// game data not restored, 4 unknown id.
int LoadGameData(int load_id);
// Keeps the captured thumbnail of a slot; 0.
int SaveThumbnail(int slot, const void* texture, bool mosaic, const std::wstring& caption);
// The memory variables from the copy of the latest autosave; false when there is none.
bool LoadMemoryVars();
