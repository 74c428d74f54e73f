// One whole turn of a battle with the player waiting, over 10, 20, 30 and 60 units on one wide
// room of the demo data's floor (the enemies wait too, so every turn does the same work): the
// turn flow's phases, the enemies' turn steps and the player's step upkeep. Its baseline ends the
// same units' turns directly, without the phases. The growth over the unit counts is fitted.
// Where the time went: over half of a turn's instructions were run-time type searches (which
// compare the classes' names as text on this platform) by which the phases asked each unit's
// class many times a turn; the rules now ask the unit's own class answer (unit_class.h), and a
// 60-unit turn runs 0.42 times the instructions it did. Of what was left, a tree node for each
// unit done with the turn (Wine's heap, some 700 instructions a block taken and given back) and
// the hostile ordering's insertion sort, which moved units with their keys and called out of its
// loop for every comparison, were about a sixth of a 60-unit turn; the turn now keeps those serials
// in one reserved array and the sort moves places and decides most pairs inside its loop (a
// 60-unit turn 550,000 instructions before, 466,000 after). Of the part that grew faster than the
// units, the sort's ties of equal distances walked the battle's whole map twice each (some 20,000
// instructions of a 60-unit turn, none at 30): one sort now gathers the live units once; and each
// comparison tested the side, the size and whether both units are there one by one, now one
// number held per unit does (458,000 a 60-unit turn before, 439,000 after; 224,000 and 222,000
// at 30). What is left over the baseline: the phases' walks over every unit, each unit's act step
// (its cell looked up, the player's cells taken again, which keeps its entries while no unit came
// or went), the enemies' announcements and the sort's comparisons, which grow with the square of
// the units (some 710 at 60 units, 170 at 30). Since then each enemy's step takes every unit's
// cell before its decision and looks for the units that moved after it: two walks over all units
// a step, which grow with the square of the units (1,139,911 instructions a 60-unit turn, 389,025
// at 30); the walks now ask the floor's size once and keep each entry's reference while the same
// unit stands in its place (809,176 and 312,531), and were still over a third of a 60-unit turn.
// A unit's cell coordinates now count their changes (battle/unit/cell_coord.h), and a step skips
// both walks while no unit came, went or moved: 424,493 and 208,774 (822,835 and 312,352 before,
// counted alike). Of what was left over the baseline, the turn's heap blocks (an announcement
// order an enemy, some 50,000 instructions of Wine's heap a 60-unit turn, the phases' lists), the
// hostile ordering's insertion sort (some 28,000 at 60, the part that grew with the square of the
// units) and the phases' walks asking every unit whether it acted and is still in the battle:
// the announcements come from the small-block pool, the phases' lists and the sort's keep their
// storage, the sort orders the units by their own numbers when no two of one side and size
// touch (the comparison itself only among ties of those numbers, which gives the insertion sort's
// order), and the walks go along the sorted set of the units that acted and trust the unit set
// while it has not changed: 341,798 and 180,230 (426,690 and 214,885 before). What is left: the
// enemy turn step's own passive and condition checks, which the baseline does not run, and the
// phases' walks over every unit. Those checks' calls then read an enemy's state record, a computer
// unit's controller and the shared passives in place once made, a passive query looks for one
// entry of its kind instead of counting them, the phases' walk hands the wait counter the
// controller it found, and a tie of equal distances stops measuring its second unit once another
// unit is as near to it: 298,065 and 158,831 (342,707 and 180,392 before); the baseline's turn
// ends make the same queries and went down with it (119,787 and 70,048, from 138,664 and 79,605).
// A side's rows then walk no unit when the battle holds none of the side (the turn counts its
// companions and enemies, again once its unit set changed), the phases' walk passes over a unit
// that acted before asking its side, and the ties gather the live units in one walk into storage
// the sort keeps: 286,843 and 143,651 (298,474 and 156,551 before). A block of Wine's heap costs
// some 340 to 470 instructions from one run to the next, which moves the 30-unit reading by some
// 9,000 (152,493 in one run); the program's own functions have some 2,000 fixed and grow 1.98x.
// A unit's passive query then read the unit's passive map in place instead of taking a reference
// to it (some 300 queries a 60-unit turn): the program's own functions 206,720 and 104,413
// (217,858 and 110,001 before), still a straight line through nothing. The block each unit's turn
// end takes (the baseline's too) costs Wine's heap some 880 instructions with its release, but
// only some 640 in some of the 30-unit runs: read with the dearer blocks, the growth is 1.88x.
// That block is gone: each unit's advance fills a record the turn end keeps on its stack (the
// baseline's turn ends too, as they run the same step): 217,820 and 115,997 (275,688 and 146,304
// before), the baselines 55,995 and 37,760 (113,873 and 66,930), and the 30-unit reading no
// longer moves with the heap's state (115,874 to 115,997 in three runs).
// Then the set of the units that acted, a sorted array into whose middle each enemy's serial went
// in hostile order (a move of the entries after it through Wine's memmove, some 90 instructions a
// unit with its search), keeps the battle's first 512 serials as bits; an enemy's two generators
// step once each turn inline instead of through the jump-ahead's matrix frame and a pointer; and a
// floor with no hazard cells looks for none under each unit: 205,856 and 110,863 (217,836 and
// 116,283 before), 3,166 a unit and some 15,900 fixed. The baseline now also applies each
// enemy's passive values and hazard and checks its fall, as every unit's turn must (72,982 and
// 46,866; the turn ends alone read 56,024 and 37,935): 2.82x at 60 units, 1.86x from 30 to 60.
// Then each turn took its positions anew, a weak reference made and dropped for every unit: the
// battle now keeps them from one turn to the next, and a turn that starts where the last one
// left every unit walks none of them (the walk's own count some 68 a unit less at 60 units):
// 199,840 and 107,412 (205,022 and 110,719 before), the baselines 74,651 and 45,992 (73,566 and
// 47,255 before, their code unchanged: the difference is Wine's): 2.68x at 60 units, 1.86x
// from 30 to 60; some 15,000 fixed and 3,081 a unit.
// Then the hostile sort sorted its places twice, by left edge to find touching units and by
// distance (27,431 instructions of a 60-unit turn with its keys): the left edges are counted for
// the touching test, and a list of one side and one size sorts as one number a place (18,947);
// the phases walked the units twice more after every enemy had acted, and now stop once the
// turn's set of the units that acted is the battle's whole unit set; the positions' currency
// check is made in place: 185,443 and 100,385 (199,842 and 107,415 before), 2.48x the baseline
// at 60 units, 1.85x from 30 to 60; some 15,300 fixed and 2,835 a unit.
// Then the sort's ties of equal distances gathered the battle's live units through its map at
// each sort's first tie and walked all of them for a tie's first unit (some 6,000 instructions of
// a 60-unit turn with the gather, none at 30): the battle keeps its units by column, made again
// once a unit came, went or moved, and a tie's search goes out from the unit's column and stops
// where the column alone is further than the nearest found (some 1,500 now): 180,352 and 101,019
// (185,443 and 100,385 before; the game's own code at 30 is unchanged and Wine's heap reads some
// 550 more in this build, the baseline's some 1,000 more: 47,022 and 74,451), 2.42x the baseline
// at 60 units, 1.79x (1.785x) from 30 to 60.
// Then a passive query of an enemy or a companion searched the unit's own map, its carried
// conditions and the shared set for the kind (some 360 queries a 60-unit turn): such a unit keeps
// the kinds of its map and of the shared set as bits, made with them and dropped with them, and
// only the carried conditions are searched (not at all for a kind outside their first and last
// key); a decision names the acting unit without a reference of its own: 170,425 and 95,232
// (181,270 and 101,019 before), the baselines 70,388 and 44,679 (74,451 and 47,022: their turn
// ends make one of the queries a unit), 2.42x at 60 units, 1.79x (1.790x) from 30 to 60; some
// 20,000 fixed and 2,506 a unit, so a cut of a unit's work barely moves the growth.
// Then the checks asked of every unit each turn ran through out-of-line frames made for their rare
// work: a passive query (five a unit: the haste check twice and the disguise check of the phases
// and the enemy's step, the turn end's own and its conditions' slowness check) answered from the
// kept kinds inside a frame made for the search, the positions' two currency checks a step inside
// frames made for their walks, the latest action's walk after every candidate that left no order,
// and the two generators' step of one through the jump-ahead: the query's quick answer is inline
// and its search apart, the checks keep their walks out of line, the latest action is looked for
// only where an order was left, and each generator steps once inline: 155,389 and 87,890 (170,434
// and 95,214 before), the baselines 65,370 and 42,178 (70,389 and 44,679: their turn ends ask the
// turn end's two), 2.38x at 60 units, 1.77x (1.768x) from 30 to 60; some 20,400 fixed and 2,250 a
// unit.
// Then a turn's time per unit (some 0.3 us a unit against some 2,250 instructions) went beyond its
// instructions: the phases' walks over the units (the hasty row, the side's turn start, the
// phase's candidates) stepped through the battle's unit set from tree node to node, each step's
// load waiting on the step before and its branches mispredicted at most steps, and the hostile
// sort locked each candidate's weak reference for the sort and released it after, two locked
// read-modify-writes a unit (callgrind's branch and cache simulation and the locked instructions
// it counts run, a 60-unit turn: 1,050 mispredicted branches, 772 locked instructions; the
// baseline 561 and 165). The phases now go along a list of the unit set in its order, taken at the
// turn's first walk and again once the set changed, and the sort reads the units as the phase
// listed them the moment before:
// 846 mispredicted branches (496 at 30, 607 before) and 683 locked instructions; 154,786 and
// 89,276 instructions (155,443 and 89,011 before, the program before run in turns with it), the
// baselines 65,370 and 42,178, 2.37x at 60 units, 1.73x from 30 to 60. On the wall, at a load of
// some 22 to 44 on 15 cores (medians of seven readings, the programs in turns): 2.52x at 60 units
// and 1.81x from 30 to 60 (2.62x and 1.94x before); 17.93 us a 60-unit turn (18.60 before), and
// no gain at 30 (9.84 us, 9.67 before).
// Then the phases' walks asked every unit its class (a virtual call) and its controller (a call
// that asked the class again) at every walk, and a pass's candidates were weak references made
// for the list, locked for the step and moved into the sorted order after the sort: the turn's
// unit list keeps each unit's class and its controller once made (a unit's class is its own for
// good, and so is a controller once made), the candidates are the list's entries sorted as
// places, each held for its step from the battle's own reference while the set has not changed
// (looked for by its serial once it has), and the sort of one lead takes its runs of equal
// distances as it reads its sorted places: 147,830 and 85,915 instructions (154,240 and 88,216
// before, the program before run in turns with it), the baselines 65,370 and 42,141, 2.26x at
// 60 units, 1.72x from 30 to 60. On the wall, at a load of some 9 to 21 on 15 cores (medians of
// seven readings, the programs in turns): 2.20x at 60 units (2.17x to 2.53x) and 1.73x from 30
// to 60 (2.52x and 1.79x before); 15.55 us a 60-unit turn (17.59 before) and 9.06 us at 30
// (9.76 before).
// Needs MAROVEL_BUILD_DIR (tools/bench.sh sets it) for the demo data.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "battle/act/order.h"
#include "battle/logic/npc_act.h"
#include "battle/logic/player_step.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/turn_end.h"
#include "battle/logic/turn_flow.h"
#include "battle/logic/turn_gates.h"
#include "battle/logic/turn_passives.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "data/file_loading.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/level.h"

namespace {

namespace logic = tovel::battle::logic;
namespace unit = tovel::battle::unit;

constexpr int32_t width = 64, height = 20;

// A battle of the player and n - 1 waiting enemies on one room; ended when it goes.
struct turn_battle_t {
    std::unique_ptr<logic::grid_floor_t> floor;
    tovel::battle::system_t* battle = nullptr;
    std::shared_ptr<unit::unit_t> player;

    explicit turn_battle_t(int32_t n)
    {
        const char* build = std::getenv("MAROVEL_BUILD_DIR");
        std::wstring folder = L"Z:";
        for (const char* p = build ? build : ""; *p; ++p)
            folder += *p == '/' ? L'\\' : wchar_t(static_cast<unsigned char>(*p));
        tovel::data::set_data_folder(folder + L"\\demo\\data");
        tovel::battle::install_battle_data_hooks();
        floor = std::make_unique<logic::grid_floor_t>(width, height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const bool wall = x == 0 || y == 0 || x == width - 1 || y == height - 1;
                floor->set(x, y, wall ? logic::floor_cell_t{1, 0, false} : logic::floor_cell_t{0, 1, true});
            }
        tovel::stratum::set_floor_grid_size(uint32_t(width), uint32_t(height));
        battle = &tovel::battle::begin_battle(false, false);
        battle->floor_view.cells = floor.get();
        // The party never hungers: every turn does the same work however many run.
        battle->cost_waivers |= tovel::battle::system_t::waive_satiety_cost;
        logic::npc_decider() = [](const logic::npc_decision_t&) { return -1; };
        for (int32_t i = 0; i < n; ++i) {
            const tovel::info::unitinf_t* record = tovel::tables::btUnit.find(i == 0 ? 0x10000001 : 0x11000001);
            if (!record)
                return;
            unit::unit_init_t init;
            init.owner = battle;
            init.serial = int32_t(tovel::battle::take_serial(battle->serial_counter));
            init.data = record;
            init.x = 2 + (i * 3) % (width - 6);
            init.z = 2 + ((i * 3) / (width - 6)) * 3;
            std::shared_ptr<unit::unit_t> u;
            if (i == 0) {
                // The player's level is the party's, set before the unit is made.
                tovel::data::set_capped_level(tovel::data::player_level_for_write(), 0x7FFF, 30, 1);
                init.type = 0x01;
                u = std::make_shared<unit::player_unit_t>(init);
                player = u;
            } else {
                init.type = 0x0100;
                unit::enemy_init_t enemy;
                enemy.start_level = 2;
                u = std::make_shared<unit::enemy_unit_t>(init, enemy);
            }
            u->set_hp(u->max_hp());
            battle->add_unit(u);
        }
    }
    ~turn_battle_t()
    {
        logic::npc_decider() = nullptr;
        tovel::battle::end_battle();
        logic::reset_rules_state();
        tovel::stratum::set_floor_grid_size(0, 0);
    }
};

void BM_WholeTurn(benchmark::State& state)
{
    turn_battle_t t(int32_t(state.range(0)));
    if (!t.player) {
        state.SkipWithError("no demo data (MAROVEL_BUILD_DIR)");
        return;
    }
    size_t made = 0;
    for (auto _ : state) {
        tovel::battle::act::order_list_t orders;
        logic::run_turn(orders, t.player, {}, false, false);
        tovel::battle::act::order_list_t step = logic::run_player_step(*t.battle);
        made = orders.size() + step.size();
        benchmark::DoNotOptimize(made);
    }
    state.counters["orders"] = double(made);
    state.counters["units"] = double(t.battle->units.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WholeTurn)->Arg(10)->Arg(20)->Arg(30)->Arg(60)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

// The units' turn ends and the player's step upkeep alone. Each enemy's turn end is followed by
// what every unit's own turn must apply, however a turn is laid out: its passive values and the
// hazard under it (regeneration, poison, the floor's damage), and whether that made it fall.
void BM_WholeTurn_Baseline(benchmark::State& state)
{
    turn_battle_t t(int32_t(state.range(0)));
    if (!t.player) {
        state.SkipWithError("no demo data (MAROVEL_BUILD_DIR)");
        return;
    }
    for (auto _ : state) {
        tovel::battle::act::order_list_t orders;
        for (const auto& [serial, u] : t.battle->units)
            if (u && u != t.player) {
                logic::finish_unit_turn(*u, orders, nullptr, false);
                logic::step_hp_record_t record = logic::new_step_hp_record();
                logic::apply_turn_passive_values(*u, orders, nullptr, record, 3, false);
                logic::present_defeat_after_conditions(orders, *u, record, nullptr);
            }
        tovel::battle::act::order_list_t step = logic::run_player_step(*t.battle);
        benchmark::DoNotOptimize(orders.size() + step.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WholeTurn_Baseline)
    ->Arg(10)
    ->Arg(20)
    ->Arg(30)
    ->Arg(60)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
