// The game's one audio output: the process-wide DirectSound device opened for the main window,
// and DSSound, one secondary buffer each, through which every sound effect, voice and the music
// play. Sounds are reference counted; PlayAndDelete / PlayAndRelease hand a sound to a window
// timer (id 9000 + the sound's index) that cleans it up once it stopped. FadeTo uses the same
// timer id, so a fade replaces a pending clean-up.
//
// Threads: the device list and every sound's teardown sit under the recursive sound lock; timer
// procedures run on the main window's thread. Without a device (no sound card) every creator
// answers E_FAIL and the game runs silent.
#pragma once

#include "foundation/platform/com_ref.h"
#include "foundation/platform/locks.h"
#include "input_audio/sound/sound_decode.h"

#include <windows.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

struct IDirectSound8;
struct IDirectSoundBuffer;
struct IDirectSoundBuffer8;
class DirectSound;

class DSSound {
public:
    int refs = 1;
    wchar_t* name = nullptr;
    int volume = 0;
    int masterApplied = 0;
    int mark = 0;
    int gainPercent = 0;
    int index = 0;
    uint32_t createFlags = 0;
    DirectSound* owner = nullptr;
    ComRef<IDirectSoundBuffer8> buffer;
    int fadeTicksLeft = 0;
    int fadeStep = 0;
    int fadeTarget = 0;

    HRESULT SetVolume(int dsVolume);
    HRESULT SetName(const wchar_t* text);
    HRESULT GetLength(double* seconds);
    HRESULT GetCurrentPosition(double* seconds);
    HRESULT GetPlayCursor(uint32_t* cursor);
    uint32_t GetStatus();
    HRESULT Play(bool looping);
    HRESULT Stop();
    HRESULT PlayAndDelete();
    HRESULT PlayAndRelease();
    void FadeTo(int target, int ms);
    void AddRef();
    void Release();
    void Destroy();
    // Sets the buffer volume to min(volume, masterApplied, the device's master) after storing v.
    HRESULT ApplyVolume(int v);
};

struct SoundDriverInfo {
    std::wstring name;
    std::wstring hardwareId;
    int32_t versionHigh = 0;
    int32_t versionLow = 0;
};

class DirectSound {
public:
    ComRef<IDirectSound8> device;
    HWND window = nullptr;
    GUID deviceGuidStore{};
    GUID* deviceGuid = nullptr;
    ComRef<IDirectSoundBuffer> primary;
    std::list<DSSound*> sounds;
    int nextIndex = 0;
    int masterVolume = 0;

    static HRESULT Initialize(HWND window);
    static void Finalize();
    static HRESULT CreateBuffer(DSSound** out, uint32_t flags, const sound::PcmFormat* format, const void* samples,
                                uint32_t bytes);
    static HRESULT CreateWaveBuffer(const wchar_t* path, DSSound** out, uint32_t flags, uint32_t sizeCap, float gain);
};

// A function run at the start of DirectSound::Finalize, before the device's sounds go (layers
// above that hold sounds release theirs there); null for none.
void SetBeforeSoundFinalize(void (*hook)());

// The current device, null when none could be opened.
DirectSound* GetDirectSound();
critical_section_t& GetSoundLock();
extern int pendingMasterVolume;
const std::vector<SoundDriverInfo>& GetSoundDriverInfo();

void SetMasterVolume(int dsVolume);
// The cap every sound's volume is held under (the device's, or the one kept for the next device).
int GetMasterVolume();
DSSound* FindSoundByName(const wchar_t* name);
HRESULT PlaySoundFile(const wchar_t* path, int dsVolume, uint32_t flags, float gain);
// Whether the sound is still in the device's list (not destroyed by the device).
bool IsSoundAlive(const DSSound* sound, bool moveToFront);
