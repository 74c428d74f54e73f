// Private to the code-page layer: the MLANG entry table.
#pragma once
#include <windows.h>

#include <memory>

#include "foundation/transcode/trans_code.h"

namespace TRANS_CODE {

using ConvertINetMultiByteToUnicodeFn = HRESULT(WINAPI*)(DWORD*, DWORD, const char*, INT*, WCHAR*,
                                                         INT*);
using ConvertINetUnicodeToMultiByteFn = HRESULT(WINAPI*)(DWORD*, DWORD, const WCHAR*, INT*, char*,
                                                         INT*);
using ConvertINetStringFn = HRESULT(WINAPI*)(DWORD*, DWORD, DWORD, const char*, INT*, char*, INT*);

struct MLANG {
    ConvertINetMultiByteToUnicodeFn toUnicode = nullptr;
    ConvertINetUnicodeToMultiByteFn fromUnicode = nullptr;
    ConvertINetStringFn recode = nullptr;
    // Frees mlang.dll and clears the process-wide availability flag when the last holder goes.
    std::shared_ptr<void> module;
};

} // namespace TRANS_CODE
