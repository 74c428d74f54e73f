// What the game really played: the test environment's ALSA default device is a file sink
// ("sound-out.raw" in the test home, MAROVEL_TEST_HOME), so a test notes the file's size before playing and looks at
// the bytes written after it.
#pragma once

#include <windows.h>

#include "input_audio/sound/dsound_device.h"
#include "tests/support/message_pump.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace marovel::test {

inline std::wstring sound_sink_path()
{
    const char* home = std::getenv("MAROVEL_TEST_HOME");
    std::wstring path = L"Z:";
    for (const char* p = home ? home : ""; *p; ++p)
        path += (*p == '/') ? L'\\' : wchar_t(static_cast<unsigned char>(*p));
    return path + L"\\sound-out.raw";
}

inline uint64_t sound_sink_size()
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(sound_sink_path().c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The largest absolute 16-bit sample written to the sink after offset. The sink empties the file
// whenever a program opens the device: a file shorter than the offset started again since, and
// all of it is new.
inline int sound_sink_peak(uint64_t offset)
{
    if (sound_sink_size() < offset)
        offset = 0;
    FILE* f = _wfopen(sound_sink_path().c_str(), L"rb");
    if (!f)
        return -1;
    _fseeki64(f, int64_t(offset & ~uint64_t(1)), SEEK_SET);
    std::vector<int16_t> chunk(65536);
    int peak = 0;
    size_t got;
    while ((got = std::fread(chunk.data(), 2, chunk.size(), f)) > 0)
        for (size_t i = 0; i < got; ++i)
            peak = std::max(peak, std::abs(int(chunk[i])));
    std::fclose(f);
    return peak;
}


inline HWND make_hidden_window()
{
    return CreateWindowExW(0, L"STATIC", L"sound test", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// A hidden window with the sound device started on it (started: the device's answer); the device
// ends, then the window goes, when the holder does.
struct sound_device_t {
    HWND window = make_hidden_window();
    HRESULT started = window ? DirectSound::Initialize(window) : E_FAIL;
    sound_device_t() = default;
    sound_device_t(const sound_device_t&) = delete;
    sound_device_t& operator=(const sound_device_t&) = delete;
    ~sound_device_t()
    {
        DirectSound::Finalize();
        if (window)
            DestroyWindow(window);
    }
};

} // namespace marovel::test
