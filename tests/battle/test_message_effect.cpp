// The message effect: one text per action, names remembered for the acting unit and the used
// item or the very skill filled in oldest first and taken out of the list, names of other units
// left for their actions until they are 30 seconds old, and the log kind by its selector.
#include "tests/battle/effect_test_support.h"

#include "battle/act/suborders.h"
#include "battle/logic/effect_factory.h"
#include "battle/logic/message_effect.h"
#include "battle/system/running_battle.h"
#include "camp_io/io.h"
#include "data/item.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t foe = 0x11000001;
constexpr int32_t herb = 0x03000101; // item ids are of classes 2 to 8
constexpr int32_t note = 0x22000200;

class Message : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        info::unitinf_t item = unit_record(herb, 6);
        item.item_flags = 0x01; // known without appraisal
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), unit_record(foe), item});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        write_texts(L"btText", {{1, {{herb, {"Herb"}}}},
                                {2, {{300, {"<unit> mixes <item>, <item> and <item>."}},
                                     {301, {"<unit> waits."}},
                                     {302, {"<unit> reads <item>."}}}}});
        begin();
        remembered_names().clear();
        set_message_clock([this] { return clock_; });
    }
    void TearDown() override
    {
        set_message_clock(nullptr);
        remembered_names().clear();
        BattleEffectTest::TearDown();
    }
    // Runs one message record for the user; the lines it logged.
    std::vector<std::wstring> say(const std::shared_ptr<tovel::battle::unit::unit_t>& user, int32_t text,
                                  int32_t selector, int32_t item_id, int32_t* kind = nullptr,
                                  int32_t record_id = note)
    {
        info::skillinf_t record = effect_record(record_id, 69);
        put_int(record, 32, text);
        put_int(record, 40, selector);
        action_parts_t parts(user);
        parts.context.subject_id = item_id;
        effect_ptr e = make_action(parts.order, parts.user, &parts.shared, parts.context, record, nullptr);
        auto* hook = dynamic_cast<has_global_before_compute_t*>(e.get());
        snapshot_list_t none;
        EXPECT_TRUE(hook && hook->compute(none));
        std::vector<std::wstring> lines;
        for (const auto& so : parts.order.suborders)
            if (auto* l = dynamic_cast<act::show_log_t<0>*>(so.get())) {
                lines.emplace_back(l->text.c_str());
                if (kind)
                    *kind = l->kind();
            }
        return lines;
    }
    double clock_ = 100.0;
};

} // namespace

TEST_F(Message, JoinsTheRememberedNamesOldestFirst)
{
    auto player = place(make_player(hero));
    const tovel::data::item_t herb_item(tovel::tables::btUnit.find(herb), 2);
    for (int i = 0; i < 3; ++i) {
        remember_item_name(player->serial, herb, herb_item); // keyed by serial (class 32)
        clock_ += 1.0;
    }
    const std::vector<std::wstring> lines = say(player, 300, 4, herb);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L"mixes [ffff40]"), std::wstring::npos) << lines[0];
    EXPECT_EQ(lines[0].find(L"<item>"), std::wstring::npos) << lines[0];
    EXPECT_TRUE(remembered_names().empty());
}

TEST_F(Message, OtherUsersNamesWaitUntilTheyAreOld)
{
    auto player = place(make_player(hero));
    auto enemy = place(make_enemy(foe));
    remember_item_name(player->serial, herb, tovel::data::item_t(tovel::tables::btUnit.find(herb), 2));
    say(enemy, 301, 0, herb);
    EXPECT_EQ(remembered_names().size(), 1u); // not the enemy's
    clock_ += 31.0;
    say(enemy, 301, 0, herb);
    EXPECT_TRUE(remembered_names().empty()); // too old: dropped unused
}

TEST_F(Message, TextZeroLogsNothingAndSelectorsChooseTheKind)
{
    auto player = place(make_player(hero));
    EXPECT_TRUE(say(player, 0, 0, 0).empty());
    struct case_t {
        int32_t selector, kind;
    };
    for (const case_t& c : std::vector<case_t>{{0, 0}, {1, 1}, {3, 3}, {5, 5}, {8, 8}, {9, 5}, {-1, 5}}) {
        int32_t kind = -7;
        ASSERT_EQ(say(player, 301, c.selector, 0, &kind).size(), 1u) << c.selector;
        EXPECT_EQ(kind, c.kind) << c.selector;
    }
}

// The menus remember an item under its data id (class 0x21) and a skill under its skill id (class
// 0x22); the classes 2 to 8 and 16 name items and skills too. An item key is matched against what
// the action uses, a skill key against the message's own record, and other classes never match.
TEST_F(Message, UseKeysMatchByTheirIdClass)
{
    auto player = place(make_player(hero));
    const tovel::data::item_t herb_item(tovel::tables::btUnit.find(herb), 2);
    struct case_t {
        const char* name;
        int32_t use_key, subject, record;
        bool named;
    };
    const std::vector<case_t> cases{
        {"item class 3, the used item", 0x03000101, 0x03000101, note, true},
        {"item class 8, the used item", 0x08000007, 0x08000007, note, true},
        {"data item class 0x21, the used item", 0x21000101, 0x21000101, note, true},
        {"data item class 0x21, another item used", 0x21000101, 0x21000102, note, false},
        {"data item class 0x21, named by the record only", 0x21000101, 0, 0x21000101, false},
        {"skill class 16, the message's record", 0x10000200, 0, 0x10000200, true},
        {"data skill class 0x22, the message's record", note, 0, note, true},
        {"data skill class 0x22, another record", 0x22000201, 0, note, false},
        {"data skill class 0x22, named by the used item only", note, note, 0x22000201, false},
        {"trap class 1", 0x01000005, 0x01000005, 0x01000005, false},
        {"class 0x23", 0x23000001, 0x23000001, 0x23000001, false},
        {"class 9", 0x09000001, 0x09000001, 0x09000001, false},
    };
    for (const case_t& c : cases) {
        remembered_names().clear();
        remember_item_name(player->serial, c.use_key, herb_item);
        const std::vector<std::wstring> lines = say(player, 302, 0, c.subject, nullptr, c.record);
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0].find(L"[ffff40]") != std::wstring::npos, c.named) << c.name << ": " << lines[0];
        EXPECT_EQ(remembered_names().empty(), c.named) << c.name;
    }
}

TEST_F(Message, NamesOfOneInstantStayInTheOrderTheyWereChosen)
{
    for (const wchar_t* name : {L"first", L"second", L"third"}) {
        remembered_name_t e;
        e.time = 5.0;
        e.name = make_shared_wstring(name);
        notice_queue_insert(5.0, std::move(e));
    }
    std::vector<std::wstring> order;
    for (const auto& [time, e] : remembered_names())
        order.push_back(e.name.c_str());
    EXPECT_EQ(order, (std::vector<std::wstring>{L"first", L"second", L"third"}));
}

// The transfer menu hands the battle the entry it moves, for the active player by unit id: the
// battle remembers its name under that unit's serial, and the tool's message of that unit names it;
// an id no unit of the battle has stores nothing.
TEST_F(Message, TheTransferMenusEntryNamesTheToolsMessage)
{
    auto player = place(make_player(hero));
    auto enemy = place(make_enemy(foe));
    tovel::battle::install_battle_data_hooks();
    const tovel::data::item_t herb_item(tovel::tables::btUnit.find(herb), 2);
    struct case_t {
        const char* name;
        int32_t unit_id;
        bool player_names, enemy_names;
    };
    for (const case_t& c : std::vector<case_t>{{"the player", hero, true, false},
                                                {"the enemy", foe, false, true},
                                                {"no unit of the battle", 0x10000009, false, false}}) {
        remembered_names().clear();
        EXPECT_TRUE(tovel::camp::store_tool_item_tag(c.unit_id, herb, herb_item)) << c.name;
        EXPECT_EQ(remembered_names().size(), c.player_names || c.enemy_names ? 1u : 0u) << c.name;
        using unit_ptr = std::shared_ptr<tovel::battle::unit::unit_t>;
        for (const auto& [unit, named] : {std::pair<unit_ptr, bool>{player, c.player_names},
                                          std::pair<unit_ptr, bool>{enemy, c.enemy_names}}) {
            const std::vector<std::wstring> lines = say(unit, 302, 0, herb);
            ASSERT_EQ(lines.size(), 1u) << c.name;
            EXPECT_EQ(lines[0].find(L"reads [ffff40]{00}Herb[]") != std::wstring::npos, named) << c.name << ": " << lines[0];
        }
    }
    tovel::camp::set_tool_item_tag(nullptr);
}
