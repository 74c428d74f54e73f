// The installed floor environment presets.
#include "battle/system/env_presets.h"

#include <cctype>
#include <cmath>

#include "battle/system/floor_rows.h"

namespace tovel::battle {

namespace {

std::vector<named_env_preset_t>& presets()
{
    static std::vector<named_env_preset_t> list;
    return list;
}

bool same_name(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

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
}

env_preset_t find_env_preset(const std::string& name)
{
    const env_preset_t* fallback = lookup("");
    const env_preset_t base = fallback ? *fallback : env_preset_t{};
    const env_preset_t* found = name.empty() ? nullptr : lookup(name);
    env_preset_t p = found ? *found : base;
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
