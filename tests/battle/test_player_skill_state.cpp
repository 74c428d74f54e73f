// The player's special skill state: the refusal code the skill menu shows the text of (1-5 the
// player's inaction reason, 7 when the seals leave the special skill nothing to do), and that a
// record other than the player's own special skill is never refused here.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "battle/logic/permissions.h"
#include "battle/logic/player_skill_state.h"
#include "battle/unit/player.h"
#include "data/passives.h"
#include "tests/battle/rules_test_support.h"

using namespace tovel::battle::logic;
using rules_test::RulesTest;

namespace {

constexpr int32_t special_id = 0x10000077;
// Together with a kind-54 passive, this condition turns refusal code 2 into 4, while bound_b turns
// it into 3.
constexpr int32_t bound_a = 0x24000002;
constexpr int32_t bound_b = 0x24000004;

// Fixture with one player on a four-cell floor; each case rebuilds the player's passives and
// conditions through give and carry.
class PlayerSkillState : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        set_floor({"...."});
        player = add_player(0, 0);
    }
    // The player's passives are the active party member's.
    void give(int32_t kind, int32_t param = 0)
    {
        // The id is built from the count before the insertion, so successive passives get
        // 0x23000200, 0x23000201 and so on.
        tovel::info::passiveinf_t& p =
            passives.emplace_back(data_test::passive(0x23000200 + int32_t(passives.size()), kind));
        p.param = param;
        // The entry keeps a pointer to the record in passives. A case with two seals adds kind 25
        // twice, and both entries have to count.
        tovel::data::active_player()->emplace(kind, std::make_pair(tovel::data::passive_t{p.id, 1, &p}, 1u));
    }
    void carry(int32_t id)
    {
        // Both conditions are stored under key 0, and the case that carries the two relies on both
        // being found.
        player->condition_map_mut().emplace(0, tovel::data::condition_entry_t{id, 1, nullptr, nullptr, 1.0});
    }

    std::shared_ptr<tovel::battle::unit::player_unit_t> player;
    // A deque, because adding at its end leaves earlier elements in place; a vector could move
    // them and break the pointers held by the active player's passives.
    std::deque<tovel::info::passiveinf_t> passives;
};

// A skill record with the special flag (range flags bit 7) set or clear.
tovel::info::skillinf_t skill(int32_t id, bool special)
{
    tovel::info::skillinf_t s = rules_test::skill_bytes({{84, uint8_t(special ? 0x80 : 0)}}, 2);
    s.id = id;
    return s;
}

TEST_F(PlayerSkillState, TheRefusalCodeOfEachReason)
{
    // The three records separate the two requirements: the right id with the flag, the flag with
    // another id, and the right id without the flag.
    const tovel::info::skillinf_t own = skill(special_id, true);
    const tovel::info::skillinf_t other_special = skill(special_id + 1, true);
    const tovel::info::skillinf_t own_id_not_special = skill(special_id, false);
    // Bits, so that a case can combine several reasons in one state value.
    enum : uint8_t { none = 0, blocked = 1, kind54 = 2, cond_a = 4, cond_b = 8, spawn_block = 16 };
    struct case_t {
        const char* what;
        const tovel::info::skillinf_t* record;
        uint8_t state;
        std::vector<int32_t> seals; // the params of the player's kind-25 passives
        int32_t refusal;
    };
    // Codes 2 to 5 add up: being held gives 2, the second condition adds 1 and the first adds 2,
    // so both give 5. Seals do not add up: 0x08 alone refuses, but 0x08 beside 0x80 does not.
    const case_t cases[] = {
        {"free to act", &own, none, {}, special_refusal_none},
        {"blocked", &own, blocked, {}, 1},
        {"held without either condition", &own, kind54, {}, 2},
        {"held by the second condition", &own, kind54 | cond_b, {}, 3},
        {"held by the first condition", &own, kind54 | cond_a, {}, 4},
        {"held by both conditions", &own, kind54 | cond_a | cond_b, {}, 5},
        {"spawning blocked holds only the other side", &own, spawn_block, {}, special_refusal_none},
        {"a seal of the special skill's actions", &own, none, {0x08}, special_refusal_sealed},
        {"a seal of every such action", &own, none, {0x38}, special_refusal_sealed},
        {"a seal of other actions", &own, none, {0x80}, special_refusal_none},
        {"one seal leaves it something to do", &own, none, {0x08, 0x80}, special_refusal_none},
        {"the inaction reason comes before the seal", &own, blocked, {0x08}, 1},
        {"no record", nullptr, blocked, {0x08}, special_refusal_none},
        {"another special skill", &other_special, blocked, {0x08}, special_refusal_none},
        {"the attack's id on a record that is not special", &own_id_not_special, blocked, {0x08},
         special_refusal_none},
    };
    for (const case_t& c : cases) {
        // The map is emptied before the records it points to are destroyed.
        tovel::data::active_player()->clear();
        passives.clear();
        player->condition_map_mut().clear();
        // The first record belongs to the player, so setting this bit blocks the player.
        records[0].unit_flags = (c.state & blocked) ? 0x02 : 0x00;
        battle->battle_state.spawn_block = (c.state & spawn_block) != 0;
        give(94, special_id); // the special skill replaces the player's attack
        if (c.state & kind54)
            give(54);
        if (c.state & cond_a)
            carry(bound_a);
        if (c.state & cond_b)
            carry(bound_b);
        for (const int32_t param : c.seals)
            give(25, param);
        // Without this match the record passed in would not count as the player's own, and the
        // refusal cases would mean nothing.
        ASSERT_EQ(player->attack_record().skill_id, special_id) << c.what;

        special_skill_state_t state;
        state.usable = 0;
        state.refusal_text = -1;
        special_skill_state(state, *player, c.record);
        EXPECT_EQ(state.refusal_text, c.refusal) << c.what;
        // The usable flag must be 1 exactly when there is no refusal.
        EXPECT_EQ(state.usable, c.refusal == special_refusal_none ? 1 : 0) << c.what;
        // The id is filled in for every case, including a refusal and a null record.
        EXPECT_EQ(state.skill_id, player->attack_summary().skill_id) << c.what << ": the range request's id";
    }
    battle->battle_state.spawn_block = false;
}

} // namespace
