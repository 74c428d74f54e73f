// The two effect tables of the field: "btSingly" (32-byte records: one effect played at each of a
// list of units, with its height, scale and sound mode) and "btEffect" (92-byte records: what a
// projectile launches, where its path starts and ends, its parameters and times). Both are sorted
// by id on load (equal ids keep their file order, so a lookup finds the first in the file), load
// on first lookup and stay for the run; a missing or empty file gives an empty table.
//
// Also the size measure of a unit that places and scales those effects.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "battle_view/hud/view.h"
#include "data/fld.h"

namespace tovel::Interface {

class interface_t;

#pragma pack(push, 1)
// One "btSingly" record, 32 bytes little-endian.
struct singlyinf_t {
    std::int32_t id;
    // Spawned by id; 65536 plays the white screen flash, 65537-65539 nothing.
    std::int32_t effect;
    float height;      // above the cell centre; NaN unset
    float scale;       // fixed scale; NaN unset
    float height_rate; // times the unit's height measure; wins over `height`
    float scale_rate;  // times the unit's width measure; wins over `scale`
    float aura_pull;   // camera pull an aura adds when it places this effect
    std::uint8_t flags; // bit 0 silent, bit 1 quiet
    std::uint8_t unused[3];
    using fld_less = fld_less_by_id<singlyinf_t>;
};

// One "btEffect" record, 92 bytes little-endian, packed to 4 (the doubles are not 8-aligned).
struct effectinf_t {
    std::int32_t id;
    std::int32_t effect; // spawned by id, or an appearance 65536-65539
    std::uint32_t flags;
    float scale;
    float lift;
    float near_angle;
    float near_distance;
    float near_height;
    std::uint8_t unused1[4];
    float far_angle;
    float far_distance;
    float far_height;
    std::uint8_t unused2[4];
    float param_a;
    float param_b;
    double time0;
    double time1;
    double time2;
    double time3;
    using fld_less = fld_less_by_id<effectinf_t>;
};
#pragma pack(pop)
static_assert(sizeof(singlyinf_t) == 32);
static_assert(sizeof(effectinf_t) == 92);

enum effect_flag : std::uint32_t {
    effect_flag_per_cell = 0x1,
    effect_flag_swap = 0x2,
    effect_flag_area_scale = 0x4,
    effect_flag_a_is_time = 0x8,
    effect_flag_self = 0x10,
    effect_flag_a_int = 0x40,
    effect_flag_b_int = 0x80,
    effect_flag_turn = 0x100,
    effect_flag_a_player_round = 0x200,
    effect_flag_a_zero = 0x400,
    effect_flag_far_fixed = 0x800,
    effect_flag_cells = 0x1000,
    effect_flag_second_list = 0x2000,
    effect_flag_last_first = 0x4000,
    effect_flag_a_sign = 0x8000,
    effect_flag_b_sign = 0x10000,
    effect_flag_a_player = 0x20000,
    effect_flag_b_partner = 0x40000,
    effect_flag_round_ten = 0x80000,
    effect_flag_near_user_height = 0x100000,
    effect_flag_silent_start = 0x200000,
};

using singlyinf_table_t = fld_t<singlyinf_t, singlyinf_t::fld_less>;
using effectinf_table_t = fld_t<effectinf_t, effectinf_t::fld_less>;
singlyinf_table_t& singlyinf_table();
effectinf_table_t& effectinf_table();
const singlyinf_t* find_singlyinf(const std::int32_t& id);
const effectinf_t* find_effectinf(const std::int32_t& id);

// The size measure of a unit: `width` scales effects, `height` raises them.
struct rs_volume_t {
    float width = 2.5f;
    float height = 7.5f;
};
// Fills the volume of a unit and returns true, or false when it knows nothing of the unit.
using volume_callback_t = std::function<bool(rs_volume_t&, UNIT_ID)>;

// 2^(1/4) / 4 and 2^(3/4) / 2, computed once in single precision.
float volume_k1();
float volume_k2();

// The standard volume: from the unit's actor (or what is left of it), else from the running
// battle's unit and its actor record, scaled by its size class.
bool volume_of_unit(const interface_t& facade, rs_volume_t& out, UNIT_ID unit);

// What the volume asks of the running battle when the actor table knows nothing of a unit: its
// actor record id and its 16-bit flag word. False when there is no battle or no such unit. The
// battle system installs it; until then it answers false.
using battle_unit_lookup_t = std::function<bool(UNIT_ID unit, std::int32_t& data_id, std::uint16_t& flags)>;
battle_unit_lookup_t& battle_unit_lookup();
// The data id of the battle's player unit (0 when none); installed like the lookup.
std::function<std::int32_t()>& player_data_id_source();

} // namespace tovel::Interface
