/*
 * Builds full paths for the libraries it loads, looks up a kernel32 entry at run time, and formats
 * byte counts. The loaders return null on failure. The signed and unsigned formatters both pass a
 * magnitude and a sign flag to one shared routine.
 */
#include "foundation/platform/modules.h"

#include "foundation/transcode/work_buffer.h"

#include <windows.h>
#include <shlwapi.h>

#include <cstdio>
#include <vector>

module_handle_t LoadLibraryFromSystem(const wchar_t* file_name)
{
    if (!file_name || !*file_name) {
        SetLastError(ERROR_BAD_ARGUMENTS);
        return nullptr;
    }
    std::vector<wchar_t> folder(32768);
    UINT n = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    // Zero means failure; a result as large as the buffer or larger means the path did not fit.
    if (n == 0 || n >= folder.size()) return nullptr;
    std::vector<wchar_t> path(32768 + MAX_PATH);
    if (!PathCombineW(path.data(), folder.data(), file_name)) return nullptr;
    return LoadLibraryW(path.data());
}

module_handle_t LoadIcuLibrary()
{
    std::vector<wchar_t> path(32768 + MAX_PATH);
    DWORD n = GetModuleFileNameW(nullptr, path.data(), 32768);
    // A truncated path is reported as the full buffer size, so it is refused here as well.
    if (n == 0 || n >= 32768) return nullptr;
    PathRemoveFileSpecW(path.data());
    std::vector<wchar_t> joined(path.size());
    if (!PathCombineW(joined.data(), path.data(), L"icuuc74.dll")) return nullptr;
    return LoadLibraryW(joined.data());
}

namespace {

struct Kernel32 {
    HMODULE handle = LoadLibraryFromSystem(L"kernel32.dll");
    ~Kernel32()
    {
        if (handle) FreeLibrary(handle);
    }
};

} // namespace

module_handle_t GetKernel32()
{
    // Loaded on the first call and released by the destructor when statics are torn down. A failed
    // load is kept too and not retried.
    static Kernel32 kernel32;
    return kernel32.handle;
}

int SetDllDirectorySafe(const char* path)
{
    HMODULE kernel32 = GetKernel32();
    if (!kernel32) return 0;
    using SetDllDirectoryAFn = BOOL(WINAPI*)(LPCSTR);
    // Looked up by name so that the program does not need the entry in order to start.
    auto entry = reinterpret_cast<SetDllDirectoryAFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel32, "SetDllDirectoryA")));
    return entry ? entry(path) : 0;
}

const char* FormatByteSize(bool negative, std::uint64_t count)
{
    static const char* const kUnits[] = {"byte", "KB", "MB", "GB", "TB", "PB", "EB"};
    constexpr int kUnitCount = sizeof kUnits / sizeof kUnits[0];
    static_assert(kUnitCount == 7);
    constexpr std::size_t kSize = 256;
    char* buffer = GetWorkBuffer(kSize).data;
    char* out = buffer;
    std::size_t room = kSize;
    if (negative) {
        *out++ = '-';
        --room;
    }
    int unit = 0;
    std::uint64_t remainder = 0;
    // The remainder keeps only the last division's rest, enough for two decimals. For 1572864 the
    // first pass leaves 1536 and rest 0, the second 1 and rest 512; 512 * 100 / 1024 is 50, giving
    // "1.50MB".
    while (count >= 1024 && unit + 1 < kUnitCount) {
        remainder = count & 1023;
        count >>= 10;
        ++unit;
    }
    if (unit < 2) {
        std::snprintf(out, room, "%llu%s", static_cast<unsigned long long>(count), kUnits[unit]);
    } else {
        std::snprintf(out, room, "%llu.%02llu%s", static_cast<unsigned long long>(count),
                      static_cast<unsigned long long>(remainder * 100 / 1024), kUnits[unit]);
    }
    return buffer;
}

const char* FormatByteSizeU(std::uint64_t count)
{
    return FormatByteSize(false, count);
}

const char* FormatByteSizeS(std::int64_t count)
{
    // Negating in unsigned arithmetic also covers the smallest value, whose magnitude has no
    // signed form: it prints as "-8.00EB".
    if (count < 0) return FormatByteSize(true, 0 - static_cast<std::uint64_t>(count));
    return FormatByteSize(false, static_cast<std::uint64_t>(count));
}
