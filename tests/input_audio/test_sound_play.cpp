#include "input_audio/sound/sound_play.h"
#include "input_audio/sound/volume_curve.h"
#include "foundation/platform/random_fixed.h"
#include "tests/input_audio/wave_fixture.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <vector>

using namespace tovel::sound;

namespace {

std::wstring g_folder;

std::wstring scratch_path(int32_t kind, const wchar_t* name)
{
    return g_folder + (kind == 2 ? L"\\voice\\" : L"\\sound\\") + name + L".wav";
}

class SoundCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_folder = marovel::test::scratch_folder(L"sound_play");
        CreateDirectoryW((g_folder + L"\\sound").c_str(), nullptr);
        CreateDirectoryW((g_folder + L"\\voice").c_str(), nullptr);
        set_sound_path_builder(scratch_path);
        ResetSoundCache();
        ResetVoiceState();
        ::sound::ResetLevels();
    }
    void TearDown() override
    {
        set_sound_path_builder(nullptr);
        ResetSoundCache();
        ::sound::ResetLevels();
    }
    void sound_file(int32_t kind, const std::wstring& name, std::vector<uint8_t> samples = {1, 0, 2, 0})
    {
        ASSERT_TRUE(marovel::test::write_file(scratch_path(kind, name.c_str()), marovel::test::make_wave(1, 8000, 16, samples)));
    }
};

voiceinf_t make_record(uint16_t id, uint8_t sub, uint8_t group, int16_t weight, const wchar_t* main,
                       const wchar_t* alt1 = L"", const wchar_t* alt2 = L"", int16_t volume = 100)
{
    voiceinf_t r{};
    uint32_t key = (uint32_t(group) << 24) | (uint32_t(sub) << 16) | id;
    std::memcpy(r.raw, &key, 4);
    std::memcpy(r.raw + 4, &weight, 2);
    std::memcpy(r.raw + 30, &volume, 2);
    auto put = [&](int offset, const wchar_t* text) {
        for (int i = 0; text[i]; ++i) {
            r.raw[offset + 2 * i] = uint8_t(text[i]);
            r.raw[offset + 2 * i + 1] = uint8_t(text[i] >> 8);
        }
    };
    put(8, main);
    put(32, alt1);
    put(56, alt2);
    return r;
}

} // namespace

TEST_F(SoundCacheTest, LoadsOnceByLowerCasedName)
{
    sound_file(1, L"se001", {10, 0, 20, 0});
    buffer_ptr a = get_buffer(1, L"SE001", 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a->name, L"se001");
    EXPECT_EQ(a->kind, 1);
    EXPECT_EQ(a->bytes, 4u);
    EXPECT_DOUBLE_EQ(a->duration, 4.0 / 16000.0);
    EXPECT_EQ(get_buffer(1, L"se001", 0), a);
    EXPECT_FALSE(get_buffer(1, L"", 0));
    EXPECT_FALSE(get_buffer(1, nullptr, 0));
}

TEST_F(SoundCacheTest, FailedLoadIsRetriedAndEvictedFirst)
{
    EXPECT_FALSE(get_buffer(1, L"late", 0));
    EXPECT_EQ(sound_cache_size(), 1u) << "the failed entry stays, without a buffer";
    sound_file(1, L"late");
    EXPECT_TRUE(get_buffer(1, L"late", 0)) << "the next request tries again";

    EXPECT_FALSE(get_buffer(1, L"missing", 0));
    for (int i = 0; i < 126; ++i) {
        std::wstring name = L"s" + std::to_wstring(i);
        sound_file(1, name);
        ASSERT_TRUE(get_buffer(1, name.c_str(), 0));
    }
    EXPECT_EQ(sound_cache_size(), 128u);
    EXPECT_TRUE(sound_cache_holds(L"late")) << "128 entries are kept";
    // One more: the failed entry (last use 0) goes first, then the least recently used.
    sound_file(1, L"extra1");
    get_buffer(1, L"extra1", 0);
    EXPECT_EQ(sound_cache_size(), 128u);
    EXPECT_TRUE(sound_cache_holds(L"late"));
    get_buffer(1, L"late", 0); // used again: s0 is now the oldest
    sound_file(1, L"extra2");
    get_buffer(1, L"extra2", 0);
    EXPECT_TRUE(sound_cache_holds(L"late"));
    EXPECT_FALSE(sound_cache_holds(L"s0"));
    EXPECT_TRUE(sound_cache_holds(L"extra2"));
}

TEST_F(SoundCacheTest, VoicePowerAmplifiesVoicesOnly)
{
    sound_file(2, L"v1", {0x10, 0x27, 0, 0});  // 10000
    sound_file(1, L"e1", {0x10, 0x27, 0, 0});
    ::sound::levels().voicePower = true;
    buffer_ptr voice = get_buffer(2, L"v1", 0);
    buffer_ptr effect = get_buffer(1, L"e1", 0);
    ASSERT_TRUE(voice && effect);
    EXPECT_EQ(static_cast<int16_t*>(voice->samples)[0], 20000);
    EXPECT_EQ(static_cast<int16_t*>(effect->samples)[0], 10000);
}

TEST_F(SoundCacheTest, EffectiveGainFollowsLevelsAndVoiceVolume)
{
    sound_file(1, L"e", {});
    sound_file(2, L"v", {});
    sound_file(1, L"e2");
    sound_file(2, L"v2");
    buffer_ptr e = get_buffer(1, L"e2", 0);
    buffer_ptr v = get_buffer(2, L"v2", 0);
    ASSERT_TRUE(e && v);
    EXPECT_FLOAT_EQ(effective_gain(*e, 0.8f), 0.8f);
    EXPECT_FLOAT_EQ(effective_gain(*e, -1.0f), 0.0f);
    ::sound::levels().voiceVolume = [](const wchar_t*, uint8_t) { return 50; };
    EXPECT_FLOAT_EQ(effective_gain(*v, 0.8f), 0.4f);
    ::sound::levels().effectLevel = 0;
    e->gainCache = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(effective_gain(*e, 0.8f), 0.0f);
    ::sound::levels().voiceVolume = [](const wchar_t*, uint8_t) { return 0; };
    v->gainCache = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(effective_gain(*v, 0.8f), 0.0f);
}

TEST_F(SoundCacheTest, NothingPlaysWithoutADevice)
{
    sound_file(1, L"se001");
    EXPECT_FALSE(play(L"se001", 1.0f, 0.0f));
    EXPECT_FALSE(play(L"se001", 0.0f, 0.0f));
}

TEST(SoundPan, MapsToDirectSoundPan)
{
    EXPECT_EQ(pan_to_ds(-1.0f), -10000);
    EXPECT_EQ(pan_to_ds(1.5f), 10000);
    EXPECT_EQ(pan_to_ds(0.0f), 0);
    EXPECT_EQ(pan_to_ds(-0.5f), -999);
    EXPECT_EQ(pan_to_ds(0.5f), 999);
}

TEST(VoiceRecord, FieldsAndNames)
{
    voiceinf_t r = make_record(7, 2, 3, 5, L"abcdefghij", L"*se001", L"alt2", 80);
    EXPECT_EQ(r.id(), 7);
    EXPECT_EQ(r.sub(), 2);
    EXPECT_EQ(r.group(), 3);
    EXPECT_EQ(r.weight(), 5);
    EXPECT_EQ(r.volume_percent(), 80);
    EXPECT_EQ(r.file_name(0), L"abcdefghij");
    EXPECT_EQ(r.file_name(1), L"*se001");
    EXPECT_EQ(r.file_name(2), L"alt2");
    EXPECT_EQ((voice_entry_t{7, 2, 3}.key()), r.key());
    EXPECT_EQ((voice_entry_t{7, -1, 3}.key() >> 16) & 0xFF, 0xFFu);
}

TEST(VoiceRandom, DrawsAreUniformAndReproducible)
{
    seed_voice_random(12345);
    std::map<uint32_t, int> counts;
    for (int i = 0; i < 30000; ++i)
        ++counts[voice_random_below(3)];
    ASSERT_EQ(counts.size(), 3u);
    for (auto& [value, count] : counts)
        EXPECT_NEAR(count, 10000, 500) << value;
    seed_voice_random(99);
    uint32_t a = voice_random_word();
    seed_voice_random(99);
    EXPECT_EQ(voice_random_word(), a);
    EXPECT_LE(a, 0x7FFFFFFFu);
    EXPECT_EQ(voice_random_below(1), 0u);
    ResetVoiceState();
}

TEST(VoiceChoice, LighterGroupIsTriedFirst)
{
    ResetVoiceState();
    const voiceinf_t table[] = {
        make_record(0, 0, 1, 5, L""), make_record(0, 0, 2, 1, L""),
        make_record(10, 0, 1, 0, L"heavy"), make_record(11, 0, 2, 0, L"light"),
    };
    build_group_weights(std::begin(table), std::end(table));
    for (uint32_t seed = 1; seed < 20; ++seed) {
        seed_voice_random(seed);
        auto order = order_voice_candidates({&table[2], &table[3]});
        ASSERT_EQ(order.size(), 2u);
        EXPECT_EQ(order[0], &table[3]);
    }
    ResetVoiceState();
}

// The voice generator is seeded once a run from the program's seed source: two runs from
// different starts choose differently, a fixed start (the test start) repeats its choices, and a
// new game keeps the sequence going.
TEST(VoiceRandom, SeededOnceARunFromTheProgramsSeedSource)
{
    auto run = [](uint32_t start) {
        ResetVoiceState();
        FixProgramRandomState(start);
        std::vector<uint32_t> words;
        for (int i = 0; i < 4; ++i)
            words.push_back(voice_random_word());
        return words;
    };
    const auto first = run(1);
    EXPECT_EQ(run(1), first);
    EXPECT_NE(run(2), first);
    run(1);
    ResetSoundsForNewGame();
    std::vector<uint32_t> after_reset;
    for (int i = 0; i < 4; ++i)
        after_reset.push_back(voice_random_word());
    EXPECT_NE(after_reset, first);
    ResetVoiceState();
}
