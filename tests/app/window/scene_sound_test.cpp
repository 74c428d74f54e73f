// The scenario's sound and music commands on a real sound device: looping sounds kept by alias and
// restarted under the same alias, one-shot sounds left out at a sound-effect level of 0 where a
// looping one still starts, the stop without an alias ending the looping sounds only, and a load
// replay keeping the music request for its end and dropping one-shot sounds, and the music's volume
// change at once while skipping.
#include "app/process/scene.h"
#include "app/volume.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "input_audio/music/music_stream.h"
#include "input_audio/sound/dsound_device.h"
#include "script/script_engine.h"
#include "script_scene/system_flags.h"
#include "tests/input_audio/wave_fixture.h"
#include "tests/input_audio/window/sound_sink.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

using namespace marovel::test;

namespace {

class SceneSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        device_.emplace();
        ASSERT_EQ(device_->started, S_OK);
        root_ = scratch_folder(L"scene_sound");
        CreateDirectoryW((root_ + L"\\sound").c_str(), nullptr);
        ASSERT_TRUE(write_file(root_ + L"\\sound\\rain.wav", make_wave(2, 44100, 16, sine_samples(2.0, 9000.0, 440.0))));
        files_local::set_program_folder_override(root_ + L"\\");
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        Script::Initialize();
        Script::SetVar("MusicNo", 0);
        GetReplayState() = ReplayState{};
    }
    void TearDown() override
    {
        ReleaseLoopingSounds();
        GetReplayState() = ReplayState{};
        ResetVolumes();
        device_.reset();
        files_local::set_program_folder_override(L"");
    }
    static void sound_level(int level)
    {
        EffectiveVolumes v;
        v.sound = level;
        SetEffectiveVolumes(v);
    }
    static std::vector<std::wstring> looping_aliases()
    {
        std::vector<std::wstring> out;
        for (const LoopingSound& s : LoopingSoundList())
            out.push_back(s.alias);
        return out;
    }
    std::optional<sound_device_t> device_;
    std::wstring root_;
};

} // namespace

// Which sounds start, by loop value, alias and sound-effect level: a loop of -1 loops exactly when
// there is an alias; a loop of 0 plays nothing at level 0, where a looping sound still starts.
TEST_F(SceneSound, TheLoopValueAndTheLevelChooseWhatStarts)
{
    struct case_t {
        const char* name;
        int level;
        const wchar_t* alias;
        int loop;
        bool plays, loops;
    };
    const case_t cases[] = {
        {"loop -1 with an alias loops", 10000, L"rain", -1, true, true},
        {"loop 1 loops", 10000, L"rain", 1, true, true},
        {"loop 0 with an alias plays once", 10000, L"rain", 0, true, false},
        {"loop 0 at level 0 plays nothing", 0, L"rain", 0, false, false},
        {"loop 1 at level 0 still starts", 0, L"rain", 1, true, true},
        {"loop -1 at level 0 with an alias still starts", 0, L"rain", -1, true, true},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        sound_level(c.level);
        PlayScriptSound(L"rain", c.alias, 100, c.loop);
        EXPECT_EQ(FindSoundByName(c.alias) != nullptr, c.plays);
        EXPECT_EQ(LoopingSoundList().size(), c.loops ? 1u : 0u);
        StopScriptSound(c.alias);
        EXPECT_EQ(FindSoundByName(c.alias), nullptr);
        EXPECT_TRUE(LoopingSoundList().empty());
    }
}

// The same alias again stops the sound that plays under it before the new one starts; the list
// keeps one record for it, behind the others in start order.
TEST_F(SceneSound, TheSameAliasAgainRestartsItsSound)
{
    PlayScriptSound(L"rain", L"rain", 100, -1);
    PlayScriptSound(L"rain", L"wind", 80, -1);
    ASSERT_NE(FindSoundByName(L"rain"), nullptr);
    PlayScriptSound(L"rain", L"rain", 50, -1);
    ASSERT_NE(FindSoundByName(L"rain"), nullptr);
    // The old record went with its sound: one "rain", now the newest.
    EXPECT_EQ(looping_aliases(), (std::vector<std::wstring>{L"wind", L"rain"}));
    EXPECT_EQ(LoopingSoundList().back().volume, 50);
}

// A stop without an alias ends every looping sound and leaves a one-shot sound playing.
TEST_F(SceneSound, AStopWithoutAnAliasEndsTheLoopingSoundsOnly)
{
    PlayScriptSound(L"rain", L"rain", 100, 1);
    PlayScriptSound(L"rain", L"wind", 100, 1);
    PlayScriptSound(L"rain", L"drop", 100, 0);
    ASSERT_EQ(LoopingSoundList().size(), 2u);
    StopScriptSound(L"");
    EXPECT_TRUE(LoopingSoundList().empty());
    EXPECT_EQ(FindSoundByName(L"rain"), nullptr);
    EXPECT_EQ(FindSoundByName(L"wind"), nullptr);
    EXPECT_NE(FindSoundByName(L"drop"), nullptr) << "the one-shot sound was stopped";
}

// In a load replay one-shot sounds are dropped and looping ones go on; the music request waits for
// the replay's end: a play then a stop leaves the stop, and a volume change only the volume.
TEST_F(SceneSound, AReplayKeepsTheMusicRequestAndDropsOneShotSounds)
{
    GetReplayState().replaying = true;
    PlayScriptSound(L"rain", L"drop", 100, 0);
    EXPECT_EQ(FindSoundByName(L"drop"), nullptr);
    PlayScriptSound(L"rain", L"rain", 100, -1);
    EXPECT_NE(FindSoundByName(L"rain"), nullptr);
    EXPECT_EQ(looping_aliases(), (std::vector<std::wstring>{L"rain"}));

    struct step_t {
        const char* name;
        int command; // 0 play 5, 1 stop, 2 volume 40
        int number, volume, music_no;
    };
    const step_t steps[] = {
        {"play 5", 0, 5, 70, 5},
        {"volume 40", 2, 5, 40, 5},
        {"stop", 1, 0, 40, 0},
    };
    for (const step_t& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.command == 0)
            PlayMusic(5, 1, 70);
        else if (s.command == 1)
            StopMusic();
        else
            FadeMusic(40, 2.0);
        EXPECT_EQ(GetReplayState().deferred_music.number, s.number);
        EXPECT_EQ(GetReplayState().deferred_music.volume, s.volume);
        EXPECT_EQ(Script::GetVar("MusicNo"), s.music_no);
    }
}

// The number that already plays is not requested again, unless the load asked for a restart.
TEST_F(SceneSound, TheMusicThatPlaysIsNotRequestedAgainUnlessForced)
{
    GetReplayState().replaying = true;
    Script::SetVar("MusicNo", 3);
    struct case_t {
        const char* name;
        bool force;
        int deferred;
    };
    for (const case_t& c : {case_t{"the same number", false, 0}, case_t{"the same number after a load", true, 3}}) {
        SCOPED_TRACE(c.name);
        GetReplayState().deferred_music = {};
        ForceMusicFlag() = c.force ? 1 : 0;
        PlayMusic(3, 1, 100);
        EXPECT_EQ(GetReplayState().deferred_music.number, c.deferred);
        EXPECT_EQ(Script::GetVar("MusicNo"), 3);
    }
    ForceMusicFlag() = 0;
}

// A volume change of the music fades over its seconds, and at once while skipping is in effect.
TEST_F(SceneSound, AVolumeChangeWhileSkippingIsAtOnce)
{
    CreateDirectoryW((root_ + L"\\music").c_str(), nullptr);
    ASSERT_TRUE(write_file(root_ + L"\\music\\bgm05a.wav", make_wave(2, 44100, 16, sine_samples(4.0, 9000.0, 330.0))));
    ASSERT_NE(music::CreateMusicWindow(device_->window), nullptr);
    PlayMusic(5, 1, 100);
    ASSERT_TRUE(pump_until([] { return music::IsMusicRunning(); }));
    EXPECT_EQ(Script::GetVar("MusicNo"), 5);
    const int full = GetDuckedMusicVolume();
    ASSERT_TRUE(pump_until([full] { return music::GetMusicLevel() == full; }));
    struct case_t {
        const char* name;
        bool skipping;
        int volume;
        bool reached;
    };
    for (const case_t& c : {case_t{"a fade over five seconds", false, 40, false},
                            case_t{"the same while skipping", true, 20, true}}) {
        SCOPED_TRACE(c.name);
        SystemFlag(kMsgSkipFlag) = c.skipping ? 1 : 0;
        FadeMusic(c.volume, 5.0);
        const int target = full * c.volume / 100;
        // In two seconds a fade over five is not done; one made at once is long done.
        EXPECT_EQ(pump_until([target] { return music::GetMusicLevel() == target; }, 2000), c.reached);
    }
    SystemFlag(kMsgSkipFlag) = 0;
    StopMusic();
    music::DestroyMusicWindow();
}
