// Costs of the game data's hot paths: a keyed lookup in a loaded FLD table (called on every
// unit, skill and passive query of the battle rules) and the first load with its sort.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "data/file_loading.h"
#include "data/info_records.h"

namespace {

// A table of n skill records with shuffled ids in a scratch folder below the temporary folder.
std::wstring make_skill_table(int n)
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() / L"marovel_bench_data";
    std::filesystem::create_directories(folder);
    std::vector<uint8_t> image{'F', 'L', 'D', '0', 0, 0, 0, 0};
    uint32_t state = 2463534242u;
    for (int i = 0; i < n; ++i) {
        tovel::info::skillinf_t s{};
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        s.id = int32_t(0x22000000 + (state % (n * 4)));
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&s);
        image.insert(image.end(), p, p + sizeof s);
    }
    uint32_t size = uint32_t(image.size());
    std::memcpy(image.data() + 4, &size, 4);
    std::ofstream(folder / L"benchSkill.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    return folder.wstring();
}

void BM_FldFind(benchmark::State& state)
{
    const int n = int(state.range(0));
    tovel::data::set_data_folder(make_skill_table(n));
    tovel::tables::skill_table_t table(L"benchSkill");
    table.ensure_loaded();
    int32_t id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.find(0x22000000 + (id++ % (n * 4))));
    }
    tovel::data::reset_data_folder();
}
BENCHMARK(BM_FldFind)->Arg(1000)->Arg(20000);

void BM_FldLoadAndSort(benchmark::State& state)
{
    const int n = int(state.range(0));
    tovel::data::set_data_folder(make_skill_table(n));
    tovel::tables::skill_table_t table(L"benchSkill");
    for (auto _ : state) {
        table.reset();
        benchmark::DoNotOptimize(table.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    tovel::data::reset_data_folder();
}
BENCHMARK(BM_FldLoadAndSort)->Arg(20000);

void BM_FldFileRead(benchmark::State& state)
{
    std::wstring folder = make_skill_table(20000);
    std::wstring path = folder + L"\\benchSkill.dat";
    for (auto _ : state) {
        size_t size = 0;
        void* block = tovel::data::load_localized_file(path.c_str(), size);
        benchmark::DoNotOptimize(size);
        tovel::data::free_loaded_file(block);
    }
}
BENCHMARK(BM_FldFileRead);

} // namespace
BENCHMARK_MAIN();
