/*
 * Plays one background track at a time through a window that serves as a command queue. The
 * control functions send it messages, and its procedure starts, stops and pauses a reader thread
 * that lives as long as one track. The reader creates the DirectSound buffer, publishes it in the
 * shared state and, when the track does not fit or has a separate loop file, keeps refilling the
 * buffer from disk behind the play cursor. Fades run on a window timer that sends a new level at
 * each step. CreateMusicWindow must come before play, stop, pause and fade, which do nothing
 * without a window.
 */
#include "input_audio/music/music_stream.h"

#include "foundation/log/debug_log.h"
#include "input_audio/sound/dsound_device.h"
#include "input_audio/sound/sound_decode.h"
#include "input_audio/sound/volume_curve.h"

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace music {
namespace {

constexpr UINT_PTR kFadeTimer = 2;
constexpr wchar_t kClassName[] = L"MUSIC";

// State shared by the callers, the window procedure and the reader. Levels run from 0 (silent) to
// 10000 (full).
struct MusicState {
    HWND window = nullptr;
    std::atomic<bool> ready{false};
    // Works both ways: the reader sets it once its sound is published, and wait_for_reader clears
    // it to ask the reader to end.
    std::atomic<bool> running{false};
    std::atomic<int> paused{0};
    std::atomic<int> mode{1};
    // Is -1 while no window has been set up; StopBgm clamps it to 0 before using it as a level.
    std::atomic<int> targetLevel{-1};
    std::atomic<int> currentLevel{10000};
    // Applied where the volume is computed and not stored in currentLevel, so raising the ceiling
    // brings the old level back.
    std::atomic<int> levelCeiling{10000};
    float fadeDelta = 0;
    // Kept as a float so that fractions of a step add up over a fade instead of being cut off at
    // each tick.
    float fadeLevel = 0;
    // A timeGetTime value in milliseconds; 0 means the clock has not been started.
    std::atomic<uint32_t> startTime{0};
    HANDLE readerThread = nullptr;
    HANDLE wake = nullptr; // set when the reader should stop sleeping and look at `running`
    std::atomic<bool> looping{false};
    std::mutex mutex;      // guards currentName and sound
    std::wstring currentName;
    DSSound* sound = nullptr;
};

MusicState& state()
{
    static MusicState s;
    return s;
}

// The sound the reader created, taken out of the shared state (null when there is none).
DSSound* take_sound()
{
    // Reading and clearing under one lock hands the sound to a single owner: the reader and
    // handle_stop can both come here, and the first one gets the pointer to release.
    std::lock_guard<std::mutex> lock(state().mutex);
    DSSound* s = state().sound;
    state().sound = nullptr;
    return s;
}

// Does nothing for null or for a sound that is no longer alive, so no call is made through a dead
// pointer.
void drop_sound(DSSound* s)
{
    if (s && IsSoundAlive(s, false)) {
        s->Stop();
        s->Release();
    }
}

// With level 8000 and ceiling 5000, the curve is given 0.5.
int applied_volume(int level) { return linear_to_ds_volume(std::min(level, state().levelCeiling.load()) / 10000.0); }

// Asks the reader to end and waits up to tries x 100 ms; true when it ended.
bool wait_for_reader(int tries)
{
    MusicState& s = state();
    // Cleared before the event is set, so that the reader, once awake, finds the request to end.
    s.running = false;
    if (s.wake)
        SetEvent(s.wake);
    for (int i = 0; i < tries; ++i)
        if (WaitForSingleObject(s.readerThread, 100) == WAIT_OBJECT_0)
            return true;
    return WaitForSingleObject(s.readerThread, 0) == WAIT_OBJECT_0;
}

// Call it once the thread is over. The null handle tells handle_play that there is no reader to
// wait for.
void forget_reader()
{
    CloseHandle(state().readerThread);
    state().readerThread = nullptr;
}

DWORD WINAPI reader_main(void* parameter)
{
    // Takes ownership of the string handle_play allocated, so the early returns free it too.
    std::unique_ptr<std::wstring> path(static_cast<std::wstring*>(parameter));
    MusicState& s = state();
    drop_sound(take_sound());
    StreamFiles files;
    // A private copy for the whole track: 0 plays once, 1 repeats the file, 2 plays the file once
    // and then repeats its loop file.
    files.mode = s.mode;
    uint32_t ringWrite = 0;
    files.total = MeasureSoundFile(path->c_str());
    if (files.total == 0 || !GetDirectSound())
        return 1;
    const uint32_t size = StreamBufferSize(files.total, files.mode);
    DSSound* sound = nullptr;
    if (FAILED(DirectSound::CreateWaveBuffer(path->c_str(), &sound, DSBCAPS_CTRLVOLUME, size, 1.0f)) || !sound)
        return 1;
    // A file that fits the buffer whole needs no refill in modes 0 and 1. Mode 2 does, because the
    // loop file has to follow.
    const bool streamed = size != files.total || files.mode == 2;
    // A buffer smaller than the file is a ring and must loop even in mode 0; FillRegion then
    // supplies silence after the end.
    s.looping = files.mode != 0 || size != files.total;
    // Refilling starts after the part that fits in the buffer. If that part fills the ring, the
    // next write goes to offset 0.
    files.streamPos = std::min(size, files.total);
    ringWrite = files.streamPos < kRingSize ? files.streamPos : 0;
    sound->ApplyVolume(linear_to_ds_volume(s.currentLevel / 10000.0));
    files.currentFile = _wfopen(path->c_str(), L"rb");
    // Stream positions count sample bytes, so each seek adds the wave header.
    if (files.currentFile)
        std::fseek(files.currentFile, long(kWaveHeader + files.streamPos), SEEK_SET);
    std::wstring name = *path;
    if (files.mode == 2) {
        std::wstring loop = LoopFileName(*path);
        // Without a loop file loopFile stays null, and FillRegion repeats the first file instead.
        if (GetFileAttributesW(loop.c_str()) != INVALID_FILE_ATTRIBUTES) {
            files.loopTotal = MeasureSoundFile(loop.c_str());
            files.loopFile = _wfopen(loop.c_str(), L"rb");
        }
        name = loop;
    }
    // While paused the sound is published without being started; handle_pause starts it later.
    if (!s.paused) {
        sound->Play(s.looping);
        s.startTime = timeGetTime();
    }
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.sound = sound;
        s.currentName = name;
    }
    s.running = true;
    std::vector<uint8_t> scratch;
    while (s.running) {
        // IsMusicSoundAlive locks the mutex itself, so it must not be held here. When the sound is
        // gone the shared pointer is cleared, and the clean-up below finds nothing to release.
        if (!IsMusicSoundAlive()) {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.sound = nullptr;
            sound = nullptr;
            break;
        }
        const bool playing = sound->GetStatus() & DSBSTATUS_PLAYING;
        uint32_t cursor = 0;
        if (playing)
            sound->GetPlayCursor(&cursor);
        if (streamed && playing) {
            const uint32_t free = RingFree(cursor, ringWrite);
            // Waits until at least 32768 bytes are free, so the disk is read in large pieces
            // rather than on each pass.
            if (free > 0x7FFF) {
                void* first = nullptr;
                void* second = nullptr;
                DWORD first_bytes = 0, second_bytes = 0;
                // A range that runs past the buffer's end comes back in two parts. They are filled
                // in this order so that the file's bytes stay in sequence.
                if (FAILED(sound->buffer->Lock(ringWrite, free, &first, &first_bytes, &second, &second_bytes, 0)))
                    break;
                FillRegion(files, static_cast<uint8_t*>(first), first_bytes);
                if (second)
                    FillRegion(files, static_cast<uint8_t*>(second), second_bytes);
                sound->buffer->Unlock(first, first_bytes, second, second_bytes);
                ringWrite = cursor;
            }
        }
        // Sleeps up to 100 ms between looks at the cursor; the event cuts the sleep short when the
        // track has to end.
        WaitForSingleObject(s.wake, 100);
    }
    files.close();
    drop_sound(take_sound());
    s.running = false;
    return 1;
}

// Play requests of this program: PlayBgm registers the path and sends its id. Any process can
// send the window a message, so an lParam is only ever looked up here, never read as a pointer.
struct PlayRequests {
    std::mutex lock;
    std::map<LPARAM, std::wstring> paths;
    LPARAM next = 1;
};

PlayRequests& play_requests()
{
    static PlayRequests requests;
    return requests;
}

LPARAM register_play_request(const wchar_t* path)
{
    PlayRequests& r = play_requests();
    std::lock_guard<std::mutex> lock(r.lock);
    const LPARAM id = r.next;
    // Ids run from 1 to 0x3FFFFFFF and then start again at 1, so 0 is not handed out.
    r.next = r.next >= 0x3FFFFFFF ? 1 : r.next + 1;
    r.paths[id] = path;
    return id;
}

// Removes the entry as it reads it, so an id works once; an unknown or used id gives nullopt.
std::optional<std::wstring> take_play_request(LPARAM id)
{
    PlayRequests& r = play_requests();
    std::lock_guard<std::mutex> lock(r.lock);
    auto it = r.paths.find(id);
    if (it == r.paths.end())
        return std::nullopt;
    std::wstring path = std::move(it->second);
    r.paths.erase(it);
    return path;
}

// Runs inside the window procedure. A request for the track that is already running is ignored,
// whatever the case of its path, so the music does not restart.
void handle_play(int mode, const wchar_t* path)
{
    MusicState& s = state();
    if (!s.ready || !path)
        return;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.running && _wcsicmp(path, s.currentName.c_str()) == 0)
            return;
    }
    if (s.readerThread) {
        if (!wait_for_reader(10)) {
            // The old reader is stuck: the request is dropped rather than run two.
            debug_printf("music: the last track's reader did not end within 1 s; \"%ls\" is not played", path);
            return;
        }
        forget_reader();
    }
    // The event is manual-reset and still set from ending the last reader. Left set, it would make
    // the new reader loop without sleeping. It may be reset only after the old reader has ended.
    ResetEvent(s.wake);
    // Set before the thread is created, because the reader copies the mode as it starts.
    s.mode = mode;
    auto* copy = new std::wstring(path);
    s.readerThread = CreateThread(nullptr, 0, reader_main, copy, 0, nullptr);
    // No thread took over the string, so it is freed here.
    if (!s.readerThread)
        delete copy;
}

void handle_stop()
{
    MusicState& s = state();
    if (s.readerThread) {
        if (!wait_for_reader(40)) {
            debug_printf("music: the reader did not end within 4 s; it is ended by force");
            drop_sound(take_sound());
            TerminateThread(s.readerThread, 0);
        }
        forget_reader();
    }
    s.running = false;
    // A pause does not outlast a stop: the next track starts audibly unless it is paused anew.
    s.paused = 0;
    s.startTime = 0;
}

void handle_pause(int flag)
{
    MusicState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The sound is touched just when the flag changes, so a repeated pause or resume has no effect
    // on it.
    if (s.running && flag != s.paused && s.sound) {
        if (flag == 1)
            s.sound->Stop();
        else
            s.sound->Play(s.looping);
    }
    // Stored even without a sound, so a pause given before the reader publishes one is still kept.
    s.paused = flag;
    if (s.startTime == 0)
        s.startTime = timeGetTime();
}

LRESULT CALLBACK music_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Keeps C++ exceptions from leaving a callback that the system calls.
    try {
        MusicState& s = state();
        switch (message) {
        case WM_CREATE:
            // Answering -1 to WM_CREATE makes CreateWindowExW fail and return null.
            if (!GetDirectSound())
                return -1;
            s.ready = true;
            s.running = false;
            s.targetLevel = 10000;
            s.currentLevel = 10000;
            PostMessageW(window, kLevel, 10000, 0);
            return 0;
        case kPlay:
            // The request is taken out before the mode is tested, so a bad mode uses it up. A
            // negative mode arrives as a huge unsigned value and fails the test.
            if (auto path = take_play_request(lParam); path && wParam <= 2) {
                handle_play(int(wParam), path->c_str());
                return 1;
            }
            return 0;
        case kStop:
            handle_stop();
            return 0;
        case kPause:
            handle_pause(int(wParam));
            return 0;
        case kLevel: {
            s.currentLevel = int(wParam);
            // Holding the mutex keeps the reader from taking the sound away and releasing it
            // during the call.
            std::lock_guard<std::mutex> lock(s.mutex);
            if (s.sound)
                s.sound->ApplyVolume(applied_volume(int(wParam)));
            break;
        }
        case kPlayTime:
            // Unsigned subtraction stays right when the millisecond counter wraps. While paused or
            // stopped the answer is 0.
            return (s.running && !s.paused) ? LRESULT(timeGetTime() - s.startTime) : 0;
        case WM_TIMER:
            if (wParam == kFadeTimer) {
                int level = FadeStepLevel(s.fadeLevel, s.fadeDelta, s.targetLevel);
                s.currentLevel = level;
                SendMessageW(window, kLevel, WPARAM(level), 0);
                // FadeStepLevel clamps to the target, so the last step equals it exactly and the
                // timer is sure to end.
                if (level == s.targetLevel) {
                    s.fadeDelta = 0;
                    KillTimer(window, kFadeTimer);
                }
                return 0;
            }
            break;
        case WM_DESTROY:
            if (s.readerThread) {
                if (!wait_for_reader(10)) {
                    debug_printf("music: the reader did not end within 1 s of the window's end; it is ended by force");
                    TerminateThread(s.readerThread, 0);
                }
                forget_reader();
            }
            s.running = false;
            break;
        default:
            break;
        }
    } catch (...) {
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

void StreamFiles::close()
{
    if (currentFile)
        std::fclose(currentFile);
    if (loopFile)
        std::fclose(loopFile);
    // With both pointers null, a second call does nothing. FillRegion nulls loopFile when it moves
    // it to currentFile, so no file is closed twice.
    currentFile = loopFile = nullptr;
}

// Writes exactly n bytes, going on across the end of the file as the mode demands. In mode 1 with
// total 100, position 90 and n 30, it reads 10 bytes, rewinds, reads 20 more and leaves the
// position at 20.
void FillRegion(StreamFiles& stream, uint8_t* out, uint32_t n)
{
    auto read = [&](uint8_t* to, uint32_t count) {
        if (stream.ended || !stream.currentFile) {
            std::memset(to, 0, count);
            return;
        }
        size_t got = std::fread(to, 1, count, stream.currentFile);
        if (got < count)
            std::memset(to + got, 0, count - got); // a short file plays silence, never old ring bytes
    };
    // Guards the unsigned subtraction: a position at or past the end counts as nothing left.
    const uint32_t left = stream.total > stream.streamPos ? stream.total - stream.streamPos : 0;
    // A request that ends exactly at the file's end returns here; the change to the loop or to
    // silence waits for the next call.
    if (left >= n) {
        read(out, n);
        stream.streamPos += n;
        return;
    }
    read(out, left);
    stream.streamPos = 0;
    if (stream.mode == 0) {
        stream.ended = true;
    } else if (stream.mode == 1) {
        if (stream.currentFile)
            std::fseek(stream.currentFile, long(kWaveHeader), SEEK_SET);
    } else if (stream.loopFile) {
        if (stream.currentFile)
            std::fclose(stream.currentFile);
        // The loop file becomes the current one, with its own length. As loopFile is null from
        // then on, later ends take the last branch and rewind this file.
        stream.currentFile = stream.loopFile;
        stream.loopFile = nullptr;
        stream.total = stream.loopTotal;
        std::fseek(stream.currentFile, long(kWaveHeader), SEEK_SET);
    } else if (stream.currentFile) {
        std::fseek(stream.currentFile, long(kWaveHeader), SEEK_SET);
    }
    // A loop shorter than the region wraps as often as it takes.
    uint32_t rest = n - left;
    uint8_t* to = out + left;
    while (rest > 0) {
        // A length of 0 must stop here: each piece would be 0 bytes and the loop would not end.
        if (stream.ended || !stream.currentFile || stream.total == 0) {
            std::memset(to, 0, rest);
            stream.streamPos = 0;
            return;
        }
        uint32_t piece = std::min(rest, stream.total - stream.streamPos);
        read(to, piece);
        stream.streamPos += piece;
        to += piece;
        rest -= piece;
        // Rewinds at once, so the next piece starts at the first sample. A 10-byte loop fills a
        // rest of 25 as 10, 10 and 5.
        if (stream.streamPos >= stream.total) {
            stream.streamPos = 0;
            std::fseek(stream.currentFile, long(kWaveHeader), SEEK_SET);
        }
    }
}

// Raises the last character before the extension by one: "town_a.wav" gives "town_b.wav". The path
// comes back unchanged if it has no extension, if the dot belongs to a folder name, or if nothing
// stands between the separator and the dot.
std::wstring LoopFileName(const std::wstring& path)
{
    std::wstring loop = path;
    size_t dot = loop.rfind(L'.');
    size_t slash = loop.find_last_of(L"\\/");
    if (dot != std::wstring::npos && dot > 0 && (slash == std::wstring::npos || dot > slash + 1))
        loop[dot - 1] = wchar_t(loop[dot - 1] + 1);
    return loop;
}

// Advances the running level and clamps it in the direction of travel. From 1000 to 0 with a delta
// of -400 the steps are 600, 200 and 0, not -200.
int FadeStepLevel(float& fadeLevel, float fadeDelta, int targetLevel)
{
    fadeLevel += fadeDelta;
    int level = int(fadeLevel);
    return fadeDelta >= 0 ? std::min(level, targetLevel) : std::max(level, targetLevel);
}

HWND CreateMusicWindow(HWND owner)
{
    MusicState& s = state();
    // Manual-reset, so a signal sent while the reader is busy still ends its next wait. The event
    // is made once and kept for later windows.
    if (!s.wake)
        s.wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = music_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);
    // The window belongs to the calling thread, which has to pump messages for the fade timer and
    // for commands sent from other threads.
    s.window = CreateWindowExW(WS_EX_APPWINDOW, kClassName, L"MUSIC", 0, 0, 0, 0, 0, owner, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    return s.window;
}

void DestroyMusicWindow()
{
    MusicState& s = state();
    if (s.window) {
        // Must come first: it ends the reader while the window can still receive messages, and it
        // reads targetLevel, which is reset below.
        StopBgm();
        DestroyWindow(s.window);
        s.window = nullptr;
    }
    UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
    s.ready = false;
    s.paused = 0;
    s.targetLevel = -1;
    s.currentLevel = 10000;
    s.levelCeiling = 10000;
    s.fadeDelta = 0;
    s.mode = 1;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.currentName.clear();
}

HWND GetMusicWindow() { return state().window; }

void PlayBgm(int mode, const wchar_t* path)
{
    if (!state().window || !path)
        return;
    const LPARAM id = register_play_request(path);
    // SendMessageW returns after the message was handled, so by then the track has been started or
    // refused.
    SendMessageW(state().window, kPlay, WPARAM(mode), id);
    // Not taken when the window was gone before it got the message.
    take_play_request(id);
}

void StopBgm()
{
    MusicState& s = state();
    if (!s.window)
        return;
    // The fade is cancelled before the stop, so no later tick moves the level again.
    s.fadeDelta = 0;
    KillTimer(s.window, kFadeTimer);
    SendMessageW(s.window, kStop, 0, 0);
    // Finishes an interrupted fade at its target: stopping during a fade to 3000 leaves the level
    // at 3000 for the next track.
    SendMessageW(s.window, kLevel, WPARAM(std::max(0, s.targetLevel.load())), 0);
}

LRESULT PauseBgm(int flag) { return state().window ? SendMessageW(state().window, kPause, WPARAM(flag), 0) : 0; }

// A new fade replaces a running one and starts from the level reached so far. SetTimer needs to be
// called on the thread that owns the window.
LRESULT FadeBgm(int durationMs, int targetLevel)
{
    MusicState& s = state();
    if (!s.window || !s.ready)
        return 0;
    s.targetLevel = targetLevel;
    // One tick per 50 ms, and at least one, which avoids a division by zero. 1000 ms from 10000 to
    // 0 gives 20 steps of -500.
    int ticks = std::max(1, durationMs / 50);
    s.fadeDelta = float(targetLevel - s.currentLevel) / float(ticks);
    s.fadeLevel = float(s.currentLevel);
    SetTimer(s.window, kFadeTimer, 50, nullptr);
    return 1;
}

bool IsMusicSoundAlive()
{
    MusicState& s = state();
    // The sound lock is taken before the mutex; code that needs both must keep this order to avoid
    // a deadlock.
    scoped_critical_section lock(GetSoundLock());
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.sound && IsSoundAlive(s.sound, true);
}

void SetMusicLevelCeiling(int ceiling)
{
    state().levelCeiling = ceiling;
    // Sends the unchanged level again so that the new ceiling is heard at once.
    if (state().window)
        SendMessageW(state().window, kLevel, WPARAM(state().currentLevel.load()), 0);
}

int GetMusicLevelCeiling() { return state().levelCeiling; }
bool IsMusicPaused() { return state().paused != 0; }
int GetMusicLevel() { return state().currentLevel; }
bool IsMusicRunning() { return state().running; }

std::wstring GetMusicName()
{
    // Returns a copy made under the lock, as the reader may replace the name at the same time.
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().currentName;
}

} // namespace music
