// The deciders of computer-controlled units: one round in which N enemies each decide once (the
// first pass without movement, then the second pass for those that did nothing) on an 80 x 50
// floor of rooms and corridors, against a bare baseline that reads each unit's rectangle and
// tests its eight neighbour cells for terrain and occupancy. Every round starts from the same
// battle with the same seeds, rebuilt outside the timed part (the baseline changes nothing and
// keeps one). BM_battle_round_growth times 30 and 60 units in one run and reports the growth of
// the round time (2.0 is linear). Data from the demo's tables beside the benchmark's folder in
// the build.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_demo_data.h"
#include "battle/act/order.h"
#include "battle/logic/controllers.h"
#include "battle/logic/decision_dispatch.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rules_state.h"
#include "battle/system/battle_state.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "data/file_loading.h"
#include "data/game_state.h"
#include "data/info_records.h"

namespace {

namespace logic = tovel::battle::logic;
namespace unit = tovel::battle::unit;
using tovel::stratum::grid_point_t;

constexpr int32_t width = 80;
constexpr int32_t height = 50;

// Four by three rooms of 14 x 10 cells joined by corridors along their middles.
logic::grid_floor_t make_floor()
{
    logic::grid_floor_t f(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            f.set(x, y, {1, 0, false});
    f.exits.resize(12);
    for (int32_t ry = 0; ry < 3; ++ry)
        for (int32_t rx = 0; rx < 4; ++rx) {
            const int32_t room = ry * 4 + rx;
            const int32_t x0 = 2 + rx * 20, y0 = 3 + ry * 16;
            for (int32_t y = y0; y < y0 + 10; ++y)
                for (int32_t x = x0; x < x0 + 14; ++x)
                    f.set(x, y, {0, room + 1, true});
            // A corridor to the right and one downward.
            if (rx < 3) {
                for (int32_t x = x0 + 14; x < x0 + 20; ++x)
                    f.set(x, y0 + 5, {0, 0, true});
                f.exits[size_t(room)].push_back(x0 + 13 + (y0 + 5) * width);
                f.exits[size_t(room + 1)].push_back(x0 + 20 + (y0 + 5) * width);
            }
            if (ry < 2) {
                for (int32_t y = y0 + 10; y < y0 + 16; ++y)
                    f.set(x0 + 7, y, {0, 0, true});
                f.exits[size_t(room)].push_back(x0 + 7 + (y0 + 9) * width);
                f.exits[size_t(room + 4)].push_back(x0 + 7 + (y0 + 16) * width);
            }
        }
    return f;
}

struct round_world_t {
    logic::grid_floor_t floor = make_floor();
    tovel::battle::system_t* battle = nullptr;
    std::shared_ptr<unit::player_unit_t> player;
    std::vector<std::shared_ptr<unit::unit_t>> units;
    bool ready = false;

    // The same battle every time: fixed seeds, the player in the first room, n enemies spread
    // over the rooms.
    void build(int32_t n)
    {
        tovel::battle::end_battle();
        logic::reset_rules_state();
        for (int32_t i = 0; i < 12; ++i)
            tovel::data::set_signed_value(i, i == 3 ? 100 : i == 6 ? 65536 : 11 * i);
        tovel::stratum::set_floor_grid_size(uint32_t(width), uint32_t(height));
        battle = &tovel::battle::begin_battle(false, false);
        battle->floor_view.cells = &floor;
        units.clear();
        const tovel::info::unitinf_t* hero = tovel::tables::btUnit.find(0x10000001);
        const tovel::info::unitinf_t* foe = tovel::tables::btUnit.find(0x11000001);
        const tovel::info::unitinf_t* archer = tovel::tables::btUnit.find(0x11000030);
        ready = hero && foe && archer;
        if (!ready)
            return;
        auto init_at = [&](const tovel::info::unitinf_t* record, int32_t x, int32_t y, uint32_t type) {
            unit::unit_init_t init;
            init.owner = battle;
            init.serial = int32_t(tovel::battle::take_serial(battle->serial_counter));
            init.data = record;
            init.x = x;
            init.z = y;
            init.dir = 4;
            init.type = type;
            return init;
        };
        player = std::make_shared<unit::player_unit_t>(init_at(hero, 8, 8, 0x01));
        player->set_hp(player->max_hp());
        battle->add_unit(player);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t room = 1 + i % 11;
            const int32_t x = 2 + (room % 4) * 20 + 1 + (i / 11) % 12;
            const int32_t y = 3 + (room / 4) * 16 + 1 + (i / 11) / 12 * 2 + (i % 2) * 4;
            unit::enemy_init_t e;
            e.start_level = 2;
            auto u = std::make_shared<unit::enemy_unit_t>(init_at(i % 3 ? foe : archer, x, y, 0x0100), e);
            u->set_hp(u->max_hp());
            battle->add_unit(u);
            units.push_back(u);
        }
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
}
BENCHMARK(BM_battle_round)->Arg(10)->Arg(20)->Arg(30)->Arg(60)->Unit(benchmark::kMicrosecond);

// Each unit's rectangle read and its eight neighbour cells tested for terrain and occupancy.
void BM_battle_round_Baseline(benchmark::State& state)
{
    round_world_t& w = world();
    std::vector<uint8_t> occupied(size_t(width * height));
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
                const logic::floor_cell_t c = w.floor.cell(p);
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
