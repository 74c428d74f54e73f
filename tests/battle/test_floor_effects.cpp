// Floor detection and equipment effects: the joining patterns keep everything but their two
// places literal; detection bits named in their order, timed or for good, switched off again by
// jamming; hidden traps revealed; the floor's reach changed; refining up to the cap and down
// without a line; appending with its lines; the turn end names what ran out.
#include "tests/battle/effect_test_support.h"

#include <climits>

#include "battle/act/log_orders.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"
#include "battle/logic/controllers.h"
#include "battle/logic/effect_factory.h"
#include "battle/logic/floor_effects.h"
#include "battle/logic/turn_end.h"
#include "battle/system/battle_host.h"
#include "battle/unit/lower.h"
#include "battle/unit/player.h"
#include "battle/unit/unit_host.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/item.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
namespace unit = tovel::battle::unit;
namespace data = tovel::data;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t pit = 0x31000001;
constexpr int32_t sword = 0x21000201;
constexpr int32_t shield = 0x21000202;

// Gives each test a running battle with one player and small unit, level and text tables. The
// tests feed effect records to the run helper and then look at the battle state, the bag and the
// suborders it left behind.
class FloorEffects : public BattleEffectTest {
protected:
    void SetUp() override
    {
        // The tables are filled before the battle begins and the player is made, because units and
        // items are looked up in them by their number.
        BattleEffectTest::SetUp();
        info::unitinf_t hidden_pit = unit_record(pit, 4);
        hidden_pit.appraisal_sign = 1;
        info::unitinf_t blade = unit_record(sword, 7);
        blade.kind = 7;
        info::unitinf_t guard = unit_record(shield, 8);
        guard.kind = 8;
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), hidden_pit, blade, guard});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        // Texts 306 to 311 are the names in the order of their bits. Text 303 joins exactly two
        // names; for longer lists 304 joins all but the last and 305 adds the last. The stray
        // %n%d%x in 303 shows that a pattern is never used as a format string.
        write_texts(L"btText", {{2,
                                 {{7, {"Everything on the floor shows."}},
                                  {86, {"<item> holds fast."}},
                                  {104, {"<item> gains <num>."}},
                                  {106, {"<item> turns into <item2>."}},
                                  {292, {"In sight: <str>."}},
                                  {293, {"Gone from sight: <str>."}},
                                  {303, {"%s and %s%n%d%x"}},
                                  {304, {"%s, %s"}},
                                  {305, {"%s & %s"}},
                                  {306, {"stairs"}},
                                  {307, {"items"}},
                                  {308, {"traps"}},
                                  {309, {"hidden"}},
                                  {310, {"foes"}},
                                  {311, {"friends"}}}}});
        begin();
        player_ = place(make_player(hero));
    }
    // Runs one record of the kind through its before-compute hook.
    bool run(int32_t kind, int32_t w32, int32_t w36, int32_t w40, act::action_t& order)
    {
        // The effect's three parameters sit at byte offsets 32, 36 and 40 of the record, and their
        // meaning depends on the kind. For kind 16 they are the detection bits, the number of
        // turns and the floor's reach.
        info::skillinf_t record = effect_record(0x22000500, kind);
        put_int(record, 32, w32);
        put_int(record, 36, w36);
        put_int(record, 40, w40);
        action_parts_t parts(player_);
        return run_before_compute(order, parts, record);
    }
    static std::vector<std::wstring> lines(const act::action_t& order) { return log_lines(order); }
    static data::item_t worn(int32_t id, int32_t level)
    {
        // The item points at its unit record, so the unit table must be filled before this is
        // called.
        data::item_t e(tovel::tables::btUnit.find(id), 2);
        // Ownership by the hero is what makes the item count as worn for the refining and
        // appending effects.
        e.owner = hero;
        e.level = level;
        return e;
    }
    std::shared_ptr<unit::player_unit_t> player_;
};

} // namespace

TEST(JoinByPattern, OnlyTheTwoPlacesTakeText)
{
    // Only the first two %s are replaced; a third one, other % sequences and a lone % at the end
    // stay as they are. A pattern with one place takes the first text and drops the second.
    struct case_t {
        const wchar_t* pattern;
        const wchar_t* joined;
    } cases[] = {
        {L"%s and %s", L"A and B"},
        {L"%s and %s%n%d%x", L"A and B%n%d%x"},
        {L"%s, %s, %s", L"A, B, %s"},
        {L"%d%s%", L"%dA%"},
        {L"", L""},
        {L"no places", L"no places"},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(join_by_pattern(c.pattern, L"A", L"B"), c.joined) << "pattern " << c.pattern;
}

TEST(JoinByPattern, TheJoinedTextIsBounded)
{
    // The first name fills the limit by itself, so the pattern's own words and the second name
    // must both be cut off, leaving the name unchanged.
    const std::wstring long_name(joined_text_limit, L'x');
    const std::wstring joined = join_by_pattern(L"%s and %s", long_name, L"tail");
    EXPECT_EQ(joined.size(), joined_text_limit);
    EXPECT_EQ(joined, long_name);
}

TEST_F(FloorEffects, NamesComeInTheirOrderWithThePatterns)
{
    // 0x18 is 0x08 for traps plus 0x10 for hidden ones, and the second adds no name beside the
    // first. In 0x52, which is 0x40 + 0x10 + 0x02, the traps bit is missing, so hidden is named by
    // itself.
    EXPECT_EQ(floor_effect_names(0x18), L"traps") << "the hidden traps go with the traps";
    EXPECT_EQ(floor_effect_names(0x06), L"stairs and items%n%d%x");
    EXPECT_EQ(floor_effect_names(0x7E), L"stairs, items, traps, foes & friends");
    EXPECT_EQ(floor_effect_names(0x52), L"stairs, hidden & friends");
    EXPECT_EQ(floor_effect_names(0x01), L"");
    EXPECT_EQ(floor_effect_names(0x180), L"");
}

TEST_F(FloorEffects, TimedBitsAreJammedAway)
{
    act::action_t on;
    // Word 36 gives three turns, so the bit is kept as a timed entry and also shows in the
    // combined switch word. INT_MIN in word 40 means that the reach is not touched.
    EXPECT_TRUE(run(16, 0x20, 3, INT_MIN, on));
    auto& state = battle_->battle_state;
    ASSERT_EQ(state.source_switches.size(), 1u);
    EXPECT_EQ(state.switch_words[0] & 0x20u, 0x20u);
    EXPECT_EQ(lines(on), (std::vector<std::wstring>{L"In sight: foes."}));
    const act::update_marker_t* marker = nullptr;
    // The pointer refers to a suborder that the order owns, so it is valid only while that order
    // lives.
    for (const auto& so : on.suborders)
        if (auto* m = dynamic_cast<act::update_marker_t*>(so.get()))
            marker = m;
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->set_state);
    EXPECT_EQ(marker->state & 0x20, 0x20);

    act::action_t off;
    // Kind 67 takes the bits of word 32 away. The entry had no other bit, so it is removed as a
    // whole rather than kept empty.
    EXPECT_TRUE(run(67, 0x20, 0, 0, off));
    EXPECT_TRUE(state.source_switches.empty());
    EXPECT_EQ(state.switch_words[0] & 0x20u, 0u);
    EXPECT_TRUE(lines(off).empty()) << "jamming writes no line";
}

TEST_F(FloorEffects, JammingKeepsAnEntrysOtherBits)
{
    auto& state = battle_->battle_state;
    // Bit 0x02 is set twice, in a timed entry and in the permanent word. Jamming must clear both,
    // or the next recompute would switch it on again.
    state.source_switches = {{4, 0x06u}};
    floor_effect_word(state) |= 0x02u;
    // The combined word does not follow direct edits of its sources, so it has to be rebuilt
    // before the effect runs.
    state.recompute_switches();
    act::action_t off;
    EXPECT_TRUE(run(67, 0x02, 0, 0, off));
    ASSERT_EQ(state.source_switches.size(), 1u);
    // 0x06 without 0x02 leaves 0x04, so the entry stays with its remaining bit.
    EXPECT_EQ(state.source_switches[0].second, 0x04u);
    EXPECT_EQ(floor_effect_word(state) & 0x02u, 0u);
    EXPECT_EQ(state.switch_words[0] & 0x06u, 0x04u);
}

TEST_F(FloorEffects, PermanentBitsAnswerTheDecidersTest)
{
    info::skillinf_t record = effect_record(0x22000500, 16);
    put_int(record, 32, 0x40);
    EXPECT_EQ(detector_ai_test(*player_, record), 0);
    act::action_t order;
    // A turn count of 0x7fffffff stands for good: the bit goes into the permanent word and no
    // timed entry is made. From then on the decider's answer changes from 0 to 2.
    EXPECT_TRUE(run(16, 0x40, 0x7fffffff, INT_MIN, order));
    EXPECT_TRUE(battle_->battle_state.source_switches.empty());
    EXPECT_EQ(detector_ai_test(*player_, record), 2);
    battle_->battle_state.source_switches = {{3, 0x80u}};
    put_int(record, 32, 0x80);
    EXPECT_EQ(detector_ai_test(*player_, record), 0) << "timed bits do not count";
}

TEST_F(FloorEffects, TheWholeFloorHasItsOwnLine)
{
    act::action_t order;
    // Bit 0x01 has no name in the joined list, so it is announced by a text of its own instead of
    // an empty list.
    EXPECT_TRUE(run(16, 0x01, 2, INT_MIN, order));
    EXPECT_EQ(lines(order), (std::vector<std::wstring>{L"Everything on the floor shows."}));
}

TEST_F(FloorEffects, UnnamedBitsWriteNoLine)
{
    act::action_t order;
    // A bit without a name still takes effect; only the line is left out, so that no sentence with
    // an empty list is written.
    EXPECT_TRUE(run(16, 0x100, 2, INT_MIN, order));
    EXPECT_TRUE(lines(order).empty());
    EXPECT_EQ(battle_->battle_state.switch_words[0] & 0x100u, 0x100u);
}

TEST_F(FloorEffects, DetectingTrapsRevealsTheHiddenOnes)
{
    const info::unitinf_t* record = tovel::tables::btUnit.find(pit);
    auto first = std::dynamic_pointer_cast<unit::ltrap_t>(battle_->add_trap(*record, {1, 1}, 0, 0));
    auto second = std::dynamic_pointer_cast<unit::ltrap_t>(battle_->add_trap(*record, {2, 1}, 0, 0));
    ASSERT_TRUE(first && second);
    // ext is set while a trap is hidden and is empty once it has been revealed, so this confirms
    // the starting point.
    ASSERT_TRUE(first->ext && second->ext);
    act::action_t order;
    EXPECT_TRUE(run(16, 0x08, 5, INT_MIN, order));
    EXPECT_FALSE(first->ext);
    EXPECT_FALSE(second->ext);
    std::vector<std::pair<uint32_t, bool>> ignited;
    for (const auto& so : order.suborders)
        if (auto* i = dynamic_cast<act::ignite_actor_t*>(so.get())) {
            EXPECT_TRUE(i->fade_in);
            ignited.emplace_back(i->unit, i->with_sound);
        }
    // Both traps fade in, but only the first carries the sound, so one detection plays it once
    // however many traps appear.
    EXPECT_EQ(ignited, (std::vector<std::pair<uint32_t, bool>>{{uint32_t(first->serial), true},
                                                               {uint32_t(second->serial), false}}));
    // The second run finds the bit already on and no hidden trap left, so it must not show the
    // same traps again.
    act::action_t again;
    EXPECT_TRUE(run(16, 0x08, 5, INT_MIN, again));
    for (const auto& so : again.suborders)
        EXPECT_EQ(dynamic_cast<act::ignite_actor_t*>(so.get()), nullptr) << "nothing is left hidden";
}

TEST_F(FloorEffects, TheFloorsReachChangesThePlayersReach)
{
    // Asking for the reach also stores it in the party condition, which is the cached value the
    // next line looks at.
    EXPECT_EQ(player_->range_limit().value, 2);
    EXPECT_NE(data::party_condition().get().range_limit, 0) << "the player's reach is cached";
    act::action_t order;
    // Word 32 is zero, so no detection bit changes and the effect only sets the reach to 5. The
    // cached value has to be dropped with it, or the player would go on answering 2.
    EXPECT_TRUE(run(16, 0x00, 2, 5, order));
    EXPECT_EQ(battle_->battle_state.reach, 5);
    EXPECT_EQ(data::party_condition().get().range_limit, 0) << "the cached reach was dropped";
    // The battle answers the player's reach question with the floor's setting.
    unit::set_unit_host(&tovel::battle::battle_unit_host());
    EXPECT_EQ(player_->range_limit().value, 5);
    act::action_t same;
    EXPECT_TRUE(run(16, 0x00, 2, INT_MIN, same));
    EXPECT_EQ(battle_->battle_state.reach, 5) << "INT_MIN leaves the reach alone";
}

TEST_F(FloorEffects, RefiningStopsAtTheCap)
{
    // The shield comes first so that the effect has to pass over it: word 36 asks for 7, the kind
    // of the sword.
    data::bag().edit().entries = {worn(shield, 0), worn(sword, 97)};
    act::action_t order;
    // 97 + 5 would be 102, so the level stops at 99 and the line names the 2 levels really gained,
    // not the 5 asked for.
    EXPECT_TRUE(run(14, 5, 7, 0, order));
    EXPECT_EQ(data::bag().get().entries[1].level, 99);
    ASSERT_EQ(lines(order).size(), 1u);
    EXPECT_NE(lines(order)[0].find(L"gains 2."), std::wstring::npos) << std::wstring(lines(order)[0]);

    act::action_t at_cap;
    // At the cap the effect still reports success, but nothing was gained and so no line is
    // written.
    EXPECT_TRUE(run(14, 5, 7, 0, at_cap));
    EXPECT_TRUE(lines(at_cap).empty());

    act::action_t down;
    EXPECT_TRUE(run(14, -4, 7, 0, down));
    EXPECT_EQ(data::bag().get().entries[1].level, 95);
    EXPECT_TRUE(lines(down).empty()) << "a level that falls gets no line";
}

TEST_F(FloorEffects, RefiningNeedsAnItemTheUserWears)
{
    data::item_t loose = worn(sword, 3);
    // Without an owner nobody wears the item. The effect then returns false and leaves both the
    // item and the order untouched, unlike the run at the cap, which returns true.
    loose.owner = 0;
    data::bag().edit().entries = {loose};
    act::action_t order;
    EXPECT_FALSE(run(14, 1, 7, 0, order));
    EXPECT_EQ(data::bag().get().entries[0].level, 3);
    EXPECT_TRUE(order.suborders.empty());
}

TEST_F(FloorEffects, AppendingMarksEachWornWeaponOnce)
{
    data::bag().edit().entries = {worn(sword, 0), worn(shield, 0)};
    act::action_t order;
    // Word 36 switches the marking on. Only the sword changes, so there is one line for two worn
    // items.
    EXPECT_TRUE(run(15, 41, 1, 0, order));
    EXPECT_TRUE(data::bag().get().entries[0].flags & data::item_locked);
    EXPECT_FALSE(data::bag().get().entries[1].flags & data::item_locked) << "only weapons";
    EXPECT_EQ(lines(order).size(), 1u);
    act::action_t again;
    EXPECT_TRUE(run(15, 41, 1, 0, again));
    EXPECT_TRUE(lines(again).empty()) << "already marked: no change, no line";
    act::action_t idle;
    // The bag gets a fresh, unmarked sword, since the one marked above would hide whether this run
    // had marked it.
    data::bag().edit().entries = {worn(sword, 0)};
    EXPECT_TRUE(run(15, 41, 0, 0, idle));
    EXPECT_FALSE(data::bag().get().entries[0].flags & data::item_locked) << "word 36 zero does nothing";
}

TEST_F(FloorEffects, TheTurnEndNamesWhatRanOut)
{
    // The first entry has no turns left and the second has three. Of the expired 0x06 the second
    // still holds 0x04, so only 0x02, the stairs, is really lost.
    battle_->battle_state.source_switches = {{0, 0x06u}, {3, 0x04u}};
    battle_->battle_state.recompute_switches();
    act::order_list_t orders;
    finish_unit_turn(*player_, orders, nullptr, false);
    std::vector<std::wstring> texts;
    bool marked = false;
    // The orders are searched by type, so their sequence does not matter. The marker has to carry
    // exactly the bits that remain, 0x04.
    for (const auto& o : orders) {
        if (auto* l = dynamic_cast<act::log_t*>(o.get()))
            texts.emplace_back(l->text.c_str());
        if (auto* m = dynamic_cast<act::upd_marker_t*>(o.get()))
            marked = m->state == 0x04;
    }
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"Gone from sight: stairs."})) << "the items stay in sight";
    EXPECT_TRUE(marked);
}

TEST_F(FloorEffects, ThePlayersTurnEndEmptiesTheTurnsIds)
{
    data::dungeon_record().edit().turn_ids = {3, 4};
    data::dungeon_record().edit().turn_flag = true;
    unit::advance_conditions_result_ex result;
    // Moving the player's conditions on also clears the ids and the flag collected during the
    // turn; otherwise they would carry over into the next one.
    player_->advance_conditions(result);
    EXPECT_TRUE(data::dungeon_record().get().turn_ids.empty());
    EXPECT_FALSE(data::dungeon_record().get().turn_flag);
}

TEST(ShowLogPusher, KindZeroTakesTheTextOver)
{
    act::action_t order;
    tovel::shared_wstring text = make_shared_wstring(L"first");
    // The text is passed by reference and taken over, so the caller's string is empty afterwards.
    // The returned line belongs to the order, and the reference must not outlive it.
    act::show_log_t<0>& line = act::push_show_log<0>(order, text);
    EXPECT_EQ(line.kind(), 0);
    EXPECT_EQ(std::wstring(line.text.c_str()), L"first");
    EXPECT_TRUE(text.empty());
    ASSERT_EQ(order.suborders.size(), 1u);
}
