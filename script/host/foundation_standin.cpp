// STAND-IN until the foundation's file names and whole-file reads are on main: the least
// behaviour of those services, done with plain Win32. Replace each body by the call named in its
// comment and delete this file.
#include "script/host/host_services_local.h"

#include <windows.h>

namespace script_host {

// CreateFileName(6, L"%s", name)
std::wstring script_folder_path(const std::wstring& name)
{
    wchar_t module[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring folder(module, n);
    size_t slash = folder.find_last_of(L"\\/");
    folder.resize(slash == std::wstring::npos ? 0 : slash + 1);
    std::wstring path = folder + L"script\\" + name;
    size_t base = path.find_last_of(L"\\/");
    if (path.find(L'.', base == std::wstring::npos ? 0 : base) == std::wstring::npos) path += L".scb";
    return path;
}

// ResolveLocalizedName(path)
std::wstring resolve_localized(const std::wstring& path) { return path; }

// load_localized_file(path, &size, 0)
bool read_whole_file(const std::wstring& path, std::vector<char>& bytes)
{
    bytes.clear();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart < 0x40000000;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        ok = bytes.empty() ||
             (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size());
    }
    CloseHandle(file);
    if (!ok) bytes.clear();
    return ok;
}

} // namespace script_host
