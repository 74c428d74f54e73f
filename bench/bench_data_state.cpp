// Costs of the game-data chunk of a save: an unchanged save (every part copied from its valid
// encoded form) and a load (blobs stored, nothing decoded), each beside a plain copy of the same
// chunk bytes, so the overhead over moving the bytes shows in one run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "data/dungeon_record.h"
#include "data/game_data_chunk.h"
#include "data/game_state.h"

namespace {

using namespace tovel::data;

// A party with a full bag, a storage, valets and persistent values, saved once.
std::vector<uint8_t> sample_chunk()
{
    reset_game_data();
    for (int32_t i = 0; i < 200; ++i)
        set_signed_value(i, i * 7 + 1);
    item_container_t& items = bag().edit();
    items.limit = 200;
    for (int32_t i = 0; i < 120; ++i) {
        item_t item;
        item.id = 0x21000100 + i;
        item.flags = i % 3 == 0 ? 0x11u : 0x10u;
        if (item.is_equipment()) {
            item.owner = i % 2 ? 10 : 0;
            item.level = i % 5;
            item.appends[0] = i % 9;
        } else {
            item.count = 1 + i % 9;
        }
        items.entries.push_back(item);
    }
    storage().edit().entries = items.entries;
    for (int32_t i = 0; i < 30; ++i) {
        valet_record_t& v = valets().edit()[0x10000000 + i];
        v.id = 0x10000000 + i;
        v.level = 1 + i;
        v.exp = i * 100;
    }
    party_condition().edit().satiety = 50;
    dungeon_record().edit().music_no = 3;
    std::vector<uint8_t> image;
    encode_game_data(image);
    return image;
}

void BM_UnchangedSave(benchmark::State& state)
{
    sample_chunk();
    std::vector<uint8_t> image;
    for (auto _ : state) {
        image.clear();
        encode_game_data(image);
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_UnchangedSave);

void BM_PlainCopyOfSaveBytes(benchmark::State& state)
{
    std::vector<uint8_t> chunk = sample_chunk();
    std::vector<uint8_t> image;
    for (auto _ : state) {
        image.clear();
        image.insert(image.end(), chunk.begin(), chunk.end());
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(chunk.size()));
}
BENCHMARK(BM_PlainCopyOfSaveBytes);

void BM_Load(benchmark::State& state)
{
    std::vector<uint8_t> chunk = sample_chunk();
    for (auto _ : state)
        benchmark::DoNotOptimize(decode_game_data(chunk.data(), chunk.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(chunk.size()));
}
BENCHMARK(BM_Load);

void BM_PlainCopyOfLoadBytes(benchmark::State& state)
{
    std::vector<uint8_t> chunk = sample_chunk();
    std::vector<uint8_t> copy(chunk.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), chunk.data(), chunk.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(chunk.size()));
}
BENCHMARK(BM_PlainCopyOfLoadBytes);

} // namespace

BENCHMARK_MAIN();
