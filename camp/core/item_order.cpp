// The camp's item order, organize and the tool locator.
#include "camp/core/item_order.h"

#include <cmath>
#include <cstring>

#include "data/game_state.h"
#include "data/info_records.h"
#include "data/passives.h"

namespace tovel::camp {

namespace {

std::int32_t g_order_player = 0;

constexpr std::int32_t no_record = 0x7FFFFFFF;

std::int32_t kind_of(const data::item_t& e) { return e.info ? e.info->kind : no_record; }
std::int32_t order_of(const data::item_t& e) { return e.info ? e.info->file_order : no_record; }
std::uint32_t part_of(const data::item_t& e) { return e.info ? std::uint32_t(e.info->item.stack_limit) : 0u; }
std::int32_t group_of(const data::item_t& e) { return e.info ? e.info->base_id : 0; }

// The refine value with the mark counted as one more.
std::int32_t effective_plus(const data::item_t& e)
{
    return e.level + ((e.flags & data::item_mark) ? 1 : 0);
}

// The four stats an entry gives the player, summed, rounded half to even and truncated.
std::int64_t stat_sum(const data::item_t& e, const item_order_context_t& context)
{
    double stats[4] = {0, 0, 0, 0};
    data::add_item_stats(e, stats, context.stats, nullptr);
    const double sum = std::nearbyint(stats[0] + stats[1] + stats[2] + stats[3]);
    if (!(sum == sum))
        return 0;
    if (sum >= 9.2e18)
        return INT64_MAX;
    if (sum <= -9.2e18)
        return INT64_MIN;
    return std::int64_t(sum);
}

float block_float(const info::skillinf_t& r, std::size_t record_offset)
{
    float v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&r) + record_offset, sizeof v);
    return v;
}
std::int32_t record_word(const info::skillinf_t& r, std::size_t word)
{
    std::int32_t v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&r) + word * 4, sizeof v);
    return v;
}

// The effect block starts at record byte 32: its flag byte first, its selector in word 2, floats
// at its bytes 20, 24 and 28.
constexpr std::size_t block = 32;

double type2_value(const info::skillinf_t& r, const double (&stat)[4])
{
    const std::uint8_t flags = reinterpret_cast<const unsigned char*>(&r)[block];
    const double base = block_float(r, block + 24);
    double v;
    if (flags & 0x10)
        v = base;
    else if (flags & 0x04)
        v = base + stat[0];
    else if (flags & 0x08)
        v = stat[0] * 0.5 + base;
    else if (flags & 0x02)
        v = base + stat[3];
    else
        v = base + stat[1];
    const double multiplier = block_float(r, block + 20);
    return std::max(1.0, std::max(1.0, v) * multiplier);
}

double type3_value(const info::skillinf_t& r, const double (&stat)[4])
{
    const std::int32_t selector = record_word(r, block / 4 + 2);
    const double s = (selector >= 1 && selector <= 4) ? stat[selector - 1] : 0.0;
    return std::max(1.0, (s * block_float(r, block + 20) + block_float(r, block + 24)) * block_float(r, block + 28));
}

// -1 when only a has the property (a goes last means +1): the property's holder comes last.
int last_if(bool a, bool b)
{
    if (a == b)
        return 0;
    return a ? 1 : -1;
}

} // namespace

void set_order_player(std::int32_t player_id) { g_order_player = player_id; }
std::int32_t order_player() { return g_order_player; }

std::uint32_t owner_key(const data::item_t& e)
{
    if (e.is_equipment() && e.owner != 0) {
        const std::uint32_t other = e.owner != g_order_player ? 0x01000000u : 0u;
        return other | (std::uint32_t(e.owner) & 0xFFFFFFu);
    }
    return 0xFFFFFFFEu;
}

bool order_identified(const data::item_t& e)
{
    if (e.id == 0)
        return false;
    const std::uint32_t state = e.flags & data::item_appraisal_mask;
    if (state == 0)
        return e.info && (e.info->item_flags & 0x01);
    return state == 0x10 || state == 0x18;
}

int compare_stats(const data::item_t& a, const data::item_t& b, const item_order_context_t& context)
{
    if (!order_identified(a) || !order_identified(b))
        return 0;
    const bool pa = a.is_equipment(), pb = b.is_equipment();
    const std::int32_t ka = kind_of(a), kb = kind_of(b);
    if ((pa && pb) || (ka == 6 && kb == 6)) {
        const std::int64_t sa = stat_sum(a, context), sb = stat_sum(b, context);
        if (sa != sb)
            return sa > sb ? 1 : -1;
    } else if (!pa && !pb) {
        const info::skillinf_t* ra = tables::btSkill.find(a.id);
        const info::skillinf_t* rb = tables::btSkill.find(b.id);
        if (ra && rb) {
            const std::int32_t type = record_word(*ra, 7);
            if (type == record_word(*rb, 7)) {
                double va = 0, vb = 0;
                bool have = false;
                if (type == 2) {
                    va = type2_value(*ra, context.stats);
                    vb = type2_value(*rb, context.stats);
                    have = true;
                } else if (type == 3 && record_word(*ra, 9) == record_word(*rb, 9)) {
                    va = type3_value(*ra, context.stats);
                    vb = type3_value(*rb, context.stats);
                    have = true;
                }
                if (have && va != vb)
                    return va > vb ? 1 : -1;
            }
        }
    }
    if (int d = last_if(ka == 7, kb == 7))
        return d;
    if (int d = last_if(ka == 6, kb == 6))
        return d;
    return last_if(pa, pb);
}

bool item_less(const data::item_t& a, const data::item_t& b, const item_order_context_t& context)
{
    const std::uint32_t oa = owner_key(a), ob = owner_key(b);
    if (oa != ob)
        return oa < ob;
    const bool ia = order_identified(a), ib = order_identified(b);
    // Entries of different display groups sort by their order keys even when unidentified.
    if (!(ia && ib) && !(a.info && b.info && group_of(a) != group_of(b)))
        return ia && !ib;
    if (order_of(a) != order_of(b))
        return order_of(a) < order_of(b);
    const std::int32_t ka = kind_of(a), kb = kind_of(b);
    if (ka != kb)
        return ka < kb;
    if (ka == 7 && part_of(a) != part_of(b))
        return part_of(a) < part_of(b);
    if (!ia)
        return false;
    if (!ib)
        return true;
    if (a.is_equipment() && b.is_equipment()) {
        if (oa != ob)
            return oa < ob;
        const std::int32_t plus_a = effective_plus(a), plus_b = effective_plus(b);
        if (plus_a != plus_b)
            return plus_a > plus_b;
    }
    if (int c = compare_stats(a, b, context))
        return c < 0;
    if (!a.is_equipment() && !b.is_equipment())
        return a.count > b.count;
    return false;
}

void sort_items(std::vector<data::item_t>& entries, const item_order_context_t& context)
{
    set_order_player(context.player_id);
    stable_sort_range(entries.data(), entries.data() + entries.size(),
                      [&context](const data::item_t& a, const data::item_t& b) { return item_less(a, b, context); });
}

void organize_items(data::item_container_t& container, std::int32_t player_id, const double (&stats)[4])
{
    container.merge_stacks();
    item_order_context_t context;
    context.player_id = player_id;
    for (int i = 0; i < 4; ++i)
        context.stats[i] = stats[i];
    sort_items(container.entries, context);
}

std::pair<bool, std::int32_t> tool_ref_t::locate() const
{
    if (tool_item)
        return {true, -1};
    if (tool_id == 0)
        return {false, -1};
    const auto& entries = data::bag().get().entries;
    const std::int32_t n = std::int32_t(entries.size());
    const std::int32_t from = hint_index < 0 ? 0 : hint_index;
    for (std::int32_t i = from; i < n; ++i)
        if (entries[std::size_t(i)].id == tool_id)
            return {true, i};
    for (std::int32_t i = 0; i < n && i < from; ++i)
        if (entries[std::size_t(i)].id == tool_id)
            return {true, i};
    return {false, -1};
}

} // namespace tovel::camp
