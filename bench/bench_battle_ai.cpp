// The deciders of computer-controlled units: one round in which N enemies each decide once (the
// first pass without movement, then the second pass for those that did nothing) on an 80 x 50
// floor that the floor generator makes from a fixed state, against a bare baseline that reads each unit's rectangle and
// tests its eight neighbour cells for terrain and occupancy. Every round starts from the same
// battle with the same seeds, rebuilt outside the timed part (the baseline changes nothing and
// keeps one). BM_battle_round_growth times 30 and 60 units in one run and reports the growth of
// the round time (2.0 is linear). Data from the demo's tables beside the benchmark's folder in
// the build.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_demo_data.h"
#include "battle/act/order.h"
#include "battle/logic/controllers.h"
#include "battle/logic/decision_dispatch.h"
#include "battle/floor/floor.h"
#include "battle/floor/rogue_map.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/range_floor_stratum.h"
#include "battle/logic/room_shapes.h"
#include "battle/logic/rules_state.h"
#include "battle/system/battle_state.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "data/file_loading.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "foundation/platform/random.h"

namespace {

namespace logic = tovel::battle::logic;
namespace unit = tovel::battle::unit;
using tovel::stratum::grid_point_t;

// The floor generator's plan for an 80 x 50 floor: five by five tiles of 16 x 10 cells, twelve
// rooms of one or two tiles, drawn from a fixed state of the program's generator.
constexpr xorshift128_t floor_seed = {0x2A3D4E5Fu, 0x13579BDFu, 0x02468ACEu, 0x0F1E2D3Cu};
constexpr xorshift128_t battle_seed = {123456789u, 362436069u, 521288629u, 88675123u};

void fill_floor(ROGUE::CRogueMap& map)
{
    xorshift128_state = floor_seed;
    if (!map.SplitRect(12, 12, 5, 5, 1, 1, 2, 2) || !map.SetPass() || !map.SetTip(15, 9, 15, 9, 6, 5))
        throw std::runtime_error("the benchmark floor could not be generated");
}

// The generated floor, made once: every round reads it and none changes it.
struct round_floor_t {
    tovel::stratum::holder_t holder;
    std::unique_ptr<logic::stratum_floor_cells_t> cells;

    round_floor_t()
    {
        if (holder.build(nullptr, nullptr, fill_floor) && holder.floor())
            cells = std::make_unique<logic::stratum_floor_cells_t>(*holder.floor());
    }
    int32_t width() const { return cells ? cells->width() : 0; }
    int32_t height() const { return cells ? cells->height() : 0; }
};

struct round_world_t {
    round_floor_t floor;
    tovel::battle::system_t* battle = nullptr;
    std::shared_ptr<unit::player_unit_t> player;
    std::vector<std::shared_ptr<unit::unit_t>> units;
    bool ready = false;

    // The same battle every time: fixed seeds, the player in the first room, n enemies spread
    // over the other rooms (each room filled cell by cell in rows, a full room passing its
    // units on to the next).
    void build(int32_t n)
    {
        tovel::battle::end_battle();
        logic::reset_rules_state();
        for (int32_t i = 0; i < 12; ++i)
            tovel::data::set_signed_value(i, i == 3 ? 100 : i == 6 ? 65536 : 11 * i);
        xorshift128_state = battle_seed;
        ready = false;
        units.clear();
        const logic::floor_cells_t* cells = floor.cells.get();
        if (!cells || cells->room_count() < 2)
            return;
        tovel::stratum::set_floor_grid_size(uint32_t(floor.width()), uint32_t(floor.height()));
        battle = &tovel::battle::begin_battle(false, false);
        battle->floor_view.cells = cells;
        const tovel::info::unitinf_t* hero = tovel::tables::btUnit.find(0x10000001);
        const tovel::info::unitinf_t* foe = tovel::tables::btUnit.find(0x11000001);
        const tovel::info::unitinf_t* archer = tovel::tables::btUnit.find(0x11000030);
        if (!hero || !foe || !archer)
            return;
        auto init_at = [&](const tovel::info::unitinf_t* record, grid_point_t at, uint32_t type) {
            unit::unit_init_t init;
            init.owner = battle;
            init.serial = int32_t(tovel::battle::take_serial(battle->serial_counter));
            init.data = record;
            init.x = at.x;
            init.z = at.y;
            init.dir = 4;
            init.type = type;
            return init;
        };
        const int32_t rooms = cells->room_count();
        std::vector<int32_t> used(size_t(rooms), 0);
        // The next free cell of a room, from the first room on that has one.
        auto place_in = [&](int32_t room, grid_point_t& at) {
            for (int32_t tries = 0; tries < rooms; ++tries, room = room + 1 < rooms ? room + 1 : 1) {
                const tovel::stratum::grid_rect_t r = logic::room_rect_of(*cells, room, 0);
                const int32_t w = r.x1 - r.x0, h = r.y1 - r.y0;
                while (used[size_t(room)] < w * h) {
                    const int32_t k = used[size_t(room)]++;
                    at = {r.x0 + k % w, r.y0 + k / w};
                    if (cells->cell(at).passable)
                        return true;
                }
            }
            return false;
        };
        grid_point_t at{};
        if (!place_in(0, at))
            return;
        player = std::make_shared<unit::player_unit_t>(init_at(hero, at, 0x01));
        player->set_hp(player->max_hp());
        battle->add_unit(player);
        for (int32_t i = 0; i < n; ++i) {
            if (!place_in(1 + i % (rooms - 1), at))
                return;
            unit::enemy_init_t e;
            e.start_level = 2;
            auto u = std::make_shared<unit::enemy_unit_t>(init_at(i % 3 ? foe : archer, at, 0x0100), e);
            u->set_hp(u->max_hp());
            battle->add_unit(u);
            units.push_back(u);
        }
        ready = true;
    }
};

round_world_t& world()
{
    static round_world_t w = [] {
        tovel::data::set_data_folder(demo_data_folder());
        tovel::battle::install_battle_data_hooks();
        return round_world_t{};
    }();
    return w;
}

void one_round(round_world_t& w)
{
    tovel::battle::act::order_list_t orders;
    bool first = true;
    for (const auto& u : w.units) {
        std::shared_ptr<tovel::battle::act::action_t> context;
        int32_t r = logic::decide(orders, context, *u, 0, *w.player, 1, true, false, first);
        if (r == 0)
            r = logic::decide(orders, context, *u, 0, *w.player, 2, true, true, first);
        first = first && r == 0;
    }
    benchmark::DoNotOptimize(orders.size());
}

void BM_battle_round(benchmark::State& state)
{
    round_world_t& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        w.build(int32_t(state.range(0)));
        state.ResumeTiming();
        if (!w.ready) {
            state.SkipWithError("no battle (needs the demo data)");
            break;
        }
        one_round(w);
    }
    state.counters["units"] = double(state.range(0));
    state.counters["floor_cells"] = double(w.floor.width() * w.floor.height());
    state.counters["rooms"] = w.floor.cells ? double(w.floor.cells->room_count()) : 0.0;
}
BENCHMARK(BM_battle_round)->Arg(10)->Arg(20)->Arg(30)->Arg(60)->Unit(benchmark::kMicrosecond);

// Each unit's rectangle read and its eight neighbour cells tested for terrain and occupancy.
void BM_battle_round_Baseline(benchmark::State& state)
{
    round_world_t& w = world();
    const int32_t width = w.floor.width();
    std::vector<uint8_t> occupied(size_t(width * w.floor.height()));
    // The baseline changes nothing: one battle serves every iteration.
    w.build(int32_t(state.range(0)));
    if (!w.ready) {
        state.SkipWithError("no battle (needs the demo data)");
        return;
    }
    for (auto _ : state) {
        std::fill(occupied.begin(), occupied.end(), uint8_t(0));
        for (const auto& [serial, u] : w.battle->units)
            occupied[size_t(u->x + u->z * width)] = 1;
        int32_t free = 0;
        for (const auto& u : w.units) {
            const auto r = u->rect();
            for (int32_t d = 0; d < 8; ++d) {
                const grid_point_t s = logic::dir_step(d);
                const grid_point_t p{r.x0 + s.x, r.y0 + s.y};
                const logic::floor_cell_t c = w.floor.cells->cell(p);
                free += c.passable && c.kind != 1 && !occupied[size_t(p.x + p.y * width)];
            }
        }
        benchmark::DoNotOptimize(free);
    }
    state.counters["units"] = double(state.range(0));
}
BENCHMARK(BM_battle_round_Baseline)->Arg(10)->Arg(20)->Arg(30)->Arg(60)->Unit(benchmark::kMicrosecond);

// The round time for 60 units over the time for 30, both from the same run.
void BM_battle_round_growth(benchmark::State& state)
{
    round_world_t& w = world();
    double t30 = 0.0, t60 = 0.0;
    for (auto _ : state) {
        for (int32_t n : {30, 60}) {
            w.build(n);
            if (!w.ready) {
                state.SkipWithError("no battle (needs the demo data)");
                return;
            }
            const auto start = std::chrono::steady_clock::now();
            one_round(w);
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            (n == 30 ? t30 : t60) += s;
        }
    }
    state.counters["round30_us"] = benchmark::Counter(t30 * 1e6 / double(state.iterations()));
    state.counters["round60_us"] = benchmark::Counter(t60 * 1e6 / double(state.iterations()));
    state.counters["growth"] = t30 > 0.0 ? t60 / t30 : 0.0;
}
BENCHMARK(BM_battle_round_growth)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
