// Floors and lower objects: building a generated floor against a plain floor of the same size
// (its baseline), and the cell index's rectangle query against a linear scan of the same 300
// objects (its baseline).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "battle/floor/floor.h"
#include "battle/unit/cell_index.h"
#include "battle/unit/lower.h"
#include "data/info_records.h"

using namespace tovel::stratum;
using namespace tovel::battle::unit;

namespace {

void BM_GeneratedFloor(benchmark::State& state)
{
    uint32_t n = 1;
    for (auto _ : state) {
        xorshift128_t seed{n++, 2, 3, 4};
        implement_t floor(nullptr, nullptr, [&](ROGUE::CRogueMap& m) { CreateRogueMap(m, 5, &seed); });
        benchmark::DoNotOptimize(floor.cell_count());
    }
}
BENCHMARK(BM_GeneratedFloor);

// A plain floor with as many cells as a default generated one (about 64 x 64).
void BM_GeneratedFloor_Baseline(benchmark::State& state)
{
    for (auto _ : state) {
        implement_t floor(nullptr, nullptr, [](ROGUE::CRogueMap& m) { fill_plain_map(m, 60, 59); });
        benchmark::DoNotOptimize(floor.cell_count());
    }
}
BENCHMARK(BM_GeneratedFloor_Baseline);

struct objects_t {
    tovel::info::unitinf_t record{};
    std::vector<std::shared_ptr<ltrap_t>> traps;
    cell_index_t index;

    objects_t()
    {
        set_floor_grid_size(64, 64);
        uint32_t s = 12345;
        for (int i = 0; i < 300; ++i) {
            s = s * 1103515245u + 12345u;
            lower_init_t init;
            init.serial = 0x20000000 + i;
            init.data = &record;
            init.x = int32_t((s >> 8) % 64);
            init.z = int32_t((s >> 20) % 64);
            traps.push_back(std::make_shared<ltrap_t>(init));
            index.add(traps.back());
        }
        index.refresh();
    }
};

objects_t& objects()
{
    static objects_t o;
    return o;
}

const grid_rect_t query_rects[] = {{10, 10, 15, 15}, {30, 2, 33, 9}, {50, 40, 60, 48}, {0, 0, 3, 3}};

void BM_CellIndexRect(benchmark::State& state)
{
    objects_t& o = objects();
    size_t i = 0;
    for (auto _ : state) {
        auto found = o.index.objects_in_rect(query_rects[i++ % 4]);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_CellIndexRect);

void BM_CellIndexRect_Baseline(benchmark::State& state)
{
    objects_t& o = objects();
    size_t i = 0;
    for (auto _ : state) {
        const grid_rect_t& r = query_rects[i++ % 4];
        std::vector<std::shared_ptr<object_t>> found;
        for (const auto& t : o.traps)
            if (t->x >= r.x0 && t->x < r.x1 && t->z >= r.y0 && t->z < r.y1)
                found.push_back(t);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_CellIndexRect_Baseline);

} // namespace

BENCHMARK_MAIN();
