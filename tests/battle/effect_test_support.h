// Fixture of the effect tests: effect records made in a few lines, an action order, a user
// snapshot and a context, and units from the unit fixture's tables.
#pragma once

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/effect.h"
#include "battle/logic/effect_factory.h"
#include "battle/logic/rules_state.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "data/battle_record.h"
#include "tests/battle/rules_test_support.h"
#include "tests/battle/unit_test_support.h"

namespace effect_test {

namespace info = tovel::info;
using unit_test::unit_record;
using unit_test::passive;
using unit_test::level_table;

inline void put_int(info::skillinf_t& r, size_t offset, int32_t v)
{
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + offset, &v, sizeof v);
}
inline void put_float(info::skillinf_t& r, size_t offset, float v)
{
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + offset, &v, sizeof v);
}
inline void put_byte(info::skillinf_t& r, size_t offset, uint8_t v)
{
    reinterpret_cast<uint8_t*>(&r)[offset] = v;
}

// Whether two references share one owner: a laid object's callback lives exactly as long as the
// counter the action's orders hold, without being that counter.
inline bool held_by_the_same(const std::shared_ptr<void>& a, const std::shared_ptr<void>& b)
{
    return a && b && !a.owner_before(b) && !b.owner_before(a);
}

// An effect record: id, kind, and its flag bytes 84 and 85 and target filter (byte 72).
inline info::skillinf_t effect_record(int32_t id, int32_t kind, uint8_t byte84 = 0, uint8_t byte85 = 0,
                                      uint8_t mask = 0)
{
    info::skillinf_t r{};
    r.id = id;
    put_int(r, 28, kind);
    put_byte(r, 72, mask);
    put_byte(r, 84, byte84);
    put_byte(r, 85, byte85);
    return r;
}

// One action's pieces as the pipeline would hold them.
struct action_parts_t {
    tovel::battle::act::action_t order;
    tovel::battle::logic::unit_snapshot_t user;
    tovel::battle::logic::action_context_t context;
    tovel::battle::logic::effect_shared_t shared;

    explicit action_parts_t(const std::shared_ptr<tovel::battle::unit::unit_t>& user_unit)
    {
        tovel::battle::logic::unit_snapshot_init(user, user_unit);
    }
};

// The texts of the order's log lines, in order.
inline std::vector<std::wstring> log_lines(const tovel::battle::act::action_t& order)
{
    std::vector<std::wstring> out;
    for (const auto& so : order.suborders)
        if (auto* l = dynamic_cast<const tovel::battle::act::show_log_t<0>*>(so.get()))
            out.emplace_back(l->text.c_str());
    return out;
}

// How many turn steps of the unit a turn's orders hold: each enemy's turn step announces itself.
inline int32_t enemy_turn_steps(const tovel::battle::act::order_list_t& orders, const tovel::battle::unit::unit_t& u)
{
    int32_t n = 0;
    for (const auto& o : orders)
        if (auto* e = dynamic_cast<const tovel::battle::act::on_enemy_t*>(o.get()); e && e->unit == uint32_t(u.serial))
            ++n;
    return n;
}

// Builds the record's effect object and runs its before-compute hook without targets; false
// when the class has no such hook.
inline bool run_before_compute(tovel::battle::act::action_t& order, action_parts_t& parts,
                               const info::skillinf_t& record)
{
    tovel::battle::logic::effect_ptr e =
        tovel::battle::logic::make_action(order, parts.user, &parts.shared, parts.context, record, nullptr);
    auto* hook = dynamic_cast<tovel::battle::logic::has_global_before_compute_t*>(e.get());
    tovel::battle::logic::snapshot_list_t none;
    return hook && hook->compute(none);
}

class EffectTest : public unit_test::UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        tovel::battle::logic::reset_rules_state();
        tovel::data::destroy_battle_record();
    }
    void TearDown() override
    {
        tovel::battle::logic::reset_rules_state();
        tovel::data::destroy_battle_record();
        UnitTest::TearDown();
    }
};

// An effect test with a running battle; place() enters a unit into it.
class BattleEffectTest : public EffectTest {
protected:
    void TearDown() override
    {
        tovel::stratum::set_floor_grid_size(0, 0);
        tovel::battle::end_battle();
        EffectTest::TearDown();
    }
    // Starts the battle; call after the fixture's tables are written.
    void begin() { battle_ = &tovel::battle::begin_battle(false, false); }
    // Lays a floor drawn from text rows (rules_test::draw_floor) under the running battle; the
    // floor's grid size is published until the test ends.
    void lay_floor(const std::vector<std::string>& rows)
    {
        floor = std::make_unique<rules_test::grid_floor_t>(rules_test::draw_floor(rows));
        battle_->floor_view.cells = floor.get();
        tovel::stratum::set_floor_grid_size(uint32_t(rows.front().size()), uint32_t(rows.size()));
    }
    template <typename U>
    std::shared_ptr<U> place(std::shared_ptr<U> u)
    {
        u->owner = battle_;
        battle_->add_unit(u);
        return u;
    }

    tovel::battle::system_t* battle_ = nullptr;
    std::unique_ptr<rules_test::grid_floor_t> floor;
};

} // namespace effect_test
