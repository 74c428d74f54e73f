// Small records and one-line decisions the battle rules share: raw reads of skill records by byte
// position, the relation type and area id of a skill, unit state queries (alive, hidden, linked),
// the floor the rules read, a few numeric helpers and the small records the effects keep. Pure
// functions; game thread only.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "battle/floor/grid_types.h"
#include "battle/logic/rules_forward.h"

class packed_value_t;

namespace tovel::battle::logic {

// The value of type T at a byte offset of a table record, read in place; the value lies inside
// the record.
template <typename T, typename R>
T record_at(const R& record, size_t offset)
{
    static_assert(std::is_trivially_copyable_v<R> && std::is_trivially_copyable_v<T>);
    assert(offset + sizeof(T) <= sizeof(R));
    T v{};
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&record) + offset, sizeof v);
    return v;
}

class floor_cells_t;

// Special range ids: the base ids of skills whose targets follow rules of their own.
enum special_range_id : uint32_t {
    range_every_cell = 0x220000F0,
    range_default_area = 0x220000F1,
    range_units_at_pick = 0x220000F2,
    range_every_cell_but_user = 0x220000F5,
    range_random_cell = 0x220000F6,
    range_random_unit = 0x220000F7,
    range_unit_positions = 0x220000F8,
    range_unit_blocks = 0x220000F9,
    range_unit_positions_and_player = 0x220000FA,
    range_stored_cells = 0x220000FB,
    range_listed_units = 0x220000FC,
    range_object_centre = 0x220000FD,
    range_view_request = 0x22FFFFFF,
};

// Whether the unit's data record says so (no record: no), by one of the record's named flags.
bool data_says(const unit::unit_t& unit, bool (info::unitinf_t::*flag)() const);

// The base skill id (the range the skill reaches), the area range id and the effect kind.
int32_t skill_base_id(const info::skillinf_t& record);
int32_t skill_area_id(const info::skillinf_t& record);
int32_t skill_effect_kind(const info::skillinf_t& record);

// The relation type a skill asks for (byte 84 bits 4-5, 0-3).
int skill_relation_type(const info::skillinf_t& record);
// Byte 84 bit 7 or byte 80 bit 6.
bool skill_aims_freely(const info::skillinf_t& record);
// The area range id, with the random and object-centre ids folded to the every-cell id.
uint32_t effective_area_range_id(const info::skillinf_t& record);
uint32_t effective_range_id(uint32_t id);
bool skill_has_area_range(const info::skillinf_t& record);
// The cost of a signed cost byte: b when b >= 0, else the larger of amount and -b.
int32_t action_mp_cost(const info::skillinf_t& record, int32_t amount);
int32_t action_satiety_cost(const info::skillinf_t& record, int32_t amount);

// ---- units ----
// At least 1 HP.
bool unit_alive(const unit::unit_t& u);
// A live unit that draws on the party's DP: its DP-consumer byte (dp_consumer) or a passive of
// kind 134. The end-of-turn drain takes DP for such units and sends them away when it runs out.
bool is_live_dp_consumer(const unit::unit_t& u);
// Hidden (its hidden byte or its concealment) and not revealed by a live reveal link.
bool unit_is_hidden(const unit::unit_t& u);
// Hidden byte or concealment, whatever the reveal link says.
bool unit_hidden_flag(const unit::unit_t& u);
// Holds a hug link of either end that is still alive.
bool unit_is_linked(const unit::unit_t& u);
// The unit's rectangle (its size, at least 1, from its top-left cell).
stratum::grid_rect_t unit_rect(const unit::unit_t& u);
// The cell at the centre of the unit's rectangle (the upper-left one of the middle cells).
stratum::grid_point_t unit_centre_cell(const unit::unit_t& u);
// The cell number of the centre of the battle's player, or of the fallback unit when the battle
// has no player: where the battle shows what a defeat or a capture brought.
int32_t party_centre_cell_number(system_t* battle, const unit::unit_t& fallback);
// The marked bit of the unit's record (byte 70 bit 1).
bool unit_record_marked(const unit::unit_t& u);
// The unit's protection test (its record marks it, or an enemy carries 0x24000019).
bool unit_is_protected(const unit::unit_t& u);
// The unit's excluded-ally test (an enemy carrying 0x24000019).
bool unit_has_disguise_entry(const unit::unit_t& u);

// The floor the rules read for a battle; a floor of walls only when the battle has none.
const floor_cells_t& rules_floor(const system_t* battle);
const floor_cells_t& unit_floor(const unit::unit_t& u);

// Every cell of a rectangle, rows top to bottom, each row left to right.
std::vector<stratum::grid_point_t> rect_cells_sorted(const stratum::grid_rect_t& r);

// ---- unit-table records and items ----
bool unit_kind_is_6_10_11(const info::unitinf_t& record);
// Kind 6, or kind 7 with byte 24 bit 4 clear.
bool unit_kind_is_6_or_plain_7(const info::unitinf_t& record);
// Category tests (the word at byte 8) of item records of kinds 6 to 10.
bool category_is_60_or_64(const info::unitinf_t& record);
bool category_is_61_or_65(const info::unitinf_t& record);
bool category_is_61(const info::unitinf_t& record);
bool category_is_63(const info::unitinf_t& record);
// Whether an item's appraisal is open: no item; appraisal state 0x08; or, with no state, a record
// that is not identified by default.
bool item_appraisal_open(const data::item_t& item);
// Bit 0 set, bit 1 to a and bit 2 to b; bits 3-7 kept.
uint8_t set_mark_bits(uint8_t flags, bool a, bool b);

// ---- numbers ----
// Single-precision geometry of the rules.
float vector_length(float x, float y);
struct polar_t {
    float angle;
    float radius;
};
polar_t to_polar(float x, float y);
void from_polar(float angle, float radius, float& x, float& y);
// lo + ((x - lo) mod (hi - lo)) with a non-negative remainder; lo when hi equals lo.
int32_t wrap_into_range(int32_t x, int32_t lo, int32_t hi);
// y0 + (y1 - y0) t with t = (x - x0) / (x1 - x0); t = 1 when x0 = x1; y0 when y0 = y1.
float lerp_float(float x, float x0, float x1, float y0, float y1);
// The next double toward negative infinity.
double next_double_down(double x);
// The element at the cursor as an integer (numbers, decimal text), or def (null, booleans,
// containers, binaries); the cursor moves on either way unless it is at the end.
int32_t next_int_or(const packed_value_t*& cursor, const packed_value_t* end, int32_t def);

// ---- small records the effects keep ----
// A share of an effect among units: the units it has reached, the ratio it still applies at
// (whole to begin with) and the passive that set the ratio (none to begin with).
struct ratio_record_t {
    std::vector<int32_t> unit_ids;
    double ratio = 1.0;
    const info::passiveinf_t* passive = nullptr;
};
std::unique_ptr<ratio_record_t> make_ratio_record();

// An area with its key pair and the ids gathered in it, empty when made (the bomb-taking effect).
struct area_entry_t {
    std::vector<int32_t> ids;
    std::pair<int32_t, int32_t> key{0, 0};
    stratum::grid_rect_t area;
};
std::unique_ptr<area_entry_t> make_area_entry(std::pair<int32_t, int32_t> key, const stratum::grid_rect_t& area);

// What an effect plans to do, kept between its steps. The unit is watched, not owned; done starts
// clear; flag_clear is the opposite of flag.
struct effect_plan_t {
    std::array<double, 4> amounts{};
    uint8_t done = 0;
    int32_t count = 0;
    std::weak_ptr<unit::unit_t> unit;
    std::array<int32_t, 4> params{};
    std::array<stratum::grid_rect_t, 2> areas{};
    std::array<int32_t, 3> more{};
    uint8_t flag = 0;
    uint8_t flag_clear = 1;
    uint8_t second_flag = 0;
};
std::unique_ptr<effect_plan_t> make_effect_plan(const std::array<double, 4>& amounts, int32_t count,
                                                const std::shared_ptr<unit::unit_t>& unit,
                                                const std::array<int32_t, 4>& params,
                                                const std::array<stratum::grid_rect_t, 2>& areas,
                                                const std::array<int32_t, 3>& more, uint8_t flag, uint8_t second_flag);

// An object moving off a unit (the equipment-dropping effect): the object itself (owned), its
// key pair, the unit it leaves (watched) and a value.
struct item_move_record_t {
    std::shared_ptr<unit::object_t> object;
    std::pair<int32_t, int32_t> key{0, 0};
    std::weak_ptr<unit::unit_t> unit;
    int32_t value = 0;
};
item_move_record_t make_item_move_record(std::shared_ptr<unit::object_t>&& object, std::pair<int32_t, int32_t> key,
                                         const std::shared_ptr<unit::unit_t>& unit, int32_t value);

// A pair of words with a flag byte.
struct flagged_pair_t {
    std::pair<int32_t, int32_t> pair{0, 0};
    uint8_t flag = 0;
};
flagged_pair_t flagged_pair(std::pair<int32_t, int32_t> pair, uint8_t flag);

// Formats into a buffer of 16384 characters; a longer text is cut so that the buffer always ends
// with its terminator. Returns the number of characters written (without the terminator).
constexpr size_t wide_format_capacity = 16384;
size_t format_wide_16384(wchar_t (&buffer)[wide_format_capacity], const wchar_t* format, ...);

} // namespace tovel::battle::logic
