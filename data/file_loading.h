// Whole-file reading for the game data: the data tables, the tuning tables and the battle texts
// load through here, so that every one of them finds the current language's variant of its file.
#pragma once

#include <cstddef>
#include <string>

namespace tovel::data {

// Reads the whole file (language variant resolved, loose or from an archive) into a LocalAlloc
// block with zero bytes after the data; the caller frees it with free_loaded_file. Null, and
// size 0, when the file is missing, unreadable or empty. The bytes of each file read are kept:
// a later read of a file that still has its place (loose or archived), size and write time
// copies them instead of opening the file again (a file written less than two seconds before its
// read is read again each time). The block is the caller's own either way. Any thread.
void* load_localized_file(const wchar_t* path, size_t& size);
// Frees a block of load_localized_file (LocalFree); null is allowed.
void free_loaded_file(void* block);
// Full path of a data table or data file of that name ("data\<name>.dat"); empty on failure.
// With a data folder set, "<folder>\<name>.dat" instead.
std::wstring data_table_path(const wchar_t* name);

// Tools and tests read the data tables and data files from a folder of their own instead of the
// game's data folder; reset_data_folder restores the game's.
void set_data_folder(const std::wstring& folder);
void reset_data_folder();

} // namespace tovel::data
