// Actor records of units and floor objects, and the actor-record ids that follow a creation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/system/actor_records.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "tests/battle/plain_unit.h"
#include "tests/data/game_state_support.h"

using namespace tovel::battle;
using battle_test::plain_unit_t;
using tovel::battle::unit::unit_init_t;

namespace {

// Builds units straight from a row and a type word. Position (4, 6) and direction 3 are the same
// for every unit, so the record checks can compare against constants.
class ActorRecords : public data_test::GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"actor_records"; }
    std::shared_ptr<plain_unit_t> make(system_t& s, const tovel::info::unitinf_t& row, uint32_t type)
    {
        unit_init_t init;
        // The unit receives its owner and its row by address, so callers keep the system and the
        // row in locals that outlive it.
        init.owner = &s;
        init.serial = int32_t(take_serial(s.serial_counter));
        init.data = &row;
        init.x = 4;
        init.z = 6;
        init.dir = 3;
        init.type = type;
        auto u = std::make_shared<plain_unit_t>(init);
        // Set again after construction, so the unit carries exactly the word under test, whatever
        // the constructor made of init.type.
        u->type = type;
        return u;
    }
};

TEST_F(ActorRecords, UnitActorKinds)
{
    // The two values differ from each other and from the plain 1.0, so first_scale shows which
    // entry was used: 1.5 comes from 119 and 2.5 from 120.
    write_config({}, {{119, 1.5f}, {120, 2.5f}});
    const auto s_owner = make_system(true, false);
    system_t& s = *s_owner;
    auto row = data_test::unit_record(0x12000005, 1);
    row.base_id = 0x07000001;
    row.size = 2;
    auto wall_row = row;
    // These flags are all that separates the two rows. With the same type 0x0100 they turn the
    // kind from 7 to 6 and row_flag from 0 to 1; the bits are set together, so the cases pin the
    // pair and not either bit alone.
    wall_row.unit_flags = 0x02 | 0x08;
    // In these cases sight is 1 exactly where the second byte of the type is set; types with only
    // low-byte bits, or none, expect 0.
    struct case_t {
        const tovel::info::unitinf_t* row;
        uint32_t type;
        int32_t kind;
        float first_scale;
        int32_t aura_kind;
        uint8_t sight;
    } cases[] = {
        {&row, 0x0001, 13, 1.0f, 0, 0},  // the player
        {&row, 0x0002, 12, 1.0f, 0, 0},  // a companion
        {&row, 0x0004, 12, 1.5f, 0, 0},  // flag byte bit 2: entry 119
        {&row, 0x0000, 0, 1.0f, 0, 0},   // no side bytes
        {&row, 0x0200, 9, 1.0f, 0, 1},   // a top unit
        {&row, 0x0400, 8, 2.5f, 5, 1},   // second byte bit 2: entry 120 and the aura
        {&row, 0x0100, 7, 1.0f, 0, 1},
        {&wall_row, 0x0100, 6, 1.0f, 0, 1},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(std::to_string(c.type));
        auto u = make(s, *c.row, c.type);
        const actor_record_t r = make_unit_actor_record(*u);
        EXPECT_EQ(r.serial, u->serial);
        EXPECT_EQ(r.unit_marker, 1);
        EXPECT_EQ(r.player_flag, c.type == 1 ? 1 : 0);
        EXPECT_EQ(r.model_id, 0x07000001);
        EXPECT_EQ(r.actor_kind, c.kind);
        EXPECT_EQ(r.row_word, 2);
        EXPECT_EQ(r.first_scale, c.first_scale);
        EXPECT_EQ(r.second_scale, 1.0f);
        EXPECT_EQ(r.aura_kind, c.aura_kind);
        EXPECT_EQ(r.x, 4);
        // The record's y is the unit's z, the 6 given in make.
        EXPECT_EQ(r.y, 6);
        EXPECT_EQ(r.direction, 3);
        EXPECT_EQ(r.row_flag, c.row == &wall_row ? 1 : 0);
        EXPECT_EQ(r.sight_flag, c.sight);
    }
}

TEST_F(ActorRecords, FloorObjects)
{
    const auto s_owner = make_system(true, false);
    system_t& s = *s_owner;
    auto trap = data_test::unit_record(0x13000001, 3);
    // This base_id names no model, so model_id falls back to the row's own id, 0x13000001, as
    // checked after the loop.
    trap.base_id = 0x21FFFFFF;
    trap.appraisal_sign = 0x01;
    auto fixed = data_test::unit_record(0x13000002, 4);
    fixed.unit_flags = 0x01;
    auto stop = data_test::unit_record(0x13000003, 5);
    auto other = data_test::unit_record(0x13000004, 2);
    auto item = data_test::plain_item(0x14000001, 1);
    struct case_t {
        const tovel::info::unitinf_t* row;
        int32_t kind;
    } cases[] = {{&trap, 1}, {&fixed, 5}, {&stop, 3}, {&other, 0}};
    // The rows differ in the second argument of unit_record, and the kind follows: 3 gives 1, 5
    // gives 3, 2 gives 0, and 4 together with unit_flags 0x01 gives 5. The remaining fields come
    // out the same for all four.
    for (const case_t& c : cases) {
        auto o = s.add_trap(*c.row, {2, 3}, 0, 0);
        ASSERT_TRUE(o);
        const actor_record_t r = make_object_actor_record(*o);
        EXPECT_EQ(r.actor_kind, c.kind);
        EXPECT_EQ(r.unit_marker, 0);
        EXPECT_EQ(r.direction, 4);
        EXPECT_EQ(r.aura_kind, 0);
        EXPECT_EQ(r.aura_values[0], 1.0f);
        EXPECT_EQ(r.first_scale, 1.0f);
        EXPECT_EQ(r.second_scale, 1.0f);
        EXPECT_EQ(r.row_word, 1);
        EXPECT_EQ(r.sight_flag, 1);
        EXPECT_EQ(r.x, 2);
        EXPECT_EQ(r.y, 3);
    }
    EXPECT_EQ(make_object_actor_record(*s.add_trap(trap, {0, 0}, 0, 0)).model_id, 0x13000001);
    EXPECT_EQ(make_object_actor_record(*s.add_trap(trap, {0, 0}, 0, 0)).object_flag, 1);
    // Zeroed first, so the id is the one field that ties the entry to its item row.
    tovel::data::item_t entry{};
    entry.id = item.id;
    auto dropped = s.add_item(item, {1, 1}, 1, entry);
    EXPECT_EQ(make_object_actor_record(*dropped).actor_kind, 2);
}

TEST_F(ActorRecords, ActorRecordIds)
{
    const auto s_owner = make_system(true, false);
    system_t& s = *s_owner;
    auto hero = data_test::unit_record(0x10000001, 0);
    // The low part 0x45 goes into each of the three ids, under the high bytes 0x2E, 0x30 and 0x32.
    hero.base_id = 0x07000045;
    auto unset = data_test::unit_record(0x10000002, 0);
    unset.base_id = 0x21FFFFFF;
    // Row id 10 is a case of its own: it has the same base_id as unset, which yields no ids, yet
    // it gets three, numbered 0x22.
    auto ten = data_test::unit_record(10, 0);
    ten.base_id = 0x21FFFFFF;
    auto shown = data_test::unit_record(0x12000007, 1);
    shown.rule_flags = 0x80;
    shown.unit_flags = 0x10;
    // Lacks the rule_flags bit that shown has, and unit_flags 0x10 alone yields nothing for type
    // 0x100. With both, shown gets ids for 0 and 2 but not 1, numbered 7 like the end of its row
    // id.
    auto half = data_test::unit_record(0x12000008, 1);
    half.unit_flags = 0x10;
    using ids_t = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(actor_record_ids(*make(s, hero, 1)), (ids_t{{0, 0x2E000045}, {1, 0x30000045}, {2, 0x32000045}}));
    EXPECT_EQ(actor_record_ids(*make(s, unset, 1)), ids_t{});
    EXPECT_EQ(actor_record_ids(*make(s, ten, 1)), (ids_t{{0, 0x2E000022}, {1, 0x30000022}, {2, 0x32000022}}));
    EXPECT_EQ(actor_record_ids(*make(s, shown, 0x100)), (ids_t{{0, 0x34000007}, {2, 0x35000007}}));
    EXPECT_EQ(actor_record_ids(*make(s, half, 0x100)), ids_t{});
}

} // namespace

namespace {

// The camp's figure of a race is the body of the race's unit row: its model row when it names one,
// else the row itself; a race without a row has none.
TEST_F(ActorRecords, ARaceFigureTakesItsRowsBody)
{
    auto own = data_test::unit_record(0x10000009, 1);
    own.base_id = 0x21FFFFFF;
    auto modelled = data_test::unit_record(0x1000000A, 1);
    modelled.base_id = 0x07000001;
    // race_actor_record is given just an id, so the rows have to be in the table before the calls.
    // 0x1000000B is not among them and gives 0.
    write_table<tovel::info::unitinf_t>(L"btUnit", {own, modelled});
    EXPECT_EQ(race_actor_record(0x10000009), 0x10000009);
    EXPECT_EQ(race_actor_record(0x1000000A), 0x07000001);
    EXPECT_EQ(race_actor_record(0x1000000B), 0) << "no row";
    EXPECT_EQ(race_actor_record(0), 0);
}

} // namespace
