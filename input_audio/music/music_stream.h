// Background music: a hidden window "MUSIC" owns one track at a time. Requests arrive as window
// messages (any thread may send them; they are handled in order on the window's thread) and a
// reader thread per track streams the PCM bytes of a canonical WAVE file (data from offset 44)
// into a 256 KB looping DirectSound buffer. Modes: 0 once, 1 looped, 2 intro then a looped second
// file (the name's letter before the extension raised by one: "bgm01a" then "bgm01b").
//
// Threads: the window's thread and the reader share the state below; flags are atomic, the track
// name and the sound are guarded by a mutex, and the reader's 100 ms sleep ends at once when the
// window asks it to stop. Only when the reader does not end within the bounded waits is it
// terminated.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace music {

constexpr UINT kPlay = WM_USER;       // wParam mode 0..2, lParam a play request of PlayBgm (an id);
                                      // answers 1 when it was one
constexpr UINT kStop = WM_USER + 1;
constexpr UINT kPause = WM_USER + 2;  // wParam 1 pause, 0 resume
constexpr UINT kLevel = WM_USER + 3;  // wParam level 0..10000
constexpr UINT kPlayTime = WM_USER + 4;
constexpr uint32_t kRingSize = 0x40000;
constexpr uint32_t kWaveHeader = 44;

// The file side of a stream: what FillRegion reads from.
struct StreamFiles {
    FILE* currentFile = nullptr;
    FILE* loopFile = nullptr;
    uint32_t total = 0;
    uint32_t loopTotal = 0;
    uint32_t streamPos = 0;
    int mode = 1;
    bool ended = false;
    void close();
};

// Fills n bytes of the ring from the stream, wrapping at the end of the track by the mode.
void FillRegion(StreamFiles& stream, uint8_t* out, uint32_t n);
// Bytes of the ring the play cursor has freed since the last fill.
inline uint32_t RingFree(uint32_t cursor, uint32_t ringWrite) { return (cursor - ringWrite) & (kRingSize - 1); }
// The buffer size for a track: the ring when the track is streamed, else the track itself.
inline uint32_t StreamBufferSize(uint32_t total, int mode) { return (total > kRingSize - 1 || mode == 2) ? kRingSize : total; }
// The loop file of an intro: the character before the last '.' raised by one.
std::wstring LoopFileName(const std::wstring& path);
// One 50 ms fade step: the new level, never beyond the target in the fade's direction.
int FadeStepLevel(float& fadeLevel, float fadeDelta, int targetLevel);

// The window. Creation fails without a sound device.
HWND CreateMusicWindow(HWND owner);
void DestroyMusicWindow();
HWND GetMusicWindow();

void PlayBgm(int mode, const wchar_t* path);
void StopBgm();
LRESULT PauseBgm(int flag);
LRESULT FadeBgm(int durationMs, int targetLevel);
bool IsMusicSoundAlive();
// Level ceiling (0..10000) applied on top of the music level; the window disguise sets it to 0.
void SetMusicLevelCeiling(int ceiling);
int GetMusicLevelCeiling();
// Whether the playing track is paused (kPause 1).
bool IsMusicPaused();
int GetMusicLevel();
bool IsMusicRunning();
std::wstring GetMusicName();

} // namespace music
