/*
 * Sets the locale, seeds the random state and measures memory and screen in one start-up pass. The
 * measured values live in a function-local static that the small getters read, so whichever call
 * comes first takes the measurements and later changes are not seen. The two Compute functions
 * depend only on their arguments, so they can be checked with made-up memory sizes.
 */
#include "foundation/platform/startup_values.h"

#include "foundation/log/debug_log.h"
#include "foundation/platform/current_language.h"
#include "foundation/platform/random.h"

#include <windows.h>

#include <clocale>
#include <locale.h>
#include <locale>
#include <mbctype.h>

namespace {

struct MemoryTotals {
    std::uint64_t virtual_bytes;
    std::uint64_t physical_bytes;
};

MemoryTotals memory_totals()
{
    MEMORYSTATUSEX status{};
    // The call fails unless the structure's size is filled in first.
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) return {status.ullTotalVirtual, status.ullTotalPhys};
    MEMORYSTATUS old{};
    old.dwLength = sizeof old;
    GlobalMemoryStatus(&old);
    return {static_cast<std::uint32_t>(old.dwTotalVirtual), static_cast<std::uint32_t>(old.dwTotalPhys)};
}

struct StartupValues {
    std::int32_t budget;
    screen_size_t screen;
    std::int32_t large_memory;

    StartupValues()
    {
        MemoryTotals totals = memory_totals();
        budget = ComputeFileImageCacheBudget(totals.virtual_bytes, totals.physical_bytes);
        large_memory = ComputeLargeMemoryFlag(totals.physical_bytes);
        screen = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
};

const StartupValues& startup_values()
{
    static const StartupValues values;
    return values;
}

} // namespace

std::int32_t ComputeFileImageCacheBudget(std::uint64_t total_virtual, std::uint64_t total_physical)
{
    constexpr std::uint64_t kMiB = 1024 * 1024;
    // The larger cap needs at least 2.5 GiB of address space.
    std::uint64_t budget = total_virtual > 0x9FFFFFFFull ? 512 * kMiB : 256 * kMiB;
    // With 4 GiB of address space and 3 GiB of memory, the 512 MiB cap drops to 384 MiB.
    if (total_physical < 32 * 1024 * kMiB && total_physical / 8 < budget) budget = total_physical / 8;
    // The floor comes last so that it wins over the physical limit: 512 MiB of memory would give
    // 64 MiB but ends at 128.
    if (budget < 128 * kMiB) budget = 128 * kMiB;
    return static_cast<std::int32_t>(budget);
}

std::int32_t ComputeLargeMemoryFlag(std::uint64_t total_physical)
{
    return total_physical >= 0x40000000ull ? 1 : 0;
}

std::int32_t FileImageCacheBudget()
{
    return startup_values().budget;
}

screen_size_t ScreenSizeAtStart()
{
    return startup_values().screen;
}

std::int32_t LargeMemoryFlag()
{
    return startup_values().large_memory;
}

void InstallStartupLocale()
{
    std::shared_ptr<const CurrentLanguage> language = current_language();
    // Must come first: from here on, setlocale and _setmbcp affect this thread only.
    _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    SetThreadLocale(language->lcid);
    SetThreadUILanguage(language->langid);
    // Points into the language object, which the shared pointer above keeps alive to the end of
    // the function.
    const char* name = language->clocale_name.c_str();
    // libstdc++ here knows only the "C" locale and msvcrt has no UTF-8 locale: a name they
    // refuse leaves "C" in place, and the text conversions name their code pages explicitly.
    try {
        std::locale::global(std::locale(name));
    } catch (const std::exception& e) {
        debug_printf("std::locale(\"%s\"): %s; keeping \"C\"", name, e.what());
    } catch (...) {
        debug_printf("std::locale(\"%s\") failed; keeping \"C\"", name);
    }
    if (!std::setlocale(LC_ALL, name)) debug_printf("setlocale(LC_ALL, \"%s\") failed; keeping \"C\"", name);
    // Takes the multibyte code page from the locale in force, so it has to follow setlocale.
    _setmbcp(_MB_CP_LOCALE);
}

void RunStartupInitialisers()
{
    try {
        InstallStartupLocale();
        SeedProgramRandomState();
        // Called only to build the static now, not at some later first use.
        startup_values();
    } catch (...) {
        // Nothing may throw out of the globals' initialisation; every step above keeps a usable
        // default when it fails.
    }
}
