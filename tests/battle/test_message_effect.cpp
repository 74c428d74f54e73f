// The message effect: one text per action, names remembered for the acting unit and the used
// item or the very skill filled in oldest first and taken out of the list, names of other units
// left for their actions until they are 30 seconds old, and the log kind by its selector.
#include "tests/battle/effect_test_support.h"

#include "battle/act/suborders.h"
#include "battle/logic/effect_factory.h"
#include "battle/logic/message_effect.h"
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
                                     {301, {"<unit> waits."}}}}});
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
                                  int32_t selector, int32_t item_id, int32_t* kind = nullptr)
    {
        info::skillinf_t record = effect_record(note, 69);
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
