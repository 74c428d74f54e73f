// A sprite's sound cue plays at the player's sound-effect level: the cue's buffer gets the level
// (ducked) minus 10000 before it plays, so a level of 0 is a silent cue; mesh events keep their
// own flags and play as loaded.
#include "app/sound_cue_hooks.h"
#include "app/volume.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/sound_cues.h"
#include "graphics/sprite/sprite.h"
#include "graphics/sprite/sprite_data.h"
#include "graphics/sprite/sprite_writer.h"
#include "input_audio/sound/dsound_device.h"
#include "tests/input_audio/wave_fixture.h"
#include "tests/input_audio/window/sound_sink.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace marovel::test;

namespace {

// Plays one sprite cue through a real sound device at four effect levels and reads the volume back
// from the cue's buffer. SetUp starts the device, installs the cue hooks and writes a wave and a
// sprite naming it into a scratch folder; the test then loads that sprite anew for each level.
// Volumes, hooks and the program folder are process-wide, so TearDown puts them back.
class SoundCueVolume : public ::testing::Test {
protected:
    void SetUp() override
    {
        device_.emplace();
        ASSERT_EQ(device_->started, S_OK);
        InstallSoundCueHooks();
        root_ = scratch_folder(L"sound_cue_volume");
        CreateDirectoryW((root_ + L"\\sound").c_str(), nullptr);
        ASSERT_TRUE(write_file(root_ + L"\\sound\\cue.wav", make_wave(2, 44100, 16, sine_samples(0.5, 9000.0, 440.0))));
        files_local::set_program_folder_override(root_ + L"\\");
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        SpriteSource s;
        s.signature = "SPX4";
        // The name in brackets matches sound\cue.wav written above, and as the only cue it gives
        // the loaded sprite exactly one sound.
        s.animations = {{"cued", "p1 (cue) 2"}};
        sprite_path_ = root_ + L"\\cued.spr";
        const std::vector<uint8_t> bytes = BuildSpriteFile(s);
        FILE* file = _wfopen(sprite_path_.c_str(), L"wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
    void TearDown() override
    {
        // Runs even when an assertion ended the test early; the sprite, local to the loop, is
        // already gone when the device is destroyed.
        ResetVolumes();
        RemoveSoundCueHooks();
        device_.reset();
        files_local::set_program_folder_override(L"");
    }
    std::optional<sound_device_t> device_;
    std::wstring root_;
    std::wstring sprite_path_;
};

TEST_F(SoundCueVolume, ACuePlaysAtTheSoundEffectLevelAndLevelZeroIsSilent)
{
    struct case_t {
        int level;
        // Expected buffer volume, level - 10000: 7500 gives -2500.
        LONG volume;
    } cases[] = {{10000, 0}, {5000, -5000}, {0, -10000}, {7500, -2500}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.level);
        EffectiveVolumes v;
        v.sound = c.level;
        // Set before the cue plays, since the level is applied at that moment.
        SetEffectiveVolumes(v);
        ISprite sprite;
        ASSERT_EQ(sprite.LoadFile(sprite_path_.c_str(), 1), 1);
        ASSERT_EQ(sprite.data->sounds.size(), 1u);
        // The cast is unchecked and relies on the installed hooks having made the sound.
        auto* sound = static_cast<DSSound*>(sprite.data->sounds[0]);
        EXPECT_EQ(sound->createFlags, kSpriteCueFlags);
        ASSERT_EQ(sprite.SetAnimation("cued", 0x8, 0.0), 1);
        sprite.Advance(0.03); // into the second frame: the cue between the two plays
        // DirectSound volumes run from -10000 to 0, so 1 can match no case unless GetVolume
        // overwrites it.
        LONG volume = 1;
        ASSERT_EQ(sound->buffer->GetVolume(&volume), S_OK);
        EXPECT_EQ(volume, c.volume);
        sound->Stop();
    }
}

} // namespace
