// Facts of the running program and the machine that many layers need: where the program file
// is, its version block, and the facts of a drive. Each is worked out once, on first request
// (thread-safe), and kept until the process ends.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

struct tagVS_FIXEDFILEINFO;

// The program file's full path.
std::wstring BuildModulePath();
// The program's folder, with a trailing backslash ("C:\Games\" for C:\Games\app.exe).
const std::wstring& GetProgramFolder();
// The program file's name without folder and extension; the product title when the version
// block names none. (Not GetModuleBaseName: psapi.h takes that name as a macro.)
const std::wstring& GetProgramBaseName();
// A copy of the program's fixed version block, or null when it has none.
const tagVS_FIXEDFILEINFO* GetFileVersionFixedInfo();

// The current language's monostep font faces as a set, built once on first use.
const std::unordered_set<std::wstring>& MonostepFaceSet();

// The pure parts, for any path.
std::wstring ProgramFolderOf(const std::wstring& module_path);
std::wstring ProgramBaseNameOf(const std::wstring& module_path);

// The facts of drive A + number (0-25). Sizes and names only for fixed and RAM drives.
struct DriveInfo {
    explicit DriveInfo(int drive_number);

    std::uint32_t type = 0;  // GetDriveType's answer (DRIVE_FIXED, DRIVE_CDROM, ...)
    std::uint64_t total_free_bytes = 0;
    std::uint64_t total_bytes = 0;
    std::string volume_name;
    std::string file_system_name;
};
