// The log file lives in write folder 0 (the user's Documents folder, then the maker and product
// folders that the program entry registers).
#include "foundation/log/log_local.h"

#include "foundation/files/folders.h"

bool build_log_file_path(wchar_t* buffer, std::size_t capacity, const wchar_t* name)
{
    return SUCCEEDED(CreateWriteFileName(buffer, capacity, WriteFolderTable, kWriteUser, name)) && buffer[0];
}
