/*
 * Builds speaker tables byte by byte, then checks how they are parsed and how a name is put
 * through a record's format. A record takes 136 bytes: name and format of 32 UTF-16 units each,
 * then shift and colour of 4 bytes each.
 */
#include "script_scene/message/speaker_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Writes no terminator; short texts end because the buffer was filled with zeros, and a text of 32
// units has none at all.
void put_text(std::vector<uint8_t>& out, size_t at, const std::wstring& text, size_t units)
{
    for (size_t i = 0; i < text.size() && i < units; ++i) {
        out[at + 2 * i] = uint8_t(text[i] & 0xFF);
        out[at + 2 * i + 1] = uint8_t(text[i] >> 8);
    }
}

std::vector<uint8_t> record(const std::wstring& name, const std::wstring& format, int32_t shift, uint32_t colour)
{
    std::vector<uint8_t> r(136, 0);
    put_text(r, 0, name, 32);
    put_text(r, 64, format, 32);
    std::memcpy(r.data() + 128, &shift, 4);
    std::memcpy(r.data() + 132, &colour, 4);
    return r;
}

TEST(SpeakerNames, FormatsAndFallBackToTheDefaultRecord)
{
    std::vector<uint8_t> file = record(L"*", L"", 0, 0xFFFFFFFF);
    const auto hero = record(L"Hero", L"[%s]", 2, 0xFFFF0000);
    file.insert(file.end(), hero.begin(), hero.end());
    // Two records take 272 bytes, which leaves 28 bytes of a third.
    file.resize(300);  // a partial third record is ignored
    const std::vector<SpeakerName> table = ParseSpeakerNames(file.data(), file.size());
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1].name, L"Hero");
    EXPECT_EQ(table[1].shift, 2);
    EXPECT_EQ(table[1].colour, 0xFFFF0000u);
    EXPECT_EQ(FormatSpeakerName(table[1], L"Hero"), L"[Hero]");
    // The default record's format is empty, so the name comes back unchanged.
    EXPECT_EQ(FormatSpeakerName(table[0], L"hero"), L"hero");
}

TEST(SpeakerNames, HostileFormatsAreTakenLiterally)
{
    // "%n%s%s" over a record without terminators: only the first %s takes the name.
    std::vector<uint8_t> file = record(std::wstring(32, L'N'), std::wstring(L"%n%s%s") + std::wstring(26, L'x'), 0, 0);
    const std::vector<SpeakerName> table = ParseSpeakerNames(file.data(), file.size());
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].name.size(), 32u);
    EXPECT_EQ(table[0].format.size(), 32u);
    EXPECT_EQ(FormatSpeakerName(table[0], L"A"), L"%nA%s" + std::wstring(26, L'x'));
    SpeakerName percent{L"p", L"%%%s%", 0, 0};
    // "%%" gives one percent sign, "%s" the name, and the lone "%" at the end stays.
    EXPECT_EQ(FormatSpeakerName(percent, L"B"), L"%B%");
}

TEST(SpeakerNames, NoWholeRecordGivesTheDefault)
{
    const uint8_t few[10] = {};
    const std::vector<SpeakerName> table = ParseSpeakerNames(few, sizeof few);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].name, L"*");
    EXPECT_EQ(table[0].format, L"%s");
    EXPECT_EQ(table[0].colour, 0xFFFFFFFFu);
}

} // namespace
