// STAND-IN until the write-folder table lands: builds write folder 0's "marovel_4.log" (the
// user's Documents folder, then QuillaneWorks\marovel_4_trial\) directly. Replace with
// CreateWriteFileName(buffer, capacity, WriteFolderTable, 0, name) and delete this file.
#include "foundation/log/log_local.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>

bool build_log_file_path(wchar_t* buffer, std::size_t capacity, const wchar_t* name)
{
    wchar_t documents[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents))) {
        return false;
    }
    int n = _snwprintf(buffer, capacity, L"%ls\\QuillaneWorks\\marovel_4_trial\\%ls", documents, name);
    if (n < 0 || static_cast<std::size_t>(n) >= capacity) {
        buffer[0] = L'\0';
        return false;
    }
    return true;
}
