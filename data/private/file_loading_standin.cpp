// STAND-IN until the file layer (folder ids, archives, language variants) is on main: reads loose
// files only, from "<program folder>\data\<name>.dat". Delete once CreateFileName and
// LoadFileToMemory are available and data/file_loading.cpp uses them.
#include <windows.h>

#include <string>

#include "data/file_loading.h"

namespace tovel::data {
namespace {

// A function-local static is built on first use, so other static initialisers may call this. An
// empty string means no override.
std::wstring& data_folder()
{
    static std::wstring folder;
    return folder;
}

} // namespace

void set_data_folder(const std::wstring& folder)
{
    data_folder() = folder;
}

void reset_data_folder()
{
    data_folder().clear();
}

void* load_localized_file(const wchar_t* path, size_t& size)
{
    // Zeroed first, so a null return goes with size 0.
    size = 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    LARGE_INTEGER length{};
    void* block = nullptr;
    // An empty file gives null, like a missing one. The upper bound keeps bytes + 2 within a
    // DWORD.
    if (GetFileSizeEx(file, &length) && length.QuadPart > 0 && length.QuadPart < 0x7FFFFFF0) {
        DWORD bytes = DWORD(length.QuadPart);
        // The two spare bytes end the data with a zero for both char and wchar_t readers; size
        // leaves them out.
        block = LocalAlloc(LMEM_FIXED, bytes + 2);
        DWORD read = 0;
        if (block && ReadFile(file, block, bytes, &read, nullptr) && read == bytes) {
            static_cast<char*>(block)[bytes] = 0;
            static_cast<char*>(block)[bytes + 1] = 0;
            size = bytes;
        } else if (block) {
            LocalFree(block);
            block = nullptr;
        }
    }
    CloseHandle(file);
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
    wchar_t module[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
    // A truncated path returns the full buffer size, so n == MAX_PATH is a failure too.
    if (n == 0 || n >= MAX_PATH)
        return {};
    std::wstring path(module, n);
    // Keeps the last separator: "C:\game\a.exe" becomes "C:\game\". With no separator, npos + 1 is
    // 0 and the path becomes relative.
    path.erase(path.find_last_of(L"\\/") + 1);
    return path + L"data\\" + name + L".dat";
}

} // namespace tovel::data
