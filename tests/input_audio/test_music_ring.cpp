/*
 * Checks the arithmetic and file reading behind streamed music: free space in the ring, the buffer
 * size, the loop file's name, fade steps and the filling of a region. The fill test writes small
 * wave files with counting bytes, opens them at a chosen position and compares the filled bytes,
 * so a wrong wrap shows at once. A stream carries its position from one fill to the next, and each
 * test closes the streams it opens.
 */
#include "input_audio/music/music_stream.h"
#include "tests/input_audio/wave_fixture.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace music;

namespace {

// A track whose PCM bytes are 1, 2, 3, ... so every byte tells where it came from.
std::wstring counting_track(const std::wstring& folder, const wchar_t* name, uint32_t bytes, uint8_t first)
{
    std::vector<uint8_t> samples(bytes);
    std::iota(samples.begin(), samples.end(), first);
    std::wstring path = folder + L"\\" + name;
    EXPECT_TRUE(marovel::test::write_file(path, marovel::test::make_wave(1, 8000, 8, samples)));
    return path;
}

StreamFiles open_stream(const std::wstring& path, uint32_t total, int mode, uint32_t pos)
{
    StreamFiles s;
    s.currentFile = _wfopen(path.c_str(), L"rb");
    // The file position must agree with streamPos, which counts sample bytes and leaves out the
    // wave header.
    std::fseek(s.currentFile, long(kWaveHeader + pos), SEEK_SET);
    s.total = total;
    s.streamPos = pos;
    s.mode = mode;
    return s;
}

} // namespace

TEST(MusicRing, FreeSpaceWrapsAroundTheRing)
{
    EXPECT_EQ(RingFree(0x100, 0x100), 0u);
    EXPECT_EQ(RingFree(0x9000, 0x1000), 0x8000u);
    // The result is the first position minus the second, modulo the ring size of 0x40000: 0x1000 -
    // 0x39000 wraps to 0x8000. Equal positions give 0, not a whole ring.
    EXPECT_EQ(RingFree(0x1000, 0x39000), 0x8000u);
    EXPECT_EQ(RingFree(0, 0x3FFFF), 1u);
}

TEST(MusicRing, BufferSizeAndLoopName)
{
    EXPECT_EQ(StreamBufferSize(0x3FFFF, 1), 0x3FFFFu) << "small tracks loop in a static buffer";
    EXPECT_EQ(StreamBufferSize(0x40000, 1), kRingSize);
    EXPECT_EQ(StreamBufferSize(100, 2), kRingSize) << "an intro always streams";
    EXPECT_EQ(LoopFileName(L"music\\bgm01a.wav"), L"music\\bgm01b.wav");
    EXPECT_EQ(LoopFileName(L"a.b\\noext"), L"a.b\\noext");
}

TEST(MusicRing, FadeStepsEndExactlyAtTarget)
{
    float level = 10000;
    // Each tick adds -500, so 10000 reaches 0 in 20 ticks. The limit of 100 ends the loop if the
    // target is never hit.
    const float delta = (0 - 10000) / 20.0f;
    int ticks = 0, current = 10000;
    while (current != 0 && ticks < 100) {
        current = FadeStepLevel(level, delta, 0);
        ++ticks;
    }
    EXPECT_EQ(ticks, 20);
    EXPECT_EQ(current, 0);
    level = 9990;
    EXPECT_EQ(FadeStepLevel(level, 25.0f, 10000), 10000) << "never beyond the target";
}

TEST(MusicRing, FillWrapsByMode)
{
    std::wstring folder = marovel::test::scratch_folder(L"music_ring");
    std::wstring intro = counting_track(folder, L"t01a.wav", 10, 1);
    counting_track(folder, L"t01b.wav", 4, 101);

    // Mode 1: the track starts again from its first byte.
    StreamFiles looped = open_stream(intro, 10, 1, 7);
    std::vector<uint8_t> out(8);
    FillRegion(looped, out.data(), 8);
    EXPECT_EQ(out, (std::vector<uint8_t>{8, 9, 10, 1, 2, 3, 4, 5}));
    EXPECT_EQ(looped.streamPos, 5u);
    looped.close();

    // Mode 0: silence after the end, for good.
    StreamFiles once = open_stream(intro, 10, 0, 8);
    FillRegion(once, out.data(), 8);
    EXPECT_EQ(out, (std::vector<uint8_t>{9, 10, 0, 0, 0, 0, 0, 0}));
    FillRegion(once, out.data(), 4);
    EXPECT_EQ(out[0], 0);
    once.close();

    // Mode 2: the intro hands over to the loop file, which then loops by itself.
    StreamFiles intro_loop = open_stream(intro, 10, 2, 9);
    intro_loop.loopFile = _wfopen(LoopFileName(intro).c_str(), L"rb");
    intro_loop.loopTotal = 4;
    FillRegion(intro_loop, out.data(), 8);
    EXPECT_EQ(out, (std::vector<uint8_t>{10, 101, 102, 103, 104, 101, 102, 103}));
    EXPECT_EQ(intro_loop.total, 4u);
    intro_loop.close();

    // Mode 2 without a loop file: the intro starts again.
    StreamFiles alone = open_stream(intro, 10, 2, 9);
    FillRegion(alone, out.data(), 3);
    EXPECT_EQ((std::vector<uint8_t>(out.begin(), out.begin() + 3)), (std::vector<uint8_t>{10, 1, 2}));
    alone.close();
}
