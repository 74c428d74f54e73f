#include "battle/logic/trap_usage_tests.h"

#include "battle/logic/controllers.h"
#include "battle/logic/effect.h"
#include "battle/logic/effect_memo.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/random.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc.h"
#include "battle/unit/unit.h"
#include "data/bt_param.h"

namespace tovel::battle::logic {

namespace {

// The special traps the trap layer watches: floor traps whose record has byte 71 bit 2.
bool watched_trap(const unit::ltrap_t& trap)
{
    return trap.data && trap.data->watched_trap();
}

} // namespace

int32_t add_trap_applies(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& record, int32_t)
{
    const bool ai_mode = record.lays_for_ai();
    bool any = false, shown = false;
    if (user.owner)
        for (const auto& e : user.owner->cell_index.entries()) {
            auto* trap = dynamic_cast<const unit::ltrap_t*>(e.object.get());
            if (!trap || !watched_trap(*trap))
                continue;
            any = true;
            if (trap->ext == 0) {
                shown = true;
                break;
            }
        }
    if (any && !shown)
        return ai_mode ? applies : applies_marked;
    return ai_mode ? applies_marked : applies;
}

int32_t usage_rate_applies(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& record, int32_t option)
{
    if (option != 0)
        return option == 1 ? applies_marked : applies_in_facing;
    int32_t id = record.rated_trap_id();
    if (id == 0)
        id = record.id;
    const packed_value_t* rates = data::find_bt_param(id & ~0x00800000).find("usage-rate");
    if (!rates || !rates->is_object())
        return applies_marked;
    xorshift64_t draws;
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&user)) {
        ai_t& ai = get_ai(*npc);
        draws = ai.rng[2];
        ai.rng[2].discard(1);
    }
    const double life = data::param_number(*rates, "life", 0.0);
    if (life > 0.0) {
        const double r = user.clamp_to_hp(user.max_hp()) / std::max(1.0, user.max_hp());
        if (r >= life)
            return applies_in_facing;
    }
    system_t* battle = user.owner;
    int32_t distance = 0;
    if (battle)
        if (const auto player = battle->get_player())
            distance = rect_distance(player->rect(), user.rect());
    const double d = data::param_number_at(*rates, "distance", 0.0, uint32_t(distance));
    uint32_t friends = 0, traps = 0, ignited = 0;
    if (battle) {
        for (const auto& [serial, u] : battle->units) {
            if (!u || u->hp() < 1.0)
                continue;
            if (user.friendly_side() != 0 ? u->friendly_side() != 0
                                          : user.hostile_side() != 0 && u->hostile_side() != 0)
                ++friends;
        }
        for (const auto& e : battle->cell_index.entries()) {
            auto* trap = dynamic_cast<const unit::ltrap_t*>(e.object.get());
            if (!trap || !trap->data || trap->data->kind != 4)
                continue;
            ++traps;
            if (trap->ext == 0)
                ++ignited;
        }
    }
    const double f = data::param_number_at(*rates, "friendly-unit", 0.0, friends);
    if (f > 0.0 && bernoulli_xorshift64(draws, f * d))
        return applies_marked;
    const double t = data::param_number_at(*rates, "trap", 0.0, traps);
    if (t > 0.0 && !bernoulli_xorshift64(draws, t * d))
        return applies_marked;
    const double g = data::param_number_at(*rates, "ignited-trap", 0.0, ignited);
    if (g > 0.0 && bernoulli_xorshift64(draws, g * d))
        return applies_marked;
    return applies_in_facing;
}

} // namespace tovel::battle::logic
