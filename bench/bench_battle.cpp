// Floors and lower objects: building a generated floor against a plain floor of the same size
// (its baseline), and the cell index's rectangle query against a linear scan of the same 300
// objects (its baseline). Battle saves: the snapshot of a 30-unit battle with the game-data
// encoding around it, and the decoding with the restore of the battle without a view, each
// against copying the same number of bytes (with the demo data beside the benchmark).
//
// Where a restore's time goes (tools/bench.sh --callgrind, some 3.8 million instructions): about
// two fifths are the heap under Wine (some 1,900 blocks a restore: the decoded values' holders,
// arrays and object maps, the units' state, the floor's generation). Decoding makes no string
// block for a member lookup (a lookup hashes the text it is given), makes each repeated key once
// a decoding, sizes every array to its elements when it closes, and frees a container that holds
// no other container without a work list; an enemy's state is read in place. The game data's
// reset that a decode starts re-arms every data table, so each restore asks for seven table files
// and the tuning again: their bytes are kept from the first read while each file keeps its size
// and write time, so the restore no longer opens them (opening and closing them under Wine cost
// more wall time than all the rest). The floor is rebuilt from its seed: its room rectangles come
// from one walk over the cells and its corridor walks mark their cells in a flat table; the saved
// map record is read a tile and a cell at a time once its length is checked.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/floor/floor.h"
#include "battle/logic/controllers.h"
#include "battle/logic/range_floor.h"
#include "battle/system/battle_restore.h"
#include "battle/system/running_battle.h"
#include "battle/system/snapshot.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "data/file_loading.h"
#include "data/game_data_chunk.h"
#include "data/game_state.h"
#include "battle/unit/cell_index.h"
#include "battle/unit/lower.h"
#include "data/info_records.h"
#include "bench/bench_demo_data.h"

using namespace tovel::stratum;
using namespace tovel::battle::unit;

namespace {

// The tables the floors and battles read are the demo data's, as the game reads its own from the
// start: a table read before the folder is set would stay the one found without it (a floor
// generated from the default room table, which the restore then rebuilds from the demo's).
void use_demo_data()
{
    static const bool set = [] {
        tovel::data::set_data_folder(demo_data_folder());
        return true;
    }();
    (void)set;
}

void BM_GeneratedFloor(benchmark::State& state)
{
    use_demo_data();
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
    use_demo_data();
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

// The save of a battle of the player and 29 enemies on a generated floor the battle made itself.
struct saved_battle_t {
    std::vector<uint8_t> image;
    bool ok = false;

    saved_battle_t()
    {
        use_demo_data();
        tovel::battle::install_battle_data_hooks();
        tovel::battle::logic::set_controller_clock([] { return 0.0; });
        tovel::data::set_signed_value(6, 1);
        tovel::battle::system_t& b = tovel::battle::begin_battle(false, false);
        b.seed = {11, 22, 33, 44};
        if (!b.load_stratum_by_rank(0, 7, "bench", 1, false) || !b.floor_view.cells)
            return;
        const tovel::battle::logic::floor_cells_t& f = *b.floor_view.cells;
        int32_t made = 0;
        for (int32_t y = 0; y < f.height() && made < 30; ++y)
            for (int32_t x = 0; x < f.width() && made < 30; ++x) {
                if (!f.cell({x, y}).passable || (x + y) % 2)
                    continue;
                const tovel::info::unitinf_t* record = tovel::tables::btUnit.find(made == 0 ? 0x10000001 : 0x11000001);
                if (!record)
                    return;
                tovel::battle::unit::unit_init_t init;
                init.owner = &b;
                init.serial = int32_t(tovel::battle::take_serial(b.serial_counter));
                init.data = record;
                init.x = x;
                init.z = y;
                init.type = made == 0 ? 0x01 : 0x0100;
                std::shared_ptr<tovel::battle::unit::unit_t> u;
                if (made == 0)
                    u = std::make_shared<tovel::battle::unit::player_unit_t>(init);
                else
                    u = std::make_shared<tovel::battle::unit::enemy_unit_t>(init, tovel::battle::unit::enemy_init_t{});
                u->set_hp(u->max_hp());
                b.add_unit(u);
                ++made;
            }
        tovel::data::encode_game_data(image);
        ok = made == 30;
    }
};

saved_battle_t& saved_battle()
{
    static saved_battle_t s;
    return s;
}

void BM_BattleSave(benchmark::State& state)
{
    saved_battle_t& s = saved_battle();
    if (!s.ok || !tovel::battle::running_system()) {
        state.SkipWithError("no battle of 30 units (the demo data)");
        return;
    }
    for (auto _ : state) {
        std::vector<uint8_t> image;
        tovel::data::encode_game_data(image);
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.image.size()));
}
BENCHMARK(BM_BattleSave);

void BM_BattleSave_Baseline(benchmark::State& state)
{
    saved_battle_t& s = saved_battle();
    for (auto _ : state) {
        std::vector<uint8_t> copy(s.image.size());
        if (!copy.empty())
            std::memcpy(copy.data(), s.image.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.image.size()));
}
BENCHMARK(BM_BattleSave_Baseline);

void BM_BattleRestore(benchmark::State& state)
{
    saved_battle_t& s = saved_battle();
    if (!s.ok) {
        state.SkipWithError("no battle of 30 units (the demo data)");
        return;
    }
    tovel::battle::restore_steps_t steps;
    steps.make_battle = [] { return &tovel::battle::begin_battle(false, false); };
    steps.drop_battle = [] { tovel::battle::end_battle(); };
    for (auto _ : state) {
        const bool decoded = tovel::data::decode_game_data(s.image.data(), s.image.size());
        const std::string why = tovel::battle::restore_pending(steps);
        if (!decoded || !why.empty()) {
            state.SkipWithError(("the restore was refused: " + why).c_str());
            return;
        }
        benchmark::DoNotOptimize(tovel::battle::running_system());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.image.size()));
}
BENCHMARK(BM_BattleRestore);

// The restore's baseline is the save's: the same bytes copied.
void BM_BattleRestore_Baseline(benchmark::State& state)
{
    BM_BattleSave_Baseline(state);
}
BENCHMARK(BM_BattleRestore_Baseline);

} // namespace

BENCHMARK_MAIN();
