// The barn's development menus and the shortcuts: the youriki rank plan and purchase, the rank
// menu's states, the shortcut inputs over the key bindings and the pad, the registration rules
// and the shortcut skill rows' enabled rule and texts.
#include <cstring>

#include "camp/core/camp_io.h"
#include "camp/core/shortcut_input.h"
#include "camp/menus/shortcuts.h"
#include "camp/menus/shortcuts_menu.h"
#include "camp/menus/skill_menus.h"
#include "camp/menus/youriki.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp_test_support.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/valets.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/input_state.h"
#include "input_audio/input/key_config.h"

using namespace camp_test;
using tovel::camp::shortcut_entry_t;
using tovel::info::masterinf_t;
using tovel::info::skillinf_t;
using tovel::info::unitinf_t;

namespace {

constexpr std::int32_t gaul = 0x10000003, kiki = 0x10000002;
constexpr std::int32_t fang = 0x22000010, gale = 0x22000011;

// Builds a record with everything else zero. The member flags are what sets the two valets' unit
// records apart besides the id: Kiki gets 0x04, and the rank menu test expects her unable to
// learn.
unitinf_t valet_unit(std::int32_t id, std::uint8_t member_flags = 0)
{
    unitinf_t u{};
    u.id = id;
    u.kind = 1;
    u.size = 1;
    u.member_flags = member_flags;
    return u;
}

// Turns pairs of skill and rank into master entries, filled from the front with the rest left
// zero. The list must not be longer than the record's entry array.
masterinf_t ranks_of(std::int32_t id, std::initializer_list<std::pair<std::int32_t, std::int16_t>> ranks)
{
    masterinf_t m{};
    m.id = id;
    std::size_t i = 0;
    for (const auto& [skill, rank] : ranks) {
        m.entries[i].skill_id = skill;
        m.entries[i].from = 0x7FFF;
        m.entries[i].to = rank;
        ++i;
    }
    return m;
}

// Prepares two valets with known rank prices, so every cost in the tests can be added up by hand.
// Money, youriki and ranks are set by each test.
class Development : public CampTest {
protected:
    std::wstring scratch_name() const override { return L"camp_development"; }
    void SetUp() override
    {
        CampTest::SetUp();
        // Ranks 1-3: requirements 10, 30, 60; prices 1000, 5000, 20000.
        write_config({{199, 1}, {200, 3}, {201, 10}, {202, 1000}, {203, 30}, {204, 5000}, {205, 60}, {206, 20000}});
        // The master records set how far a valet can go: Kiki has entries for ranks 1 to 3, Gaul
        // for 1 and 2, which is the limit the plan clamps to.
        write_table<unitinf_t>(L"btUnit", {valet_unit(kiki, 0x04), valet_unit(gaul)});
        write_table<masterinf_t>(L"btMaster", {ranks_of(kiki, {{fang, 1}, {gale, 2}, {fang, 3}}),
                                               ranks_of(gaul, {{fang, 1}, {gale, 2}})});
        add_valet(kiki);
        add_valet(gaul);
    }
    void add_valet(std::int32_t id)
    {
        tovel::data::valet_record_t r;
        r.id = id;
        r.level = 3;
        tovel::data::valets().edit()[id] = r;
    }
    void set_money(std::int32_t v) { tovel::data::set_signed_value(tovel::data::money, v); }
    void set_youriki(std::int32_t id, std::int32_t v) { tovel::data::valet_youriki_map().edit()[id] = v; }
    std::int32_t money() { return tovel::data::signed_value_at(tovel::data::money); }
};

} // namespace

// ---- the rank plan ----

TEST_F(Development, RankPlanClampsAndSigns)
{
    // More than all three ranks cost together (26000) and more than the highest requirement (60),
    // so in this table the sign depends only on the direction and the clamping.
    set_money(100000);
    set_youriki(gaul, 100);
    struct case_t {
        std::int32_t from, to;
        // The cost adds the prices of all ranks above `from` up to the target, but only the
        // target's own requirement counts. From 0 to 2 that is 1000 + 5000 = 6000 with 30
        // required. A request outside the range gives sign -1 together with the clamped target; no
        // change gives 0.
        std::int32_t sign, cost, required, target;
    };
    // Gaul's master data teaches two ranks.
    const case_t cases[] = {
        {0, 1, 1, 1000, 10, 1},
        {0, 2, 1, 6000, 30, 2},
        {0, 3, -1, 6000, 30, 2}, // clamped to the limit: every rank in between, the target's requirement
        {1, 2, 1, 5000, 30, 2},
        {2, 2, 0, 0, 30, 2},
        {2, 0, 1, 0, 0, 0},  // down to 0: nothing to pay, rank 0 needs nothing
        {1, -4, -1, 0, 0, 0}, // clamped below
    };
    for (const auto& c : cases) {
        const auto plan = tovel::camp::youriki_rank_plan(gaul, c.from, c.to);
        EXPECT_EQ(plan.sign, c.sign) << c.from << "->" << c.to;
        EXPECT_EQ(plan.cost, c.cost) << c.from << "->" << c.to;
        EXPECT_EQ(plan.required, c.required) << c.from << "->" << c.to;
        EXPECT_EQ(plan.target, c.target) << c.from << "->" << c.to;
    }
}

// Checks both limits at their edge: 999 is one short of the price of 1000, and 9 youriki one short
// of the 10 required. Exact amounts are enough, so 1000 with 10 gives sign 1.
TEST_F(Development, RankPlanSignDropsWhenUnaffordable)
{
    set_money(999);
    set_youriki(gaul, 100);
    EXPECT_EQ(tovel::camp::youriki_rank_plan(gaul, 0, 1).sign, 0);
    set_money(1000);
    set_youriki(gaul, 9);
    EXPECT_EQ(tovel::camp::youriki_rank_plan(gaul, 0, 1).sign, 0);
    set_youriki(gaul, 10);
    EXPECT_EQ(tovel::camp::youriki_rank_plan(gaul, 0, 1).sign, 1);
}

// The second argument is the number of ranks to climb, not the rank to reach. A refused purchase
// must leave both the rank and the money as they were.
TEST_F(Development, BuyingChangesRankAndMoneyTogetherOrNotAtAll)
{
    // Exactly what rank 2 requires, so the refusals and purchases below turn on money and on the
    // limit, not on youriki.
    set_youriki(gaul, 30);
    set_money(5999);
    // Two ranks at once cost 6000: refused, nothing changes.
    EXPECT_FALSE(tovel::camp::buy_youriki_rank(gaul, 2));
    EXPECT_EQ(tovel::data::valet_youriki_rank(gaul), 0);
    EXPECT_EQ(money(), 5999);
    EXPECT_TRUE(tovel::camp::buy_youriki_rank(gaul, 1));
    EXPECT_EQ(tovel::data::valet_youriki_rank(gaul), 1);
    EXPECT_EQ(money(), 4999);
    // A step of zero or below is no purchase, whatever the money.
    EXPECT_FALSE(tovel::camp::buy_youriki_rank(gaul, 0));
    EXPECT_FALSE(tovel::camp::buy_youriki_rank(gaul, -1));
    // Beyond the limit the plan clamps: the last rank is bought for its own price.
    set_money(5000);
    // From rank 1 a step of 5 asks for rank 6 and is clamped to 2, so only 5000 is paid and
    // nothing remains. The plan test gives such a request sign -1, yet the purchase goes through.
    EXPECT_TRUE(tovel::camp::buy_youriki_rank(gaul, 5));
    EXPECT_EQ(tovel::data::valet_youriki_rank(gaul), 2);
    EXPECT_EQ(money(), 0);
    // The limit is reached, so even a single step has no rank left to buy.
    EXPECT_FALSE(tovel::camp::buy_youriki_rank(gaul, 1));
}

// Opens the rank menu for each valet from the list and compares the state and the price of every
// rank. The money stays at 1000 throughout; only the youriki changes between the two looks at
// Gaul.
TEST_F(Development, RankMenuStatesAndCosts)
{
    set_money(1000);
    set_youriki(gaul, 20);
    set_youriki(kiki, 20);
    // The rank is written directly, so Gaul starts at 1 without paying.
    tovel::data::youriki_rank_map().edit()[gaul] = 1;
    ASSERT_EQ(tovel::camp::start_camp(std::make_shared<tovel::camp::camp_io_t>(),
                                      std::make_shared<tovel::camp::barn_t>(nullptr)),
              1);
    auto command = tovel::camp::focused_menu();
    ASSERT_TRUE(command);
    tovel::inputter::state_t state;
    state.accept_input = 1;
    auto list = tovel::camp::open_youriki_list(*command, state);
    ASSERT_TRUE(list);
    // Opens the rank menu of one list row, copies its states and costs, and removes it again so
    // that the list can serve the next call.
    auto states_of = [&](std::size_t row) {
        // The cursor goes to the row before the confirmation, so both point at the same valet.
        list->set_cursor(std::int32_t(row));
        const auto* body = tovel::camp::row_value(list->rows.at(row).value);
        EXPECT_TRUE(body && body->data);
        tovel::inputter::state_t s;
        s.accept_input = 1;
        body->data->confirm(*list, s);
        auto menu = tovel::camp::current_youriki_menu();
        EXPECT_TRUE(menu);
        // Copied to plain pairs because the menu and its skills are removed before the function
        // returns.
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        for (const auto& skill : menu->skills)
            out.push_back({skill.state, skill.cost});
        tovel::camp::remove_node(*menu);
        return out;
    };
    // Kiki (listed first) cannot learn: affordable ranks say so; ranks out of reach say why.
    EXPECT_EQ(states_of(0), (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 1000}, {3, 6000}, {3, 26000}}));
    // Gaul reached rank 1: it shows its price from rank 0; rank 2 needs 30 youriki.
    EXPECT_EQ(states_of(1), (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 1000}, {3, 5000}}));
    // Rank 2 requires 30 and costs 5000. With 20 youriki Gaul was short of both and the state was
    // 3, so the requirement outranks the price. Now only the money is short and the state becomes
    // 4.
    set_youriki(gaul, 30);
    EXPECT_EQ(states_of(1), (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 1000}, {4, 5000}}));
}

// ---- shortcut inputs ----

class ShortcutInput : public CampTest {
protected:
    std::wstring scratch_name() const override { return L"camp_shortcut_input"; }
    void SetUp() override
    {
        CampTest::SetUp();
        ::input::ResetInputState();
        // Bindings and device state are shared by the whole process, so they are reset here and
        // again in TearDown.
        tovel::data::KEYCFG::reset_instance();
        // Moves to a new poll, so that a hold left by a camp of an earlier test cannot swallow the
        // first press of this one.
        next_poll();
    }
    // The devices are read anew, as every frame does (a camp started before was started in an
    // earlier poll).
    static void next_poll() { ++tovel::input::di_application().pollCount; }
    void TearDown() override
    {
        ::input::ResetInputState();
        tovel::data::KEYCFG::reset_instance();
        CampTest::TearDown();
    }
    // Sets the button down now and up in the previous state, since only that change counts as a
    // press.
    void press_pad(int button)
    {
        auto& s = ::input::GetInputState();
        s.pad.rgbButtons[button] = 0x80;
        s.padPrev.rgbButtons[button] = 0;
    }
};

// Walks the ten shortcut bindings, which sit at positions 15 to 24 of the key configuration, and
// expects each key to give its place counted from 0.
TEST_F(ShortcutInput, KeyBindingsGiveTheirSlot)
{
    auto& config = tovel::data::KEYCFG::instance();
    auto& s = ::input::GetInputState();
    for (std::int32_t slot = 0; slot < 10; ++slot) {
        const std::uint8_t key = config.slot(15 + slot).key;
        // Key 0 marks a slot without a key, so there is nothing to press.
        if (key == 0)
            continue;
        // Both arrays are cleared, because a key left down from the previous round could answer in
        // place of the one under test.
        std::memset(s.keys, 0, sizeof s.keys);
        std::memset(s.prevKeys, 0, sizeof s.prevKeys);
        s.keys[key] = 0x80;
        EXPECT_EQ(tovel::camp::shortcut_slot_pressed(), slot) << "key " << int(key);
        // Held since the last poll: not newly pressed.
        s.prevKeys[key] = 0x80;
        EXPECT_EQ(tovel::camp::shortcut_slot_pressed(), -1);
    }
}

// The press that opened a camp over a battle was the battle's: the camp reads no shortcut press
// until the devices are polled again.
TEST_F(ShortcutInput, APressIsHeldForThePollInWhichACampStarted)
{
    auto& config = tovel::data::KEYCFG::instance();
    auto& s = ::input::GetInputState();
    const std::uint8_t key = config.slot(15).key;
    ASSERT_NE(key, 0);
    s.keys[key] = 0x80;
    // Shows that the press counts before the hold, so the -1 that follows comes from the hold and
    // not from the key state.
    ASSERT_EQ(tovel::camp::shortcut_slot_pressed(), 0);
    tovel::camp::hold_shortcuts_this_poll();
    EXPECT_EQ(tovel::camp::shortcut_slot_pressed(), -1) << "the same press read again";
    // The key arrays stay untouched; the poll count alone changes and makes the same press
    // readable again.
    next_poll();
    EXPECT_EQ(tovel::camp::shortcut_slot_pressed(), 0) << "a press of the next poll";
}

// Code 1 covers slots 0 to 4 and code 2 slots 5 to 9, with buttons 4 and 5 sharing the last place.
// Code 2 with button 2 gives 5 + 2 = 7, and button 5 gives 5 + 4 = 9. Other codes, or button 6,
// give -1.
TEST_F(ShortcutInput, PadFlagCodesMapButtons)
{
    struct case_t {
        std::int32_t code, button, slot;
    };
    const case_t cases[] = {
        {1, 0, 0}, {1, 3, 3}, {1, 4, 4}, {1, 5, 4}, {2, 0, 5}, {2, 2, 7}, {2, 4, 9}, {2, 5, 9},
        {0, 0, -1}, {3, 1, -1}, {1, 6, -1},
    };
    for (const auto& c : cases) {
        ::input::ResetInputState();
        press_pad(c.button);
        EXPECT_EQ(tovel::camp::pad_shortcut_slot(c.code), c.slot) << "code " << c.code << " button " << c.button;
    }
    // A button held since the last poll is not newly pressed.
    ::input::ResetInputState();
    auto& s = ::input::GetInputState();
    // Down in both states, although code 1 with button 2 would otherwise give slot 2.
    s.pad.rgbButtons[2] = s.padPrev.rgbButtons[2] = 0x80;
    EXPECT_EQ(tovel::camp::pad_shortcut_slot(1), -1);
}

// ---- slots, registration and the skill rows ----

class Shortcuts : public CampTest {
protected:
    std::wstring scratch_name() const override { return L"camp_shortcuts"; }
    void SetUp() override
    {
        CampTest::SetUp();
        std::map<int, std::vector<std::string>> names = {{10, {"Hero"}}, {0x22000001, {"Slash"}}, {0x10000050, {"Switch"}}};
        write_texts(L"btTextSkill", {{1, names}});
        // 106 fills an empty shortcut row, 138 replaces the percentage of a fixed cost and 170
        // stands for a skill that takes all MP.
        write_texts(L"btTextSystem", {{0, {{106, {"(empty)"}}, {138, {"Fixed"}}, {170, {"All MP"}}}}});
    }
    // `percent` goes into `cost`, which the valet text reads, while `mp_cost` serves the player's
    // text. `flag80` is stored as the whole flags value, so the caller passes the bits as they
    // are.
    static skillinf_t skill(std::int32_t id, std::int8_t cost, std::int16_t percent = 0, std::uint8_t flag80 = 0)
    {
        skillinf_t s{};
        s.id = id;
        s.mp_cost = cost;
        s.cost = percent;
        s.skill_flags = flag80;
        return s;
    }
};

// A negative sub value has to survive the packing, hence the -2. An untouched slot and slot 10,
// just past the last one, both read as the default entry.
TEST_F(Shortcuts, SlotsPackIdAndSubAndMarkThePartStale)
{
    tovel::camp::set_shortcut(3, {0x21000201, -2});
    EXPECT_EQ(tovel::camp::shortcut_at(3), (shortcut_entry_t{0x21000201, -2}));
    EXPECT_EQ(tovel::camp::shortcut_at(4), (shortcut_entry_t{}));
    EXPECT_EQ(tovel::camp::shortcut_at(10), (shortcut_entry_t{}));
    // Slots count from 0, but the shown numbers run from 1 to 9 and then 0, like the digit keys.
    EXPECT_EQ(tovel::camp::slot_number(0), 1);
    EXPECT_EQ(tovel::camp::slot_number(9), 0);
    tovel::camp::set_shortcut(3, {});
    // The default entry packs to 0, so clearing a slot and never having set it look the same in
    // the stored data.
    EXPECT_EQ(tovel::data::shortcuts().get()[3], 0);
}

TEST_F(Shortcuts, RegistrationRules)
{
    masterinf_t player{};
    player.id = 10;
    // The single skill taught here separates the two cases that differ only in their last digit:
    // 0x10000030 may be registered and 0x10000031 may not.
    player.entries[0].skill_id = 0x10000030;
    write_table<masterinf_t>(L"btMaster", {player});
    struct case_t {
        // The refusal concerns only the untaught skill. 0x10000001 and 0x10000050 to 0x10000052
        // pass without an entry in the player's record, and the item ids pass although this test
        // writes no item table.
        std::int32_t id;
        bool may;
    };
    const case_t cases[] = {
        {0x10000001, true}, {0x10000050, true}, {0x10000051, true}, {0x10000052, true},
        {0x10000030, true},  // the player's master data teaches it
        {0x10000031, false}, // it does not
        {0x12000005, true},  // companion skills
        {0x21000101, true},  // other items
        {0x02000001, true},  // equipment without a record
    };
    for (const auto& c : cases)
        EXPECT_EQ(tovel::camp::may_register_shortcut({c.id, 0}), c.may) << std::hex << c.id;
}

TEST_F(Shortcuts, SkillCostTexts)
{
    const skillinf_t plain = skill(0x22000001, 12);
    // A cost of -1 marks a skill that takes all MP; its text replaces the number and the leading
    // blank as well.
    const skillinf_t all = skill(0x22000002, -1);
    EXPECT_EQ(tovel::camp::skill_cost_text(L" ", plain, false), L"   12");
    EXPECT_EQ(tovel::camp::skill_cost_text(L" ", all, false), L"All MP");
    // Free skills cost 0, also those that take every MP.
    EXPECT_EQ(tovel::camp::skill_cost_text(L" ", all, true), L"   0");
    EXPECT_EQ(tovel::camp::valet_skill_cost_text(L" ", skill(1, 0, 35)), L"    35%");
    // The 0x20 flag puts the fixed text in place of the 35 percent. The line below shows that a
    // zero cost gives an empty text without even the prefix.
    EXPECT_EQ(tovel::camp::valet_skill_cost_text(L" ", skill(1, 0, 35, 0x20)), L"Fixed");
    EXPECT_EQ(tovel::camp::valet_skill_cost_text(L" ", skill(1, 0, 0)), L"");
}

TEST_F(Shortcuts, SkillRowsNeedUsableAndTheWrappedTest)
{
    class io_t : public tovel::camp::camp_io_t {
    public:
        // Lets the test switch the answer between cases while the camp keeps running.
        bool can_use_skill(const skillinf_t*) override { return usable; }
        bool usable = false;
    };
    write_table<skillinf_t>(L"btSkill", {skill(0x22000001, 4)});
    auto io = std::make_shared<io_t>();
    ASSERT_EQ(tovel::camp::start_camp(io, std::make_shared<tovel::camp::barn_t>(nullptr)), 1);
    auto system = tovel::camp::current_system();
    using row_t = tovel::camp::shortcuts_menu_t::skill_data_t;
    struct case_t {
        // `listed` goes to the row as it is built and `can_use` comes from the interface; the row
        // is enabled only when both hold.
        bool listed, can_use, enabled;
    };
    const case_t cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        io->usable = c.can_use;
        // The row wraps an ordinary skill row and puts the slot number in front of its name, so
        // slot number 3 and "Slash" become "3 {00}Slash". With the player's cost kind the right
        // side shows the 4 MP.
        row_t row(std::make_unique<tovel::camp::skill_menu_t::data_t>(*system, 0x22000001), 3, c.listed,
                  tovel::camp::find_skill(0x22000001), 0x22000001, row_t::cost_t::player);
        EXPECT_EQ(row.is_enabled(), c.enabled) << c.listed << c.can_use;
        EXPECT_EQ(row.name(), L"3 {00}Slash");
        EXPECT_EQ(row.right_text(), L"   4");
        EXPECT_EQ(row.key(), (std::pair<std::int32_t, std::int32_t>{0x22000001, 0}));
    }
}

// A skill row's balloon tells the description the data interface answers (over a battle a
// companion's skill may tell another text), under the skill's name.
TEST_F(Shortcuts, SkillRowsTellTheDescriptionOfTheDataInterface)
{
    class io_t : public tovel::camp::camp_io_t {
    public:
        // Notes the id and record it was asked for and returns a text found in no table, so the
        // balloon can only have it from this call.
        tovel::shared_wstring get_name_text(std::int32_t id, const skillinf_t* record) override
        {
            asked = id;
            asked_record = record;
            return make_shared_wstring(L"Told by the battle");
        }
        std::int32_t asked = 0;
        const skillinf_t* asked_record = nullptr;
    };
    write_table<skillinf_t>(L"btSkill", {skill(0x22000001, 4)});
    auto io = std::make_shared<io_t>();
    ASSERT_EQ(tovel::camp::start_camp(io, std::make_shared<tovel::camp::barn_t>(nullptr)), 1);
    auto system = tovel::camp::current_system();
    ASSERT_TRUE(system && system->balloon_viewer);
    tovel::camp::skill_menu_t::data_t row(*system, 0x22000001);
    std::vector<std::shared_ptr<void>> out;
    // The shown text is read from the viewer afterwards and not from `out`, which merely satisfies
    // the parameter.
    row.balloon_text(out);
    auto shown = system->balloon_viewer->current();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, L"Slash");
    EXPECT_EQ(shown->body, L"Told by the battle");
    EXPECT_EQ(io->asked, 0x22000001);
    // Compares pointers, so the interface must receive the very record that the table lookup
    // finds.
    EXPECT_EQ(io->asked_record, tovel::camp::find_skill(0x22000001));
    tovel::camp::release_camp();
}

TEST_F(Shortcuts, AnotherPlayerSeesTenEmptyRows)
{
    tovel::data::set_signed_value(tovel::data::active_player_id, 0x10000001);
    // Slot 0 is filled on purpose with an id that may be registered; the rows must still read as
    // empty, because the active player is not the one with id 10.
    tovel::camp::set_shortcut(0, {0x10000050, 0});
    ASSERT_EQ(tovel::camp::start_camp(std::make_shared<tovel::camp::camp_io_t>(),
                                      std::make_shared<tovel::camp::barn_t>(nullptr)),
              1);
    tovel::camp::menu_node_t::rows_t rows;
    tovel::camp::add_shortcut_rows(*tovel::camp::current_system(), rows);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0].label, L"1 {00}(empty)");
    EXPECT_EQ(rows[9].label, L"0 {00}(empty)");
    // An empty row cannot be chosen, so all ten must be disabled, the filled slot 0 among them.
    for (const auto& row : rows)
        EXPECT_FALSE(row.enabled);
}
