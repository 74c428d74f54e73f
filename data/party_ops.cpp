// Party status, valet and run reset operations for the scripts.
#include "data/party_ops.h"
#include "data/level.h"

#include <algorithm>
#include <mutex>

#include <lua.hpp>

#include "data/battle_record.h"
#include "data/btConfig.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/utilities.h"
#include "data/valets.h"

namespace tovel::data {

namespace {

// Null until set_pair_cache_reset installs a callback, so reset_run_data must test it before
// calling.
void (*g_pair_cache_reset)() = nullptr;

// The run seed generator of this operation alone (xorshift128), seeded once.
struct run_seed_t {
    uint32_t x, y, z, w;
    uint32_t next()
    {
        // x is mixed before the shift overwrites it. From 1, 0, 0, 0 the step gives t = 1 ^ 2048 =
        // 2049, then w = 2049 ^ 8 = 2057. A state of four zeros would yield zeros forever.
        uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};

void raise_best(int32_t key, int32_t exp)
{
    // The stored best only rises: with 500 stored, 300 changes nothing and 800 replaces it.
    int32_t& best = best_exp_map().edit()[key];
    best = std::max(best, exp);
}

} // namespace

void set_pair_cache_reset(void (*reset)()) { g_pair_cache_reset = reset; }

level_change_t raise_player_exp_from_best()
{
    int32_t best = best_exp_map().edit()[0];
    level_record_t& r = player_level_for_write();
    return set_level_from_exp(r, std::max(r.exp, best), level_cap(0));
}

bool reset_status(bool restart)
{
    // Bests are recorded before any level changes, because a restart sets exp to 0 and the amount
    // would be lost.
    if (player_level().exp > 0)
        raise_best(0, player_level().exp);
    valet_map_t& valet_list = valets().edit();
    // erase returns the next iterator, so only a kept valet advances it. A flagged valet goes
    // without its exp being recorded.
    for (auto it = valet_list.begin(); it != valet_list.end();) {
        if (it->second.flag) {
            it = valet_list.erase(it);
            continue;
        }
        if (it->first != 0 && it->second.exp > 0)
            raise_best(it->first, it->second.exp);
        ++it;
    }
    install_party_condition(nullptr);
    on_items_changed();
    if (restart) {
        level_record_t& p = player_level_for_write();
        p.level = 1;
        p.exp = 0;
        p.best_level = std::max(p.best_level, 1);
        for (auto& [id, v] : valet_list) {
            v.level = 1;
            v.exp = 0;
            v.best_level = std::max(v.best_level, 1);
        }
    } else {
        raise_player_exp_from_best();
        for (auto& [id, v] : valet_list) {
            // Key 0 of the best map is the player's, so a valet entry with id 0 must not be
            // levelled from it.
            if (id == 0)
                continue;
            int32_t best = best_exp_map().edit()[id];
            set_level_from_exp(v, std::max(v.exp, best), level_cap(0));
        }
    }
    active_valets().edit().clear();
    return true;
}

bool reset_run_data()
{
    // Seeded on the first call only; later resets draw the next four words of the same stream.
    static std::once_flag once;
    static run_seed_t generator{};
    std::call_once(once, [] {
        uint32_t block[4];
        seed_block_from_global_random(block);
        generator = {block[0], block[1], block[2], block[3]};
    });
    for (int32_t i = 0; i < 4; ++i)
        set_signed_value(dungeon_seed_0 + i, int32_t(generator.next()));
    if (g_pair_cache_reset)
        g_pair_cache_reset();
    install_dungeon_record(nullptr);
    destroy_battle_record();
    return true;
}

void test_status(int32_t level, double hp_ratio, int32_t mp, double gauge, int32_t satiety, int32_t valet_level,
                 double valet_hp_ratio)
{
    set_capped_level(player_level_for_write(), level, level_cap(0), 1);
    party_condition_t& p = party_condition().edit();
    if (const info::unitinf_t* player = tables::btUnit.find(10)) {
        double stats[4];
        stats_at_level(*player, level, stats);
        // Keeps hp at 1 or more: 200 * 0.5 gives 100, but 200 * 0.001 = 0.2 becomes 1. Without a
        // row for unit 10, hp stays unchanged.
        p.hp = std::max(1.0, stats[0] * hp_ratio);
    }
    p.mp = mp;
    p.satiety = satiety;
    p.gauge = float(gauge);
    for (auto& [id, v] : valets().edit()) {
        if (id == 0)
            continue;
        // Set first, because the stats below are taken at the stored v.level, not at the argument.
        set_capped_level(v, valet_level, valet_max_level(), 1);
        valet_condition_part_t& condition = p.valets[id];
        valet_condition_t& c = condition.edit();
        if (valet_hp_ratio >= 1.0) {
            c.hp = 1.7976931348623157e308;
            continue;
        }
        double base = 1.0;
        if (const info::unitinf_t* unit = tables::btUnit.find(id)) {
            double stats[4];
            stats_at_level(*unit, v.level, stats);
            base = stats[0];
        }
        c.hp = std::max(1.0, valet_stats_with_rank(id, base) * valet_hp_ratio);
    }
}

bool is_party_member(int32_t id) { return party_members().get().count(id) != 0; }

bool add_party_member(int32_t id)
{
    const info::unitinf_t* record = id != 0 ? tables::btUnit.find(id) : nullptr;
    if (!record || record->kind != 0)
        return false;
    // edit() makes the saved blob stale, so it is called only for a new member.
    if (!is_party_member(id))
        party_members().edit().insert(id);
    return true;
}

void reset_active_valets() { active_valets().edit().clear(); }

bool set_shortcut(int32_t slot, int64_t value)
{
    // Tested before the cast to size_t, which would turn -1 into a huge index.
    if (slot < 0 || slot > 9)
        return false;
    shortcuts().edit()[size_t(slot)] = value;
    return true;
}

int lua_add_valet(lua_State* L)
{
    // An argument that cannot be read as an integer gives 0 and ends on the id 0 path. It is read
    // before lua_settop clears the stack.
    int32_t id = int32_t(lua_tointeger(L, 1));
    lua_settop(L, 0);
    if (id == 0 || get_valet(id)) {
        lua_pushinteger(L, id);
        lua_pushboolean(L, 0);
        return 2;
    }
    valet_join_t j = add_valet(id, 2147483647);
    lua_pushinteger(L, j.record ? id : 0);
    lua_pushboolean(L, j.record ? 1 : 0);
    return 2;
}

int lua_no_result(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

} // namespace tovel::data
