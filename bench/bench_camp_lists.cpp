// The belongings list of 100 entries (unpaged) rebuilt, in the same run as its baseline: the
// same 102 rows (sort row, entries, back row) with the same labels and values added to a bare
// widget menu. The ratio is what the list framework costs on top of the grid menu: the sort
// decision, a row data object an entry with its composed name (battle texts, appends, refine
// value) and count, the captions, the row model and the cursor's hover (item card and status
// preview). Data from the demo's tables beside the benchmark's folder in the build.
#include <windows.h>

#include <benchmark/benchmark.h>

#include "bench/bench_demo_data.h"
#include "camp/core/camp_io.h"
#include "camp/core/facility.h"
#include "camp/core/system.h"
#include "camp/menus/belongings.h"
#include "camp/menus/itemlike.h"
#include "data/file_loading.h"
#include "data/game_data_chunk.h"
#include "data/game_state.h"
#include "ui/widget/menu.h"

namespace {

namespace camp = tovel::camp;

// A facility that opens nothing; the benchmark opens the list itself.
class quiet_facility_t : public camp::facilitator_t {
public:
    void start(camp::system_t&) override {}
};

// The demo's camp with 100 bag entries of every kind and the list open over them.
struct fixture_t {
    std::shared_ptr<camp::system_t> system;
    std::shared_ptr<camp::itemlike_menu_t> list;

    fixture_t()
    {
        tovel::data::set_data_folder(demo_data_folder());
        tovel::data::reset_game_data();
        camp::set_sort_setting_reader([] { return 2; });
        const std::int32_t player = 0x10000001;
        tovel::data::set_signed_value(tovel::data::active_player_id, player);
        const std::int32_t ids[] = {0x21000201, 0x21000301, 0x21000202, 0x21000401, 0x21000101,
                                    0x21000102, 0x21000103, 0x08000001, 0x080200FF};
        auto& bag = tovel::data::bag().edit();
        bag.limit = 200;
        bag.entries.clear();
        for (int i = 0; i < 100; ++i) {
            tovel::data::item_t e(tovel::tables::btUnit.find(ids[i % 9]), 2);
            if (e.is_equipment()) {
                e.level = i % 7 - 2;
                e.owner = i < 2 ? player : 0;
            } else {
                e.count = 1 + i % 5;
            }
            bag.entries.push_back(e);
        }
        camp::start_camp(std::make_shared<camp::camp_io_t>(), std::make_shared<quiet_facility_t>());
        system = camp::current_system();
        if (!system)
            return;
        auto plugin = std::make_unique<camp::belongings_menu_t::plugin_t>(*system, 34);
        plugin->paged = 0;
        list = camp::make_node<camp::itemlike_menu_t>(*system, nullptr, std::move(plugin),
                                                       camp::itemlike_menu_t::confirm_t{});
    }
};

fixture_t& fixture()
{
    static fixture_t made;
    return made;
}

void BM_BelongingsList100(benchmark::State& state)
{
    fixture_t& f = fixture();
    if (!f.list) {
        state.SkipWithError("no camp (needs the demo data)");
        return;
    }
    for (auto _ : state) {
        f.list->relayout();
        benchmark::DoNotOptimize(f.list->menu.get());
    }
    state.counters["rows"] = double(f.list->rows.size());
}
BENCHMARK(BM_BelongingsList100)->Unit(benchmark::kMicrosecond);

void BM_BelongingsList100_Baseline(benchmark::State& state)
{
    fixture_t& f = fixture();
    if (!f.list) {
        state.SkipWithError("no camp (needs the demo data)");
        return;
    }
    const camp::menu_node_t::rows_t rows = f.list->rows;
    for (auto _ : state) {
        auto menu = tovel::widget::menu::menu_t::create(0x7FFFFF81, 20, false, tovel::widget::vector2_t{422, 133}, 337.0f,
                                                        12, tovel::widget::align_t{-1, -1});
        menu->set_icon_image(make_shared_wstring(L"battle\\bt_icons16"));
        for (const auto& row : rows)
            menu->add_item(make_shared_wstring(row.label + L"  " + row.value_text), row.value,
                           row.enabled ? row.colour : 0xFF808080u);
        menu->grid().SetCursor(menu2::GridT{0, 1}, false);
        benchmark::DoNotOptimize(menu.get());
    }
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_BelongingsList100_Baseline)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
