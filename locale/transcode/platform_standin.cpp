// STAND-IN: small copies of platform services (exception mapping, system-folder DLL loading) that
// the code-page layer needs before foundation/platform provides them.
// Replace the calls with the real ones and delete this file when those land.
#include <windows.h>

#include <shlwapi.h>

#include <exception>
#include <new>
#include <stdexcept>
#include <system_error>
#include <typeinfo>
#include <vector>

#include "locale/transcode/transcode_local.h"

namespace transcode_local {

HRESULT CurrentExceptionToHResult()
{
    try {
        throw;
    } catch (const std::system_error& e) {
        if (e.code().category() == std::system_category())
            return e.code().value() <= 0 ? HRESULT(e.code().value())
                                         : HRESULT_FROM_WIN32(DWORD(e.code().value()));
        return E_FAIL;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::bad_cast&) {
        return HRESULT(0x8007065D);
    } catch (const std::invalid_argument&) {
        return E_INVALIDARG;
    } catch (const std::length_error&) {
        return HRESULT(0x8007007A);
    } catch (const std::out_of_range&) {
        return HRESULT(0x8000000B);
    } catch (...) {
        return E_FAIL;
    }
}

HMODULE LoadSystemLibrary(const wchar_t* name)
{
    if (!name || !*name) {
        SetLastError(ERROR_BAD_ARGUMENTS);
        return nullptr;
    }
    std::vector<wchar_t> folder(32768);
    UINT n = GetSystemDirectoryW(folder.data(), UINT(folder.size()));
    if (n == 0 || n >= folder.size()) return nullptr;
    std::vector<wchar_t> path(32768);
    if (!PathCombineW(path.data(), folder.data(), name)) return nullptr;
    return LoadLibraryW(path.data());
}

} // namespace transcode_local
