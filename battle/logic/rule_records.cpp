/*
 * Reads skill, unit and item records for the rules, tests a unit's state, does cell and number
 * arithmetic and fills plain records for callers. Missing data has a fixed answer: a unit without
 * a data record fails the flag tests, a battle without a floor gets an empty one, and an
 * unreadable packed value gives the caller's default. The two costs share one private helper and
 * so do the item categories, so a change there reaches all their callers. The only static object
 * is the constant empty floor.
 */
#include "battle/logic/rule_records.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <limits>

#include "battle/logic/range_floor.h"
#include "battle/logic/trig.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "data/info_records.h"
#include "data/item.h"
#include "foundation/tlib/value_reader.h"

namespace tovel::battle::logic {

namespace {

// A value of zero or more is the cost itself and ignores the amount; a negative one is a minimum
// for it. With 5 the cost is 5 for any amount; with -20 an amount of 30 costs 30 and an amount of
// 8 costs 20.
int32_t signed_cost(int8_t b, int32_t amount)
{
    return b >= 0 ? b : std::max(amount, -int32_t(b));
}

} // namespace

bool data_says(const unit::unit_t& unit, bool (info::unitinf_t::*flag)() const)
{
    return unit.data && (unit.data->*flag)();
}

int32_t skill_base_id(const info::skillinf_t& record)
{
    return record.linked_id;
}

int32_t skill_area_id(const info::skillinf_t& record)
{
    return record.second_id;
}

int32_t skill_effect_kind(const info::skillinf_t& record)
{
    return record.effect_kind;
}

// Bits 4 and 5 of the flags, so the result is 0 to 3: 0x2A gives 2.
int skill_relation_type(const info::skillinf_t& record)
{
    return (record.range_flags >> 4) & 3;
}

bool skill_aims_freely(const info::skillinf_t& record)
{
    return record.is_special() || record.aims_nowhere();
}

uint32_t effective_area_range_id(const info::skillinf_t& record)
{
    return effective_range_id(uint32_t(skill_area_id(record)));
}

// The three special ids are treated as the range of every cell; other ids pass through unchanged.
uint32_t effective_range_id(uint32_t id)
{
    if (id == range_random_cell || id == range_random_unit || id == range_object_centre)
        return range_every_cell;
    return id;
}

bool skill_has_area_range(const info::skillinf_t& record)
{
    return skill_area_id(record) != 0;
}

int32_t action_mp_cost(const info::skillinf_t& record, int32_t amount)
{
    return signed_cost(record.mp_cost, amount);
}

int32_t action_satiety_cost(const info::skillinf_t& record, int32_t amount)
{
    return signed_cost(record.satiety_cost, amount);
}

// The limit is 1.0 and not 0, so a unit left with 0.5 HP does not count as alive.
bool unit_alive(const unit::unit_t& u)
{
    return u.hp() >= 1.0;
}

bool is_live_dp_consumer(const unit::unit_t& u)
{
    return unit_alive(u) && (u.dp_consumer != 0 || u.has_passive(info::passive::dp_consumer));
}

bool unit_hidden_flag(const unit::unit_t& u)
{
    return u.hidden != 0 || u.hide_test();
}

// A hidden unit stops counting as hidden for as long as someone holds its reveal token; once the
// last holder lets go it is hidden again without further work.
bool unit_is_hidden(const unit::unit_t& u)
{
    return unit_hidden_flag(u) && u.reveal_token.expired();
}

bool unit_is_linked(const unit::unit_t& u)
{
    return u.hug.owned != nullptr || !u.hug.second.expired();
}

// The end coordinates are exclusive, hence the -1. Size 3 at x 4 gives 5; size 2 at x 4 has no
// middle cell and gives the lower one, 4.
stratum::grid_point_t unit_centre_cell(const unit::unit_t& u)
{
    return {(u.x + u.x_end - 1) / 2, (u.z + u.z_end - 1) / 2};
}

// Without a battle or a player in it, the fallback unit's centre is used.
int32_t party_centre_cell_number(system_t* battle, const unit::unit_t& fallback)
{
    const std::shared_ptr<unit::player_unit_t> player = battle ? battle->get_player() : nullptr;
    const stratum::grid_point_t c = unit_centre_cell(player ? *player : fallback);
    return system_t::cell_number(c.x, c.y);
}

// Built from the size and not from the stored ends; a size below 1 counts as 1, so size 0 at (3,
// 4) gives {3, 4, 4, 5}. The sums are made in 64 bits and clamped, so a position near the integer
// limit cannot overflow.
stratum::grid_rect_t unit_rect(const unit::unit_t& u)
{
    const int64_t size = u.size >= 1 ? u.size : 1;
    auto clamp = [](int64_t v) {
        return int32_t(std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX));
    };
    return {u.x, u.z, clamp(u.x + size), clamp(u.z + size)};
}

bool unit_record_marked(const unit::unit_t& u)
{
    return u.data && u.data->inert();
}

bool unit_has_disguise_entry(const unit::unit_t& u)
{
    return u.friend_exempt();
}

bool unit_is_protected(const unit::unit_t& u)
{
    return u.foe_exempt();
}

// Callers get a reference in every case and need no null test. The 0 by 0 floor is static, so a
// reference to it stays valid.
const floor_cells_t& rules_floor(const system_t* battle)
{
    static const grid_floor_t no_floor(0, 0);
    return battle && battle->floor_view.cells ? *battle->floor_view.cells : no_floor;
}

const floor_cells_t& unit_floor(const unit::unit_t& u)
{
    return rules_floor(u.owner);
}

// The order is row by row: {1, 2, 3, 4} gives (1, 2) and then (2, 2). A rectangle without width or
// height gives no cells. The extents are taken in 64 bits because their difference may not fit in
// 32.
std::vector<stratum::grid_point_t> rect_cells_sorted(const stratum::grid_rect_t& r)
{
    std::vector<stratum::grid_point_t> out;
    if (r.x1 <= r.x0 || r.y1 <= r.y0)
        return out;
    out.reserve(size_t(int64_t(r.x1) - r.x0) * size_t(int64_t(r.y1) - r.y0));
    for (int64_t y = r.y0; y < r.y1; ++y)
        for (int64_t x = r.x0; x < r.x1; ++x)
            out.push_back({int32_t(x), int32_t(y)});
    return out;
}

bool unit_kind_is_6_10_11(const info::unitinf_t& record)
{
    return record.kind == 6 || record.kind == 10 || record.kind == 11;
}

bool unit_kind_is_6_or_plain_7(const info::unitinf_t& record)
{
    return record.kind == 6 || (record.kind == 7 && !record.raises_third_stat());
}

namespace {

// The base id counts only for kinds 6 to 10; another kind fails even with a matching id. Callers
// with a single category pass it twice.
bool item_category_in(const info::unitinf_t& record, int32_t a, int32_t b)
{
    return record.kind >= 6 && record.kind <= 10 && (record.base_id == a || record.base_id == b);
}

} // namespace

bool category_is_60_or_64(const info::unitinf_t& record)
{
    return item_category_in(record, 0x21000060, 0x21000064);
}

bool category_is_61_or_65(const info::unitinf_t& record)
{
    return item_category_in(record, 0x21000061, 0x21000065);
}

bool category_is_61(const info::unitinf_t& record)
{
    return item_category_in(record, 0x21000061, 0x21000061);
}

bool category_is_63(const info::unitinf_t& record)
{
    return item_category_in(record, 0x21000063, 0x21000063);
}

// An item with id 0 is open. Otherwise the two bits under 0x18 decide when either is set: 0x08
// alone is open, 0x10 or both are not. With both clear the item's record decides, and an item
// without a record is open.
bool item_appraisal_open(const data::item_t& item)
{
    if (item.id == 0)
        return true;
    const uint32_t state = item.flags & 0x18;
    if (state != 0)
        return state == 0x08;
    return !(item.info && item.info->identified_by_default());
}

// Keeps the upper five bits, sets bit 0 in every case and rewrites bits 1 and 2: 0xA6 with a false
// and b true gives 0xA5.
uint8_t set_mark_bits(uint8_t flags, bool a, bool b)
{
    return uint8_t((flags & 0xF8) | 0x01 | (a ? 0x02 : 0) | (b ? 0x04 : 0));
}

float vector_length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

polar_t to_polar(float x, float y)
{
    return {float(exact_atan2(y, x)), vector_length(x, y)};
}

// The inverse of to_polar. Angle and radius come in by value, so the caller may pass the same
// variables as outputs.
void from_polar(float angle, float radius, float& x, float& y)
{
    x = float(exact_cos(angle)) * radius;
    y = float(exact_sin(angle)) * radius;
}

int32_t wrap_into_range(int32_t x, int32_t lo, int32_t hi)
{
    const int64_t span = int64_t(hi) - lo;
    // An empty range would divide by zero below, so it gives its lower end.
    if (span == 0)
        return lo;
    int64_t r = (int64_t(x) - lo) % span;
    // The remainder takes the sign of the dividend. For -1 in the range 0 to 8 it is -1, and
    // adding the span gives 7; the upper end 8 itself wraps to 0.
    if (r < 0)
        r += span < 0 ? -span : span;
    return int32_t(lo + r);
}

// The position is not clamped: with x from 0 to 10 and y from 20 to 40, 5 gives 30 and 15 gives
// 50. When both x ends coincide the result is the y1 end, which also avoids a division by zero.
float lerp_float(float x, float x0, float x1, float y0, float y1)
{
    if (y0 == y1)
        return y0;
    const float t = x0 == x1 ? 1.0f : (x - x0) / (x1 - x0);
    return y0 + (y1 - y0) * t;
}

double next_double_down(double x)
{
    return std::nextafter(x, -std::numeric_limits<double>::infinity());
}

int32_t next_int_or(const packed_value_t*& cursor, const packed_value_t* end, int32_t def)
{
    if (cursor >= end)
        return def;
    // The cursor moves on before the value is judged, so an unusable value yields the default
    // without shifting the ones after it. At the end it stays put.
    const packed_value_t& v = *cursor++;
    // The element pointer is compared with the buffer end before it is read; keep that order.
    if (!v.is_scalar() || v.element() >= v.buffer_end() || (*v.element() & 0x0F) < 3)
        return def;
    const value_result_t<int32_t> r = encoded_value_to_int(v.element(), v.buffer_end(), v.pool().get());
    return r.ok ? r.value : def;
}

std::unique_ptr<ratio_record_t> make_ratio_record()
{
    return std::make_unique<ratio_record_t>();
}

std::unique_ptr<area_entry_t> make_area_entry(std::pair<int32_t, int32_t> key, const stratum::grid_rect_t& area)
{
    auto entry = std::make_unique<area_entry_t>();
    entry->key = key;
    entry->area = area;
    return entry;
}

std::unique_ptr<effect_plan_t> make_effect_plan(const std::array<double, 4>& amounts, int32_t count,
                                                const std::shared_ptr<unit::unit_t>& unit,
                                                const std::array<int32_t, 4>& params,
                                                const std::array<stratum::grid_rect_t, 2>& areas,
                                                const std::array<int32_t, 3>& more, uint8_t flag, uint8_t second_flag)
{
    auto plan = std::make_unique<effect_plan_t>();
    plan->amounts = amounts;
    plan->count = count;
    plan->unit = unit;
    plan->params = params;
    plan->areas = areas;
    plan->more = more;
    plan->flag = flag;
    // Kept as the opposite of flag: a flag of 2 gives 0 here, a flag of 0 gives 1.
    plan->flag_clear = flag == 0 ? 1 : 0;
    plan->second_flag = second_flag;
    return plan;
}

item_move_record_t make_item_move_record(std::shared_ptr<unit::object_t>&& object, std::pair<int32_t, int32_t> key,
                                         const std::shared_ptr<unit::unit_t>& unit, int32_t value)
{
    item_move_record_t record;
    record.object = std::move(object);
    record.key = key;
    record.unit = unit;
    record.value = value;
    return record;
}

flagged_pair_t flagged_pair(std::pair<int32_t, int32_t> pair, uint8_t flag)
{
    return {pair, flag};
}

size_t format_wide_16384(wchar_t (&buffer)[wide_format_capacity], const wchar_t* format, ...)
{
    // Emptied first, so a null format still leaves a valid string.
    buffer[0] = L'\0';
    if (!format)
        return 0;
    va_list args;
    va_start(args, format);
    // Cut at the capacity: the last place always holds the terminator, whatever the runtime
    // leaves there when the text is longer.
    _vsnwprintf(buffer, wide_format_capacity - 1, format, args);
    va_end(args);
    buffer[wide_format_capacity - 1] = L'\0';
    // The length is measured in the buffer because the formatting call returns a negative number
    // when it cuts the text; the result is at most the capacity minus 1.
    return std::wcslen(buffer);
}

} // namespace tovel::battle::logic
