// The scenario's voices: whether and how loudly a voice plays (per voice group, under the player's
// group volumes, mutes and male and female switches), playing and stopping voices, their times,
// each group's last voice, and the background voices that a scene plays one after another in
// random order under the dialogue. Sound buffers, the voice folder and the channel levels belong
// to the sound layer.
//
// The group settings live here and the voice settings page edits them (VoiceGroupStates).
// Registry values of section "voice": one DWORD per group, "male" and "female", and "S_" plus the
// group's value name for its last voice.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct VoiceCharacter {
    int32_t control_id;
    uint8_t female;
    const wchar_t* prefix;
    const wchar_t* registry_value;
    const wchar_t* sample_voice;  // null: none; "*": the group's last voice
};
constexpr int kVoiceGroupCount = 3;
const VoiceCharacter* VoiceCharacters();  // kVoiceGroupCount rows and a terminating row (id 0)

constexpr uint32_t kVoiceGroupMuted = 0x10000;
constexpr uint32_t kVoiceGroupSwitchedOff = 0x20000;
struct VoiceGroupState {
    int32_t needs_init = 1;
    uint32_t setting = 100;  // low 16 bits percent, bit 16 muted, bit 17 switched off
};
// kVoiceGroupCount + 1 states: the last for names of no group.
VoiceGroupState* VoiceGroupStates();
// The group row of a voice name (prefix compared without case), or kVoiceGroupCount.
int VoiceGroupOf(const std::wstring& name);
int GetVoiceGroupCount();

// Percent 0..100 the voice would play at (0: silent); record: remember it as its group's last.
int32_t GetVoiceVolume(const std::wstring& name, bool record);
// 1 played (or silent on purpose), 0 failed.
int PlayVoice(const std::wstring& name);
void StopAllVoices();
void StopGroupVoices(const std::wstring& name);
// With a name: the voice file's length; without: the furthest play position of playing voices.
double GetVoiceTime(const std::wstring* name);
// The seconds the playing voices have left (the longest of them); 0 when none plays.
double GetVoiceTimeLeft();
// A voice was started since the last StopAllVoices (the page's automatic wait reads it).
bool VoiceRequested();
// How many voices began to play in this run (the test start's scene question).
uint32_t VoicesStarted();
// The backlog's replay asks every voice to stop before the next one.
void SetStopBeforeNextVoice(bool stop);
// While the backlog replays voices, played voices are named "@@" + their name.
void SetBacklogVoiceReplay(bool replaying);
// Whether the first playing voice is still playing.
bool IsVoicePlaying();

// group row -> last voice (loaded from the registry on first use); written back at exit.
std::map<int, std::wstring>& GetVoiceHistory();
void SaveVoiceHistory();
// The voice a group row offers as its sample (the settings page's preview): its own sample, or
// for "*" the group's last voice; empty when it has none.
std::wstring SampleVoice(int row);

// Background voices.
void AddBackVoice(int32_t player, const std::wstring& name, int32_t volume);
void ClearBackVoice(int32_t player);
// _backvoice (id, name and volume pairs); replaying: a loaded game replays its script.
void SetBackVoices(int32_t player, const std::wstring* names, const int32_t* volumes, int count, bool replaying);
// While a loaded game replays its script silently, _backvoice only gathers candidates (the
// players stay as they were); the end of that replay starts every player that has candidates.
void HoldBackVoices();
void EndBackVoiceHold();
bool BackVoicesHeld();
// Whether a player would pick and play its candidates (false for a player that does not exist).
bool BackVoiceActive(int32_t player);
// _stopbackvoice: one player, or every player for 0.
void StopBackVoices(int32_t player);
void UpdateBackVoices(double dt);
// The scene reset: every player stopped and destroyed.
void DestroyBackVoices();
size_t BackVoicePlayerCount();

// The order a background player would play its candidates in (tests): the bag refills with every
// candidate twice in a shuffled order.
std::wstring NextBackVoiceChoice(int32_t player);

// Back to the start state without touching the registry's values (tests).
void ResetVoiceState();
