// The skill action of computer-controlled units: the follow-up of a skill (none when it names
// itself, a draw only when both named skills exist), and a unit without skills that does nothing
// and leaves its controller's generators alone; a skill set opens into its members at their
// rates, and undirected skills swap ahead of the freely aimed skill before them.
#include "tests/battle/effect_test_support.h"

#include <cmath>
#include <deque>

#include "battle/logic/controllers.h"
#include "battle/logic/skill_action.h"
#include "battle/logic/skill_targets.h"
#include "battle/logic/warp_link.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "tests/battle/plain_unit.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;

namespace {

// Checks how a computer-controlled unit picks and arranges its skills, on small tables written for
// the purpose. The first fixture places an enemy and a player and looks at follow-ups and at
// try_skill_action; it compares the generators before and after, since whether a draw was made is
// part of the expected behaviour. The second fixture builds skill lists directly and passes them
// to functions that change them in place: opening a skill set, swapping undirected skills and
// holding back attacks. Both write their tables before begin(), and units or lists come after it.
constexpr int32_t hero = 0x10000001;
constexpr int32_t foe = 0x11000001;

constexpr int32_t self_named = 0x22000401;
constexpr int32_t both = 0x22000402;
constexpr int32_t only_b = 0x22000403;
constexpr int32_t only_a = 0x22000404;
constexpr int32_t a_skill = 0x22000410;
constexpr int32_t b_skill = 0x22000411;
// Has no row in btSkill, so a follow-up naming it cannot be found; only_a covers the other case, a
// slot holding 0.
constexpr int32_t missing = 0x22000499;

// A sub-effect row of kind 50 naming the follow-ups a and b.
info::skillinf_t follow_row(int32_t skill, int32_t a, int32_t b)
{
    // The extra bit makes the id of the sub-row from that of its skill: 0x22000401 becomes
    // 0x22800401. The two follow-ups sit at offsets 32 and 36.
    info::skillinf_t r = effect_record(skill | 0x800000, 50);
    put_int(r, 32, a);
    put_int(r, 36, b);
    return r;
}

class SkillAction : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        // The skills have a kind-2 row each, and the first four also a kind-50 row. a_skill and
        // b_skill have none, so they end a chain.
        write_table<info::skillinf_t>(
            L"btSkill", {effect_record(self_named, 2), effect_record(both, 2), effect_record(only_b, 2),
                         effect_record(only_a, 2), effect_record(a_skill, 2), effect_record(b_skill, 2),
                         follow_row(self_named, self_named, b_skill), follow_row(both, a_skill, b_skill),
                         follow_row(only_b, missing, b_skill), follow_row(only_a, a_skill, 0)});
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), unit_record(foe)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        begin();
        user = place(make_enemy(foe, 1, 0x0100));
        player = place(make_player(hero, 3, 0));
    }
    // Dereferences the lookup unchecked, so the id must be one that SetUp wrote; missing must not
    // be passed.
    const info::skillinf_t& skill(int32_t id) { return *tovel::tables::btSkill.find(id); }
    // Gives 0 when there is no follow-up, which no skill id here equals.
    int32_t follow_up(int32_t id)
    {
        const info::skillinf_t* s = next_follow_up_skill(*user, skill(id));
        return s ? s->id : 0;
    }

    std::shared_ptr<tovel::battle::unit::enemy_unit_t> user;
    std::shared_ptr<tovel::battle::unit::player_unit_t> player;
};

} // namespace

TEST_F(SkillAction, FollowUps)
{
    ai_t& ai = get_ai(*user);
    // A copy, while ai is a reference, so the comparisons below see what the calls did to the
    // generator.
    const xorshift64_t before = ai.rng[2];
    // Its row also names b_skill, which exists; naming itself rules out that one too.
    EXPECT_EQ(follow_up(self_named), 0) << "a skill never follows itself";
    EXPECT_EQ(follow_up(only_b), b_skill);
    EXPECT_EQ(follow_up(only_a), a_skill);
    EXPECT_EQ(follow_up(a_skill), 0) << "no kind-50 record";
    // Covers all the calls above: with none or one usable follow-up the generator stays as it was.
    EXPECT_EQ(ai.rng[2], before) << "one named skill needs no draw";
    const int32_t picked = follow_up(both);
    // Either one is right, since the pick depends on the generator's state; what counts is that a
    // draw took place.
    EXPECT_TRUE(picked == a_skill || picked == b_skill);
    EXPECT_NE(ai.rng[2], before) << "two named skills draw from rng[2]";
}

TEST_F(SkillAction, NoSkillsDoesNothing)
{
    ai_t& ai = get_ai(*user);
    // A planted value that no skill here has, so any write to last_skill_id would show below.
    ai.last_skill_id = 0x22000777;
    const auto generators = ai.rng;
    act::order_list_t orders;
    std::shared_ptr<act::action_t> action;
    warpable_t link;
    EXPECT_EQ(try_skill_action(orders, action, *user, *player, 0, link, false, nullptr, 2, {}), 0);
    EXPECT_TRUE(orders.empty());
    EXPECT_EQ(ai.rng, generators);
    EXPECT_EQ(ai.last_skill_id, 0x22000777);
}

TEST_F(SkillAction, FollowLinkRefusesAnotherMover)
{
    auto other = place(make_enemy(foe, 1, 0x0100));
    // The link is made for other, but user is the unit that acts, so the action is refused with 0
    // before anything is warped.
    warpable_t link(player, other);
    act::order_list_t orders;
    std::shared_ptr<act::action_t> action;
    EXPECT_EQ(try_skill_action(orders, action, *user, *player, 0, link, false, nullptr, 2, {}), 0);
    EXPECT_EQ(other->x, 0) << "a refused link makes no warping";
}

namespace {

constexpr int32_t plain = 0x22000420;
constexpr int32_t set_a = 0x22000421;
constexpr int32_t set_b = 0x22000422;
constexpr int32_t member_1 = 0x22000423;
constexpr int32_t member_2 = 0x22000424;
constexpr int32_t member_3 = 0x22000425;
constexpr int32_t free_aim = 0x22000426;
constexpr int32_t undirected_1 = 0x22000427;
constexpr int32_t undirected_2 = 0x22000428;

// A skill set naming three members (the second slot unset) with factors 0.5, none and NaN.
info::skillinf_t set_row(int32_t id)
{
    info::skillinf_t r = effect_record(id, 40);
    put_int(r, 32, member_1);
    put_int(r, 36, 0);
    put_int(r, 40, member_2);
    put_int(r, 44, member_3);
    // The factor of a slot lies 20 beyond it: 32 goes with 52, 40 with 60 and 44 with 64. Nothing
    // is written at 56, the partner of the unset slot at 36.
    put_float(r, 52, 0.5f);
    put_float(r, 60, 2.0f);
    put_float(r, 64, std::nanf(""));
    return r;
}

// Builds a kind-2 skill with one bit set: bit 7 gives 0x80 and bit 6 gives 0x40.
info::skillinf_t flagged(int32_t id, size_t byte, uint8_t bit)
{
    info::skillinf_t r = effect_record(id, 2);
    put_byte(r, byte, uint8_t(1u << bit));
    return r;
}

class SkillLists : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        write_table<info::skillinf_t>(L"btSkill",
                                      {effect_record(plain, 2), set_row(set_a), set_row(set_b),
                                       effect_record(member_1, 2), effect_record(member_2, 2),
                                       effect_record(member_3, 2), flagged(free_aim, 84, 7),
                                       flagged(undirected_1, 80, 6), flagged(undirected_2, 80, 6)});
        begin();
    }
    // Fills entries completely, then takes addresses into it. The next call clears entries, so a
    // list from an earlier call must not be read after that.
    skill_entry_list_t list_of(const std::vector<int32_t>& ids)
    {
        entries.clear();
        for (const int32_t id : ids)
            entries.push_back({id, 1, 0x7FFF, 40.0f});
        skill_entry_list_t list;
        for (const info::master_entry_t& e : entries)
            list.push_back({&e, 0, false});
        return list;
    }
    static std::vector<int32_t> ids(const skill_entry_list_t& list)
    {
        std::vector<int32_t> out;
        for (const auto& e : list)
            out.push_back(e.entry->skill_id);
        return out;
    }

    // Owns what the lists point to. A deque keeps its elements in place while it grows at the end.
    std::deque<info::master_entry_t> entries;
};

} // namespace

TEST_F(SkillLists, TheFirstSkillSetGivesWayToItsMembers)
{
    skill_entry_list_t list = list_of({plain, set_a, set_b});
    // Receives the entries made for the members, so it has to live as long as the list that refers
    // to them.
    std::deque<info::master_entry_t> added;
    expand_skill_set(list, added);
    // set_a leaves, set_b moves up, and the members join at the end in slot order.
    EXPECT_EQ(ids(list), (std::vector<int32_t>{plain, set_b, member_1, member_2, member_3}))
        << "only the first set opens; an unset slot adds nothing";
    ASSERT_EQ(added.size(), 3u);
    EXPECT_FLOAT_EQ(added[0].weight, 20.0f) << "the set's rate times the member's factor";
    EXPECT_FLOAT_EQ(added[1].weight, 80.0f);
    EXPECT_FLOAT_EQ(added[2].weight, 40.0f) << "a factor that is not a number keeps the set's rate";
    // The range comes from the set's own entry, which list_of gives 1 to 0x7FFF; the three weights
    // are 40 x 0.5, 40 x 2 and the plain 40.
    EXPECT_EQ(added[0].from, 1);
    EXPECT_EQ(added[0].to, 0x7FFF);
    EXPECT_TRUE(list[2].enabled && list[3].enabled && list[4].enabled);

    skill_entry_list_t none = list_of({plain, member_1});
    expand_skill_set(none, added);
    EXPECT_EQ(ids(none), (std::vector<int32_t>{plain, member_1}));
}

TEST_F(SkillLists, UndirectedSkillsSwapAheadOfTheFreelyAimedOneBeforeThem)
{
    skill_entry_list_t list = list_of({undirected_1, free_aim, undirected_1, plain, undirected_2});
    // At index 2 the undirected skill changes places with the free one at 1. At index 4 the next
    // undirected skill changes places with the free one, now at 2, which ends up last while plain
    // stays at 3.
    swap_undirected_behind_free(list);
    EXPECT_EQ(ids(list), (std::vector<int32_t>{undirected_1, undirected_1, undirected_2, plain, free_aim}))
        << "the first has no freely aimed skill before it; the freely aimed skill moves back at each swap";
}

TEST_F(SkillLists, ACompanionHoldsBackItsAttacksWhileThePlayersActionStrikes)
{
    auto leader = make_player(hero);
    auto side_unit = [](uint32_t type) {
        tovel::battle::unit::unit_init_t init;
        init.type = type;
        auto u = std::make_shared<battle_test::plain_unit_t>(init);
        u->type = type;
        return u;
    };
    auto companion = side_unit(0x02);
    auto enemy = side_unit(0x0100);

    // The sets have kind-40 rows, the other two kind-2 rows. One list serves all the calls, so the
    // ones that must not act have to leave it at four entries for the last.
    skill_entry_list_t list = list_of({set_a, plain, set_b, member_1});
    hold_back_attacks(*companion, *leader, list);
    EXPECT_EQ(ids(list), (std::vector<int32_t>{set_a, plain, set_b, member_1})) << "nothing struck yet";

    // One struck unit is enough; the set was empty for the call above.
    leader->action_hits.insert(7);
    hold_back_attacks(*enemy, *leader, list);
    EXPECT_EQ(list.size(), 4u) << "an enemy does not hold back";
    hold_back_attacks(*companion, *enemy, list);
    EXPECT_EQ(list.size(), 4u) << "only the player's strikes count";
    hold_back_attacks(*companion, *leader, list);
    EXPECT_EQ(ids(list), (std::vector<int32_t>{set_a, set_b})) << "the skills with a kind-2 row go";
}
