// The camp's item order over a bag of 200 entries. The baseline sorts the same entries with
// std::stable_sort by a key computed once per entry from what the order reads (wearer, display
// order, kind, part, refine value, the stat sum of equipment through the data layer's stat
// function, the skill record's value of other items, stack size); for this bag that key gives the
// order's own sequence. The ratio is what the item order costs beyond that: it works out each
// entry's terms once (the stat sum and the skill value only when a comparison reaches them) and
// sorts them with its own stable sort, whose comparison still walks the order's rules, since the
// order is no strict weak order and cannot be one key: its insertion-sorted runs of up to 32
// entries and its merges compare more often than std::stable_sort does, and each comparison is a
// walk of rules, not one tuple.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <tuple>

#include "bench/bench_random.h"
#include "camp/core/item_order.h"
#include "data/info_records.h"
#include "data/passives.h"

namespace {

using tovel::data::item_t;
using tovel::info::unitinf_t;

struct bag_t {
    std::deque<unitinf_t> records;
    std::vector<item_t> entries;

    bag_t()
    {
        bench::twister_t random(7);
        for (int i = 0; i < 40; ++i) {
            unitinf_t r;
            std::memset(&r, 0, sizeof r);
            r.id = 0x0A000000 + i;
            r.kind = i % 4 == 0 ? 7 : i % 4 == 1 ? 8 : 10;
            r.base_id = i % 5;
            r.file_order = int(random() % 30);
            r.item_flags = 1;
            r.item.stack_limit = r.kind == 7 ? int(random() % 4) : 99;
            records.push_back(r);
        }
        for (int i = 0; i < 200; ++i) {
            const unitinf_t& r = records[random() % records.size()];
            item_t e;
            e.id = r.id;
            e.info = &r;
            if (r.kind == 7 || r.kind == 8) {
                e.flags = tovel::data::item_equipment;
                e.owner = random() % 6 == 0 ? 0x01000001 + int(random() % 2) : 0;
                e.level = int(random() % 5);
            } else {
                e.count = 1 + int(random() % 9);
            }
            entries.push_back(e);
        }
    }
};

const bag_t& bag()
{
    static bag_t made;
    return made;
}

void BM_ItemOrder200(benchmark::State& state)
{
    tovel::camp::item_order_context_t context;
    context.player_id = 0x01000001;
    for (auto _ : state) {
        std::vector<item_t> entries = bag().entries;
        tovel::camp::sort_items(entries, context);
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_ItemOrder200);

void BM_ItemOrder200_Baseline(benchmark::State& state)
{
    using key_t = std::tuple<std::uint32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, double, double, std::int32_t>;
    const double player_stats[4] = {0, 0, 0, 0};
    for (auto _ : state) {
        std::vector<item_t> entries = bag().entries;
        std::vector<std::pair<key_t, std::size_t>> keyed;
        keyed.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const item_t& e = entries[i];
            const std::uint32_t owner =
                e.is_equipment() && e.owner ? ((e.owner != 0x01000001 ? 0x01000000u : 0u) | (std::uint32_t(e.owner) & 0xFFFFFFu))
                                            : 0xFFFFFFFEu;
            double stats[4] = {0, 0, 0, 0};
            if (e.is_equipment() || e.info->kind == 6)
                tovel::data::add_item_stats(e, stats, player_stats, nullptr);
            double skill = 0;
            if (!e.is_equipment())
                if (const tovel::info::skillinf_t* r = tovel::tables::btSkill.find(e.id))
                    skill = r->effect_value2;
            keyed.push_back({key_t{owner, e.info->file_order, e.info->kind, e.info->kind == 7 ? e.info->item.stack_limit : 0,
                                   -e.level, stats[0] + stats[1] + stats[2] + stats[3], skill, -e.count},
                             i});
        }
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<item_t> sorted;
        sorted.reserve(entries.size());
        for (const auto& k : keyed)
            sorted.push_back(entries[k.second]);
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_ItemOrder200_Baseline);

} // namespace

BENCHMARK_MAIN();
