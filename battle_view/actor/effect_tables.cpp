// The effect tables and the unit volume.
#include "battle_view/actor/effect_tables.h"

#include <cmath>

#include "battle_view/actor/actor.h"
#include "battle_view/hud/interface.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "data/tuning.h"

namespace tovel::Interface {

// The table is a function-local static built on the first call; the reference handed out stays
// good for the rest of the run, and all callers share the one table.
singlyinf_table_t& singlyinf_table()
{
    static singlyinf_table_t table(L"btSingly");
    return table;
}

effectinf_table_t& effectinf_table()
{
    static effectinf_table_t table(L"btEffect");
    return table;
}

const singlyinf_t* find_singlyinf(const std::int32_t& id) { return singlyinf_table().find(id); }

const effectinf_t* find_effectinf(const std::int32_t& id) { return effectinf_table().find(id); }

namespace {

struct volume_constants_t {
    float k1, k2;
};

const volume_constants_t& volume_constants()
{
    // r is about 1.41421 and q about 1.18921, which gives k1 = 0.29730 and k2 = 0.84090. The
    // grouping fixes the order of the single-precision steps; regrouping may change the last bits.
    static const volume_constants_t k = [] {
        const float r = std::sqrt(2.0f);
        const float q = std::sqrt(r);
        return volume_constants_t{(q * 0.5f) * 0.5f, (q * 0.5f) * r};
    }();
    return k;
}

// The outputs are written only on success; with no running battle, an unknown unit or an empty
// entry they keep the caller's values.
bool running_battle_unit(UNIT_ID unit, std::int32_t& data_id, std::uint16_t& flags)
{
    auto* system = battle::running_system();
    if (!system)
        return false;
    auto it = system->units.find(std::uint32_t(unit));
    if (it == system->units.end() || !it->second)
        return false;
    data_id = it->second->data_id();
    // The unit's flag word: its friendly and hostile side bytes.
    flags = std::uint16_t(it->second->type);
    return true;
}

} // namespace

float volume_k1() { return volume_constants().k1; }
float volume_k2() { return volume_constants().k2; }

// Returned by mutable reference so that another lookup can be put in place of the default, which
// asks the running battle. It can also be emptied, so callers test it before the call.
battle_unit_lookup_t& battle_unit_lookup()
{
    static battle_unit_lookup_t lookup = &running_battle_unit;
    return lookup;
}

std::function<std::int32_t()>& player_data_id_source()
{
    static std::function<std::int32_t()> source = [] { return battle::player_unit_data_id(); };
    return source;
}

// The actor's informer wins over the battle's records. On false, `out` is untouched: a fresh
// rs_volume_t keeps 2.5 and 7.5.
bool volume_of_unit(const interface_t& facade, rs_volume_t& out, UNIT_ID unit)
{
    float s = 1.0f, w = 5.0f, h = 1.0f;
    action_informer_t* informer = facade.view ? facade.view->find_informer(unit) : nullptr;
    if (informer) {
        s = informer->base_scale();
        w = informer->width();
        h = informer->height();
    } else {
        std::int32_t data_id = 0;
        std::uint16_t flags = 0;
        const auto& lookup = battle_unit_lookup();
        // A data id of 0 counts as an unknown unit, even when the lookup succeeds.
        if (!lookup || !lookup(unit, data_id, flags) || data_id == 0)
            return false;
        const actorinf_t* record = find_actorinf(data_id);
        if (!record)
            return false;
        // NaN marks an unset measure in the record; 5 and 1 stand in for it.
        w = std::isnan(record->width) ? 5.0f : record->width;
        h = std::isnan(record->height) ? 1.0f : record->height;
        // The first test wins when both groups are set: 0x0404 takes large_unit_scale(false). With
        // neither, the scale stays 1.
        if (flags & 0x0400)
            s = float(tuning::large_unit_scale(false));
        else if (flags & 0x000C)
            s = float(tuning::large_unit_scale(true));
    }
    // With scale 1, width 5 and height 1 this gives about 1.4865 and 0.8409.
    out.width = s * volume_k1() * w;
    out.height = s * volume_k2() * h;
    return true;
}

} // namespace tovel::Interface
