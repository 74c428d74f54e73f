// Script files through the program's file layer: the script folder, language variants, archives.
#include "script/host/host_services_local.h"

#include <windows.h>

#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"

namespace script_host {

namespace {
constexpr int kScriptFolderId = 6; // "script\<name>" with ".scb"
}

// The folder's own pattern ("script\%s") is the format; the script name only fills it.
std::wstring script_folder_path(const std::wstring& name)
{
    const wchar_t* path = CreateFileName(ReadFolderTable, kScriptFolderId, name.c_str());
    return path ? std::wstring(path) : std::wstring();
}

std::wstring resolve_localized(const std::wstring& path)
{
    LocalizedPath resolved = ResolveLocalizedName(path.c_str(), nullptr);
    return resolved.text ? std::wstring(resolved.text) : path;
}

bool read_whole_file(const std::wstring& path, std::vector<char>& bytes)
{
    bytes.clear();
    uint32_t size = 0;
    void* block = load_localized_file(path.c_str(), &size);
    if (!block) return false;
    const char* data = static_cast<const char*>(block);
    bytes.assign(data, data + size);
    LocalFree(block);
    return true;
}

} // namespace script_host
