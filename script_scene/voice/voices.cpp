/*
 * Plays dialogue voices and runs background players that pick their next voice from a shuffled
 * bag. Both open their buffers through open_voice, which asks GetVoiceVolume for the percent and
 * can succeed without a buffer when the voice is to stay silent. A name's prefix selects its group
 * row, on which the volume setting, the history and the fading of a background voice under
 * dialogue depend. g_playing owns one reference per started voice until a stop function releases
 * it, so finished voices remain listed. Fades and follow-up background voices advance only through
 * UpdateBackVoices.
 */
#include "script_scene/voice/voices.h"

#include "script_scene/scene_host/scene_host.h"
#include "foundation/files/folders.h"
#include "foundation/platform/random.h"
#include "foundation/settings/registry_settings.h"
#include "input_audio/sound/dsound_device.h"
#include "input_audio/sound/volume_curve.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/message/page_waits.h"
#include "script_scene/system_flags.h"

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace {

constexpr VoiceCharacter kCharacters[] = {
    {1191, 0, L"Me", L"MENS", L"*"},
    {1043, 1, L"Or", L"ORILAN", nullptr},
    {1192, 1, L"La", L"LADIES", L"*"},
    {0, 0, nullptr, nullptr, nullptr},
};
static_assert(sizeof kCharacters / sizeof kCharacters[0] == kVoiceGroupCount + 1, "the rows and the end row");

// The extra state serves names of no group, so the result of VoiceGroupOf can be used as an index
// unchecked.
VoiceGroupState g_groups[kVoiceGroupCount + 1];

struct PlayingVoice {
    DSSound* sound;
    std::wstring name;
};
std::vector<PlayingVoice> g_playing;
bool g_requested = false;
// One-shot: StopAllVoices clears it, so it must be set again for each voice that is to replace the
// others.
bool g_stop_before_next = false;
bool g_backlog_replay = false;
// A loaded game's silent replay runs: _backvoice does not start players.
bool g_back_voices_held = false;
// Voices that began to play in this run.
uint32_t g_voices_started = 0;
int g_current_level = 0;

std::map<int, std::wstring> g_history;
bool g_history_loaded = false;

bool prefix_matches(const std::wstring& name, const wchar_t* prefix)
{
    // The length test comes first because the comparison reads exactly n characters of both
    // strings.
    const size_t n = wcslen(prefix);
    return name.size() >= n && CompareStringOrdinal(name.c_str(), int(n), prefix, int(n), TRUE) == CSTR_EQUAL;
}

bool group_switch_on(int row)
{
    uint32_t value = 1;
    RegReadDword(L"voice", kCharacters[row].female ? L"female" : L"male", &value);
    return value != 0;
}

int voice_level() { return scene_host::channel_volume(scene_host::channel_t::voice); }
int back_level() { return scene_host::channel_volume(scene_host::channel_t::back); }
bool skipping() { return SystemFlag(kMsgSkipFlag) != 0 || SystemFlag(kMsgSkipMode) != 0; }

// Maps percent to hundredths of a decibel first: 100 gives 0 and 50 gives -5000. The linear result
// is cut to a whole percent.
int gain_of_percent(int percent) { return int(100.0 * ds_volume_to_linear(percent * 100 - 10000)); }

// The buffer volume of a channel level at a percent.
int scaled_level(int level, int percent)
{
    // Level 10000 is DirectSound's full volume 0, and level 7000 is -3000. From 100 percent on,
    // the channel level is used unscaled.
    int volume = level - 10000;
    if (percent < 100)
        volume = scale_ds_volume(volume, percent / 100.0);
    return volume;
}

// Three outcomes: a failure code, success with a null buffer (silent on purpose), or a buffer
// whose reference the caller must release. The volume query records the name, so a muted voice, a
// background voice or a mere length query also becomes its group's last voice.
HRESULT open_voice(const std::wstring& name, DSSound** out, int32_t* volume)
{
    *out = nullptr;
    *volume = GetVoiceVolume(name, true);
    if (*volume < 1)
        return 0;
    const wchar_t* path = CreateFileName(ReadFolderTable, kReadVoice, name.c_str());
    // While skipping, an existing file stays silent. A missing one goes on to CreateWaveBuffer,
    // whose result then reaches the caller.
    if (skipping() && FileExistsResolved(path))
        return 0;
    if (!GetDirectSound())
        return E_FAIL;
    const scene_host::settings_t& c = scene_host::current();
    const float gain = c.voice_power ? 2.0f : 1.0f;
    return DirectSound::CreateWaveBuffer(path, out, 0x80, 0, gain);
}

bool sound_playing(DSSound* s) { return s && (s->GetStatus() & DSBSTATUS_PLAYING); }

struct BackVoiceCandidate {
    std::wstring name;
    int32_t volume;
};

// Holds the reference taken over from the player's current voice; factor runs from 1 down to 0.
struct Fading {
    DSSound* sound;
    double factor;
};

// One background channel: at most one current voice, plus any number still fading out. The bag
// holds indices into candidates, so the two must be emptied together.
struct BackVoicePlayer {
    std::vector<BackVoiceCandidate> candidates;
    std::vector<size_t> bag;
    uint32_t rng[4];
    DSSound* current = nullptr;  // one reference
    std::deque<Fading> fading;
    std::wstring current_name;
    bool active = false;
    double timer = 0;

    BackVoicePlayer()
    {
        random_seed_t seed;
        MakeRandomSeed(seed);
        // The xorshift generator below would return zero forever from an all-zero state; the set
        // low bit rules that out.
        rng[0] = seed.w0 | 1;
        rng[1] = seed.w1;
        rng[2] = seed.w2;
        rng[3] = seed.w3;
    }
    ~BackVoicePlayer() { Stop(); }

    uint32_t next()
    {
        uint32_t t = rng[0] ^ (rng[0] << 11);
        rng[0] = rng[1];
        rng[1] = rng[2];
        rng[2] = rng[3];
        rng[3] = rng[3] ^ (rng[3] >> 19) ^ t ^ (t >> 8);
        return rng[3];
    }

    // Needs at least one candidate. Three candidates refill the bag with six shuffled indices,
    // each twice, so a voice can follow itself directly. A candidate added while the bag still
    // holds indices is first drawn after the next refill; the old indices stay valid because
    // adding appends.
    size_t choose()
    {
        if (candidates.size() == 1)
            return 0;
        if (bag.empty()) {
            for (int twice = 0; twice < 2; ++twice)
                for (size_t i = 0; i < candidates.size(); ++i)
                    bag.push_back(i);
            for (size_t i = bag.size() - 1; i > 0; --i)
                std::swap(bag[i], bag[next() % (i + 1)]);
        }
        const size_t pick = bag.back();
        bag.pop_back();
        return pick;
    }

    // Moves the reference into the fading list without releasing it; Update lowers the volume and
    // releases it.
    void fade_current()
    {
        if (current)
            fading.push_back({current, 1.0});
        current = nullptr;
        current_name.clear();
    }

    // Lets the current voice fade out, whereas Stop cuts it and the fading ones off at once.
    void Clear()
    {
        fade_current();
        active = false;
        bag.clear();
        candidates.clear();
    }

    void Stop()
    {
        if (current) {
            current->Stop();
            current->Release();
            current = nullptr;
        }
        for (Fading& f : fading) {
            f.sound->Stop();
            f.sound->Release();
        }
        fading.clear();
        candidates.clear();
        bag.clear();
        current_name.clear();
        active = false;
    }

    void Update(double dt)
    {
        for (auto it = fading.begin(); it != fading.end();) {
            if (!sound_playing(it->sound)) {
                it->sound->Release();
                it = fading.erase(it);
                continue;
            }
            // A full fade takes half a second. With gainPercent 80, after 0.25 seconds the factor
            // is 0.5 and the level 0.4.
            it->factor -= 2 * dt;
            const double level = it->sound->gainPercent * it->factor / 100.0;
            if (level <= 0) {
                it->sound->Stop();
                it->sound->Release();
                it = fading.erase(it);
                continue;
            }
            const int volume = scale_ds_volume(back_level() - 10000, level);
            if (volume != it->sound->volume)
                it->sound->ApplyVolume(volume);
            ++it;
        }
        // An idle player returns before the timer is set again, so it stays below zero and a
        // player activated later can start at its next update. The fades above ignore the timer
        // and advance on each call.
        if (timer >= 0)
            timer -= dt;
        if (timer > 0 || (!current && !active))
            return;
        timer = 0.5;
        if (current) {
            // A dialogue voice of the same group makes the background voice give way. Backlog
            // replays are listed with "@@" in front, match no group and so do not cause this.
            for (const PlayingVoice& v : g_playing) {
                const int row = VoiceGroupOf(v.name);
                if (row < kVoiceGroupCount && prefix_matches(current_name, kCharacters[row].prefix)) {
                    fade_current();
                    return;
                }
            }
            if (sound_playing(current)) {
                if (scene_host::current().back_mute)
                    fade_current();
                return;
            }
            // The voice has ended. Its reference is released and the next one may start in this
            // same update.
            current->Release();
            current = nullptr;
            current_name.clear();
        }
        if (!active || scene_host::current().back_mute || candidates.empty())
            return;
        // Makes as many draws as there are candidates, not one try for each: with three, the bag
        // may yield 0, 0, 1. Failed and silent voices use up their draw.
        for (size_t attempt = 0; attempt < candidates.size(); ++attempt) {
            const BackVoiceCandidate& c = candidates[choose()];
            DSSound* sound = nullptr;
            int32_t percent = 0;
            if (open_voice(c.name, &sound, &percent) < 0 || !sound)
                continue;
            // The scene's volume and the group's multiply: 50 and 80 give 40.
            percent = std::clamp(c.volume * percent / 100, 0, 100);
            current = sound;
            current_name = c.name;
            sound->mark = 2;
            // Kept on the buffer because the fade later starts from it.
            sound->gainPercent = gain_of_percent(percent);
            sound->ApplyVolume(scaled_level(back_level(), percent));
            sound->Play(false);
            return;
        }
        // Nothing could be started, for example because the group is muted, so the next try waits
        // five seconds instead of half a second.
        timer = 5.0;
    }
};

std::map<int32_t, std::unique_ptr<BackVoicePlayer>> g_players;

BackVoicePlayer& player(int32_t id)
{
    // Creates the player on first use, so even clearing an unknown id leaves an empty player
    // behind.
    auto& slot = g_players[id];
    if (!slot)
        slot = std::make_unique<BackVoicePlayer>();
    return *slot;
}

// The sound layer asks the per-character volume of voices it plays itself.
int sound_layer_voice_volume(const wchar_t* name, uint8_t) { return GetVoiceVolume(name ? name : L"", false); }
// Registers the volume query during static initialisation. It passes record as false, so the sound
// layer's questions do not change the last voices.
struct InstallSoundHook {
    InstallSoundHook() { sound::levels().voiceVolume = sound_layer_voice_volume; }
} g_install_hook;

} // namespace

const VoiceCharacter* VoiceCharacters() { return kCharacters; }
VoiceGroupState* VoiceGroupStates() { return g_groups; }

int VoiceGroupOf(const std::wstring& name)
{
    for (int row = 0; row < kVoiceGroupCount; ++row)
        if (prefix_matches(name, kCharacters[row].prefix))
            return row;
    return kVoiceGroupCount;
}

int GetVoiceGroupCount()
{
    static const int count = [] {
        int n = 0;
        while (kCharacters[n].control_id != 0)
            ++n;
        return n;
    }();
    return count;
}

int32_t GetVoiceVolume(const std::wstring& name, bool record)
{
    if (name.empty())
        return 0;
    // Such names bypass the groups: they are not recorded and return 100 even when the voice
    // channel is at zero.
    if (name[0] == L'_')
        return 100;
    const int row = VoiceGroupOf(name);
    VoiceGroupState& g = g_groups[row];
    // Recorded before the silence tests, so a muted voice still becomes the group's last.
    // GetVoiceHistory loads the stored values first, so they cannot overwrite this entry later.
    if (record)
        GetVoiceHistory()[row] = name;
    // The first query sets the group to 100 percent, adds the switched-off bit and writes the
    // value to the registry. Code that fills in a setting itself must clear needs_init, or this
    // replaces it.
    if (g.needs_init) {
        g.needs_init = 0;
        g.setting = 100;
        if (row < kVoiceGroupCount) {
            if (!group_switch_on(row))
                g.setting |= kVoiceGroupSwitchedOff;
            RegWriteDword(L"voice", kCharacters[row].registry_value, g.setting);
        }
    }
    if (voice_level() == 0 || name[0] == L'*')
        return 0;
    if (g.setting & (kVoiceGroupMuted | kVoiceGroupSwitchedOff))
        return 0;
    return int32_t(g.setting & 0xFFFF);
}

int PlayVoice(const std::wstring& name)
{
    // Set before opening, so a voice that fails or stays silent also counts as requested.
    g_requested = true;
    DSSound* sound = nullptr;
    int32_t percent = 0;
    const HRESULT hr = open_voice(name, &sound, &percent);
    if (hr < 0)
        return 0;
    if (!sound)
        return 1;
    // Reached only with an opened buffer: a failed or silent voice leaves the others playing and
    // the stop request pending. StopAllVoices clears g_requested, hence the second store.
    if (g_stop_before_next) {
        StopAllVoices();
        g_requested = true;
    }
    sound->mark = 2;
    const std::wstring shown = g_backlog_replay ? L"@@" + name : name;
    sound->SetName(shown.c_str());
    sound->gainPercent = gain_of_percent(percent);
    const int volume = scaled_level(voice_level(), percent);
    g_current_level = volume + 10000;
    if (volume != sound->volume)
        sound->ApplyVolume(volume);
    sound->Play(false);
    ++g_voices_started;
    GetPageWaits().voice_wait = 0;
    g_playing.push_back({sound, shown});
    return 1;
}

void StopAllVoices()
{
    for (PlayingVoice& v : g_playing) {
        v.sound->Stop();
        v.sound->Release();
    }
    g_playing.clear();
    g_requested = false;
    g_stop_before_next = false;
}

void StopGroupVoices(const std::wstring& name)
{
    const int row = VoiceGroupOf(name);
    // A name of no group stops nothing.
    if (row >= kVoiceGroupCount)
        return;
    for (auto it = g_playing.begin(); it != g_playing.end();) {
        if (prefix_matches(it->name, kCharacters[row].prefix)) {
            it->sound->Stop();
            it->sound->Release();
            it = g_playing.erase(it);
        } else {
            ++it;
        }
    }
}

double GetVoiceTime(const std::wstring* name)
{
    if (name) {
        DSSound* sound = nullptr;
        int32_t percent = 0;
        // A muted group or active skipping also gives 0, because open_voice then returns no
        // buffer.
        if (open_voice(*name, &sound, &percent) < 0 || !sound)
            return 0;
        double seconds = 0;
        sound->GetLength(&seconds);
        sound->Release();
        return seconds;
    }
    double furthest = 0;
    for (const PlayingVoice& v : g_playing) {
        if (!sound_playing(v.sound))
            continue;
        double position = 0;
        if (SUCCEEDED(v.sound->GetCurrentPosition(&position)) && std::isfinite(position))
            furthest = std::max(furthest, position);
    }
    return furthest;
}

double GetVoiceTimeLeft()
{
    double longest = 0;
    for (const PlayingVoice& v : g_playing) {
        if (!sound_playing(v.sound))
            continue;
        // Two voices at 3 of 5 seconds and 1 of 2 seconds give 2. Positions at or past the end add
        // nothing.
        double position = 0, length = 0;
        if (SUCCEEDED(v.sound->GetCurrentPosition(&position)) && SUCCEEDED(v.sound->GetLength(&length)) &&
            std::isfinite(position) && std::isfinite(length) && length > position)
            longest = std::max(longest, length - position);
    }
    return longest;
}

bool VoiceRequested() { return g_requested; }
uint32_t VoicesStarted() { return g_voices_started; }
void SetStopBeforeNextVoice(bool stop) { g_stop_before_next = stop; }
void SetBacklogVoiceReplay(bool replaying) { g_backlog_replay = replaying; }
bool IsVoicePlaying() { return !g_playing.empty() && sound_playing(g_playing.front().sound); }

std::wstring SampleVoice(int row)
{
    if (row < 0 || row >= kVoiceGroupCount || !kCharacters[row].sample_voice)
        return {};
    if (std::wstring(kCharacters[row].sample_voice) != L"*")
        return kCharacters[row].sample_voice;
    auto& history = GetVoiceHistory();
    auto it = history.find(row);
    return it == history.end() ? std::wstring() : it->second;
}

std::map<int, std::wstring>& GetVoiceHistory()
{
    if (!g_history_loaded) {
        // Set before reading, so the registry is read once even when it holds no names.
        g_history_loaded = true;
        for (int row = 0; row < kVoiceGroupCount; ++row) {
            const std::wstring value = std::wstring(L"S_") + kCharacters[row].registry_value;
            // Read within the buffer, and terminated whatever the stored value holds.
            wchar_t buffer[1025] = {};
            uint32_t size = 0;
            // The size is in bytes: 12 puts the terminator at index 6. At most 2048 bytes are
            // read, and the buffer's extra element leaves room for it.
            if (RegReadSetting(L"voice", value.c_str(), buffer, 2048, &size) && size >= 2) {
                buffer[std::min<uint32_t>(size / 2, 1024)] = 0;
                if (buffer[0])
                    g_history[row] = buffer;
            }
        }
    }
    return g_history;
}

void SaveVoiceHistory()
{
    for (const auto& [row, name] : GetVoiceHistory()) {
        // Names of no group are recorded under row kVoiceGroupCount, which has no registry value.
        if (row < 0 || row >= kVoiceGroupCount)
            continue;
        const std::wstring value = std::wstring(L"S_") + kCharacters[row].registry_value;
        RegWriteSetting(L"voice", value.c_str(), REG_SZ, name.c_str(), uint32_t((name.size() + 1) * 2));
    }
}

void AddBackVoice(int32_t id, const std::wstring& name, int32_t volume)
{
    // Does not activate the player; SetBackVoices or EndBackVoiceHold does that. An empty name
    // does not even create one.
    if (!name.empty())
        player(id).candidates.push_back({name, volume});
}

void ClearBackVoice(int32_t id) { player(id).Clear(); }

void SetBackVoices(int32_t id, const std::wstring* names, const int32_t* volumes, int count, bool replaying)
{
    BackVoicePlayer& p = player(id);
    // Read before Clear, which resets it; a replay needs the old state to leave the player as it
    // was.
    const bool was_active = p.active;
    p.Clear();
    // Takes at most ten pairs; further ones are ignored.
    for (int i = 0; i < count && i < 10; ++i)
        AddBackVoice(id, names[i], volumes[i]);
    p.active = replaying ? was_active : !p.candidates.empty();
}

void StopBackVoices(int32_t id)
{
    // Id 0 means every player. They fade out and stay in the map, unlike with DestroyBackVoices.
    if (id == 0) {
        for (auto& [key, p] : g_players)
            p->Clear();
        return;
    }
    ClearBackVoice(id);
}

void UpdateBackVoices(double dt)
{
    for (auto& [id, p] : g_players)
        p->Update(dt);
}

// Each player's destructor calls Stop, so the sounds end at once without a fade.
void DestroyBackVoices() { g_players.clear(); }

void HoldBackVoices() { g_back_voices_held = true; }

void EndBackVoiceHold()
{
    if (!g_back_voices_held)
        return;
    g_back_voices_held = false;
    // Recomputed for every player, so one left without candidates becomes inactive. Without a hold
    // the function returns above and changes nothing.
    for (auto& [id, p] : g_players)
        p->active = !p->candidates.empty();
}

bool BackVoicesHeld() { return g_back_voices_held; }

bool BackVoiceActive(int32_t id)
{
    // Uses find because player() would create the entry being asked about.
    const auto it = g_players.find(id);
    return it != g_players.end() && it->second->active;
}
size_t BackVoicePlayerCount() { return g_players.size(); }

std::wstring NextBackVoiceChoice(int32_t id)
{
    BackVoicePlayer& p = player(id);
    if (p.candidates.empty())
        return std::wstring();
    return p.candidates[p.choose()].name;
}

void ResetVoiceState()
{
    // Also clears the request and stop-before-next flags. The count of started voices is kept, and
    // last voices not yet saved are dropped below.
    StopAllVoices();
    DestroyBackVoices();
    for (VoiceGroupState& g : g_groups)
        g = VoiceGroupState{};
    g_history.clear();
    g_history_loaded = false;
    g_backlog_replay = false;
    g_back_voices_held = false;
}
