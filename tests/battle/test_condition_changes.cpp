// Condition changes and their presentation: the rules with a recording callback table, the
// orders the two front ends build from them, and what a change does on the field between actions
// (a summon that ends takes the unit off; the player's presence change re-runs its cell entry;
// an enemy disguises as the kind its controller picked).
#include "tests/battle/effect_test_support.h"

#include <string>

#include "battle/act/log_orders.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"
#include "battle/logic/cell_entry.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/controllers.h"
#include "battle/logic/darkness.h"
#include "battle/system/system.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;

namespace {

constexpr int32_t foe = 0x11000002;
constexpr int32_t hero = 0x11000001;
constexpr int32_t sleep = 0x24000003;
constexpr int32_t curse = 0x24000004;
constexpr int32_t hug = 0x24000007;
constexpr int32_t transformed = 0x24000011;

info::conditioninf_t display_condition(int32_t id, uint32_t word)
{
    info::conditioninf_t c{};
    c.id = id;
    // Offset 50 is not a multiple of four, so the word is copied byte by byte; a store through a
    // uint32_t pointer would be misaligned. Bytes outside this word and the id stay zero.
    std::memcpy(reinterpret_cast<uint8_t*>(&c) + 50, &word, 4);
    return c;
}

// Every callback appends one line naming what it was told.
struct recorder_t {
    std::vector<std::string> calls;
    // The lambdas capture this, so the recorder has to outlive the callback table and keep its
    // address while the rules run. Tables made from one recorder append to the same list, which
    // therefore keeps the order of calls across different callbacks.
    condition_sinks_t sinks()
    {
        condition_sinks_t s;
        // A text is recorded by its length, not its content: a line of eight characters with
        // timing 0 and the flag off becomes "log 8 0 0".
        s.log = [this](const tovel::shared_wstring& t, CL_TIMING timing, bool flag) {
            calls.push_back("log " + std::to_string(t.length()) + " " + std::to_string(timing) + " " +
                            std::to_string(flag));
        };
        s.spare = [this](bool) { calls.push_back("spare"); };
        // The unnamed arguments are dropped, so a check on this line speaks about quiet and marker
        // alone.
        s.shape = [this](int32_t, float, float, bool, bool quiet, int32_t marker, const act::footer_value_t&) {
            calls.push_back("shape quiet=" + std::to_string(quiet) + " marker=" + std::to_string(marker));
        };
        s.turned = [this](bool on) { calls.push_back("turned " + std::to_string(on)); };
        s.partner = [this](tovel::battle::unit::unit_t&, bool ended) {
            calls.push_back("partner " + std::to_string(ended));
        };
        s.proximity_aura = [this](bool on) { calls.push_back("aura " + std::to_string(on)); };
        // The one callback here that hands an answer back to the rules. It says false, so a
        // recorded run goes on as if the removal had been refused.
        s.may_remove = [this] {
            calls.push_back("may_remove");
            return false;
        };
        s.line = [this](const tovel::shared_wstring&) { calls.push_back("line"); };
        s.face = [this](int32_t face) { calls.push_back("face " + std::to_string(face)); };
        s.passive_icon = [this](int32_t kind, bool on) {
            calls.push_back("icon " + std::to_string(kind) + " " + std::to_string(on));
        };
        s.disguise = [this](bool on) { calls.push_back("disguise " + std::to_string(on)); };
        return s;
    }
};

class ConditionChanges : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        // The record an enemy of the boss side and size 1 takes when transformed.
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero), unit_record(foe, 2, 100.0f),
                                                 unit_record(0x123, 2, 150.6f)});
        // Curse alone carries display bits, 0x400000 | 0x100000 = 0x500000. The tests below expect
        // face 1 and passive icon 2 from it, while the zero words of the others bring no icon and
        // leave the face at -1.
        write_table<info::conditioninf_t>(
            L"btCondition", {display_condition(sleep, 0), display_condition(curse, (1u << 22) | (1u << 20)),
                             display_condition(hug, 0), display_condition(transformed, 0)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        write_texts(L"btText", {{2,
                                 {{33, {"<unit> wakes up."}},
                                  {36, {"<unit> is free of the curse."}},
                                  {79, {"<unit> turns back."}},
                                  {159, {"let go 0"}},
                                  {162, {"let go 3"}}}}});
    }
};

} // namespace

TEST_F(ConditionChanges, EqualListsOnlyAskForTheFace)
{
    auto u = make_enemy(foe);
    recorder_t r;
    // Sleep stands in both lists, so nothing began or ended and neither a text nor an icon is due.
    // The face is reported all the same, as -1, because no condition in the second list supplies
    // one.
    apply_condition_changes(*u, {sleep}, {sleep}, {}, 0, 0, r.sinks());
    EXPECT_EQ(r.calls, std::vector<std::string>{"face -1"});
}

TEST_F(ConditionChanges, EndTextsRespectTheSuppressionSet)
{
    auto u = make_enemy(foe);
    recorder_t ended;
    // The lists are the conditions before and after the change, followed by the set whose end
    // texts are suppressed. The 3 is the variant added to the text number of hug, and the last 0
    // is the default timing.
    apply_condition_changes(*u, {sleep, hug}, {}, {}, 3, 0, ended.sinks());
    ASSERT_EQ(ended.calls.size(), 3u);
    EXPECT_EQ(ended.calls[0], "face -1");
    // The face comes first, then one line per ended condition in the order of the first list. For
    // sleep just the prefix is compared, which leaves the length of its text open.
    EXPECT_EQ(ended.calls[1].substr(0, 4), "log ");
    EXPECT_EQ(ended.calls[2], "log 8 0 0");
    // Condition 0x24000007 ends with text 159 plus the variant: 162 reads "let go 3".
    EXPECT_EQ(condition_end_text(*u, hug, 3).text.length(), 8);
    recorder_t suppressed;
    // Sleep ends here too, but it is in the suppression set, so its line is left out. The set
    // silences the text and not the face call.
    apply_condition_changes(*u, {sleep}, {}, {sleep}, 0, 0, suppressed.sinks());
    EXPECT_EQ(suppressed.calls, std::vector<std::string>{"face -1"});
    recorder_t never;
    // The lists are swapped: sleep begins instead of ending. End texts belong to conditions found
    // before and missing after, so no line appears.
    apply_condition_changes(*u, {}, {sleep}, {}, 0, 0, never.sinks());
    EXPECT_EQ(never.calls, std::vector<std::string>{"face -1"});
}

TEST_F(ConditionChanges, DisplayWordsOfOrdinaryUnitsCountOnlyTheLossCondition)
{
    auto u = make_enemy(foe);
    recorder_t r;
    apply_condition_changes(*u, {}, {curse}, {}, 0, 0, r.sinks());
    // Curse is new in the second list, so its display word counts: the face becomes 1 and icon
    // kind 2 is switched on. The face is reported ahead of the icon.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"face 1", "icon 2 1"}));
    // The same two lists are put to the display calculation directly, to show that the face handed
    // to the callback is the one computed there.
    const display_changes_t d = condition_display_changes(*u, {}, {curse});
    EXPECT_EQ(d.face, 1);
}

TEST_F(ConditionChanges, ATransformationIsShownQuietlyOnlyWithItsMarker)
{
    // The lone transformation gives quiet=0, and adding 0x24800001 gives quiet=1. In the third
    // case that marker is still present, but 0x24000012 has changed as well and has no marker of
    // its own, which is enough to bring quiet back to 0.
    struct case_t {
        std::vector<int32_t> after;
        const char* shape;
    } cases[] = {
        {{transformed}, "shape quiet=0 marker=0"},
        {{transformed, 0x24800001}, "shape quiet=1 marker=0"},
        // Another pair changed without its marker: shown in full.
        {{transformed, 0x24000012, 0x24800001}, "shape quiet=0 marker=0"},
    };
    for (const case_t& c : cases) {
        // Unit and recorder are made anew for each case, so the first recorded call belongs to the
        // case being checked.
        auto u = make_enemy(foe);
        recorder_t r;
        apply_condition_changes(*u, {}, c.after, {}, 0, 0, r.sinks());
        ASSERT_FALSE(r.calls.empty());
        // The shape has to be the very first call, ahead of the face. On failure the printed size
        // of the list, 1, 2 or 3, names the case.
        EXPECT_EQ(r.calls.front(), c.shape) << c.after.size();
    }
}

TEST_F(ConditionChanges, InsideAnActionTheChangesAreSubOrders)
{
    auto u = make_enemy(foe);
    act::action_t order;
    rules_state().order_serial = 7;
    emit_condition_change_orders(order, *u, {sleep, curse}, {}, {}, 0, 0);
    // Four sub-orders come from two ended conditions: one face change, one icon change for curse,
    // and a log line each for sleep and curse. The casts below depend on this order.
    ASSERT_EQ(order.suborders.size(), 4u);
    EXPECT_NE(dynamic_cast<act::change_face_so*>(order.suborders[0].get()), nullptr);
    auto* icon = dynamic_cast<act::set_pasive_so*>(order.suborders[1].get());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->passive_kind, 2);
    // Curse is in the list before and not in the list after, so the icon that was switched on in
    // the recorded run is switched off here.
    EXPECT_FALSE(icon->flag_a);
    auto* line = dynamic_cast<act::show_log_t<0>*>(order.suborders[2].get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->kind(), 4);
    // A default timing of 4 puts the ordinary lines at the end of the action.
    act::action_t late;
    // The same ending of sleep with a default timing of 4 yields show_log_t<8> instead of
    // show_log_t<0>. The line is looked up at the back because it follows the face change.
    emit_condition_change_orders(late, *u, {sleep}, {}, {}, 0, 4);
    EXPECT_NE(dynamic_cast<act::show_log_t<8>*>(late.suborders.back().get()), nullptr);
}

TEST_F(ConditionChanges, OutsideAnActionTheChangesAreOrders)
{
    auto u = make_enemy(foe);
    act::order_list_t orders;
    rules_state().order_serial = 9;
    // This form fills an order list instead of an action. It also takes a player pointer, which is
    // null here because no battle is running; the tests on the field pass their player.
    emit_condition_change_orders_ex(orders, *u, {sleep}, {}, {}, nullptr, 0, 0);
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_NE(dynamic_cast<act::change_face_t*>(orders[0].get()), nullptr);
    auto* line = dynamic_cast<act::log_t*>(orders[1].get());
    ASSERT_NE(line, nullptr);
    // The log order carries the current value of order_serial, so the 9 set above must come back
    // unchanged.
    EXPECT_EQ(line->serial, 9u);
    EXPECT_EQ(line->unit, uint32_t(u->serial));
}

TEST_F(ConditionChanges, AurasKeepTheirFractionalSizes)
{
    // An aura of 0.7 by 1.5 (kind 119) over the condition aura of kind 95; the transformed record
    // keeps the same aura.
    write_table<info::passiveinf_t>(L"btPassive", {passive(foe, 119, 0, 0, 0.7f, 1.5f), passive(foe, 95, 7),
                                                   passive(0x123, 119, 0, 0, 0.7f, 1.5f)});
    auto u = make_enemy(foe);
    // One entry is merged from two passives: the 7 comes from kind 95 and the two sizes from kind
    // 119. The sizes are handed through as floats, so exact comparison holds; passing them as
    // integers would turn 0.7 and 1.5 into 0 and 1.
    EXPECT_EQ(aura_entries(*u), (std::vector<act::aura_entry_t>{{7, 0.7f, 1.5f}}));
    act::order_list_t orders;
    push_area_aura_order(orders, *u, true, true);
    auto* aura = dynamic_cast<act::change_aura_t*>(orders.back().get());
    ASSERT_NE(aura, nullptr);
    // The area aura order keeps the sizes of kind 119 but has 2 as its first value, not the 7 of
    // the condition aura.
    EXPECT_EQ(aura->aura, (act::aura_entry_t{2, 0.7f, 1.5f}));

    // The proximity aura a transformation re-shows, inside an action and outside one.
    // The unit stood in the area; off its floor it is outside now, so its aura changes.
    tovel::battle::logic::get_controller(*u).area_presence = 1;
    act::action_t order;
    emit_condition_change_orders(order, *u, {}, {transformed}, {}, 0, 0);
    const act::change_aura_so* so = nullptr;
    // The position of the aura among the sub-orders is not fixed by this test, so the list is
    // searched by type. If several match, the last one is kept; if none does, the pointer stays
    // null and the assertion stops the test.
    for (const auto& s : order.suborders)
        if (auto* a = dynamic_cast<const act::change_aura_so*>(s.get()))
            so = a;
    ASSERT_NE(so, nullptr);
    EXPECT_EQ(so->parameters[0], 0.7f);
    EXPECT_EQ(so->parameters[1], 1.5f);
}

namespace {

constexpr int32_t pal = 0x10000002;
constexpr int32_t presence = 0x24000006;
constexpr int32_t summoned = 0x24000028;

// Condition changes of units standing in a running battle.
class FieldConditionChanges : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit", {unit_record(pal, 1), unit_record(hero, 1), unit_record(foe)});
        write_table<info::conditioninf_t>(L"btCondition",
                                          {display_condition(presence, 0), display_condition(summoned, 0)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        // The enemy may disguise as the player's kind or a companion's.
        write_table<info::passiveinf_t>(L"btPassive", {passive(foe, 84, pal, hero)});
        // The tables are in place before the battle begins, and the player is set down after the
        // floor has been laid, since a unit needs a cell to stand on.
        begin();
        lay_floor({"#######",
                   "#aaaaa#",
                   "#aaaaa#",
                   "#######"});
        player = place(make_player(hero, 1, 1));
    }
    std::shared_ptr<tovel::battle::unit::player_unit_t> player;
};

} // namespace

TEST_F(FieldConditionChanges, WhenTheSummonEndsBetweenActionsCompanionsAndEnemiesLeave)
{
    auto valet = place(make_valet(pal, 2, 1));
    auto enemy = place(make_enemy(foe, 1, 0x0100));
    enemy->move_to(4, 2);
    // The three units share one field and are tried in turn. The player is also the player
    // argument in each call, so the last pair shows that the same change leaves that unit in the
    // battle.
    const std::pair<std::shared_ptr<tovel::battle::unit::unit_t>, bool> cases[] = {
        {valet, true}, {enemy, true}, {player, false}};
    for (const auto& [u, leaves] : cases) {
        act::order_list_t orders;
        emit_condition_change_orders_ex(orders, *u, {summoned}, {}, {}, player, 0, 0);
        // Leaving means two things together: the serial is gone from the unit map and the HP are
        // exactly 0. For the player both must be false.
        EXPECT_EQ(battle_->units.count(uint32_t(u->serial)) == 0, leaves) << u->serial;
        EXPECT_EQ(u->hp() == 0.0, leaves) << u->serial;
    }
}

TEST_F(FieldConditionChanges, APresenceChangeOfThePlayerRunsItsCellEntryAtOnce)
{
    act::order_list_t orders;
    // Both containers are emptied first, because setting up the field may have filled them.
    // Otherwise an explored cell left from the placement could pass for the result of the presence
    // change.
    rules_state().pending_units.clear();
    floor->explored_cells.clear();
    emit_condition_change_orders_ex(orders, *player, {}, {presence}, {}, player, 0, 0);
    EXPECT_TRUE(rules_state().pending_units.empty()) << "nothing is left for later";
    EXPECT_TRUE(floor->explored_cells.count(floor->index_of({player->x, player->z}))) << "the cell entry ran";
}

TEST_F(FieldConditionChanges, AnEnemysDisguiseIsTheKindItsControllerPicked)
{
    auto enemy = place(make_enemy(foe, 1, 0x0100));
    // The first call makes the choice and stores it in the enemy's controller; the later call has
    // to find it there.
    const disguise_t first = disguise_appearance(*enemy);
    ASSERT_NE(first.record, nullptr);
    const auto& pick = tovel::battle::logic::get_ai(*enemy).passive_pick;
    ASSERT_TRUE(pick);
    EXPECT_EQ(first.record->id, pick->id) << "the controller keeps the choice";
    // Which of the two kinds is picked is left open, so either id from the kind-84 passive is
    // accepted.
    EXPECT_TRUE(pick->id == hero || pick->id == pal);
    // The record pointers are compared, so the second call must return the same table row and not
    // draw again.
    EXPECT_EQ(disguise_appearance(*enemy).record, first.record) << "one choice for the battle";
}
