/*
 * Opens a DirectSound device, decodes sound files into buffers and plays them, with one global
 * device that owns the sounds through its list. Initialize must succeed before sounds can be made;
 * Finalize tears down whatever is left. PlaySoundFile shows the full path: decode, fill a buffer,
 * set the volume, start, then leave removal to a window timer. Timers find sounds by index, not
 * pointer, so a sound destroyed earlier is simply not found. One lock guards the list, the timer
 * records and the reference counts, and nested calls take it again, so it must be re-entrant.
 */
#include "input_audio/sound/dsound_device.h"

#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "input_audio/sound/volume_curve.h"

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>
#include <mmdeviceapi.h>
#include <propidl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <limits>

// Holds the master volume set while there is no device; GetMasterVolume answers from it during
// that time.
int pendingMasterVolume = 0;

namespace {

DirectSound* g_device = nullptr;
std::vector<SoundDriverInfo> g_drivers;
// A sound's timer id is this base plus its index, so index 3 uses 9003. Clean-up and fade share
// that id, so a sound has only one of the two running.
constexpr UINT_PTR kTimerBase = 9000;

// remove destroys the sound whatever its count, release gives up one reference, and none is the
// answer when no record exists.
enum class TimerKind { none, remove, release };

// Which clean-up a pending play timer does, by sound index.
struct TimerRecord {
    int index;
    TimerKind kind;
};
std::vector<TimerRecord> g_timers;

// Keeps one record per index: a later request for the same sound replaces the kind instead of
// adding a second clean-up.
void set_timer_kind(int index, TimerKind kind)
{
    for (auto& t : g_timers)
        if (t.index == index) {
            t.kind = kind;
            return;
        }
    g_timers.push_back({index, kind});
}

TimerKind take_timer_kind(int index)
{
    for (auto it = g_timers.begin(); it != g_timers.end(); ++it)
        if (it->index == index) {
            TimerKind kind = it->kind;
            g_timers.erase(it);
            return kind;
        }
    return TimerKind::none;
}

// The caller must hold the sound lock, and keep it for as long as it uses the returned pointer.
DSSound* find_by_index(int index)
{
    if (!g_device)
        return nullptr;
    for (DSSound* s : g_device->sounds)
        if (s->index == index)
            return s;
    return nullptr;
}

void log_hr(const char* operation, HRESULT hr) { debug_printf("%s: %s", operation, GetHResultText(hr)); }

// Polls a started sound until it has stopped, then cleans it up once. Exceptions are swallowed
// here because they must not pass through the system's timer dispatch.
void CALLBACK play_timer(HWND window, UINT, UINT_PTR id, DWORD)
{
    try {
        scoped_critical_section lock(GetSoundLock());
        int index = static_cast<int>(id - kTimerBase);
        DSSound* s = find_by_index(index);
        if (!s) {
            KillTimer(window, id);
            take_timer_kind(index);
            return;
        }
        // Still audible: the timer is left running and asks again at the next interval.
        if (s->GetStatus() & DSBSTATUS_PLAYING)
            return;
        // The timer is killed and its record read before the sound goes, because s may be deleted
        // by either call below.
        KillTimer(window, id);
        if (take_timer_kind(index) == TimerKind::release)
            s->Release();
        else
            s->Destroy();
    } catch (...) {
    }
}

// One step of a fade started by FadeTo. The last tick sets the exact target, which makes up for
// what the integer step lost in rounding.
void CALLBACK fade_timer(HWND window, UINT, UINT_PTR id, DWORD)
{
    try {
        scoped_critical_section lock(GetSoundLock());
        DSSound* s = find_by_index(static_cast<int>(id - kTimerBase));
        if (!s) {
            KillTimer(window, id);
            return;
        }
        --s->fadeTicksLeft;
        if (s->fadeTicksLeft <= 0) {
            s->ApplyVolume(s->fadeTarget);
            KillTimer(window, id);
        } else if (s->fadeStep != 0) {
            s->ApplyVolume(s->volume + s->fadeStep);
        }
    } catch (...) {
    }
}

std::wstring property_text(const PROPVARIANT& value)
{
    if (value.vt == VT_LPWSTR && value.pwszVal)
        return value.pwszVal;
    if (value.vt == VT_LPSTR && value.pszVal) {
        // With -1 as the length, n counts the terminating null as well. The string is therefore
        // sized n - 1, and the second call writes that null onto the string's own terminator.
        int n = MultiByteToWideChar(CP_ACP, 0, value.pszVal, -1, nullptr, 0);
        std::wstring text(n > 0 ? n - 1 : 0, L'\0');
        if (n > 1)
            MultiByteToWideChar(CP_ACP, 0, value.pszVal, -1, text.data(), n);
        return text;
    }
    return {};
}

// Driver version "a.b.c.d" after the third ':' and the hardware id after the fourth.
void parse_driver_text(const std::wstring& text, SoundDriverInfo& info, bool& have_version)
{
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        pos = text.find(L':', pos);
        if (pos == std::wstring::npos)
            return;
        ++pos;
    }
    size_t fourth = text.find(L':', pos);
    std::wstring version = text.substr(pos, fourth == std::wstring::npos ? std::wstring::npos : fourth - pos);
    if (fourth != std::wstring::npos)
        info.hardwareId = text.substr(fourth + 1);
    unsigned parts[4] = {0, 0, 0, 0};
    swscanf(version.c_str(), L"%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
    // Two 16-bit parts go into each word: "6.0.1.8186" gives versionHigh 0x00060001 and versionLow
    // 0x00011FFA. Parts that swscanf cannot read stay 0.
    info.versionHigh = static_cast<int32_t>((parts[0] << 16) | (parts[1] & 0xFFFF));
    info.versionLow = static_cast<int32_t>((parts[2] << 16) | (parts[3] & 0xFFFF));
    have_version = true;
}

// Finds the audio endpoint whose id equals module, ignoring case, and reads the name and driver
// text from its property store. It is best effort: any failure leaves the fields of info as they
// were, and the driver is still used.
void describe_endpoint(const wchar_t* module, SoundDriverInfo& info)
{
    static const PROPERTYKEY kFriendlyName = {{0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 14};
    static const PROPERTYKEY kDriverKey = {{0x83da6326, 0x97a6, 0x4088, {0x94, 0x53, 0xa1, 0x92, 0x3f, 0x57, 0x3b, 0x29}}, 3};
    ComRef<IMMDeviceEnumerator> enumerator;
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                reinterpret_cast<void**>(enumerator.put()))))
        return;
    ComRef<IMMDeviceCollection> collection;
    UINT count = 0;
    if (SUCCEEDED(enumerator->EnumAudioEndpoints(eAll, 15, collection.put())) && SUCCEEDED(collection->GetCount(&count))) {
        for (UINT i = 0; i < count; ++i) {
            ComRef<IMMDevice> endpoint;
            if (FAILED(collection->Item(i, endpoint.put())))
                break;
            LPWSTR id = nullptr;
            bool match = SUCCEEDED(endpoint->GetId(&id)) && id && module && _wcsicmp(id, module) == 0;
            CoTaskMemFree(id);
            ComRef<IPropertyStore> store;
            if (match && SUCCEEDED(endpoint->OpenPropertyStore(STGM_READ, store.put()))) {
                DWORD keys = 0;
                bool have_name = false, have_version = false;
                store->GetCount(&keys);
                // Stops early once both values are found. A driver text with fewer than three
                // colons leaves have_version false, so the search goes on.
                for (DWORD k = 0; k < keys && !(have_name && have_version); ++k) {
                    PROPERTYKEY key;
                    if (FAILED(store->GetAt(k, &key)))
                        break;
                    PROPVARIANT value;
                    PropVariantInit(&value);
                    if (FAILED(store->GetValue(key, &value)))
                        break;
                    if (key.fmtid == kFriendlyName.fmtid && key.pid == kFriendlyName.pid) {
                        info.name = property_text(value);
                        have_name = true;
                    } else if (key.fmtid == kDriverKey.fmtid && key.pid == kDriverKey.pid) {
                        parse_driver_text(property_text(value), info, have_version);
                    }
                    // Frees the string inside value, which is why property_text hands back a copy.
                    PropVariantClear(&value);
                }
            }
            if (match)
                break;
        }
    }
}

// Enumeration callback that picks the first driver that can really be opened. Returning TRUE moves
// on to the next driver, FALSE ends the enumeration.
BOOL CALLBACK ReportSoundDriver(GUID* guid, LPCWSTR, LPCWSTR module, void* context)
{
    try {
        // The entry without a GUID is the system's default device alias, not a driver of its own.
        if (!guid)
            return TRUE;
        ComRef<IDirectSound> probe;
        if (FAILED(DirectSoundCreate(guid, probe.put(), nullptr)))
            return TRUE;
        // The probe only tests that the driver opens; it is closed again before Initialize opens
        // the device for use.
        probe.reset();
        SoundDriverInfo info;
        describe_endpoint(module, info);
        g_drivers.push_back(info);
        debug_printf("Sound Driver Name: %ls", info.name.c_str());
        if (!info.hardwareId.empty())
            debug_printf("Hardware ID: %ls", info.hardwareId.c_str());
        debug_printf("Driver Version: %d.%02d.%02d.%04d", (info.versionHigh >> 16) & 0xFFFF, info.versionHigh & 0xFFFF,
                     (info.versionLow >> 16) & 0xFFFF, info.versionLow & 0xFFFF);
        auto* device = static_cast<DirectSound*>(context);
        // The GUID is copied into the device and deviceGuid points at that copy, so it stays valid
        // after the enumeration has ended.
        device->deviceGuidStore = *guid;
        device->deviceGuid = &device->deviceGuidStore;
        return FALSE;
    } catch (...) {
        return FALSE;
    }
}

// Tears a sound down whatever its count: buffer, name, timer, list entry, object.
void destroy_sound(DSSound* s)
{
    if (s->buffer) {
        s->buffer->Stop();
        s->buffer.reset();
    }
    delete[] s->name;
    s->name = nullptr;
    // The timer and its record go with the sound, so no later tick acts on this index. Callers
    // hold the sound lock, since the list changes here.
    if (s->owner) {
        if (s->owner->window)
            KillTimer(s->owner->window, kTimerBase + s->index);
        take_timer_kind(s->index);
        s->owner->sounds.remove(s);
    }
    delete s;
}

} // namespace

// The lock is made on the first call; C++ lets only one thread run that initialisation.
critical_section_t& GetSoundLock()
{
    static critical_section_t& lock = make_lasting_critical_section();
    return lock;
}

DirectSound* GetDirectSound() { return g_device; }
const std::vector<SoundDriverInfo>& GetSoundDriverInfo() { return g_drivers; }

// Replaces any earlier device, so sounds made before this call are gone afterwards. On failure
// everything is torn down again and g_device is null, which makes later create and play calls
// return E_FAIL. The driver list survives Finalize and is cleared only here.
HRESULT DirectSound::Initialize(HWND window)
{
    Finalize();
    auto* device = new DirectSound;
    g_device = device;
    g_drivers.clear();
    if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
        using SetDllDirectoryAFn = BOOL(WINAPI*)(LPCSTR);
        if (auto fn = reinterpret_cast<SetDllDirectoryAFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryA"))))
            fn("");
    }
    DirectSoundEnumerateW(ReportSoundDriver, device);
    device->window = window;
    HRESULT hr = DirectSoundCreate8(device->deviceGuid, device->device.put(), nullptr);
    // The priority level is needed for the SetFormat call on the primary buffer below.
    if (SUCCEEDED(hr))
        hr = device->device->SetCooperativeLevel(window, DSSCL_PRIORITY);
    if (SUCCEEDED(hr)) {
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
        hr = device->device->CreateSoundBuffer(&desc, device->primary.put(), nullptr);
    }
    if (SUCCEEDED(hr)) {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = 44100;
        format.wBitsPerSample = 16;
        // 2 channels of 16 bits make 4 bytes per frame, and 44100 frames of 4 bytes make 176400
        // bytes per second. The three values must agree, or the format is refused.
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = 176400;
        hr = device->primary->SetFormat(&format);
    }
    if (FAILED(hr)) {
        log_hr("DirectSound::Initialize", hr);
        Finalize();
    }
    return hr;
}

namespace {
void (*g_before_finalize)() = nullptr;
}

void SetBeforeSoundFinalize(void (*hook)()) { g_before_finalize = hook; }

void DirectSound::Finalize()
{
    // The hook runs while the device still exists and before the lock is taken, so it may wait for
    // a thread that needs the lock itself.
    if (g_device && g_before_finalize)
        g_before_finalize();
    scoped_critical_section lock(GetSoundLock());
    DirectSound* device = g_device;
    if (!device)
        return;
    // destroy_sound takes each sound off the list, which ends the loop. Reference counts are
    // ignored, so pointers kept elsewhere dangle from here on; IsSoundAlive can tell.
    while (!device->sounds.empty())
        destroy_sound(device->sounds.front());
    device->primary.reset();
    device->device.reset();
    g_timers.clear();
    g_device = nullptr;
    delete device;
}

// Makes a sound with a buffer of the given size and, when samples is given, copies them in, so the
// caller keeps ownership of samples and must supply at least bytes of them. *out is null on every
// failure.
HRESULT DirectSound::CreateBuffer(DSSound** out, uint32_t flags, const sound::PcmFormat* format, const void* samples,
                                  uint32_t bytes)
{
    if (out)
        *out = nullptr;
    scoped_critical_section lock(GetSoundLock());
    DirectSound* device = g_device;
    if (!device || !device->device || !format)
        return E_FAIL;
    WAVEFORMATEX wave{};
    // The bytes of wave that the smaller or equal PcmFormat does not cover stay zero, among them
    // the size of extra format data.
    std::memcpy(&wave, format, sizeof(*format));
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = flags | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &wave;
    ComRef<IDirectSoundBuffer> plain;
    HRESULT hr = device->device->CreateSoundBuffer(&desc, plain.put(), nullptr);
    if (FAILED(hr)) {
        // Second try without global focus, for a driver that refuses it; such a sound falls silent
        // when its window loses focus.
        desc.dwFlags &= ~DSBCAPS_GLOBALFOCUS;
        hr = device->device->CreateSoundBuffer(&desc, plain.put(), nullptr);
    }
    if (FAILED(hr)) {
        log_hr("DirectSound::CreateBuffer", hr);
        return hr;
    }
    if (samples) {
        void* first = nullptr;
        void* second = nullptr;
        DWORD first_bytes = 0, second_bytes = 0;
        hr = plain->Lock(0, bytes, &first, &first_bytes, &second, &second_bytes, DSBLOCK_ENTIREBUFFER);
        if (FAILED(hr)) {
            // A buffer without its samples would play noise or silence: no sound at all.
            log_hr("DirectSound::CreateBuffer", hr);
            return hr;
        }
        std::memcpy(first, samples, std::min<DWORD>(first_bytes, bytes));
        // A lock may come back in two pieces when it wraps; the second continues in samples where
        // the first ended.
        if (second && first_bytes < bytes)
            std::memcpy(second, static_cast<const uint8_t*>(samples) + first_bytes,
                        std::min<DWORD>(second_bytes, bytes - first_bytes));
        plain->Unlock(first, first_bytes, second, second_bytes);
    }
    IDirectSoundBuffer8* buffer8 = nullptr;
    hr = plain->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&buffer8));
    plain.reset();
    if (FAILED(hr)) {
        log_hr("DirectSound::CreateBuffer", hr);
        return hr;
    }
    auto* s = new DSSound;
    s->buffer.reset(buffer8);
    s->owner = device;
    // The index ties the sound to its timer id, so it is not reused while this device lives.
    s->index = device->nextIndex++;
    s->createFlags = flags;
    device->sounds.push_back(s);
    buffer8->SetVolume(device->masterVolume);
    // Without an out pointer nobody can hold the new sound, so the reference the caller would have
    // received is given up at once.
    if (out)
        *out = s;
    else
        s->Release();
    return hr;
}

// Decodes a file and makes a sound from it. The buffer is at least sizeCap bytes: a 100000-byte
// sound with a cap of 262144 gets 162144 bytes of silence at its end. The path is cut to MAX_PATH
// - 1 characters.
HRESULT DirectSound::CreateWaveBuffer(const wchar_t* path, DSSound** out, uint32_t flags, uint32_t sizeCap, float gain)
{
    if (out)
        *out = nullptr;
    if (!g_device)
        return E_FAIL;
    wchar_t work[MAX_PATH] = {};
    if (path)
        wcsncpy(work, path, MAX_PATH - 1);
    sound::PcmFormat format{};
    void* samples = nullptr;
    uint32_t bytes = DecodeSoundFile(work, &format, &samples, sizeCap, gain);
    if (bytes == 0) {
        debug_printf("%S: %s \"%ls\"", L"DirectSound::CreateWaveBuffer", GetHResultText(E_FAIL), work);
        if (samples)
            LocalFree(samples);
        return E_FAIL;
    }
    uint32_t size = std::max(sizeCap, bytes);
    void* block = samples;
    // The decoder hands out exactly `bytes`; a larger buffer gets silence after them.
    std::vector<uint8_t> padded;
    if (size > bytes) {
        // 8-bit PCM is unsigned with its middle at 0x80, while 16-bit PCM is signed with silence
        // at 0.
        padded.assign(size, format.bitsPerSample == 8 ? 0x80 : 0);
        std::memcpy(padded.data(), samples, bytes);
        block = padded.data();
    }
    HRESULT hr = CreateBuffer(out, flags, &format, block, size);
    if (FAILED(hr))
        debug_printf("%S: %s \"%ls\"", L"DirectSound::CreateWaveBuffer", GetHResultText(hr), work);
    // CreateBuffer has copied the samples by now, so the decoder's block is freed whether or not
    // it succeeded.
    LocalFree(samples);
    return hr;
}

// The master works as a ceiling in DirectSound units, where 0 is full volume and lower is quieter.
// A sound's own volume is kept: at -500 under a master of -2000 it plays at -2000, and it returns
// to -500 once the master is 0 again.
void SetMasterVolume(int dsVolume)
{
    DirectSound* device = g_device;
    if (!device) {
        pendingMasterVolume = dsVolume;
        return;
    }
    device->masterVolume = dsVolume;
    scoped_critical_section lock(GetSoundLock());
    for (DSSound* s : device->sounds) {
        if (s->masterApplied != dsVolume) {
            s->masterApplied = dsVolume;
            if (s->buffer)
                s->buffer->SetVolume(std::min({s->volume, dsVolume, device->masterVolume}));
        }
    }
}

int GetMasterVolume()
{
    DirectSound* device = g_device;
    return device ? device->masterVolume : pendingMasterVolume;
}

// Matches case and all, and returns the first hit in list order. No reference is added, so the
// sound can go as soon as its holder releases it.
DSSound* FindSoundByName(const wchar_t* name)
{
    if (!g_device || !name)
        return nullptr;
    scoped_critical_section lock(GetSoundLock());
    for (DSSound* s : g_device->sounds)
        if (s->name && std::wcscmp(s->name, name) == 0)
            return s;
    return nullptr;
}

// Plays a file once without handing out the sound. After PlayAndDelete the pointer must not be
// used, as a failed start destroys the sound at once.
HRESULT PlaySoundFile(const wchar_t* path, int dsVolume, uint32_t flags, float gain)
{
    if (!g_device)
        return E_FAIL;
    DSSound* s = nullptr;
    HRESULT hr = DirectSound::CreateWaveBuffer(path, &s, flags, 0, gain);
    if (FAILED(hr) || !s)
        return FAILED(hr) ? hr : E_FAIL;
    s->ApplyVolume(dsVolume);
    s->PlayAndDelete();
    return hr;
}

// Compares addresses only and never reads through sound, so a pointer to a destroyed sound may be
// passed in.
bool IsSoundAlive(const DSSound* sound, bool moveToFront)
{
    scoped_critical_section lock(GetSoundLock());
    if (!g_device || !sound)
        return false;
    auto& list = g_device->sounds;
    auto it = std::find(list.begin(), list.end(), sound);
    if (it == list.end())
        return false;
    // splice relinks the node without copying it; searches that walk the list then meet this sound
    // first.
    if (moveToFront)
        list.splice(list.begin(), list, it);
    return true;
}

// An unchanged volume is not sent to the buffer again. The new value is recorded even without a
// buffer, so volume holds the wish and not what is heard.
HRESULT DSSound::ApplyVolume(int v)
{
    if (v == volume)
        return S_OK;
    volume = v;
    if (!buffer)
        return DSERR_UNINITIALIZED;
    int master = owner ? owner->masterVolume : 0;
    // The lowest of the three wins, so neither a sound nor a fade can get louder than the master.
    return buffer->SetVolume(std::min({v, masterApplied, master}));
}

HRESULT DSSound::SetVolume(int dsVolume) { return ApplyVolume(dsVolume); }

// Stores a private copy of text. The old name is freed first, so text must not point into it, and
// a null text leaves the sound nameless and returns E_OUTOFMEMORY.
HRESULT DSSound::SetName(const wchar_t* text)
{
    delete[] name;
    name = nullptr;
    if (!text)
        return E_OUTOFMEMORY;
    size_t n = std::wcslen(text) + 1;
    name = new (std::nothrow) wchar_t[n];
    if (!name)
        return E_OUTOFMEMORY;
    std::wmemcpy(name, text, n);
    return S_OK;
}

// Length follows from buffer size over byte rate: 352800 bytes at 176400 per second are 2 seconds.
// Padding added by CreateWaveBuffer counts as well.
HRESULT DSSound::GetLength(double* seconds)
{
    if (seconds)
        *seconds = 0;
    if (!buffer)
        return DSERR_UNINITIALIZED;
    WAVEFORMATEX format{};
    HRESULT hr = buffer->GetFormat(&format, sizeof(format), nullptr);
    if (FAILED(hr))
        return hr;
    if (format.wFormatTag != WAVE_FORMAT_PCM || format.nAvgBytesPerSec == 0)
        return DSERR_BADFORMAT;
    DSBCAPS caps{};
    caps.dwSize = sizeof(caps);
    hr = buffer->GetCaps(&caps);
    if (FAILED(hr))
        return hr;
    if (seconds)
        *seconds = static_cast<double>(caps.dwBufferBytes) / format.nAvgBytesPerSec;
    return S_OK;
}

// Gives the seconds left to play, not the seconds played. A sound that is not playing reports its
// whole length, a looping one infinity.
HRESULT DSSound::GetCurrentPosition(double* seconds)
{
    if (!buffer) {
        if (seconds)
            *seconds = 0;
        return DSERR_UNINITIALIZED;
    }
    uint32_t status = GetStatus();
    if (!(status & DSBSTATUS_PLAYING))
        return GetLength(seconds);
    if (status & DSBSTATUS_LOOPING) {
        if (seconds)
            *seconds = std::numeric_limits<double>::infinity();
        return S_OK;
    }
    double length = 0;
    HRESULT hr = GetLength(&length);
    if (FAILED(hr)) {
        if (seconds)
            *seconds = 0;
        return hr;
    }
    DWORD play = 0, write = 0;
    HRESULT cursor = buffer->GetCurrentPosition(&play, &write);
    if (FAILED(cursor)) {
        log_hr("DSSound::GetCurrentPosition", cursor);
        // An unreadable cursor counts as the start, so the full length is reported as left.
        play = 0;
    }
    WAVEFORMATEX format{};
    buffer->GetFormat(&format, sizeof(format), nullptr);
    // A 2-second sound with its cursor at byte 88200 of 176400 per second has played 0.5 seconds,
    // which leaves 1.5.
    double left = length - (format.nAvgBytesPerSec ? static_cast<double>(play) / format.nAvgBytesPerSec : 0.0);
    if (seconds)
        *seconds = std::max(0.0, left);
    return S_OK;
}

// *cursor is a byte offset into the buffer and is written only when the read succeeds; otherwise
// it keeps what the caller put there.
HRESULT DSSound::GetPlayCursor(uint32_t* cursor)
{
    if (!buffer)
        return 0;
    DWORD play = 0, write = 0;
    HRESULT hr = buffer->GetCurrentPosition(&play, &write);
    if (FAILED(hr))
        log_hr("DSSound::GetCurrentPosition", hr);
    else if (cursor)
        *cursor = play;
    return 0;
}

// Without a buffer, or when the query fails, the status is 0 and reads as not playing, which lets
// play_timer clean the sound up.
uint32_t DSSound::GetStatus()
{
    DWORD status = 0;
    if (buffer)
        buffer->GetStatus(&status);
    return status;
}

HRESULT DSSound::Play(bool looping)
{
    return buffer ? buffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0) : DSERR_UNINITIALIZED;
}

HRESULT DSSound::Stop() { return buffer ? buffer->Stop() : DSERR_UNINITIALIZED; }

// Starts the sound once and destroys it after it ends, whatever its count. The check runs once a
// second, so the sound can outlive its end by about that long. On failure it is already destroyed
// on return. Without an owner window no timer is set and the sound stays until it is destroyed
// elsewhere.
HRESULT DSSound::PlayAndDelete()
{
    scoped_critical_section lock(GetSoundLock());
    HRESULT hr = Play(false);
    if (FAILED(hr)) {
        log_hr("DSSound::PlayAndDelete", hr);
        Destroy();
        return hr;
    }
    if (owner && owner->window) {
        set_timer_kind(index, TimerKind::remove);
        SetTimer(owner->window, kTimerBase + index, 1000, play_timer);
    }
    return hr;
}

// Like PlayAndDelete, but the end of play gives up just one reference, so a sound that others hold
// stays alive.
HRESULT DSSound::PlayAndRelease()
{
    scoped_critical_section lock(GetSoundLock());
    HRESULT hr = Play(false);
    if (FAILED(hr)) {
        log_hr("DSSound::PlayAndRelease", hr);
        Release();
        return hr;
    }
    if (owner && owner->window) {
        set_timer_kind(index, TimerKind::release);
        SetTimer(owner->window, kTimerBase + index, 1000, play_timer);
    }
    return hr;
}

// Moves the volume to target in 100 timer ticks, starting from the recorded volume. From -3000 to
// 0 in 2000 ms the step is 30 every 20 ms: after 99 ticks the volume is -30, and the last tick
// sets 0.
void DSSound::FadeTo(int target, int ms)
{
    scoped_critical_section lock(GetSoundLock());
    fadeTicksLeft = 100;
    fadeTarget = target;
    // A difference below 100 gives a step of 0: the volume then holds still until the last tick
    // sets the target.
    fadeStep = (target - volume) / 100;
    if (owner && owner->window) {
        // The fade takes over the timer id: a pending clean-up of this sound is dropped with it.
        take_timer_kind(index);
        SetTimer(owner->window, kTimerBase + index, static_cast<UINT>(std::max(ms / 100, 1)), fade_timer);
    }
}

void DSSound::AddRef()
{
    scoped_critical_section lock(GetSoundLock());
    ++refs;
}

// The object may be gone on return. The lock lives outside the sound, so the guard can still let
// go of it after the delete.
void DSSound::Release()
{
    scoped_critical_section lock(GetSoundLock());
    if (--refs <= 0)
        destroy_sound(this);
}

// Ignores the reference count, so other holders are left with a dead pointer.
void DSSound::Destroy()
{
    scoped_critical_section lock(GetSoundLock());
    destroy_sound(this);
}
