// How the encoded-file loader reaches the file layer.
#pragma once
#include <cstdint>

// The whole data file "data\<name>.dat" of read folder 4 as a LocalAlloc'd block (the caller
// frees it with LocalFree), or null when it is missing.
void* tdl_load_data_file(const wchar_t* name, uint32_t* size);
