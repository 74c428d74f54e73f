// The save slots' cost: a scan of 111 filled slots (read, unpack, check every file) against its
// baseline, reading the same files plainly into fresh blocks. The difference is the unpacking and
// the checks of header, blocks and variables (about 1.6x under Wine: the inflate of each file and
// the walk over every variable name).
#include "foundation/files/folders.h"
#include "menus/save/save_slots.h"
#include "script/script_engine.h"

#include <benchmark/benchmark.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// 111 slots filled once with an image of a few hundred variables, as a played game has.
bool fill_slots()
{
    static const bool filled = [] {
        RegisterDataFolders(L"marovel_4_bench\\saves");
        for (int i = 0; i < 300; ++i)
            Script::SetVar("Var" + std::to_string(i), i * 7);
        if (SaveGame(L"Benchmark", "top", false, false, 0) != 0)
            return false;
        for (int slot = 0; slot < kSaveSlotCount; ++slot)
            if (SaveGameData(kSaveIdBase + slot, true) != 0 && slot < kNormalSlotCount)
                return false;
        return true;
    }();
    return filled;
}

void BM_ScanSaveSlots(benchmark::State& state)
{
    if (!fill_slots()) {
        state.SkipWithError("the slots could not be written");
        return;
    }
    for (auto _ : state) {
        RescanSaveSlots(true);
        benchmark::DoNotOptimize(GetSaveSlotInfo(kSaveSlotCount - 1).valid);
    }
}
BENCHMARK(BM_ScanSaveSlots)->Unit(benchmark::kMillisecond);

void BM_ScanSaveSlots_Baseline(benchmark::State& state)
{
    if (!fill_slots()) {
        state.SkipWithError("the slots could not be written");
        return;
    }
    std::vector<std::wstring> paths;
    for (int slot = 0; slot < kSaveSlotCount; ++slot)
        paths.push_back(SaveSlotFilePath(slot, L".dat"));
    for (auto _ : state) {
        for (const std::wstring& path : paths) {
            HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            if (file == INVALID_HANDLE_VALUE)
                continue;
            LARGE_INTEGER size{};
            GetFileSizeEx(file, &size);
            std::vector<uint8_t> bytes(size_t(size.QuadPart));
            DWORD got = 0;
            ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr);
            CloseHandle(file);
            benchmark::DoNotOptimize(bytes.data());
        }
    }
}
BENCHMARK(BM_ScanSaveSlots_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
