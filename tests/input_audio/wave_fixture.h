// Canonical 44-byte-header PCM WAVE files built in memory or on disk for the sound tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace marovel::test {

inline void put16(std::vector<uint8_t>& out, uint32_t offset, uint16_t v)
{
    out[offset] = uint8_t(v);
    out[offset + 1] = uint8_t(v >> 8);
}
inline void put32(std::vector<uint8_t>& out, uint32_t offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = uint8_t(v >> (8 * i));
}

inline std::vector<uint8_t> make_wave(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& samples,
                                      uint16_t tag = 1)
{
    std::vector<uint8_t> out(44);
    std::copy_n("RIFF", 4, out.begin());
    put32(out, 4, uint32_t(36 + samples.size()));
    std::copy_n("WAVEfmt ", 8, out.begin() + 8);
    put32(out, 16, 16);
    put16(out, 20, tag);
    put16(out, 22, channels);
    put32(out, 24, rate);
    const uint16_t align = uint16_t(channels * bits / 8);
    put32(out, 28, rate * align);
    put16(out, 32, align);
    put16(out, 34, bits);
    std::copy_n("data", 4, out.begin() + 36);
    put32(out, 40, uint32_t(samples.size()));
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

// A 16-bit stereo sine of the given length at 44100 Hz.
inline std::vector<uint8_t> sine_samples(double seconds, double amplitude = 12000.0, double frequency = 440.0)
{
    const uint32_t frames = uint32_t(seconds * 44100);
    std::vector<uint8_t> out(frames * 4);
    for (uint32_t i = 0; i < frames; ++i) {
        auto v = int16_t(amplitude * std::sin(2 * 3.14159265358979 * frequency * i / 44100.0));
        for (int c = 0; c < 2; ++c) {
            out[i * 4 + c * 2] = uint8_t(v);
            out[i * 4 + c * 2 + 1] = uint8_t(uint16_t(v) >> 8);
        }
    }
    return out;
}

inline bool write_file(const std::wstring& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace marovel::test
