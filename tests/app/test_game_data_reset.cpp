// A load, a restart or a new game forgets the last game's sounds, voice counters and motions:
// the program's own hook installation, then the reset of the game data.
#include "app/startup.h"
#include "battle/act/motion_table.h"
#include "data/game_data_chunk.h"
#include "input_audio/sound/sound_play.h"
#include "tests/input_audio/wave_fixture.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

std::wstring g_folder;

std::wstring scratch_sound(int32_t, const wchar_t* name) { return g_folder + L"\\" + name + L".wav"; }

} // namespace

TEST(GameDataReset, ForgetsTheLastGamesSoundsVoiceCountersAndMotions)
{
    InstallGameHooks();
    g_folder = marovel::test::scratch_folder(L"game_data_reset");
    ASSERT_TRUE(marovel::test::write_file(g_folder + L"\\se001.wav", marovel::test::make_wave(1, 8000, 16, {1, 0, 2, 0})));
    tovel::sound::set_sound_path_builder(scratch_sound);
    ASSERT_TRUE(tovel::sound::get_buffer(1, L"se001", 0));
    tovel::sound::voiceinf_t header{};
    tovel::sound::build_group_weights(&header, &header + 1);
    tovel::battle::act::load_bt_motion();
    ASSERT_TRUE(tovel::sound::sound_cache_holds(L"se001"));
    ASSERT_NE(tovel::sound::voice_group_count(), 0u);
    ASSERT_TRUE(tovel::battle::act::motion_table_loaded());

    tovel::data::reset_game_data();
    EXPECT_EQ(tovel::sound::sound_cache_size(), 0u);
    EXPECT_EQ(tovel::sound::voice_group_count(), 0u);
    EXPECT_FALSE(tovel::battle::act::motion_table_loaded());
    tovel::sound::set_sound_path_builder(nullptr);
}
