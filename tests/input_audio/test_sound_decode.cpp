#include "input_audio/sound/sound_decode.h"
#include "tests/input_audio/wave_fixture.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using marovel::test::make_wave;

namespace {

struct Decoded {
    uint32_t bytes = 0;
    sound::PcmFormat format;
    std::vector<uint8_t> samples;
};

Decoded decode(const std::vector<uint8_t>& file, uint32_t cap = 0, float gain = 1.0f)
{
    Decoded d;
    void* block = nullptr;
    d.bytes = DecodeSoundData(L"test", file.data(), uint32_t(file.size()), &d.format, &block, cap, gain);
    if (block) {
        d.samples.assign(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + d.bytes);
        LocalFree(block);
    }
    return d;
}

std::vector<uint8_t> pcm16(std::initializer_list<int16_t> values)
{
    std::vector<uint8_t> out;
    for (int16_t v : values) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return out;
}

int16_t sample16(const std::vector<uint8_t>& s, size_t i) { return int16_t(s[i * 2] | (s[i * 2 + 1] << 8)); }

} // namespace

TEST(SoundDecode, EightBitMonoHeaderGivesComputedRateAndPcmTag)
{
    Decoded d = decode(make_wave(1, 11025, 8, {128, 200, 50}, /*tag=*/3));
    ASSERT_EQ(d.bytes, 3u);
    EXPECT_EQ(d.format.formatTag, 1);
    EXPECT_EQ(d.format.channels, 1);
    EXPECT_EQ(d.format.samplesPerSec, 11025u);
    EXPECT_EQ(d.format.blockAlign, 1);
    EXPECT_EQ(d.format.avgBytesPerSec, 11025u);
    EXPECT_EQ(d.format.bitsPerSample, 8);
    EXPECT_EQ(d.samples, (std::vector<uint8_t>{128, 200, 50}));
}

TEST(SoundDecode, CapBeyondStoredSamplesPadsWithSilence)
{
    Decoded d = decode(make_wave(2, 44100, 16, pcm16({1000, -1000})), 16);
    ASSERT_EQ(d.bytes, 16u);
    EXPECT_EQ(sample16(d.samples, 0), 1000);
    EXPECT_EQ(sample16(d.samples, 1), -1000);
    for (size_t i = 2; i < 8; ++i)
        EXPECT_EQ(sample16(d.samples, i), 0);
}

TEST(SoundDecode, StoredCountIsLimitedToTheFile)
{
    auto file = make_wave(1, 8000, 16, pcm16({5, 6}));
    marovel::test::put32(file, 40, 1000000); // header claims far more than present
    Decoded d = decode(file);
    EXPECT_EQ(d.bytes, 4u);
}

TEST(SoundDecode, ShortOrEmptyFilesFail)
{
    std::vector<uint8_t> short_file(43, 0);
    EXPECT_EQ(decode(short_file).bytes, 0u);
    EXPECT_EQ(decode(make_wave(1, 8000, 16, {})).bytes, 0u);
}

TEST(SoundDecode, Id3TagLongerThanFileIsReadAsWaveFromStart)
{
    auto file = make_wave(1, 8000, 8, {1, 2, 3, 4});
    // Make the file start with an ID3 header whose size points far beyond the end.
    std::memcpy(file.data(), "ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10);
    Decoded d = decode(file);
    EXPECT_EQ(d.bytes, 4u);
    EXPECT_EQ(d.samples, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(SoundDecode, GainScalesAndClampsSamples)
{
    struct Case {
        uint16_t bits;
        std::vector<uint8_t> in;
        float gain;
        std::vector<uint8_t> out;
    };
    const Case cases[] = {
        {16, pcm16({20000, -20000, 100, -3}), 2.0f, pcm16({32767, -32768, 200, -6})},
        {16, pcm16({20000, -7}), 1.0f, pcm16({20000, -7})},
        {16, pcm16({101, -101}), 0.5f, pcm16({50, -50})},
        {8, {128, 228, 28, 255, 0}, 2.0f, {128, 255, 0, 255, 0}},
        {8, {138, 118}, 0.5f, {133, 123}},
    };
    for (const Case& c : cases) {
        Decoded d = decode(make_wave(1, 8000, c.bits, c.in), 0, c.gain);
        EXPECT_EQ(d.samples, c.out) << "bits " << c.bits << " gain " << c.gain;
    }
}

TEST(SoundDecode, GainOnLongBlockMatchesPerSample)
{
    std::vector<uint8_t> in;
    for (int i = 0; i < 1000; ++i) {
        int16_t v = int16_t(i * 61 - 30000);
        in.push_back(uint8_t(v));
        in.push_back(uint8_t(uint16_t(v) >> 8));
    }
    Decoded d = decode(make_wave(1, 8000, 16, in), 0, 1.7f);
    ASSERT_EQ(d.bytes, in.size());
    for (size_t i = 0; i < 1000; ++i) {
        float expect = std::trunc(float(sample16(in, i)) * 1.7f);
        expect = std::max(-32768.0f, std::min(32767.0f, expect));
        ASSERT_EQ(sample16(d.samples, i), int16_t(expect)) << i;
    }
}

TEST(SoundDecode, CallerBlockReceivesSamples)
{
    auto file = make_wave(1, 8000, 8, {10, 20});
    std::vector<uint8_t> block(6, 0xEE);
    void* p = block.data();
    EXPECT_EQ(DecodeSoundData(L"t", file.data(), uint32_t(file.size()), nullptr, &p, 6, 1.0f), 6u);
    EXPECT_EQ(block, (std::vector<uint8_t>{10, 20, 0, 0, 0, 0}));
}

TEST(SoundDecode, MpegHeaderFieldsAndDamagedHeaders)
{
    struct Case {
        uint8_t b[4];
        bool valid;
        int kbps, rate, channels;
    };
    const Case cases[] = {
        {{0xFF, 0xFB, 0x90, 0x44}, true, 128, 44100, 2},  // MPEG-1 Layer III
        {{0xFF, 0xFB, 0x94, 0xC4}, true, 128, 48000, 1},  // mono
        {{0xFF, 0xF3, 0x90, 0x44}, true, 80, 22050, 2},   // MPEG-2 Layer III
        {{0xFF, 0xE3, 0x80, 0x44}, true, 64, 11025, 2},   // MPEG-2.5
        {{0xFF, 0xFD, 0x90, 0x44}, true, 160, 44100, 2},  // MPEG-1 Layer II
        {{0xFF, 0xFB, 0x00, 0x44}, false, 0, 0, 0},       // free bit rate
        {{0xFF, 0xFB, 0xF0, 0x44}, false, 0, 0, 0},       // forbidden bit rate
        {{0xFF, 0xFB, 0x9C, 0x44}, false, 0, 0, 0},       // reserved sample rate
        {{0xFF, 0xF9, 0x90, 0x44}, false, 0, 0, 0},       // reserved layer
    };
    for (const Case& c : cases) {
        sound::MpegHeader h = sound::ParseMpegHeader(c.b, 4);
        EXPECT_EQ(h.valid, c.valid) << std::hex << int(c.b[1]) << " " << int(c.b[2]);
        if (c.valid) {
            EXPECT_EQ(h.kbps, c.kbps);
            EXPECT_EQ(h.sampleRate, c.rate);
            EXPECT_EQ(h.channels, c.channels);
        }
    }
    const uint8_t two[] = {0xFF, 0xFB};
    EXPECT_FALSE(sound::ParseMpegHeader(two, 2).valid);
    // A damaged MPEG file decodes to nothing rather than reading past its header.
    EXPECT_EQ(decode({0xFF, 0xFB, 0xF0}).bytes, 0u);
}

TEST(SoundDecode, OggMeasuresDecodesAndAmplifies)
{
    const std::wstring path = marovel::test::source_path(L"tests/input_audio/data/tone.ogg");
    // 0.5 s of 22050 Hz mono, 16 bits.
    const uint32_t total = MeasureSoundFile(path.c_str());
    EXPECT_EQ(total, 11025u * 2);

    sound::PcmFormat format;
    void* plain = nullptr;
    ASSERT_EQ(DecodeSoundFile(path.c_str(), &format, &plain, 0, 1.0f), total);
    EXPECT_EQ(format.formatTag, 1);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.samplesPerSec, 22050u);
    EXPECT_EQ(format.blockAlign, 2);
    EXPECT_EQ(format.avgBytesPerSec, 44100u);
    void* loud = nullptr;
    ASSERT_EQ(DecodeSoundFile(path.c_str(), nullptr, &loud, 0, 2.0f), total);
    int peak_plain = 0, peak_loud = 0;
    for (uint32_t i = 0; i < total / 2; ++i) {
        peak_plain = std::max(peak_plain, std::abs(int(static_cast<int16_t*>(plain)[i])));
        peak_loud = std::max(peak_loud, std::abs(int(static_cast<int16_t*>(loud)[i])));
    }
    EXPECT_GT(peak_plain, 8000); // the tone is at half scale
    EXPECT_GT(peak_loud, peak_plain * 3 / 2);
    LocalFree(plain);
    LocalFree(loud);

    void* capped = nullptr;
    EXPECT_EQ(DecodeSoundFile(path.c_str(), nullptr, &capped, 1000, 1.0f), 1000u);
    LocalFree(capped);
}

TEST(SoundDecode, DamagedOggFails)
{
    std::vector<uint8_t> file = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3};
    void* block = nullptr;
    EXPECT_EQ(DecodeSoundData(L"bad.ogg", file.data(), uint32_t(file.size()), nullptr, &block, 0, 1.0f), 0u);
    EXPECT_EQ(block, nullptr);
}

TEST(SoundDecode, MissingFileFails)
{
    std::wstring folder = marovel::test::scratch_folder(L"sound_decode_missing");
    EXPECT_EQ(MeasureSoundFile((folder + L"\\none.wav").c_str()), 0u);
}
