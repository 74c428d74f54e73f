// The voice table as the data build makes it (demo data "btVoice", built by fldtool): records
// found by key, their names and volumes, and the group weights that order the candidates.
#include "data/file_loading.h"
#include "input_audio/sound/sound_play.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

using namespace tovel::sound;

namespace {

class VoiceTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        tovel::data::set_data_folder(marovel::test::build_path(L"demo/data"));
        voice_table().reset();
        ResetVoiceState();
    }
    void TearDown() override
    {
        tovel::data::reset_data_folder();
        voice_table().reset();
        ResetVoiceState();
    }
};

} // namespace

TEST_F(VoiceTable, RecordsAreFoundByKeyWithTheirNames)
{
    ASSERT_EQ(voice_table().size(), 6u);
    // Sorted by key although the file lists group 2 first.
    for (const voiceinf_t* r = voice_table().begin(); r + 1 != voice_table().end(); ++r)
        EXPECT_LT(r->key(), (r + 1)->key());

    struct case_t {
        int32_t id, sub, group;
        const wchar_t* main;
        const wchar_t* alt1;
        const wchar_t* alt2;
        int16_t volume;
        uint8_t flags;
    };
    const case_t cases[] = {
        {1, 0, 1, L"ev001_001", L"", L"", 100, 0},
        {2, 0, 1, L"ev001_002", L"ev001_002b", L"", 80, 1},
        {1, 0, 2, L"*se001", L"", L"", 100, 0},
        {1, 1, 2, L"ev002_001", L"ev002_001b", L"ev002_001c", 100, 0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.main);
        const voiceinf_t* r = find_voice(c.id, c.sub, c.group);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->file_name(0), c.main);
        EXPECT_EQ(r->file_name(1), c.alt1);
        EXPECT_EQ(r->file_name(2), c.alt2);
        EXPECT_EQ(r->volume_percent(), c.volume);
        EXPECT_EQ(r->flags(), c.flags);
    }
    EXPECT_EQ(find_voice(3, 0, 1), nullptr);
    EXPECT_EQ(find_voice(1, 0, 3), nullptr);
}

TEST_F(VoiceTable, LighterGroupIsTriedFirst)
{
    // Group 2's header weighs 1, group 1's weighs 2: group 2 goes first whatever the shuffle.
    const voiceinf_t* heavy = find_voice(1, 0, 1);
    const voiceinf_t* light = find_voice(1, 1, 2);
    ASSERT_TRUE(heavy && light);
    for (uint32_t seed : {1u, 7u, 12345u, 99999u}) {
        seed_voice_random(seed);
        auto order = order_voice_candidates({heavy, light});
        ASSERT_EQ(order.size(), 2u);
        EXPECT_EQ(order[0], light) << seed;
    }
}
