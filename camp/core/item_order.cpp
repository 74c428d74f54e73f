// The camp's item order, organize and the tool locator.
#include "camp/core/item_order.h"

#include <cmath>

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

// x rounded to the nearest integer, halves to the even one: std::nearbyint under the rounding
// mode the game keeps, without the library's save and restore of the floating-point state.
double round_half_even(double x)
{
    if (!(std::fabs(x) < 4503599627370496.0)) // 2^52: already whole (or not a number)
        return x;
    const double below = std::floor(x);
    const double rest = x - below;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0))
        return below + 1.0;
    return below;
}

// The four stats an entry gives the player, summed, rounded half to even and truncated.
std::int64_t stat_sum(const data::item_t& e, const item_order_context_t& context)
{
    double stats[4] = {0, 0, 0, 0};
    data::add_item_stats(e, stats, context.stats, nullptr);
    const double sum = round_half_even(stats[0] + stats[1] + stats[2] + stats[3]);
    if (!(sum == sum))
        return 0;
    if (sum >= 9.2e18)
        return INT64_MAX;
    if (sum <= -9.2e18)
        return INT64_MIN;
    return std::int64_t(sum);
}

double type2_value(const info::skillinf_t& r, const double (&stat)[4])
{
    const std::uint8_t flags = r.base_flags();
    const double base = r.effect_value2;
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
    const double multiplier = r.effect_value;
    return std::max(1.0, std::max(1.0, v) * multiplier);
}

double type3_value(const info::skillinf_t& r, const double (&stat)[4])
{
    const std::int32_t selector = r.effect_param3;
    const double s = (selector >= 1 && selector <= 4) ? stat[selector - 1] : 0.0;
    return std::max(1.0, (s * double(r.effect_value) + double(r.effect_value2)) * double(r.effect_value3));
}

// -1 when only a has the property (a goes last means +1): the property's holder comes last.
int last_if(bool a, bool b)
{
    if (a == b)
        return 0;
    return a ? 1 : -1;
}

// What the order reads of one entry, worked out once. A sort compares each entry many times, and
// the stat sum (a walk over the passive records of each piece of equipment) and the skill lookup
// are dear: those are worked out only when a comparison first reaches them (most entries of a bag
// are placed by their wearer, display order, kind and refine value alone).
struct order_terms_t {
    // The order's first rules as two words, compared as numbers: the wearer key and the display
    // order, then the kind and, for kind 7, the part (the signed fields biased to compare
    // unsigned). Between two identified entries these rules are plain lexicographic, and the sort
    // asks them of every pair it compares.
    std::uint64_t head = 0, head2 = 0;
    bool identified = false;
    bool has_info = false;
    bool equipment = false;
    std::int32_t plus = 0;
    std::uint32_t owner = 0;
    std::int32_t group = 0, order = 0, kind = 0;
    std::uint32_t part = 0;
    std::int32_t count = 0;
    // The entry and the player the dear terms are worked out from, and whether they are yet.
    const data::item_t* entry = nullptr;
    const item_order_context_t* context = nullptr;
    mutable bool dear_done = false;
    // Identified equipment and kind 6: the stat sum.
    mutable std::int64_t stats = 0;
    // Identified other items: the skill record, its type and selector word, and its value for the
    // player (types 2 and 3).
    mutable bool has_skill = false;
    mutable std::int32_t skill_type = 0, skill_selector = 0;
    mutable double skill_value = 0;
};

// The stat sum and the skill terms of an identified entry, worked out on first use.
void fill_dear_terms(const order_terms_t& t)
{
    if (t.dear_done)
        return;
    t.dear_done = !t.identified;
    const data::item_t& e = *t.entry;
    const item_order_context_t& context = *t.context;
    if (t.equipment || t.kind == 6)
        t.stats = stat_sum(e, context);
    if (!t.equipment) {
        if (const info::skillinf_t* r = tables::btSkill.find(e.id)) {
            t.has_skill = true;
            t.skill_type = r->effect_kind;
            t.skill_selector = r->effect_param2;
            if (t.skill_type == 2)
                t.skill_value = type2_value(*r, context.stats);
            else if (t.skill_type == 3)
                t.skill_value = type3_value(*r, context.stats);
        }
    }
}

void fill_terms(order_terms_t& t, const data::item_t& e, const item_order_context_t& context)
{
    t.owner = owner_key(e);
    t.identified = order_identified(e);
    t.has_info = e.info != nullptr;
    t.equipment = e.is_equipment();
    t.group = group_of(e);
    t.order = order_of(e);
    t.kind = kind_of(e);
    t.part = part_of(e);
    t.plus = effective_plus(e);
    t.count = e.count;
    const auto biased = [](std::int32_t v) { return std::uint64_t(std::uint32_t(v) ^ 0x80000000u); };
    t.head = std::uint64_t(t.owner) << 32 | biased(t.order);
    t.head2 = biased(t.kind) << 32 | (t.kind == 7 ? t.part : 0u);
    t.entry = &e;
    t.context = &context;
    // Unidentified entries are never compared by stats or skills.
    t.dear_done = !t.identified;
}

order_terms_t terms_of(const data::item_t& e, const item_order_context_t& context)
{
    order_terms_t t;
    fill_terms(t, e, context);
    fill_dear_terms(t);
    return t;
}

int compare_terms_stats(const order_terms_t& a, const order_terms_t& b)
{
    if (!a.identified || !b.identified)
        return 0;
    const bool pa = a.equipment, pb = b.equipment;
    const std::int32_t ka = a.kind, kb = b.kind;
    const bool by_stats = (pa && pb) || (ka == 6 && kb == 6);
    if (by_stats || (!pa && !pb)) {
        fill_dear_terms(a);
        fill_dear_terms(b);
    }
    if (by_stats) {
        if (a.stats != b.stats)
            return a.stats > b.stats ? 1 : -1;
    } else if (!pa && !pb && a.has_skill && b.has_skill && a.skill_type == b.skill_type) {
        const bool have = a.skill_type == 2 || (a.skill_type == 3 && a.skill_selector == b.skill_selector);
        if (have && a.skill_value != b.skill_value)
            return a.skill_value > b.skill_value ? 1 : -1;
    }
    if (int d = last_if(ka == 7, kb == 7))
        return d;
    if (int d = last_if(ka == 6, kb == 6))
        return d;
    return last_if(pa, pb);
}

// The rules after the display order, kind and part, between two identified entries.
bool identified_tail_less(const order_terms_t& a, const order_terms_t& b)
{
    if (a.equipment && b.equipment && a.plus != b.plus)
        return a.plus > b.plus;
    if (int c = compare_terms_stats(a, b))
        return c < 0;
    if (!a.equipment && !b.equipment)
        return a.count > b.count;
    return false;
}

bool terms_less(const order_terms_t& a, const order_terms_t& b)
{
    const bool ia = a.identified, ib = b.identified;
    if (ia && ib) {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.head2 != b.head2)
            return a.head2 < b.head2;
        return identified_tail_less(a, b);
    }
    if (a.owner != b.owner)
        return a.owner < b.owner;
    // Entries of different display groups sort by their order keys even when unidentified.
    if (!(a.has_info && b.has_info && a.group != b.group))
        return ia && !ib;
    if (a.order != b.order)
        return a.order < b.order;
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.kind == 7 && a.part != b.part)
        return a.part < b.part;
    // One of the two is unidentified: it goes last.
    return ia;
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
        return e.info && e.info->identified_by_default();
    return state == 0x10 || state == 0x18;
}

int compare_stats(const data::item_t& a, const data::item_t& b, const item_order_context_t& context)
{
    return compare_terms_stats(terms_of(a, context), terms_of(b, context));
}

bool item_less(const data::item_t& a, const data::item_t& b, const item_order_context_t& context)
{
    return terms_less(terms_of(a, context), terms_of(b, context));
}

void sort_items(std::vector<data::item_t>& entries, const item_order_context_t& context)
{
    set_order_player(context.player_id);
    // Each entry's terms are written where they stay: a term record handed back by value and
    // copied in cost a tenth of the order.
    std::vector<order_terms_t> terms(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        fill_terms(terms[i], entries[i], context);
    // The terms are sorted by address and the entries follow them once at the end.
    std::vector<const order_terms_t*> order(terms.size());
    for (std::size_t i = 0; i < terms.size(); ++i)
        order[i] = &terms[i];
    stable_sort_range(order.data(), order.data() + order.size(),
                      [](const order_terms_t* a, const order_terms_t* b) { return terms_less(*a, *b); });
    std::vector<data::item_t> sorted;
    sorted.reserve(entries.size());
    for (const order_terms_t* t : order)
        sorted.push_back(entries[std::size_t(t - terms.data())]);
    entries.swap(sorted);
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
