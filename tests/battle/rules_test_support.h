// Fixture of the rules tests: a running battle over a floor drawn from text rows ('#' wall, '.'
// passage, 'a'..'z' cells of rooms 1..26, 'x' ground that cannot be entered), and plain units
// placed on it with the side bytes, size and record flags a test gives.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <initializer_list>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/range_floor.h"
#include "battle/logic/rules_state.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"
#include "battle/unit/unit_host.h"
#include "tests/battle/plain_unit.h"
#include "tests/data/game_state_support.h"

namespace rules_test {

using battle_test::plain_unit_t;
using tovel::battle::logic::floor_cell_t;
using tovel::battle::logic::grid_floor_t;
using tovel::stratum::grid_point_t;
using tovel::stratum::grid_rect_t;

inline grid_floor_t draw_floor(const std::vector<std::string>& rows)
{
    grid_floor_t f(int32_t(rows[0].size()), int32_t(rows.size()));
    for (int32_t y = 0; y < f.height(); ++y)
        for (int32_t x = 0; x < f.width(); ++x) {
            const char c = rows[size_t(y)][size_t(x)];
            floor_cell_t cell;
            if (c == '#')
                cell = {1, 0, false};
            else if (c == '.')
                cell = {0, 0, true};
            else if (c == 'x')
                cell = {0, 0, false};
            else
                cell = {0, c - 'a' + 1, true};
            f.set(x, y, cell);
        }
    return f;
}

// A skill record with the given effect kind and bytes set by their place in the record.
inline tovel::info::skillinf_t skill_bytes(std::initializer_list<std::pair<size_t, uint8_t>> bytes, int32_t kind = 0,
                                           int32_t id = 0x22000100)
{
    tovel::info::skillinf_t s{};
    s.id = id;
    std::memcpy(reinterpret_cast<uint8_t*>(&s) + 28, &kind, sizeof kind);
    for (const auto& [offset, value] : bytes)
        reinterpret_cast<uint8_t*>(&s)[offset] = value;
    return s;
}

class RulesTest : public data_test::GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"rules"; }
    void SetUp() override
    {
        GameStateTest::SetUp();
        tovel::battle::logic::reset_rules_state();
        tovel::battle::reset_run_top_reward_factor();
        battle = &tovel::battle::begin_battle(false, false);
        records.resize(64);
    }
    void TearDown() override
    {
        tovel::battle::end_battle();
        tovel::stratum::set_floor_grid_size(0, 0);
        tovel::battle::logic::reset_rules_state();
        GameStateTest::TearDown();
    }
    // Writes the battle texts, then begins the battle again: writing reloads the game data,
    // which may end the running battle. Call before placing units and the floor.
    void write_battle_texts(const texts_t& texts)
    {
        write_texts(L"btText", texts);
        battle = &tovel::battle::begin_battle(false, false);
    }
    void set_floor(const std::vector<std::string>& rows)
    {
        floor = std::make_unique<grid_floor_t>(draw_floor(rows));
        battle->floor_view.cells = floor.get();
        // The cell index of floor objects numbers cells by the floor's grid size.
        tovel::stratum::set_floor_grid_size(uint32_t(floor->width()), uint32_t(floor->height()));
    }
    // The init record of a unit with a fresh record of its own (id base + n, the given size)
    // placed with its top-left cell at (x, y).
    tovel::battle::unit::unit_init_t init_at(int32_t base, int32_t x, int32_t y, uint32_t type, int32_t size)
    {
        const size_t n = next_record++;
        tovel::info::unitinf_t& r = records.at(n);
        r = data_test::unit_record(base + int32_t(n), 1);
        r.size = size;
        tovel::battle::unit::unit_init_t init;
        init.owner = battle;
        init.serial = int32_t(tovel::battle::take_serial(battle->serial_counter));
        init.data = &r;
        init.x = x;
        init.z = y;
        init.type = type;
        return init;
    }
    // A plain unit with 50 HP; flags70 and flags73 go into those bytes of its record.
    std::shared_ptr<plain_unit_t> add(int32_t x, int32_t y, uint32_t type, int32_t size = 1, uint8_t flags70 = 0,
                                      uint8_t flags73 = 0)
    {
        tovel::battle::unit::unit_init_t init = init_at(0x11000000, x, y, type, size);
        auto& r = const_cast<tovel::info::unitinf_t&>(*init.data);
        r.unit_flags = flags70;
        reinterpret_cast<uint8_t*>(&r)[73] = flags73;
        auto u = std::make_shared<plain_unit_t>(init);
        u->hp_value = 50.0;
        battle->add_unit(u);
        return u;
    }
    // The battle's player unit at (x, y) with 50 HP.
    std::shared_ptr<tovel::battle::unit::player_unit_t> add_player(int32_t x, int32_t y)
    {
        auto p = std::make_shared<tovel::battle::unit::player_unit_t>(init_at(0x10000100, x, y, 0x01, 1));
        p->set_hp(50.0);
        battle->add_unit(p);
        return p;
    }

    tovel::battle::system_t* battle = nullptr;
    std::unique_ptr<grid_floor_t> floor;
    std::deque<tovel::info::unitinf_t> records;
    size_t next_record = 0;
};

} // namespace rules_test
