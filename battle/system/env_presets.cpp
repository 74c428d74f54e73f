// The installed floor environment presets.
#include "battle/system/env_presets.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "battle/floor/floor_tables.h"
#include "battle/system/floor_rows.h"

namespace tovel::battle {

namespace {

// The list lives inside the function and is built on first use, so it does not depend on the order
// in which static objects of other files are made.
std::vector<named_env_preset_t>& presets()
{
    static std::vector<named_env_preset_t> list;
    return list;
}

bool& from_field_table()
{
    static bool on = false;
    return on;
}

// A btField row as a preset: the same 44 bytes read the battle's way.
env_preset_t preset_of_field(const stratum::fieldinf_t& row)
{
    // Guards only the total size; a field moved inside either struct would still pass.
    static_assert(sizeof(stratum::fieldinf_t) == sizeof(env_preset_t));
    env_preset_t p;
    p.terrain = row.id;
    // Copying the raw bytes keeps a NaN chance a NaN, which `find_env_preset` needs to see.
    std::memcpy(&p.rain_chance, row.scenery_more, sizeof p.rain_chance);
    std::memcpy(&p.snow_chance, row.scenery_more + 4, sizeof p.snow_chance);
    std::memcpy(p.reserved_36, row.scenery_more + 8, sizeof p.reserved_36);
    // The flag word is split from its lowest byte up: 0x04030201 gives flags 1, `reserved_41` 2,
    // options 3 and selector 4.
    p.flags = uint8_t(row.flags);
    p.reserved_41 = uint8_t(row.flags >> 8);
    p.options = uint8_t(row.flags >> 16);
    p.selector = uint8_t(row.flags >> 24);
    return p;
}

// The cast to unsigned char is needed because `tolower` is undefined for negative char values.
bool same_name(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The first match wins. The pointer leads into the installed list and is good only until that list
// is replaced, so callers copy the preset at once.
const env_preset_t* lookup(const std::string& name)
{
    for (const named_env_preset_t& p : presets())
        if (same_name(p.name, name))
            return &p.preset;
    return nullptr;
}

} // namespace

void install_env_presets(std::vector<named_env_preset_t> list)
{
    presets() = std::move(list);
    from_field_table() = false;
}

void use_field_env_presets()
{
    presets().clear();
    from_field_table() = true;
}

env_preset_t find_env_preset(const std::string& name)
{
    env_preset_t base, p;
    if (from_field_table()) {
        // The field lookup falls back to the default row itself.
        base = preset_of_field(stratum::default_field_info());
        p = preset_of_field(stratum::find_field_info(name.c_str()));
    } else {
        const env_preset_t* fallback = lookup("");
        base = fallback ? *fallback : env_preset_t{};
        const env_preset_t* found = name.empty() ? nullptr : lookup(name);
        p = found ? *found : base;
    }
    // Each chance falls back separately: rain NaN and snow 0.3 over a default of 0.1 and 0.2 give
    // 0.1 and 0.3. A default that is itself NaN stays NaN.
    if (std::isnan(p.rain_chance))
        p.rain_chance = base.rain_chance;
    if (std::isnan(p.snow_chance))
        p.snow_chance = base.snow_chance;
    return p;
}

env_preset_t env_preset_of(const info::floorinf_t& row)
{
    return find_env_preset(floor_row_fields(row).environment);
}

} // namespace tovel::battle
