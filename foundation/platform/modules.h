// Loading system libraries only from places the program chooses, kernel32 entries that older
// systems lack, the amount of physical memory, and byte counts as texts with binary units.
#pragma once

#include <cstdint>

struct HINSTANCE__;
using module_handle_t = HINSTANCE__*;

// Loads a DLL from the system folder only (never the search path). A null or empty name fails
// with ERROR_BAD_ARGUMENTS.
module_handle_t LoadLibraryFromSystem(const wchar_t* file_name);
// "icuuc74.dll" from the program's own folder.
module_handle_t LoadIcuLibrary();
// kernel32, loaded once from the system folder.
module_handle_t GetKernel32();
// SetDllDirectoryA when the system has it, else 0. An empty path takes the current folder out of
// the DLL search path.
int SetDllDirectorySafe(const char* path);

// "0byte", "1023byte", "1KB", "1.50MB", ... "15.99EB": no space, whole bytes and kilobytes,
// two truncated decimals from megabytes on. The text lives in a work buffer.
const char* FormatByteSize(bool negative, std::uint64_t count);
const char* FormatByteSizeU(std::uint64_t count);
const char* FormatByteSizeS(std::int64_t count);
