// The 111 save slots: 0-99 the player's, 100-109 the autosave ring, 110 the interrupt save.
//
// Slot n is saved by window command 40400 + n and loaded by 40200 + n, and lives in file n + 1
// ("save\save%03d.dat" in the saves folder; quick slot 0 is save001.dat). Other file numbers:
// 112 the staging files of slot copy and swap, 311 the interrupt save once it was loaded, 980 a
// copy of the newest autosave that holds the memory variables (values shared by every save).
//
// The slot table mirrors the files (header, save time, valid flag); it is filled by the first
// scan and kept up to date by every write, copy, swap and delete. A file that is not a save scans
// as an empty slot and is never touched.
//
// Main thread only.
#pragma once

#include "menus/save/save_image.h"

#include <cstdint>
#include <string>

constexpr int kSaveSlotCount = 111;
constexpr int kNormalSlotCount = 100;
constexpr int kAutoSlotFirst = 100;
constexpr int kAutoSlotEnd = 110;
constexpr int kInterruptSlot = 110;
constexpr int kSaveIdBase = 40400;
constexpr int kLoadIdBase = 40200;
constexpr int kStagingFileNumber = 112;
constexpr int kLoadedInterruptFileNumber = 311;
constexpr int kMemoryVarFileNumber = 980;

struct SaveSlotInfo {
    SaveHeader header;
    uint64_t time = 0; // FILETIME, UTC
    bool valid = false;
    // A file stands in the slot but does not read as a save (cut short, altered): it cannot be
    // loaded, and it can be deleted or saved over. Its time is the file's.
    bool damaged = false;
};

// The slot of a save id or a load id; -1 for any other id.
int SaveIdToSlot(int save_id);
int LoadIdToSlot(int load_id);

// The path of a slot's file with an extension (".dat", ".bmp", ...); a number above 111 is a file
// number as it is (112: the staging files).
std::wstring SaveSlotFilePath(int slot, const wchar_t* extension);
// The path of a file number with ".dat".
std::wstring SaveFileNumberPath(int number);

const SaveSlotInfo& GetSaveSlotInfo(int slot);
SaveSlotInfo& SaveSlotEntry(int slot);

// A slot file's entry as a scan makes it (the file's last-write time); false (entry empty) when
// the file is missing or not a save.
bool ReadSlotFile(const std::wstring& path, SaveSlotInfo& entry);
// Refills the table from the files (only when not yet scanned, unless forced).
void RescanSaveSlots(bool force);
// Scans when needed and finds the newest autosave slot of the ring.
void ScanSaveSlots();
// The newest valid slot of [first, end) (the lowest of equal times); -1 when none is valid.
int NewestSaveSlot(int first, int end);
// The newest autosave slot as the ring knows it (-1 until the first scan).
int NewestAutoSaveSlot();

// Writes the image of the slot's kind to the slot: 0 written, 2 writing a normal slot failed,
// 4 unknown id, 5 an occupied normal slot without force. A failed autosave or interrupt write is
// logged and changes no table entry.
int SaveGameData(int save_id, bool force);
// Loads a slot into the running game: 0 loaded; 1 missing or not a save (nothing changed);
// 3 the script variables or the game data were not restored; 4 unknown id.
int LoadGameData(int load_id);

// The memory variables from file 980; false (live values kept) when it is missing or damaged.
bool LoadMemoryVars();
// Writes the live values of the memory variables (null: all of them) into file 980.
bool SaveMemoryVars(const char* name);
// At start-up: an interrupt save that was loaded but not replaced comes back once more, and the
// staging and temporary files a stopped copy left behind go. True.
bool RestoreInterruptSave();

// What the slots ask of the thumbnails and the scene (none installed: nothing is done).
struct SaveSlotHooks {
    // Writes a slot's thumbnail from the scene's last capture.
    void (*write_thumbnail)(int slot) = nullptr;
    // Queues a slot for a thumbnail of the next capture (autosaves).
    void (*queue_thumbnail)(int slot) = nullptr;
    // The scene is replaying to a load position.
    bool (*is_replaying)() = nullptr;
    // The sound of a finished load.
    void (*play_load_sound)() = nullptr;
};
void InstallSaveSlotHooks(const SaveSlotHooks& hooks);
// Gives the battle its saves: its snapshots into the autosave image, its interrupt save written
// to the interrupt slot, each at the label the battle resumes at; saving follows system flag 1.
void InstallBattleSaveHooks();

// Seams of the tests: the clock of the autosave ring's 1 s rule and the save time of a write.
void SetSaveClockForTests(double (*seconds)(), uint64_t (*file_time)());
// Empties the table and the ring's bookkeeping and forgets the hooks' seams (not the images).
void ResetSaveSlots();
