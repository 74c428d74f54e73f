// The volume of a unit the actor table does not know: the running battle's unit, the size of its
// actor record, and the tuning factor its flag word chooses.
#include "actor_test_support.h"

#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "data/btConfig.h"
#include "foundation/tlib/value_encoder.h"
#include "tests/battle/plain_unit.h"
#include "tests/data/data_test_support.h"

namespace {

using namespace actor_test;
namespace battle = tovel::battle;

// Writes its own tuning file and runs units that have no actor in the view, so their sizes must
// come from the battle.
class VolumeTest : public ActorTest {
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        // Tuning 119 = 2.0 and 120 = 4.0; everything before them missing.
        encoder_t root = encoder_create_array(true);
        // A tuning number is the position in the array, so 119 nulls put the next value at 119.
        for (int i = 0; i < 119; ++i)
            pack_put_null(root);
        pack_float(root, 2.0f);
        pack_float(root, 4.0f);
        data_test::write_file(folder_ + L"\\btConfig.dat", encoder_finish(root));
        // Drops any configuration already read, so the tuning comes from the file just written.
        tovel::config::unload_config();
        unit_info_.id = 2; // the sprite record: width and height NaN
    }
    void TearDown() override
    {
        battle::end_battle();
        // The altered tuning must not stay loaded for later tests.
        tovel::config::unload_config();
        ActorTest::TearDown();
    }
    UNIT_ID add_unit(battle::system_t& s, std::uint32_t type)
    {
        battle::unit::unit_init_t init;
        init.owner = &s;
        init.serial = std::int32_t(battle::take_serial(s.serial_counter));
        // All units point at the one unit_info_, so a test chooses the record by changing its id.
        init.data = &unit_info_;
        init.type = type;
        auto unit = std::make_shared<battle_test::plain_unit_t>(init);
        unit->type = type;
        s.add_unit(unit);
        return UNIT_ID(unit->serial);
    }
    tovel::info::unitinf_t unit_info_{};
};

TEST_F(VolumeTest, TheFlagWordChoosesTheSizeFactor)
{
    battle::system_t& s = battle::begin_battle(false, false);
    // Either 0x0004 or 0x0008 selects tuning 119, and 0x0400 selects tuning 120. When both kinds
    // are set, 120 replaces 119: 0x0404 gives 4.0, not 8.0. The bits 0x0001, 0x0800 and 0x10000
    // change nothing.
    struct case_t {
        std::uint32_t type;
        float factor;
    } cases[] = {
        {0x0000, 1.0f}, {0x0001, 1.0f}, {0x0004, 2.0f}, {0x0008, 2.0f},
        {0x0400, 4.0f}, {0x0404, 4.0f}, {0x0800, 1.0f}, {0x10004, 2.0f},
    };
    for (const auto& c : cases) {
        const UNIT_ID unit = add_unit(s, c.type);
        rs_volume_t v;
        ASSERT_TRUE(volume_of_unit(*facade_, v, unit)) << std::hex << c.type;
        // NaN sizes read as width 5 and height 1.
        EXPECT_FLOAT_EQ(v.width, c.factor * volume_k1() * 5.0f) << std::hex << c.type;
        // For 0x0404 the height is 4 * 0.8409 * 1, about 3.364.
        EXPECT_FLOAT_EQ(v.height, c.factor * volume_k2() * 1.0f) << std::hex << c.type;
    }
}

TEST_F(VolumeTest, UnknownUnitsAndMissingRecordsGiveNoVolume)
{
    // One volume goes through all four failures, so the last check shows that none of them wrote
    // to it.
    rs_volume_t v;
    EXPECT_FALSE(volume_of_unit(*facade_, v, 1)) << "no battle";
    battle::system_t& s = battle::begin_battle(false, false);
    EXPECT_FALSE(volume_of_unit(*facade_, v, 12345)) << "not a unit of the battle";
    unit_info_.id = 999;
    EXPECT_FALSE(volume_of_unit(*facade_, v, add_unit(s, 0))) << "no actor record";
    unit_info_.id = 0;
    EXPECT_FALSE(volume_of_unit(*facade_, v, add_unit(s, 0))) << "data id 0";
    EXPECT_FLOAT_EQ(v.width, 2.5f) << "the volume is left alone";
}

} // namespace
