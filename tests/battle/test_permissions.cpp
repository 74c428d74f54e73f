// Action permission tests: inaction reasons, seal masks, record flags, full HP, party costs and
// the DP skills' tests.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/logic/permissions.h"
#include "battle/unit/player.h"
#include "data/game_state.h"
#include "battle/unit/hug.h"
#include "tests/battle/rules_test_support.h"

using namespace tovel::battle::logic;
using rules_test::RulesTest;

namespace {

// Each pair is a byte offset into the record and the value stored there, so a test can raise one
// flag bit and leave the other bytes to the helper.
tovel::info::skillinf_t skill_with(std::initializer_list<std::pair<size_t, uint8_t>> bytes, int32_t kind = 0)
{
    return rules_test::skill_bytes(bytes, kind);
}

// Gives each test a battle on a one-row floor with a single unit, then lets it attach passives and
// conditions before asking the permission functions. Whatever is attached stays until the test
// removes it, so the order of steps inside a test matters: a second passive adds to the first
// unless both the unit's map and the record store are emptied.
class Permissions : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        set_floor({"...."});
        u = add(0, 0, 0x0100);
    }
    // The id grows with the number of stored records, so the first passive is 0x23000200 and the
    // next 0x23000201. The unit's map keeps a pointer to the record and no copy, so the record
    // must stay in the fixture for as long as the unit has the passive.
    void give(int32_t kind, int32_t param = 0)
    {
        tovel::info::passiveinf_t& p = passives.emplace_back(data_test::passive(0x23000200 + int32_t(passives.size()), kind));
        p.param = param;
        if (!u->passives)
            u->passives = std::make_shared<tovel::data::passive_map_t>();
        u->passives->emplace(kind, std::make_pair(tovel::data::passive_t{p.id, 1, &p}, 1u));
    }
    // Conditions all go in under key 0. InactionReasons carries two at once and gets a different
    // answer for the pair, so it depends on the container keeping both.
    void carry(int32_t id) { u->conditions.emplace(0, tovel::data::condition_entry_t{id, 1, nullptr, nullptr, 1.0}); }

    std::shared_ptr<rules_test::plain_unit_t> u;
    // A deque because growing it at the end leaves the existing elements in place; the unit's
    // passive map points at them.
    std::deque<tovel::info::passiveinf_t> passives;
};

// The steps build on one another, so the test checks which reason wins as well as what raises it.
TEST_F(Permissions, InactionReasons)
{
    EXPECT_EQ(unit_inaction_reason(*u), 0);
    give(54);
    EXPECT_EQ(unit_inaction_reason(*u), 2) << "kind 54 without either condition";
    carry(0x24000004);
    EXPECT_EQ(unit_inaction_reason(*u), 3);
    carry(0x24000002);
    EXPECT_EQ(unit_inaction_reason(*u), 5);
    // Dropping both and putting back 0x24000002 alone tells 4 from 5: kind 54 with this condition
    // gives 4, with both conditions 5.
    u->conditions.clear();
    carry(0x24000002);
    EXPECT_EQ(unit_inaction_reason(*u), 4);
    // The unit still has kind 54 and 0x24000002, which gave 4 a moment ago, so 6 takes precedence
    // over 4.
    battle->battle_state.spawn_block = true;
    EXPECT_EQ(unit_inaction_reason(*u), 6) << "the other side while spawning is blocked";
    auto friendly = add(1, 0, 0x02);
    EXPECT_EQ(unit_inaction_reason(*friendly), 0);
    // Spawning is still blocked and the condition is still carried, so a result of 1 shows that
    // this flag is reported ahead of 6 and 4.
    records[0].unit_flags = 0x02;
    EXPECT_EQ(unit_inaction_reason(*u), 1) << "a blocked unit";
    EXPECT_FALSE(unit_free_to_act(*u));
}

TEST_F(Permissions, SealMasks)
{
    const tovel::info::skillinf_t plain = skill_with({});
    const tovel::info::skillinf_t attack = skill_with({}, 2);
    // Byte 84 with 0x80 and byte 85 with 0x09, which is bits 0 and 3, are the flags that mask bits
    // 0x0008, 0x0010 and 0x0020 refuse. Kind 2 adds the offensive case of 0x0080.
    const tovel::info::skillinf_t every_flag = skill_with({{84, 0x80}, {85, 0x09}}, 2);
    EXPECT_TRUE(unit_can_use_skill(*u, every_flag)) << "no seal: nothing is refused by the masks";

    give(25, 0x0080);
    EXPECT_FALSE(unit_can_use_skill(*u, attack)) << "offensive effects are sealed";
    EXPECT_TRUE(unit_can_use_skill(*u, plain));
    EXPECT_TRUE(unit_has_unsealed_actions(*u));
    EXPECT_EQ(unit_action_block_reason(*u), 0);

    // The records and the map that points at them go together; otherwise the next mask would be
    // joined to 0x0080.
    passives.clear();
    u->passives.reset();
    // The skill test lets this mask through, and it is unit_free_to_act that reports the seal, so
    // a caller that asks about the skill alone does not notice it.
    give(25, 0x0002);
    EXPECT_TRUE(unit_can_use_skill(*u, every_flag)) << "the total seal tests no record";
    EXPECT_FALSE(unit_free_to_act(*u));
    EXPECT_TRUE(unit_may_use_kind1(*u));

    // Given on top of 0x0002, so the unit now holds both masks. 0x0F38 is bits 3 to 5 and 8 to 11;
    // reason 6 needs these together with the total seal, as the second half shows by giving 0x0F38
    // alone.
    give(25, 0x0F38);
    EXPECT_FALSE(unit_has_unsealed_actions(*u));
    EXPECT_EQ(unit_action_block_reason(*u), 6) << "every category and the total seal";
    u->passives.reset();
    passives.clear();
    give(25, 0x0F38);
    EXPECT_EQ(unit_action_block_reason(*u), 0) << "every category alone does not block";
    EXPECT_FALSE(unit_has_unsealed_actions(*u));
    EXPECT_FALSE(unit_may_use_kind1(*u));
}

// The mask is handed in directly, without a unit or a passive, so each row ties a mask bit to the
// record property it refuses.
TEST_F(Permissions, MaskBitsByRecord)
{
    struct case_t {
        const char* name;
        uint32_t mask;
        tovel::info::skillinf_t record;
        bool allowed;
    };
    const case_t cases[] = {
        {"zero mask", 0, skill_with({{84, 0x80}}, 1), true},
        {"aims freely", 0x0008, skill_with({{84, 0x80}}), false},
        {"byte 85 bit 0", 0x0010, skill_with({{85, 0x01}}), false},
        {"byte 85 bit 3", 0x0020, skill_with({{85, 0x08}}), false},
        {"kind 1", 0x0100, skill_with({}, 1), false},
        {"kind 8 with a negative coordinate", 0x0080, [] {
             // The coordinate is a four-byte integer at offset 36, so -1 is copied in whole
             // instead of as four byte pairs. The next row has the same kind and mask without the
             // negative value and passes.
             auto s = skill_with({}, 8);
             const int32_t minus = -1;
             std::memcpy(reinterpret_cast<uint8_t*>(&s) + 36, &minus, 4);
             return s;
         }(), false},
        {"kind 8 with coordinates at least 0", 0x0080, skill_with({}, 8), true},
        {"item not in the table passes", 0x0E00, skill_with({{85, 0x04}}), true},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(skill_allowed_by_mask(c.record, c.mask), c.allowed) << c.name;
}

TEST_F(Permissions, RecordFlags)
{
    const tovel::info::skillinf_t b85_7 = skill_with({{85, 0x80}});
    const tovel::info::skillinf_t b86_0 = skill_with({{86, 0x01}});
    EXPECT_FALSE(unit_can_use_skill(*u, b85_7));
    EXPECT_TRUE(unit_can_use_skill(*u, b86_0));
    // The passive stays on for the rest of the test; the later records set neither byte 85 nor
    // byte 86, so the swap does not touch them.
    give(40);
    EXPECT_TRUE(unit_can_use_skill(*u, b85_7)) << "kind 40 swaps the two flags";
    EXPECT_FALSE(unit_can_use_skill(*u, b86_0));

    const tovel::info::skillinf_t unlinked = skill_with({{87, 0x04}});
    EXPECT_TRUE(unit_can_use_skill(*u, unlinked));
    // A newly made hug with nothing filled in is enough to have the skill refused.
    u->hug.owned = std::make_shared<tovel::battle::unit::hug_t>();
    EXPECT_FALSE(unit_can_use_skill(*u, unlinked));
    u->hug.owned.reset();

    const tovel::info::skillinf_t full_hp = skill_with({{82, 0x40}});
    // HP is compared as a whole number with the fraction cut off: 99.6 counts as 99 and is
    // refused, where rounding would make it 100 and let it pass.
    u->hp_value = 99.6;
    EXPECT_FALSE(unit_can_use_skill(*u, full_hp)) << "99 against 100";
    u->hp_value = 100.0;
    EXPECT_TRUE(unit_can_use_skill(*u, full_hp));
}

TEST_F(Permissions, PartyCosts)
{
    tovel::data::set_signed_value(tovel::data::party_mp_max, 10);
    tovel::battle::unit::set_party_mp(3);
    // The cost is a signed byte. -3 is stored as 253, so reading it unsigned would ask for far
    // more than the 3 MP the party has.
    const tovel::info::skillinf_t minus3 = skill_with({{4, uint8_t(int8_t(-3))}});
    const tovel::info::skillinf_t plus4 = skill_with({{4, 4}});
    EXPECT_TRUE(player_can_use_skill(*u, minus3)) << "-3 needs 3, the same as +3";
    EXPECT_FALSE(player_can_use_skill(*u, plus4));
    tovel::info::difficultyinf_t waived{};
    waived.difficulty_flags = 0x02;
    battle->set_difficulty(&waived);
    EXPECT_TRUE(player_can_use_skill(*u, plus4)) << "the difficulty waives MP";
    // The waiver covers the 4 MP, but byte 5 asks for 2 satiety and the party has 1.
    const tovel::info::skillinf_t hungry = skill_with({{4, 4}, {5, 2}, {78, 0x40}});
    tovel::battle::unit::set_party_satiety(1);
    EXPECT_FALSE(player_can_use_skill(*u, hungry)) << "satiety still counts";
    battle->set_difficulty(nullptr);
    EXPECT_FALSE(player_can_use_skill(*u, plus4));
}

TEST_F(Permissions, DpSkills)
{
    const tovel::info::skillinf_t free_skill = skill_with({});
    EXPECT_TRUE(unit_can_use_dp_skill(*u, free_skill, false));
    carry(0x24000028);
    EXPECT_FALSE(unit_can_use_dp_skill(*u, free_skill, false)) << "refused while a unit carries 0x24000028";
    EXPECT_TRUE(unit_can_use_dp_skill(*u, free_skill, true)) << "costs only";
    u->conditions.clear();
    // Half a point does not count as alive. The conditions are cleared first so that HP is the one
    // cause left for the refusal.
    u->hp_value = 0.5;
    EXPECT_FALSE(unit_can_use_dp_skill(*u, free_skill, false)) << "no live unit";
}

TEST_F(Permissions, ABoundCompanionSkillNeedsItsOwnCompanion)
{
    constexpr int32_t call = 0x22000300;  // a kind-75 effect after a plain one
    constexpr int32_t other = 0x22000301; // no kind-75 effect
    // Rows that share an id are the effects of one skill, so the first skill has two effects and
    // the second has one.
    write_table<tovel::info::skillinf_t>(L"btSkill", {rules_test::skill_bytes({}, 1, call),
                                                       rules_test::skill_bytes({}, 75, call),
                                                       rules_test::skill_bytes({}, 1, other)});
    // A new battle replaces the one from SetUp, so the floor and the unit have to be made again
    // for it.
    battle = &tovel::battle::begin_battle(false, false);
    set_floor({"...."});
    u = add(0, 0, 0x0100);
    auto companion = add(1, 0, 0x0002);
    battle->register_unit(companion, 1);
    // This record is of kind 1 itself; the kind-75 effect can be found only through the other row
    // with the same id.
    const tovel::info::skillinf_t calling = rules_test::skill_bytes({}, 1, call);
    const tovel::info::skillinf_t plain = rules_test::skill_bytes({}, 1, other);

    struct case_t {
        const char* what;
        uint8_t binding;   // the companion's kind-134 flag
        int32_t bound_to;  // the skill it is bound to
        double hp;
        bool allowed;
    };
    const case_t cases[] = {
        {"no bound companion in the battle", 0, 0, 50.0, true},
        {"bound to this skill", 1, call, 50.0, true},
        {"bound to another skill only", 1, other, 50.0, false},
        {"a fallen bound companion does not count", 1, other, 0.5, true},
    };
    for (const case_t& c : cases) {
        companion->dp_consumer = c.binding;
        companion->linked_skill_id = c.bound_to;
        companion->hp_value = c.hp;
        EXPECT_EQ(unit_can_use_dp_skill(*u, calling, false), c.allowed) << c.what;
        EXPECT_TRUE(unit_can_use_dp_skill(*u, plain, false)) << c.what << ": a skill without the effect";
        EXPECT_TRUE(unit_can_use_dp_skill(*u, calling, true)) << c.what << ": costs only";
        // The direct check must agree with the skill test. Not finding a bound companion is no
        // refusal, so a case counts as refused only when one was found and none allowed it.
        kind75_check_t check;
        check.record = &calling;
        battle_kind75_check(*battle, check);
        EXPECT_EQ(check.found && !check.allowed, !c.allowed) << c.what;
    }
}

} // namespace
