// The skill-target lists: the summoning list's companions (grey in the camp, yellow when already
// in the battle, hidden when flagged), its summon action, and the food list's food rows.
#include "camp/menus/skill_target.h"
#include "camp/viewers/balloon_viewer.h"
#include "item_menu_support.h"

using namespace camp_test;
using tovel::camp::io_t;

namespace {

// The four ids stand in the same order as the bag entries of the food test, so position i in its
// list of enabled rows speaks about the i-th constant here.
constexpr std::int32_t food_id = 0x0A000010;
constexpr std::int32_t sweets_id = 0x0A000011;
constexpr std::int32_t stone_id = 0x0A000012;
constexpr std::int32_t sword_id = 0x21000201;

// Lays down the tables and valets that all tests of this group share. The records are chosen as
// near misses: neighbouring kinds, one valet with a unit record and two without, one valet with a
// flag. Changing a value here can therefore move the expectations of several tests.
class SkillTarget : public ItemMenuTest {
protected:
    std::wstring scratch_name() const override { return L"camp_skill_target"; }
    void SetUp() override
    {
        ItemMenuTest::SetUp();
        // The last argument is the kind that the food list judges. Food takes 6 and sweets take
        // 10, the two ends of the accepted range, and the stone below takes 11, one past it.
        auto food = tool_record(food_id, 2, 6);
        food.base_id = 0x21000060;
        auto sweets = tool_record(sweets_id, 2, 10);
        sweets.base_id = 0x21000064;
        auto stone = tool_record(stone_id, 2, 11);
        // The stone shares the food's base id, so its group would let it in and its kind alone
        // keeps it out.
        stone.base_id = 0x21000060;
        auto sword = data_test::equipment(sword_id, 7);
        // A sword of kind 7 in the food's group counts as food. This shows that the list goes by
        // kind and base id, not by whether the entry is a tool.
        sword.base_id = 0x21000060;
        // Of the valets, 0x10000001 alone gets a unit record. The status card test needs
        // 0x10000002 to stay without one.
        write_table(L"btUnit", std::vector<tovel::info::unitinf_t>{food, sweets, stone, sword,
                                                                   data_test::unit_record(0x10000001, 1)});
        write_table(L"btSkill", std::vector<tovel::info::skillinf_t>{effect_skill(tovel::camp::summon_skill_id, 0, 0, 0),
                                                                     effect_skill(tovel::camp::food_to_sweets_skill_id, 0, 0, 0)});
        // A stat passive of the first companion's own record: +7 maximum HP.
        tovel::info::passiveinf_t hardy = data_test::passive(0x10000001, 1, 7.0f);
        hardy.param = 0;
        write_table(L"btPassive", std::vector<tovel::info::passiveinf_t>{hardy});
        // Text 131 is the sole system text, which makes "Lv 2" the right-hand text of a level 2
        // valet. Adding text 130 would break the test that expects an empty second caption.
        write_texts(L"btTextSystem", {{0, {{131, {"Lv %d"}}}}});
        auto& valets = tovel::data::valets().edit();
        for (const std::int32_t id : {0x10000001, 0x10000002, 0x10000003}) {
            tovel::data::valet_record_t r;
            r.id = id;
            // The low four bits of the id serve as the level, so 0x10000001 is level 1 and
            // 0x10000002 is level 2.
            r.level = id & 0xF;
            // Flag 4 on the third valet takes it off the summoning list. Three valets are stored
            // and the tests find two rows.
            r.flag = id == 0x10000003 ? 4 : 0;
            valets[id] = r;
        }
    }
    // Goes the way a player would: opens a command menu that offers command 93 and decides on its
    // row. The result is null if the camp does not open or if the decision leads to another type
    // of menu, so callers assert it before use.
    std::shared_ptr<tovel::camp::itemlike_menu_t> summon(std::shared_ptr<recording_io_t> io)
    {
        auto command = open(std::make_shared<list_facility_t>(std::vector<std::int32_t>{93}), io);
        if (!command)
            return {};
        return std::dynamic_pointer_cast<tovel::camp::itemlike_menu_t>(decide(row_of(*command, 93)));
    }
    // Collects the row data in list order and passes over rows that carry no body or no data. The
    // pointers are borrowed from the menu's rows, so the menu has to stay alive while they are
    // used.
    static std::vector<const tovel::camp::summon2_menu_t::data_t*> valet_rows(const tovel::camp::menu_node_t& menu)
    {
        std::vector<const tovel::camp::summon2_menu_t::data_t*> out;
        for (const auto& r : menu.rows)
            if (const auto* body = tovel::camp::row_value(r.value); body && body->data)
                out.push_back(dynamic_cast<const tovel::camp::summon2_menu_t::data_t*>(body->data.get()));
        return out;
    }
};

} // namespace

TEST_F(SkillTarget, SummonRowsFollowTheBattle)
{
    // The vectors hold one value for each listed valet, level 1 first. The key is a pair of skill
    // and valet when the row can be chosen, and {0, 0} when it cannot.
    struct case_t {
        const char* name;
        bool battle, skill_usable;
        std::vector<bool> enabled;
        std::vector<std::uint32_t> colours;
        std::pair<std::int32_t, std::int32_t> first_key;
    } cases[] = {
        {"in the camp", false, false, {false, false}, {0xFF808080u, 0xFF808080u}, {0, 0}},
        {"over a battle", true, true, {true, false}, {0xFFFFFFFFu, 0xFFFFFF00u}, {tovel::camp::summon_skill_id, 0x10000001}},
        {"the skill not usable now", true, false, {false, false}, {0xFF808080u, 0xFFFFFF00u}, {0, 0}},
    };
    for (const auto& c : cases) {
        auto io = std::make_shared<recording_io_t>();
        io->battle = c.battle;
        // The recorder's general yes stands for the skill being usable. The third case turns it
        // off while the battle goes on, which separates the two reasons for a disabled row.
        io->yes = c.skill_usable;
        // Over a battle the second valet is already present. Its row is disabled and yellow
        // (0xFFFFFF00) in both battle cases, so being present decides the colour before the
        // skill's usability does. With 0 in the camp no row matches, and both are grey.
        io->present_valet = c.battle ? 0x10000002 : 0;
        auto menu = summon(io);
        ASSERT_TRUE(menu) << c.name;
        const auto rows = valet_rows(*menu);
        ASSERT_EQ(rows.size(), 2u) << c.name << ": the flagged valet is not listed";
        std::vector<bool> enabled;
        std::vector<std::uint32_t> colours;
        for (const auto* r : rows) {
            enabled.push_back(r->is_enabled());
            // The colour method is told whether the row is enabled, so the row's own answer is
            // passed in to get the colour that belongs to its present state.
            colours.push_back(r->color(r->is_enabled()));
        }
        EXPECT_EQ(enabled, c.enabled) << c.name;
        EXPECT_EQ(colours, c.colours) << c.name;
        EXPECT_EQ(rows[0]->key(), c.first_key) << c.name;
        EXPECT_EQ(rows[1]->right_text(), L"Lv 2") << c.name;
        EXPECT_EQ(menu->plugin->second_caption(), L"") << "text 130 is missing here";
        // Ends this camp so that the next case opens a new one with its own recorder. The row
        // pointers gathered above must not be used after this.
        tovel::camp::release_camp();
    }
}

// The balloon of a summoning row is the valet's status card: name, level, the stats of its unit
// record with its passives (none without a record) and its youkon.
TEST_F(SkillTarget, SummonRowsShowTheValetsStatusCard)
{
    auto menu = summon(std::make_shared<recording_io_t>());
    ASSERT_TRUE(menu);
    auto system = tovel::camp::current_system();
    ASSERT_TRUE(system && system->balloon_viewer);
    const auto rows = valet_rows(*menu);
    ASSERT_EQ(rows.size(), 2u);
    // The expected openings trace the fixture. Row 0 is level 1 and its record gets 7 maximum HP
    // from the passive, hence "HP      7". Row 1 has no record, so "Youkon" follows directly on
    // its level line.
    struct case_t {
        std::size_t row;
        const wchar_t* starts;
        bool stats;
    } cases[] = {{0, L"Lv 1\nHP      7\nATK", true}, {1, L"Lv 2\nYoukon 0/", false}};
    for (const auto& c : cases) {
        // The handles live for one turn of the loop, so those of the previous row are gone before
        // the next row is asked for its text.
        std::vector<std::shared_ptr<void>> out;
        rows[c.row]->balloon_text(out);
        ASSERT_EQ(out.size(), 1u) << c.row;
        auto shown = system->balloon_viewer->current();
        ASSERT_TRUE(shown) << c.row;
        // Calling rfind with position 0 can match at the very start only, which makes this a
        // prefix test. The rest of the card is left open.
        EXPECT_EQ(shown->body.rfind(c.starts, 0), 0u) << c.row;
        // The speed line serves as the sign of a full stat block: it must be there for the valet
        // with a record and absent for the other.
        EXPECT_EQ(shown->body.find(L"SPD") != std::wstring::npos, c.stats) << c.row;
        EXPECT_NE(shown->body.find(L"Youkon"), std::wstring::npos) << c.row;
    }
}

TEST_F(SkillTarget, ChoosingAValetStartsTheSummon)
{
    auto io = std::make_shared<recording_io_t>();
    auto menu = summon(io);
    ASSERT_TRUE(menu);
    // Opening the menus may have made sounds of its own. Clearing them here means that the list
    // below holds the decision's sound alone.
    sounds.clear();
    decide(0);
    // 268435457 is 0x10000001 written in decimal, the level 1 valet on the first row.
    EXPECT_EQ(io->calls, std::vector<std::string>{"start_action_toward 268435457"});
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se001"});
    EXPECT_FALSE(menu->owned()) << "the summon closes every menu";
}

TEST_F(SkillTarget, FoodListOffersTheTwoFoodGroups)
{
    auto& bag = tovel::data::bag().edit();
    bag.limit = 10;
    bag.entries = {stack_entry(tovel::tables::btUnit.find(food_id), 1), stack_entry(tovel::tables::btUnit.find(sweets_id), 1),
                   stack_entry(tovel::tables::btUnit.find(stone_id), 1), gear_entry(tovel::tables::btUnit.find(sword_id), 0)};
    auto io = std::make_shared<recording_io_t>();
    // The facility merely supplies a command menu to stand under the target menu. The food list is
    // then opened by a direct call and not through row 34.
    auto command = open(std::make_shared<list_facility_t>(std::vector<std::int32_t>{34}), io);
    ASSERT_TRUE(command);
    tovel::inputter::state_t state;
    // A direct call has no key press behind it, so the input state is made by hand with input
    // accepted.
    state.accept_input = 1;
    auto menu = tovel::camp::open_food2sweets_menu(*command, state, tovel::camp::food_to_sweets_skill_id);
    ASSERT_TRUE(menu);
    std::vector<bool> enabled;
    // The loop counts bag entries, and data_row turns each bag index into the row that shows it.
    // Row numbers and bag indices need not agree.
    for (std::int32_t i = 0; i < 4; ++i)
        enabled.push_back(menu->rows[data_row(*menu, i)].enabled);
    // Kinds 6 to 10 of the two groups: the stone's kind 11 is outside.
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, true}));
    decide(data_row(*menu, 1));
    EXPECT_EQ(io->calls, std::vector<std::string>{"use_item " + std::to_string(tovel::camp::food_to_sweets_skill_id) + " 1"});
}
