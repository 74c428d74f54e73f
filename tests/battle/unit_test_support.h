// Fixture of the unit tests: small btUnit, btPassive, btCondition, btSkill, btMaster, btRemover and
// btLevel tables in a scratch data folder, a battle host whose answers a test sets, and helpers
// that make units of every kind.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>
#include <vector>

#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "battle/unit/unit_host.h"
#include "battle/unit/valet.h"
#include "data/formulas.h"
#include "data/info_records.h"
#include "data/passives.h"
#include "tests/data/game_state_support.h"

namespace unit_test {

using namespace tovel::battle::unit;
namespace info = tovel::info;

// The battle as a test sets it up.
struct test_host_t : unit_host_t {
    std::shared_ptr<object_t> find_object(tovel::battle::system_t*, int32_t serial) override
    {
        auto it = objects.find(serial);
        return it == objects.end() ? nullptr : it->second;
    }
    std::shared_ptr<unit_t> player(tovel::battle::system_t*) override { return player_unit; }
    std::vector<std::shared_ptr<unit_t>> party_units(tovel::battle::system_t*) override { return party; }
    int32_t stage_rank(tovel::battle::system_t*) override { return rank; }
    int32_t stage_range(tovel::battle::system_t*) override { return range; }
    bool shared_passives_on(tovel::battle::system_t*) override { return shared_on; }
    bool kind32_stage_flag(tovel::battle::system_t*) override { return kind32_flag; }
    bool battle_trial(tovel::battle::system_t*, double p) override { return p > 0.0 && trial; }
    uint32_t battle_word(tovel::battle::system_t*) override { return 0; }
    bool cell_enterable(tovel::battle::system_t*, tovel::stratum::grid_point_t cell, const info::unitinf_t*) override
    {
        return open_cells.count({cell.x, cell.y}) != 0;
    }

    std::map<int32_t, std::shared_ptr<object_t>> objects;
    std::shared_ptr<unit_t> player_unit;
    std::vector<std::shared_ptr<unit_t>> party;
    int32_t rank = 0;
    int32_t range = 0;
    bool shared_on = false;
    bool kind32_flag = false;
    bool trial = false;
    std::set<std::pair<int32_t, int32_t>> open_cells;
};

inline info::unitinf_t unit_record(int32_t id, int32_t kind = 2, float max_hp = 100.0f)
{
    info::unitinf_t u = data_test::unit_record(id, kind);
    u.size = 1;
    u.kind_id = id + 1;
    u.unit.base_stats[0] = max_hp;
    u.unit.base_stats[1] = 10.0f;
    u.unit.min_level = 1;
    return u;
}

inline info::passiveinf_t passive(int32_t id, int32_t kind, int32_t param = 0, int32_t param2 = 0, float value = 0.0f,
                                  float value2 = 0.0f)
{
    info::passiveinf_t p = data_test::passive(id, kind, value);
    p.param = param;
    p.param2 = param2;
    p.value2 = value2;
    return p;
}

inline info::conditioninf_t condition(int32_t id, uint8_t keep_flags = 0)
{
    info::conditioninf_t c{};
    c.id = id;
    c.condition_keep_flags = keep_flags;
    return c;
}

inline info::skillinf_t skill(int32_t id, uint8_t range_flags = 0, int32_t linked = 0, int32_t second = 0)
{
    info::skillinf_t s{};
    s.id = id;
    s.range_flags = range_flags;
    s.linked_id = linked;
    s.second_id = second;
    return s;
}

inline info::masterinf_t master(int32_t id, std::vector<info::master_entry_t> entries)
{
    info::masterinf_t m{};
    m.id = id;
    for (size_t i = 0; i < entries.size() && i < 10; ++i)
        m.entries[i] = entries[i];
    return m;
}

// Two deviltry skills usable from level 1, 0x22000010 of DP cost 10 and 0x22000011 of cost 40,
// so that the party's DP may stand anywhere from 0 to 40 (the cap): the btSkill records and the
// btDeviltry records.
inline std::vector<info::skillinf_t> deviltry_skill_records()
{
    info::skillinf_t cheap = skill(0x22000010);
    cheap.cost = 10;
    info::skillinf_t dear = skill(0x22000011);
    dear.cost = 40;
    return {cheap, dear};
}
inline std::vector<info::deviltryinf_t> deviltry_records()
{
    std::vector<info::deviltryinf_t> table;
    for (const int32_t id : {0x22000010, 0x22000011}) {
        info::deviltryinf_t d{};
        d.skill_id = id;
        d.level_needed = 1;
        d.use_default_entry = 1;
        table.push_back(d);
    }
    return table;
}

// Level thresholds: level n begins at 10 x n x (n - 1) / 2 experience (levels 1-120).
inline std::vector<info::levelinf_t> level_table()
{
    std::vector<info::levelinf_t> levels(121);
    for (int32_t n = 1; n <= 120; ++n)
        levels[size_t(n)].exp_threshold = 10 * n * (n - 1) / 2;
    return levels;
}

class UnitTest : public data_test::GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"units"; }
    void SetUp() override
    {
        GameStateTest::SetUp();
        set_unit_host(&host);
        reset_shared_passive_set();
        reset_step_watch();
        reset_family_blocks();
    }
    void TearDown() override
    {
        set_unit_host(nullptr);
        reset_shared_passive_set();
        reset_step_watch();
        reset_family_blocks();
        tovel::data::set_difficulty_reader(nullptr);
        tovel::data::reset_difficulty_cache();
        GameStateTest::TearDown();
    }

    const info::unitinf_t* record(int32_t id) { return tovel::tables::btUnit.find(id); }
    const info::conditioninf_t* condition_record(int32_t id) { return tovel::tables::btCondition.find(id); }

    unit_init_t init_for(int32_t id, int32_t x = 0, int32_t z = 0, uint32_t type = 0)
    {
        unit_init_t init;
        init.serial = make_serial(counter);
        init.data = record(id);
        init.x = x;
        init.z = z;
        init.type = type;
        init.seed_lo = 1;
        return init;
    }
    std::shared_ptr<player_unit_t> make_player(int32_t id, int32_t x = 0, int32_t z = 0)
    {
        return std::make_shared<player_unit_t>(init_for(id, x, z, 0x01));
    }
    std::shared_ptr<valet_unit_t> make_valet(int32_t id, int32_t x = 0, int32_t z = 0, valet_init_t v = {})
    {
        return std::make_shared<valet_unit_t>(init_for(id, x, z, 0x02), v);
    }
    std::shared_ptr<enemy_unit_t> make_enemy(int32_t id, int32_t level = 1, uint32_t type = 0x0200)
    {
        enemy_init_t e;
        e.is_new = true;
        e.start_level = level;
        return std::make_shared<enemy_unit_t>(init_for(id, 0, 0, type), e);
    }

    test_host_t host;
    uint32_t counter = 1;
};

} // namespace unit_test
