// The scenario's music and sound commands: music by number (remembered in "MusicNo" so a save
// names it), sound effects by file with looping sounds kept by alias; during a load replay the
// music request is kept for the replay's end and one-shot sounds are dropped.
#include "app/process/scene.h"

#include "app/volume.h"
#include "foundation/files/folders.h"
#include "input_audio/music/music_stream.h"
#include "input_audio/sound/dsound_device.h"
#include "input_audio/sound/volume_curve.h"
#include "script/dialogs/variable_list.h"
#include "script/script_engine.h"
#include "script_scene/system_flags.h"

#include <windows.h>

#include <cmath>
#include <list>

namespace {

struct LoopingRecord {
    int32_t volume = 100;
    uint8_t playing = 1;
    std::wstring alias, file;
    DSSound* sound = nullptr;
};

uint8_t g_force_music = 0;
std::list<LoopingRecord> g_looping;

void refresh_variables()
{
    if (VariableListWindow())
        RefreshVariableList();
}

void destroy_sound(DSSound* sound)
{
    if (sound && IsSoundAlive(sound, false))
        sound->Destroy();
}

} // namespace

uint8_t& ForceMusicFlag() { return g_force_music; }

void PlayMusic(int32_t number, int32_t mode, int32_t volume)
{
    ReplayState& replay = GetReplayState();
    const bool force = g_force_music != 0;
    if (!replay.replaying)
        g_force_music = 0;
    if (number != 0 && number == Script::GetVar("MusicNo") && !force)
        return;
    if (replay.replaying) {
        replay.deferred_music = {number, mode, volume};
        Script::SetVar("MusicNo", number);
        return;
    }
    if (number == 0) {
        music::StopBgm();
        Script::SetVar("MusicNo", 0);
        return;
    }
    Script::SetVar("MusicNo", number);
    music::StopBgm();
    // The music folder's pattern takes the number; the path never holds script text.
    const wchar_t* path = CreateFileName(ReadFolderTable, kReadMusic, int(number));
    std::wstring copy = path ? path : L"";
    if (copy.size() >= 32768)
        copy.clear();
    const int level = GetDuckedMusicVolume() * volume / 100;
    if (music::GetMusicWindow()) {
        music::PlayBgm(mode, copy.c_str());
        music::FadeBgm(0, level);
        music::PauseBgm(0);
    }
    refresh_variables();
}

void StopMusic()
{
    ReplayState& replay = GetReplayState();
    if (replay.replaying) {
        replay.deferred_music.number = 0;
        Script::SetVar("MusicNo", 0);
        return;
    }
    music::StopBgm();
    Script::SetVar("MusicNo", 0);
    refresh_variables();
}

void FadeMusic(int32_t volume, double seconds)
{
    ReplayState& replay = GetReplayState();
    if (replay.replaying) {
        replay.deferred_music.volume = volume;
        return;
    }
    const int level = GetDuckedMusicVolume() * volume / 100;
    const double ms = SystemFlag(kMsgSkipFlag) ? 0.0 : std::trunc(seconds * 1000);
    music::FadeBgm(int(std::fmax(0.0, std::fmin(ms, 2147483647.0))), level);
}

void PlayScriptSound(const std::wstring& file, const std::wstring& alias, int32_t volume, int32_t loop)
{
    const int effect_level = DuckVolume(GetEffectiveVolumes().sound);
    if (loop == 0 && effect_level <= 0)
        return;
    const bool looping = loop == 1 || (loop < 0 && !alias.empty());
    if (!alias.empty() && FindSoundByName(alias.c_str()))
        StopScriptSound(alias);
    if (GetReplayState().replaying && !looping)
        return;
    if (!GetDirectSound())
        return;
    // The file name reaches the folder pattern only as its "%s" argument.
    const wchar_t* path = CreateFileName(ReadFolderTable, kReadSound, file.c_str());
    if (!path)
        return;
    DSSound* sound = nullptr;
    if (FAILED(DirectSound::CreateWaveBuffer(path, &sound, 0x80, 0, 1.0f)) || !sound)
        return;
    sound->mark = 1;
    sound->gainPercent = int(std::trunc(100 * ds_volume_to_linear((volume - 100) * 100)));
    if (!alias.empty())
        sound->SetName(alias.c_str());
    sound->SetVolume(effect_level * volume / 100 - 10000);
    if (looping) {
        sound->Play(true);
        g_looping.push_back({volume, 1, alias, file, sound});
    } else {
        sound->PlayAndDelete();
    }
}

void StopScriptSound(const std::wstring& alias)
{
    if (alias.empty()) {
        ReleaseLoopingSounds();
        return;
    }
    DSSound* sound = FindSoundByName(alias.c_str());
    if (!sound)
        return;
    g_looping.remove_if([sound](const LoopingRecord& r) { return r.sound == sound; });
    destroy_sound(sound);
}

void ReleaseLoopingSounds()
{
    std::list<LoopingRecord> records;
    records.swap(g_looping);
    for (LoopingRecord& r : records)
        destroy_sound(r.sound);
}

std::vector<LoopingSound> LoopingSoundList()
{
    std::vector<LoopingSound> out;
    for (const LoopingRecord& r : g_looping)
        out.push_back({r.volume, r.alias, r.file});
    return out;
}

// The window's pause reaches the music window too, so its play time stands still while the game
// is paused (the sound layer itself stops and restarts the looping buffers).
void ScriptSoundPause(bool paused)
{
    music::PauseBgm(paused ? 1 : 0);
}
