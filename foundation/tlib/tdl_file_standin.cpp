// STAND-IN until the file layer (foundation/files) lands: reads "data\<name>.dat" beside the
// program loose from disk. Replace the body with CreateFileName(ReadFolderTable, 4, ...) and
// LoadFileToMemory once they exist, and drop this file.
#include "foundation/tlib/tdl_file_local.h"

#include <windows.h>

#include <string>

void* tdl_load_data_file(const wchar_t* name, uint32_t* size)
{
    *size = 0;
    wchar_t module[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    std::wstring path(module, n);
    path.resize(path.find_last_of(L'\\') + 1);
    path += L"data\\";
    path += name ? name : L"";
    path += L".dat";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER length{};
    void* block = nullptr;
    if (GetFileSizeEx(file, &length) && length.QuadPart < 0x7FFFFFFF) {
        const DWORD bytes = static_cast<DWORD>(length.QuadPart);
        block = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, bytes + 4);
        DWORD read = 0;
        if (block && (!ReadFile(file, block, bytes, &read, nullptr) || read != bytes)) {
            LocalFree(block);
            block = nullptr;
        } else if (block) {
            *size = bytes;
        }
    }
    CloseHandle(file);
    return block;
}
