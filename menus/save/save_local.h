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
// Reads a whole file (at most 2 GiB); false when it cannot be opened or read.
bool read_file(const std::wstring& path, std::vector<uint8_t>& bytes);
// Copies a file whole under a temporary name, then renames it over the target.
bool copy_file_whole(const std::wstring& target, const std::wstring& source);
// Creates the folder of a path when it is missing.
void ensure_save_folder(const std::wstring& path);

} // namespace save_local
