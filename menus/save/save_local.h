// What the save files' units share among themselves.
#pragma once

#include "menus/save/save_slots.h"

#include <cstdint>
#include <string>
#include <vector>

namespace save_local {

// The clock of the autosave ring (a test's, or the program's).
double clock_seconds();
// Remembers the slot just loaded and when.
void note_load(int slot);
const SaveSlotHooks& hooks();
// Reads a whole file (at most 2 GiB) through one handle, with its last write time when asked;
// false when it cannot be opened or read.
bool read_file(const std::wstring& path, std::vector<uint8_t>& bytes, uint64_t* write_time = nullptr);
// Counts the game's own writes, copies and deletions in the save folder: a thumbnail texture kept
// from before one is read again, whatever the file's size and time say.
void note_file_change();
uint64_t file_changes();
// Copies a file whole under a temporary name, then renames it over the target.
bool copy_file_whole(const std::wstring& target, const std::wstring& source);
// Creates the folder of a path when it is missing.
void ensure_save_folder(const std::wstring& path);

} // namespace save_local
