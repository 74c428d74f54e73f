// Turning failures of the C++ and C run-times into HRESULTs, the one error currency of the file
// layer, the code-page layer and the language loading. HRESULTs are carried as long, the type
// HRESULT names on Windows, so that this header needs no windows.h.
#pragma once

#include <cstdint>
#include <exception>

// The HRESULT of an exception: call it inside a catch handler with no argument, or with a kept
// exception_ptr. Unknown exceptions give E_FAIL.
long ExceptionToHResult(std::exception_ptr exception = std::current_exception());
// The HRESULT of a C run-time errno value (the Windows run-time's numbering).
long ErrnoToHResult(int error);

// Byte size of a registry value's data when the size is not given: strings count their
// terminator, a multi-string list both terminating zeros. RegValueSize reads narrow strings,
// RegValueSizeW wide ones (what the W registry functions store). Unknown types give 0.
std::uint32_t RegValueSize(std::uint32_t type, const void* data);
std::uint32_t RegValueSizeW(std::uint32_t type, const void* data);
