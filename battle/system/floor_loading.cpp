// Floor loading: the floor the persistent integers name is made by its type (generated from the
// row's rank, or built at a map position), and its weather is chosen once per load.
#include <cmath>
#include <cstring>

#include "battle/floor/floor.h"
#include "battle/logic/range_floor_stratum.h"
#include "battle/system/env_presets.h"
#include "battle/system/floor_rows.h"
#include "battle/system/system.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/tuning.h"

namespace tovel::battle {

namespace {

// Integer 36 keeps one bit per weather already met in the game.
constexpr int32_t weather_seen_index = 36;

// The weather trial of kind k (1 rain, 2 snow) with chance c; a success stores k as the weather.
bool try_weather(uint32_t& word, int32_t k, double c, int32_t floor_type)
{
    if (!(c > 0.0))
        return false;
    const int32_t seen = data::signed_value_at(weather_seen_index);
    bool ok = false;
    if ((seen & (1 << k)) == 0) {
        data::set_signed_value(weather_seen_index, seen | (1 << k));
        word |= 0x100;
        ok = true;
    } else if (floor_type == 3 || c >= 1.0) {
        ok = true;
    } else {
        const double u = data::run_stream_canonical(data::dungeon_record().edit().streams[1]);
        ok = c > u;
    }
    if (ok)
        word = (word & ~0xFFu) | uint32_t(k);
    return ok;
}

// The map position of a type-3 floor from the preset's selector bits: (9, 9), then the tuned
// position of each set bit in ascending order, a missing entry keeping the position before it.
std::pair<int32_t, int32_t> selector_position(uint8_t selector)
{
    tuning::stratum_at_t at{9, 9};
    for (int32_t k = 0; k < 5; ++k)
        if (selector & (1 << k))
            at = tuning::preset_stratum(k, at);
    return {at.x, at.z};
}

// A new, empty holder for the battle's own floor; the rules stop looking at the previous one.
stratum::holder_t& own_floor(system_t& battle)
{
    if (battle.floor_holder && battle.floor_view.floor == battle.floor_holder->floor()) {
        battle.floor_view.floor = nullptr;
        battle.floor_view.cells = nullptr;
    }
    battle.floor_holder_cells.reset();
    battle.floor_holder = std::make_shared<stratum::holder_t>();
    return *battle.floor_holder;
}

} // namespace

const info::floorinf_t* system_t::current_floor_row() const
{
    return tables::btFloorMarovel.find(floor_info.floor_id);
}

void system_t::reset_floor_caches()
{
    drop_unit_cells();
    drop_object_cells();
    for (floor_record_cache_t& cache : floor_record_cache)
        cache = {};
}

uint32_t system_t::compute_floor_weather()
{
    uint32_t w = 0;
    const int32_t type = floor_row_type(floor_info.number_and_type);
    const info::floorinf_t* row = current_floor_row();
    if (type == 2 || floor_info.mode == 3 || !row)
        return w;
    const env_preset_t preset = env_preset_of(*row);
    if (preset.flags & 0x08)
        w |= 0x200;
    if ((preset.options & 0x40) && type == 3)
        return w;
    if (row->rate_flags & 0x04)
        return w;
    if (try_weather(w, 2, preset.snow_chance, type))
        return w | 0x400;
    if (try_weather(w, 1, preset.rain_chance, type))
        w |= 0x200;
    return w;
}

bool system_t::load_stratum(bool environment)
{
    floor_info.number_and_type = uint32_t(data::signed_value_at(6));
    floor_info.floor_id = data::signed_value_at(7);
    floor_info.depth = data::signed_value_at(18);
    floor_loaded_flag = (floor_info.number_and_type & (1u << 29)) == 0;
    floor_weather = compute_floor_weather();
    reset_floor_caches();
    // The race table is the battle's own, seeded once: a new floor refills it from its row and
    // its generators go on.
    if (race_table) {
        race_table->entries.clear();
        floor_spawn_table();
    }
    const info::floorinf_t* row = current_floor_row();
    if (!row)
        return false;
    const floor_row_fields_t f = floor_row_fields(*row);
    const std::string name = f.environment;
    constexpr int32_t version = 2;
    switch (floor_row_type(floor_info.number_and_type)) {
    case 1:
    case 4:
        return load_stratum_by_rank(2, f.rank, name, version, environment);
    case 2: {
        const tuning::stratum_at_t at = tuning::style2_stratum();
        return load_stratum_at(at.x, at.z, name, version, environment);
    }
    case 3: {
        const env_preset_t preset = env_preset_of(*row);
        if (preset.selector & 0x1F) {
            const auto [x, z] = selector_position(preset.selector);
            return load_stratum_at(x, z, name, version, environment);
        }
        if (f.z != 0)
            return load_stratum_at(f.x, f.z, name, version, environment);
        return load_stratum_by_rank(1, f.rank, name, version, environment);
    }
    case 5: {
        const tuning::stratum_at_t at = tuning::style5_stratum();
        return load_stratum_at(at.x, at.z, name, version, environment);
    }
    default:
        if (f.fixed_position && f.z != 0)
            return load_stratum_at(f.x, f.z, name, version, environment);
        return load_stratum_by_rank(0, f.rank, name, version, environment);
    }
}

bool system_t::load_stratum_by_rank(int32_t style, int32_t rank, const std::string& name, int32_t version,
                                    bool environment)
{
    floor_info.map_x = 0;
    floor_info.map_z = 0;
    floor_descriptor = floor_descriptor_t{1, version, rank, 0, 0, name};
    int32_t x = 0, z = 0;
    bool made = false;
    if (floor_loader.generate) {
        made = floor_loader.generate(style, rank, x, z);
    } else {
        // The holder's request modes are the generation styles: 0 generated, 1 and 2 plain.
        made = own_floor(*this).request(seed, nullptr, nullptr, style, uint32_t(rank), nullptr);
    }
    if (!made)
        return false;
    floor_info.map_x = x;
    floor_info.map_z = z;
    return finish_floor_load(name, version, environment);
}

bool system_t::load_stratum_at(int32_t x, int32_t z, const std::string& name, int32_t version, bool environment)
{
    floor_info.map_x = x;
    floor_info.map_z = z;
    floor_descriptor = floor_descriptor_t{2, version, 0, int16_t(x), int16_t(z), name};
    bool made = false;
    if (floor_loader.build_at) {
        made = floor_loader.build_at(x, z);
    } else {
        // Without placed maps a map position makes the plain floor of its key.
        const uint32_t key = (uint32_t(uint16_t(z)) << 16) | uint16_t(x);
        made = own_floor(*this).request(seed, nullptr, nullptr, 1, key, nullptr);
    }
    if (!made)
        return false;
    return finish_floor_load(name, version, environment);
}

bool system_t::finish_floor_load(const std::string& name, int32_t version, bool environment)
{
    if (!floor_loader.generate && !floor_loader.build_at && floor_holder && floor_holder->floor()) {
        floor_holder_cells = std::make_shared<logic::stratum_floor_cells_t>(*floor_holder->floor());
        floor_view.floor = floor_holder->floor();
        floor_view.cells = floor_holder_cells.get();
    }
    if (floor_loader.finish)
        floor_loader.finish(name, version, environment);
    return true;
}

} // namespace tovel::battle
