/*
 * Checks the histories of read pages and of choices seen, in memory and as files 900 and 901 in
 * the save folder. Marking a page or choice changes the entries in memory; pages are written by a
 * separate save, choices at once. ForgetHistories empties the memory, so the next mark reads the
 * file again, which is how the tests play a later run. The build and parse functions are also
 * tested alone, against exact bytes and damaged input.
 */
#include "foundation/files/folders.h"
#include "foundation/files/safe_save.h"
#include "script_scene/history/read_history.h"
#include "script/script_flags.h"
#include "script_scene/system_flags.h"
#include "tests/support/test_paths.h"

#include <windows.h>

#include <gtest/gtest.h>


namespace {

// Gives an empty vector when the file cannot be opened, so a missing file and an empty one look
// the same to the caller.
std::vector<uint8_t> file_bytes(const std::wstring& path)
{
    std::vector<uint8_t> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    uint8_t buffer[4096];
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with zero bytes, so the count has to be tested as
    // well as the result.
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    CloseHandle(file);
    return bytes;
}

class Histories : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder of its own, so the player's real histories are never touched.
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_history_test");
        // The path depends on the folders registered just above, so the order matters.
        // CreateDirectoryW then makes only the last folder of it, and its failure when the folder
        // exists is ignored.
        const std::wstring save = CreateWriteFileName(WriteFolderTable, kWriteSave, 900);
        CreateDirectoryW(save.substr(0, save.find_last_of(L'\\')).c_str(), nullptr);
        ForgetHistories();
        ResetScriptFlags();
        DeleteFileW(CreateWriteFileName(WriteFolderTable, kWriteSave, 900));
        DeleteFileW(CreateWriteFileName(WriteFolderTable, kWriteSave, 901));
    }
    // The same steps delete both files again, so no history is left on disk.
    void TearDown() override { SetUp(); }
};

TEST_F(Histories, PagesAreMarkedBitByBit)
{
    EXPECT_TRUE(MarkPageRead(L"C:\\game\\script\\Scene01.scb", 0));
    ASSERT_EQ(ReadHistoryEntries().size(), 1u);
    EXPECT_EQ(ReadHistoryEntries()[0].name, L"Scene01");
    // Page n is bit n % 8 of byte n / 8: page 0 sets 0x01 in byte 0, and page 9 below sets 0x02 in
    // byte 1, which makes the list grow to two bytes.
    EXPECT_EQ(ReadHistoryEntries()[0].bits, (std::vector<uint8_t>{0x01}));
    EXPECT_TRUE(MarkPageRead(L"scene01", 9));
    EXPECT_EQ(ReadHistoryEntries()[0].bits, (std::vector<uint8_t>{0x01, 0x02}));
    // Tells how the last marked page was found: unread on its first mark, read once the same page
    // is marked again.
    EXPECT_TRUE(IsCurrentPageUnread());
    // The same page again, through another folder, extension and case.
    EXPECT_FALSE(MarkPageRead(L"D:/other/SCENE01.txt", 9));
    EXPECT_FALSE(IsCurrentPageUnread());
    EXPECT_EQ(ReadHistoryEntries().size(), 1u);
    // A negative page is refused.
    EXPECT_FALSE(MarkPageRead(L"scene01", -1));
}

TEST_F(Histories, AnUnreadPageStopsTheSkipMode)
{
    // Page 1 has to be read before skipping starts; marking it again then keeps the mode on, while
    // the new page 2 ends it.
    MarkPageRead(L"s", 1);
    SystemFlag(kMsgSkipMode) = 1;
    MarkPageRead(L"s", 1);
    EXPECT_TRUE(GetSystemFlag(kMsgSkipMode));
    MarkPageRead(L"s", 2);
    EXPECT_FALSE(GetSystemFlag(kMsgSkipMode));
}

TEST_F(Histories, ReadHistoryIsWrittenWhenAPageWasNewAndReadBack)
{
    MarkPageRead(L"a", 3);
    MarkPageRead(L"b", 17);
    SaveReadHistoryIfChanged();
    const std::wstring path = CreateWriteFileName(WriteFolderTable, kWriteSave, 900);
    const std::vector<uint8_t> written = file_bytes(path);
    // A 4-byte little-endian entry count, then for each entry the UTF-16 name with its terminator,
    // a 4-byte length and the page bits. Page 3 is 0x08 in one byte; page 17 is bit 1 of byte 2,
    // so it takes three bytes, 0, 0, 0x02.
    const std::vector<uint8_t> expected = {2, 0, 0, 0, 'a', 0, 0, 0, 1, 0, 0, 0, 0x08,
                                           'b', 0, 0, 0, 3, 0, 0, 0, 0, 0, 0x02};
    EXPECT_EQ(written, expected);
    // A later run reads it back and writes the same bytes.
    ForgetHistories();
    // False means already read, which after ForgetHistories can only come from the file.
    EXPECT_FALSE(MarkPageRead(L"b", 17));
    EXPECT_TRUE(SaveReadHistory(path));
    EXPECT_EQ(file_bytes(path), expected);
}

TEST_F(Histories, ChoicesAreRecordedOnceAndWrittenAtOnce)
{
    EXPECT_TRUE(MarkChoiceSeen(L"x\\Scene.scb", 3, 5, 0));
    ASSERT_EQ(ChoiceHistoryEntries().size(), 1u);
    // The lists are indexed by the second argument, so index 3 makes four lists, with 0 to 2
    // empty.
    ASSERT_EQ(ChoiceHistoryEntries()[0].selects.size(), 4u);
    EXPECT_EQ(ChoiceHistoryEntries()[0].selects[3], (std::vector<int32_t>{5}));
    const std::wstring path = CreateWriteFileName(WriteFolderTable, kWriteSave, 901);
    // No save call comes before this: marking the choice has already written the file.
    const std::vector<uint8_t> first = file_bytes(path);
    EXPECT_EQ(first, BuildChoiceHistoryImage(ChoiceHistoryEntries()));
    // A repeated choice also answers true but adds no second code.
    EXPECT_TRUE(MarkChoiceSeen(L"scene", 3, 5, 1));
    EXPECT_EQ(ChoiceHistoryEntries()[0].selects[3].size(), 1u);
    EXPECT_FALSE(MarkChoiceSeen(L"scene", -1, 5, 1));
    ForgetHistories();
    // Index 0 was not used before, so the four lists seen below must have been loaded from the
    // file. Codes are signed, and -7 is kept as it is.
    EXPECT_TRUE(MarkChoiceSeen(L"scene", 0, -7, 0));
    ASSERT_EQ(ChoiceHistoryEntries()[0].selects.size(), 4u);
    EXPECT_EQ(ChoiceHistoryEntries()[0].selects[3], (std::vector<int32_t>{5}));
    EXPECT_EQ(ChoiceHistoryEntries()[0].selects[0], (std::vector<int32_t>{-7}));
}

TEST_F(Histories, ImagesRoundTripByteForByte)
{
    // Covers a name outside ASCII and an entry without bits; the choices below add an empty list
    // and an entry without lists.
    const std::vector<ReadEntry> reads = {{L"one", {1, 2, 3}}, {L"\u65E5\u672C", {}}};
    const std::vector<uint8_t> image = BuildReadHistoryImage(reads);
    std::vector<ReadEntry> back;
    ASSERT_TRUE(ParseReadHistoryImage(image.data(), image.size(), back));
    EXPECT_EQ(BuildReadHistoryImage(back), image);

    const std::vector<ChoiceEntry> choices = {{L"s", {{}, {1, -2}}}, {L"t", {}}};
    const std::vector<uint8_t> choice_image = BuildChoiceHistoryImage(choices);
    std::vector<ChoiceEntry> choices_back;
    ASSERT_TRUE(ParseChoiceHistoryImage(choice_image.data(), choice_image.size(), choices_back));
    EXPECT_EQ(BuildChoiceHistoryImage(choices_back), choice_image);
}

TEST_F(Histories, DamagedFilesAreNotReadPastTheirData)
{
    const std::vector<uint8_t> good = BuildReadHistoryImage({{L"one", {1}}, {L"two", {2, 2}}});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t kept;
    };
    // The last number is how many whole entries survive: parsing fails, but what was read before
    // the damage stays in the output.
    std::vector<Case> cases = {
        {"count too large", {0xFF, 0xFF, 0xFF, 0x7F}, 0},
        {"name without terminator", {1, 0, 0, 0, 'a', 0, 'b'}, 0},
        {"byte count past the end", {1, 0, 0, 0, 'a', 0, 0, 0, 0xFF, 0xFF, 0, 0, 1}, 0},
        {"second entry cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), 1},
        {"only part of the count", {1, 0}, 0},
    };
    for (const Case& c : cases) {
        std::vector<ReadEntry> out;
        EXPECT_FALSE(ParseReadHistoryImage(c.bytes.data(), c.bytes.size(), out)) << c.name;
        EXPECT_EQ(out.size(), c.kept) << c.name;
    }
    const std::vector<uint8_t> huge_lists = {1, 0, 0, 0, 's', 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<ChoiceEntry> choices;
    EXPECT_FALSE(ParseChoiceHistoryImage(huge_lists.data(), huge_lists.size(), choices));
    // One list that claims 0x0FFFFFFF codes with no data behind it; the claim has to be checked
    // against the bytes left.
    const std::vector<uint8_t> huge_codes = {1, 0, 0, 0, 's', 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F};
    EXPECT_FALSE(ParseChoiceHistoryImage(huge_codes.data(), huge_codes.size(), choices));

    // A damaged file on disk keeps what was read before the damage; marking goes on.
    const std::wstring path = CreateWriteFileName(WriteFolderTable, kWriteSave, 900);
    const std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    ASSERT_TRUE(SaveFileBuffer(path.c_str(), cut.data(), uint32_t(cut.size()), false));
    // Entry "one" survives the cut, so its page 0 is already read. Entry "two" had page 1 set
    // (byte 0x02) but is lost with the cut, so page 1 counts as new again.
    EXPECT_FALSE(MarkPageRead(L"one", 0));
    EXPECT_TRUE(MarkPageRead(L"two", 1));
}

} // namespace
