/*
 * Works out facts about the running program file, the language's monostep faces and single drives.
 * The folder, base name, version block and face set each sit in a function-local static, so their
 * first caller pays for the work and later callers share the result. DriveInfo is different: it
 * queries the system each time one is constructed.
 */
#include "foundation/platform/program_facts.h"

#include "foundation/platform/current_language.h"

#include <windows.h>
#include <shlwapi.h>

#include <memory>
#include <vector>

std::wstring BuildModulePath()
{
    std::vector<wchar_t> buffer(32768);
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A result equal to the buffer size means truncation, so the caller gets an empty string and
    // not a cut path.
    if (n == 0 || n >= buffer.size()) return {};
    return std::wstring(buffer.data(), n);
}

std::wstring ProgramFolderOf(const std::wstring& module_path)
{
    std::vector<wchar_t> buffer(module_path.begin(), module_path.end());
    buffer.resize(module_path.size() + 2, L'\0');  // room for the backslash and terminator
    PathRemoveFileSpecW(buffer.data());
    std::wstring folder(buffer.data());
    // A file in a drive's root keeps its backslash: C:\app.exe already gives "C:\", while
    // C:\Games\app.exe gives "C:\Games" and needs one added.
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    return folder;
}

std::wstring ProgramBaseNameOf(const std::wstring& module_path)
{
    const wchar_t* name = PathFindFileNameW(module_path.c_str());
    const wchar_t* extension = PathFindExtensionW(name);
    // With no extension the second pointer is the terminator, so the whole name is taken. Only the
    // last extension goes: "game.v2.exe" gives "game.v2".
    return std::wstring(name, extension);
}

const std::wstring& GetProgramFolder()
{
    static const std::wstring folder = ProgramFolderOf(BuildModulePath());
    return folder;
}

const std::wstring& GetProgramBaseName()
{
    static const std::wstring name = ProgramBaseNameOf(BuildModulePath());
    return name;
}

const tagVS_FIXEDFILEINFO* GetFileVersionFixedInfo()
{
    // A null result is kept as well, so a failed lookup is not repeated.
    static const std::unique_ptr<VS_FIXEDFILEINFO> info = []() -> std::unique_ptr<VS_FIXEDFILEINFO> {
        std::wstring path = BuildModulePath();
        DWORD handle = 0;
        DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
        if (size == 0) return nullptr;
        std::vector<unsigned char> block(size);
        if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return nullptr;
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(block.data(), L"\\", &value, &length) || !value || length < 4) return nullptr;
        // The queried value points into block, which is freed on return, hence the copy. Zeroing
        // first leaves the tail defined when the stored value is shorter than the structure.
        auto copy = std::make_unique<VS_FIXEDFILEINFO>();
        ZeroMemory(copy.get(), sizeof(VS_FIXEDFILEINFO));
        CopyMemory(copy.get(), value, length < sizeof(VS_FIXEDFILEINFO) ? length : sizeof(VS_FIXEDFILEINFO));
        return copy;
    }();
    return info.get();
}

const std::unordered_set<std::wstring>& MonostepFaceSet()
{
    // Filled from the language current at the first call; a later change of language does not
    // alter it.
    static const std::unordered_set<std::wstring> faces = [] {
        std::unordered_set<std::wstring> set(8);
        set.max_load_factor(1.0f);
        for (const std::wstring& face : current_language()->monostep_faces) {
            if (!face.empty()) set.insert(face);
        }
        return set;
    }();
    return faces;
}

DriveInfo::DriveInfo(int drive_number)
{
    // An out-of-range number leaves every field at its default.
    if (drive_number < 0 || drive_number > 25) return;
    char root[4] = {static_cast<char>('A' + drive_number), ':', '\\', '\0'};
    type = GetDriveTypeA(root);
    if (type != DRIVE_FIXED && type != DRIVE_RAMDISK) return;
    ULARGE_INTEGER available{}, total{}, free{};
    // The space available to the calling user, which quotas can reduce, is fetched but not kept;
    // the stored figure is the free space of the whole volume.
    if (GetDiskFreeSpaceExA(root, &available, &total, &free)) {
        total_bytes = total.QuadPart;
        total_free_bytes = free.QuadPart;
    }
    char volume[1024] = {};
    char file_system[1024] = {};
    DWORD serial = 0, max_component = 0, flags = 0;
    if (GetVolumeInformationA(root, volume, sizeof volume, &serial, &max_component, &flags, file_system,
                              sizeof file_system)) {
        volume_name = volume;
        file_system_name = file_system;
    }
}
