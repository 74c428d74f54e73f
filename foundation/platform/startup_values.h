// Values the program fixes once while its globals are initialised, before the program entry
// runs: the thread and run-time locale of the current language, the seed of the program-wide
// random state, the byte budget of the file-image cache, the screen size at start and the
// large-memory flag. Written before any other thread starts, read-only afterwards.
#pragma once

#include <cstdint>

// Runs every start-up initialiser below in order; the program's first global initialiser calls
// it. Nothing here throws.
void RunStartupInitialisers();

// Makes the current language's locale the thread's and the run-time's. A locale the run-time
// cannot install is logged and "C" stays; the code-page layer converts explicitly either way.
void InstallStartupLocale();

// max(128 MiB, min(256 MiB, or 512 MiB in a large address space, physical memory / 8)); the
// physical limit applies below 32 GiB.
std::int32_t ComputeFileImageCacheBudget(std::uint64_t total_virtual, std::uint64_t total_physical);
// 1 with at least 1 GiB of physical memory.
std::int32_t ComputeLargeMemoryFlag(std::uint64_t total_physical);

struct screen_size_t {
    std::int32_t width, height;
};

// Worked out on first use when RunStartupInitialisers has not run (tools and tests).
std::int32_t FileImageCacheBudget();
screen_size_t ScreenSizeAtStart();
std::int32_t LargeMemoryFlag();
