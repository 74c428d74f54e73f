// The battle view's services as the shell installs them: script variables both ways, the dungeon
// record's music number, and the player's "BtlSkipEnable" as it stands when asked.
#include "app/battle_services.h"
#include "app/dialogs/settings_values.h"
#include "battle_view/hud/view_services.h"
#include "data/dungeon_record.h"
#include "script/script_engine.h"

#include <gtest/gtest.h>

namespace {

// Installs the battle view's services before each test and calls them through the table that
// view_services() returns, then compares the result with the script variables, dungeon record or
// settings behind it. This state outlives a test, so TearDown resets the table and the skip
// setting, while the tests that touch script variables or the music number put those back
// themselves.
class BattleServices : public ::testing::Test {
protected:
    void SetUp() override { InstallBattleViewServices(); }
    void TearDown() override
    {
        tovel::Interface::reset_view_services();
        GetOtherSettings().battle_skip = 0;
    }
    tovel::Interface::view_services_t& services() { return tovel::Interface::view_services(); }
};

TEST_F(BattleServices, EveryServiceIsWired)
{
    auto& s = services();
    EXPECT_TRUE(s.set_var && s.get_var && s.play_music && s.stop_music && s.fade_music);
    EXPECT_TRUE(s.stored_music && s.store_music && s.skip_enabled);
    EXPECT_FALSE(s.trace) << "the trace is the simulator's";
}

TEST_F(BattleServices, ScriptVariablesGoBothWays)
{
    // The service takes the value unsigned and the script reads it signed: 0xFFFFFFFE is 2^32 - 2,
    // which comes back as -2 with its bits unchanged.
    services().set_var("BtlArg0", 0xFFFFFFFEu);
    EXPECT_EQ(Script::GetVar("BtlArg0"), -2);
    Script::SetVar("BtlArg1", 17);
    EXPECT_EQ(services().get_var("BtlArg1"), 17);
    Script::SetVar("BtlArg0", 0);
    Script::SetVar("BtlArg1", 0);
}

TEST_F(BattleServices, TheMusicNumberLivesInTheDungeonRecord)
{
    // Kept so that the last line can restore the record through the same service.
    const std::int32_t before = tovel::data::dungeon_record().get().music_no;
    services().store_music(42);
    std::int32_t number = 0;
    ASSERT_TRUE(services().stored_music(number));
    EXPECT_EQ(number, 42);
    EXPECT_EQ(tovel::data::dungeon_record().get().music_no, 42);
    services().store_music(before);
}

TEST_F(BattleServices, TheSkipSettingIsReadWhenAsked)
{
    GetOtherSettings().battle_skip = 0;
    EXPECT_FALSE(services().skip_enabled());
    GetOtherSettings().battle_skip = 1;
    EXPECT_TRUE(services().skip_enabled()) << "a change in the settings dialog holds at once";
}

} // namespace
