#include "data/file_loading.h"

#include <windows.h>

#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"

namespace tovel::data {
namespace {

std::wstring& data_folder()
{
    static std::wstring folder;
    return folder;
}

} // namespace

void* load_localized_file(const wchar_t* path, size_t& size)
{
    size = 0;
    if (!path || !*path)
        return nullptr;
    uint32_t length = 0;
    void* block = ::load_localized_file(path, &length);
    // An empty file counts as missing: no table or tuning data is ever empty on purpose.
    if (block && length == 0) {
        LocalFree(block);
        return nullptr;
    }
    size = block ? length : 0;
    return block;
}

void free_loaded_file(void* block)
{
    if (block)
        LocalFree(block);
}

std::wstring data_table_path(const wchar_t* name)
{
    if (!data_folder().empty())
        return data_folder() + L"\\" + name + L".dat";
    const wchar_t* path = CreateFileName(ReadFolderTable, kReadData, name);
    return path ? std::wstring(path) : std::wstring();
}

void set_data_folder(const std::wstring& folder)
{
    data_folder() = folder;
}

void reset_data_folder()
{
    data_folder().clear();
}

} // namespace tovel::data
