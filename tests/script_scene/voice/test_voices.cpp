/*
 * Checks how a voice's name decides its group and volume, and how the voice history, playing and
 * background voices behave. The settings live in the registry, so the fixture saves and deletes
 * them before each test and restores them after it, resetting the scene host and the voice state
 * both times. A test either writes a setting before a group's first use or fills in the group's
 * state directly.
 */
#include "foundation/settings/registry_settings.h"
#include "script_scene/scene_host/scene_host.h"
#include "script_scene/voice/voices.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

// The voice section's values are put back as they were after each test.
class Voices : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const wchar_t* name : kNames) {
            uint32_t v = 0;
            // An empty optional marks a value that did not exist, so TearDown deletes it instead
            // of writing a 0.
            saved_[name] = RegReadDword(L"voice", name, &v) ? std::optional<uint32_t>(v) : std::nullopt;
            RegDeleteSetting(L"voice", name);
        }
        scene_host::reset();
        ResetVoiceState();
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                RegWriteDword(L"voice", name, *value);
            else
                RegDeleteSetting(L"voice", name);
        }
        scene_host::reset();
        ResetVoiceState();
    }

    static constexpr const wchar_t* kNames[] = {L"male", L"female", L"MENS", L"ORILAN", L"LADIES"};
    // The keys compare as pointers, not as text. This works because both loops use the pointers
    // held in kNames.
    std::map<const wchar_t*, std::optional<uint32_t>> saved_;
};

TEST_F(Voices, GroupsByPrefix)
{
    EXPECT_EQ(VoiceGroupOf(L"me_0001"), 0);
    EXPECT_EQ(VoiceGroupOf(L"Or_0001"), 1);
    EXPECT_EQ(VoiceGroupOf(L"LA0001"), 2);
    // A name that fits no prefix gives kVoiceGroupCount, which callers must not use as a group's
    // index. The prefixes match in either case.
    EXPECT_EQ(VoiceGroupOf(L"x"), kVoiceGroupCount);
    EXPECT_EQ(GetVoiceGroupCount(), 3);
}

TEST_F(Voices, VolumesFollowTheNameAndTheGroupSwitches)
{
    RegWriteDword(L"voice", L"female", 0);
    struct Case {
        const wchar_t* name;
        int32_t percent;
    };
    // With the female switch at 0, La and Or names give 0 while me names keep 100. A leading
    // underscore passes by the switch, a leading star gives 0 even for a group that is on, and an
    // unknown prefix gives 100.
    const Case cases[] = {
        {L"", 0}, {L"_La0001", 100}, {L"*Me0001", 0}, {L"me0001", 100}, {L"La0001", 0}, {L"Or0001", 0}, {L"zz", 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetVoiceVolume(c.name, false), c.percent) << std::string(c.name, c.name + wcslen(c.name));
    // The first use of a group stores its setting.
    uint32_t stored = 0;
    EXPECT_TRUE(RegReadDword(L"voice", L"LADIES", &stored));
    // Switched off is a flag beside the level, so the 100 is kept for when the group is switched
    // on again.
    EXPECT_EQ(stored, 100u | kVoiceGroupSwitchedOff);
    EXPECT_TRUE(RegReadDword(L"voice", L"MENS", &stored));
    EXPECT_EQ(stored, 100u);
}

TEST_F(Voices, MutedGroupsAndASilentChannel)
{
    // Marks the group as set up, so its first use keeps the setting written below instead of
    // loading the stored one.
    VoiceGroupStates()[0].needs_init = 0;
    VoiceGroupStates()[0].setting = 40 | kVoiceGroupMuted;
    EXPECT_EQ(GetVoiceVolume(L"Me01", false), 0);
    VoiceGroupStates()[0].setting = 40;
    // Passing true also records the name as the group's latest voice, which the history check
    // below reads.
    EXPECT_EQ(GetVoiceVolume(L"Me01", true), 40);
    EXPECT_EQ(GetVoiceHistory()[0], L"Me01");
    scene_host::functions_t silent_voices;
    // A silent voice channel brings a group's voice to 0, but the underscored name still gives
    // 100.
    silent_voices.channel_volume = [](scene_host::channel_t c) { return c == scene_host::channel_t::voice ? 0 : 10000; };
    scene_host::install(silent_voices);
    EXPECT_EQ(GetVoiceVolume(L"Me01", false), 0);
    EXPECT_EQ(GetVoiceVolume(L"_Me01", false), 100);
}

TEST_F(Voices, SampleOfARowIsItsGroupsLastVoiceForTheOthers)
{
    GetVoiceHistory().erase(0);
    GetVoiceHistory().erase(2);
    EXPECT_EQ(SampleVoice(0), L"") << "no voice of the group heard yet";
    VoiceGroupStates()[0].needs_init = 0;
    GetVoiceVolume(L"Me07", true);
    EXPECT_EQ(SampleVoice(0), L"Me07");
    EXPECT_EQ(SampleVoice(1), L"") << "the heroine's row has no sample of its own";
    EXPECT_EQ(SampleVoice(2), L"");
    // Rows outside the groups, above or below, give the empty text.
    EXPECT_EQ(SampleVoice(3), L"");
    EXPECT_EQ(SampleVoice(-1), L"");
    GetVoiceHistory().erase(0);
}

TEST_F(Voices, WithoutASoundDeviceNothingPlays)
{
    EXPECT_EQ(PlayVoice(L"Me0001"), 0);
    // The request is remembered although nothing played, and it lasts until StopAllVoices.
    EXPECT_TRUE(VoiceRequested());
    EXPECT_EQ(PlayVoice(L"*Me0001"), 1);
    StopAllVoices();
    EXPECT_FALSE(VoiceRequested());
    EXPECT_DOUBLE_EQ(GetVoiceTime(nullptr), 0.0);
}

TEST_F(Voices, BackgroundCandidatesPlayTwiceEachBeforeAThirdTime)
{
    const std::wstring names[] = {L"La1", L"La2", L"La3"};
    const int32_t volumes[] = {100, 100, 100};
    SetBackVoices(7, names, volumes, 3, false);
    std::map<std::wstring, int> counts;
    // Six draws over three names must give each name twice. Counting them leaves the order free.
    for (int i = 0; i < 6; ++i)
        ++counts[NextBackVoiceChoice(7)];
    for (const std::wstring& n : names)
        EXPECT_EQ(counts[n], 2);
    EXPECT_EQ(BackVoicePlayerCount(), 1u);
    AddBackVoice(7, L"", 50);
    StopBackVoices(0);
    EXPECT_EQ(NextBackVoiceChoice(7), L"");
    DestroyBackVoices();
    EXPECT_EQ(BackVoicePlayerCount(), 0u);
}

} // namespace
