// Title names, seen bits, the scrambled flag file and pages.
#include "menus/title/title_names.h"

#include "foundation/files/file_load.h"
#include "foundation/platform/random.h"
#include "menus/system_menus.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace tovel::title;

namespace {

// Lays the strings out in slots of kNameRecordSize bytes. A shorter string is followed by zeros;
// one that fills its slot or exceeds it is cut there and has no terminator.
std::vector<uint8_t> name_file(const std::vector<std::string>& lists)
{
    std::vector<uint8_t> bytes(lists.size() * kNameRecordSize, 0);
    for (size_t i = 0; i < lists.size(); ++i)
        std::memcpy(bytes.data() + i * kNameRecordSize, lists[i].data(),
                    std::min(lists[i].size(), kNameRecordSize));
    return bytes;
}

class TitleNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTitleNames();
        // The generator is shared by the whole program, so a fixed state gives a test the same
        // sequence whichever tests ran before it.
        xorshift128_state = {1, 2, 3, 4};
        folder_ = marovel::test::scratch_folder(L"title_names");
        flag_path_ = folder_ + L"\\save950.dat";
    }
    void TearDown() override { ResetTitleNames(); }

    // Names loaded, a scramble code, the flag file at flag_path_.
    void load(const std::vector<std::string>& lists)
    {
        // The names and the code must be in place before the flag file is loaded, because
        // LoadTitleFlagFile answers false without them. A failed ASSERT here leaves only this
        // helper, and the calling test goes on.
        std::vector<uint8_t> names = name_file(lists);
        ASSERT_TRUE(SetTitleNameData(names.data(), names.size()));
        uint8_t code[4] = {0x78, 0x56, 0x34, 0x12};
        ASSERT_TRUE(SetTitleScrambleData(code, 4));
        ASSERT_TRUE(LoadTitleFlagFile(flag_path_));
    }
    std::vector<uint8_t> read_flag_file() const
    {
        // The wide path is narrowed character by character, which holds only while the scratch
        // path uses plain ASCII characters.
        std::ifstream in(std::string(flag_path_.begin(), flag_path_.end()), std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void write_flag_file(const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(std::string(flag_path_.begin(), flag_path_.end()), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::wstring folder_;
    std::wstring flag_path_;
};

}  // namespace

TEST(TitleNameSplit, SplitsAtPlusWithinSixtyFourBytes)
{
    EXPECT_EQ(SplitTitleName("a+b+*c"), (std::vector<std::string>{"a", "b", "*c"}));
    EXPECT_EQ(SplitTitleName("one"), (std::vector<std::string>{"one"}));
    EXPECT_TRUE(SplitTitleName("").empty());
    // With 70 characters and no plus to split at, the first part keeps 63, one fewer than the 64
    // bytes of the limit.
    EXPECT_EQ(SplitTitleName(std::string(70, 'x')).front().size(), 63u);
}

TEST_F(TitleNamesTest, BitsPlaceholdersAndFullCompletion)
{
    load({"a+b+*c", "d"});
    // "b" is the second part of entry 0, so it owns bit 1 and the seen byte becomes 1 << 1 = 2.
    EXPECT_TRUE(SetMeFlagNarrow("B", false));  // any case
    EXPECT_EQ(TitleNames().seen[0], 2);
    EXPECT_TRUE(FindFlag("b"));
    EXPECT_FALSE(FindFlag("a"));
    // A part that starts with a star cannot be marked even though it stands in the list; an
    // unknown name and an empty one are refused in the same way.
    EXPECT_FALSE(SetMeFlagNarrow("*c", false));
    EXPECT_FALSE(SetMeFlagNarrow("zzz", false));
    EXPECT_FALSE(SetMeFlagNarrow("", false));
    EXPECT_FALSE(CheckFullCompFlag());
    // Entry 0 has one part marked and answers 2, entry 1 has none and answers 1, and index 2 lies
    // past the two entries and answers -1.
    EXPECT_EQ(TitleNameSeenState(0), 2);
    EXPECT_EQ(TitleNameSeenState(1), 1);
    EXPECT_EQ(TitleNameSeenState(2), -1);
    EXPECT_TRUE(SetFullCompFlag(false));
    EXPECT_EQ(TitleNames().seen[0], 3);  // not the placeholder's bit 4
    EXPECT_EQ(TitleNames().seen[1], 1);
    // Entry 0 counts as complete at 3 (bits 1 + 2), so a placeholder does not stand in the way of
    // full completion.
    EXPECT_TRUE(CheckFullCompFlag());
}

TEST_F(TitleNamesTest, MarkingTwiceLogsOnce)
{
    load({"a+b"});
    EXPECT_TRUE(SetMeFlagNarrow("a", false));
    // The answer says that the name was found, not that it was newly marked: the second call is
    // true as well, yet adds nothing to the log.
    EXPECT_TRUE(SetMeFlagNarrow("A", false));
    // The log is a run of zero-terminated names. The explicit length 2 keeps the zero, which a
    // plain literal conversion would drop.
    EXPECT_EQ(TitleNames().seen_log, std::string("a\0", 2));
}

TEST_F(TitleNamesTest, NinthNameIsAnError)
{
    // An entry's seen byte has eight bits, so "8" takes the last one and "9" has none left. The
    // failure stays with that name: "x" in the next entry can still be marked, but completing the
    // whole list answers false.
    load({"1+2+3+4+5+6+7+8+9", "x"});
    EXPECT_TRUE(SetMeFlagNarrow("8", false));
    EXPECT_FALSE(SetMeFlagNarrow("9", false));
    EXPECT_TRUE(SetMeFlagNarrow("x", false));
    EXPECT_FALSE(SetFullCompFlag(false));
}

TEST_F(TitleNamesTest, SeenNamesSurviveAWriteAndALoad)
{
    load({"a+b", "picture_one"});
    // With true as the second argument the mark is also written to the flag file, which is read
    // back below without any separate save call.
    EXPECT_TRUE(SetMeFlagNarrow("picture_one", true));
    EXPECT_TRUE(SetMeFlagNarrow("b", true));
    std::vector<uint8_t> file = read_flag_file();
    // An 8-byte header, then the log: "picture_one" with its zero takes 12 bytes and "b" with its
    // zero takes 2.
    ASSERT_EQ(file.size(), 8u + 14u);
    EXPECT_EQ(file[0], 2);
    // Scrambling works on whole 4-byte words, so of these 14 bytes the last two, "b" and its zero,
    // stay plain. The search therefore looks for the name at the front.
    EXPECT_EQ(std::string(file.begin() + 8, file.end()).find("picture"), std::string::npos);  // scrambled

    ResetTitleNames();
    // The file holds names rather than bit positions, so the marks are found again in a list that
    // has gained an entry.
    load({"a+b", "picture_one", "new"});
    EXPECT_TRUE(FindFlag("picture_one"));
    EXPECT_TRUE(FindFlag("b"));
    EXPECT_FALSE(FindFlag("a"));
    EXPECT_EQ(TitleNames().seen_log, std::string("picture_one\0b\0", 14));
}

TEST_F(TitleNamesTest, TheSceneMarksPicturesThroughSetMeFlag)
{
    load({"bg01+bg02"});
    // The wide-character call also ignores case: "BG02" marks "bg02".
    SetMeFlag(L"BG02", true);
    EXPECT_TRUE(FindFlag("bg02"));
    EXPECT_FALSE(read_flag_file().empty());
}

TEST_F(TitleNamesTest, ShortAndDamagedFlagFiles)
{
    // One byte is left after the 8-byte header. load() asserts that such a file loads, while the
    // longer file below fails for its unknown mode, so the length is judged before the mode.
    write_flag_file(std::vector<uint8_t>(9, 0x41));
    load({"a"});
    EXPECT_EQ(read_flag_file().size(), 9u);  // loads as empty and is not rewritten
    EXPECT_EQ(TitleNames().seen.size(), 1u);

    std::vector<uint8_t> unknown{7, 0, 0, 0, 1, 2, 3, 4, 'a', 0, 'b', 0};
    write_flag_file(unknown);
    ResetTitleNames();
    // The steps of load() are repeated by hand because that helper asserts a successful load, and
    // this one must fail.
    std::vector<uint8_t> names = name_file({"a"});
    SetTitleNameData(names.data(), names.size());
    uint8_t code[4] = {1, 0, 0, 0};
    SetTitleScrambleData(code, 4);
    EXPECT_FALSE(LoadTitleFlagFile(flag_path_));
    EXPECT_EQ(TitleNames().seen, std::vector<uint8_t>{0});  // seen bytes exist, nothing seen

    // Plain (mode 0) files are read as they are.
    std::vector<uint8_t> plain{0, 0, 0, 0, 9, 9, 9, 9, 'a', 0};
    write_flag_file(plain);
    EXPECT_TRUE(LoadTitleFlagFile(flag_path_));
    EXPECT_TRUE(FindFlag("a"));
    EXPECT_EQ(read_flag_file()[0], 2);  // written again scrambled
}

TEST_F(TitleNamesTest, LoadNeedsNamesAndACode)
{
    // Nothing has been set since the reset in SetUp, so there are neither names nor a code. The
    // calls below are refused for a zero code, a code of the wrong length and data shorter than
    // one name record.
    EXPECT_FALSE(LoadTitleFlagFile(flag_path_));
    uint8_t zero[4] = {0, 0, 0, 0};
    EXPECT_FALSE(SetTitleScrambleData(zero, 4));  // a code of 0 is refused
    EXPECT_FALSE(SetTitleScrambleData(zero, 3));
    EXPECT_FALSE(SetTitleNameData(zero, 3));
}

TEST(TitleScramble, TenBytePayloadRoundTripsInBothModes)
{
    // The literal holds zeros, so its length is given. Ten bytes make two whole words and a
    // remainder of two.
    const std::string payload("abc\0de\0fg\0", 10);
    for (uint32_t mode : {1u, 2u}) {
        std::vector<uint8_t> bytes(payload.begin(), payload.end());
        ScrambleState state{mode, 0xDEADBEEF};
        ASSERT_TRUE(ScrambleTitleFlags(state, bytes.size(), bytes.data(), 0x9E3779B9));
        EXPECT_EQ(state.mode, 0u);
        EXPECT_NE(std::string(bytes.begin(), bytes.begin() + 8), payload.substr(0, 8));
        EXPECT_EQ(std::string(bytes.begin() + 8, bytes.end()), payload.substr(8));  // remainder plain
        // A pass leaves the state's mode at 0, so the second pass needs a fresh state. The same
        // call with the same mode, seed and code undoes the first.
        ScrambleState back{mode, 0xDEADBEEF};
        ASSERT_TRUE(ScrambleTitleFlags(back, bytes.size(), bytes.data(), 0x9E3779B9));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), payload) << "mode " << mode;
    }
    std::vector<uint8_t> bytes(8, 0);
    ScrambleState bad{3, 0};
    EXPECT_FALSE(ScrambleTitleFlags(bad, 8, bytes.data(), 1));

    std::string log;
    // Decoding is given the code 7 but not the 42, so the file has to carry what else is needed to
    // restore the payload.
    std::vector<uint8_t> file = EncodeTitleFlagFile(payload, 42, 7);
    ASSERT_TRUE(DecodeTitleFlagFile(file.data(), file.size(), 7, log));
    EXPECT_EQ(log, payload);
}

TEST(TitleScramble, RunningValueResetsEvery256Words)
{
    // Mode 2 complements the running value at words 0 and 256: with a zero payload and code 0,
    // word 0 is ~seed and word 256 is the seed again.
    std::vector<uint8_t> bytes(257 * 4, 0);
    ScrambleState state{2, 0x01020304};
    ASSERT_TRUE(ScrambleTitleFlags(state, bytes.size(), bytes.data(), 0));
    // ~0x01020304 is 0xFEFDFCFB, and the low byte comes first in memory, hence 0xFB. Word 256
    // starts at byte 1024 and shows the seed's own low byte, 0x04.
    EXPECT_EQ(bytes[0], 0xFB);
    EXPECT_EQ(bytes[256 * 4], 0x04);
}

TEST(TitlePages, PagesCycleWithinTheModesCount)
{
    ResetTitleNames();
    // Two little-endian counts: mode 0 has 3 pages, and mode 1 has -1, which means that stepping
    // leaves its page alone.
    uint8_t counts[8] = {3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(SetTitlePageData(counts, 8));
    EXPECT_EQ(CurrentTitlePage(), -1);
    StepTitlePage(1);  // no mode: nothing
    TitleNames().mode = 0;
    SetCurrentTitlePage(1);
    // Pages run from 1 to the count, so a step back from 1 lands on 3 and a step forward from 3
    // lands on 1.
    StepTitlePage(-1);
    EXPECT_EQ(CurrentTitlePage(), 3);
    StepTitlePage(1);
    EXPECT_EQ(CurrentTitlePage(), 1);
    StepTitlePage(1);
    EXPECT_EQ(CurrentTitlePage(), 2);
    TitleNames().mode = 1;  // not paged
    SetCurrentTitlePage(5);
    StepTitlePage(1);
    EXPECT_EQ(CurrentTitlePage(), 5);
    // The maximum goes to the current mode, here 1, which becomes paged. Page 5 is beyond the new
    // count of 2, so the next step wraps to 1.
    SetTitlePageMax(2);
    StepTitlePage(1);
    EXPECT_EQ(CurrentTitlePage(), 1);
    ResetTitleNames();
}

TEST(TitleBalloons, RecordsOfThirtyTwoWideCharacters)
{
    ResetTitleNames();
    std::vector<uint8_t> file(kBalloonRecordSize * 2, 0);
    const char16_t text[] = u"Hi";
    // Four bytes copy "H" and "i" without their terminator; the zero fill of the record ends the
    // text.
    std::memcpy(file.data(), text, 4);
    for (size_t k = 0; k < 32; ++k)
        file[kBalloonRecordSize + 2 * k] = 'z';  // unterminated: all 32
    ASSERT_TRUE(SetTitleBalloonData(file.data(), file.size()));
    ASSERT_EQ(TitleNames().balloons.size(), 2u);
    EXPECT_EQ(TitleNames().balloons[0], L"Hi");
    EXPECT_EQ(TitleNames().balloons[1], std::wstring(32, L'z'));
    // 63 bytes are one short of a record of 32 two-byte characters.
    EXPECT_FALSE(SetTitleBalloonData(file.data(), 63));
    ResetTitleNames();
}
