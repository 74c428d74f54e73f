/*
 * Tests how text turns into backlog records: splitting, markup removal, fitting to three lines,
 * and storing. Text reaches the shared Backlog object by two routes: RecordLog stores a whole
 * record at once, while the Set, Add and Append calls fill the current record until
 * CommitBacklogRecord stores it. The tests read records and current directly, so both have to be
 * empty when a test starts.
 */
#include "script/backlog/backlog.h"
#include "script/script_flags.h"
#include "script/system_flags.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::wstring>;

class BacklogRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetScriptFlags();
        ResetBacklog();
    }
    // Resetting again afterwards keeps a set kDisableRecord or leftover records away from tests
    // that run later in the same program.
    void TearDown() override { SetUp(); }
};

TEST_F(BacklogRecords, ColourCodesAndMarkupCharactersAreRemoved)
{
    RecordLog(L"Hello {FF8800}world!", L"Hero", L"", L"");
    const Backlog& b = GetBacklog();
    ASSERT_EQ(b.records.size(), 1u);
    EXPECT_EQ(b.records[0]->lines, (Lines{L"Hello world"}));
    EXPECT_EQ(b.records[0]->name, L"Hero");
    EXPECT_EQ(b.records[0]->voices, (Lines{L""}));
}

TEST_F(BacklogRecords, FittingKeepsAtMostThreeLines)
{
    struct Case {
        const char* name;
        Lines in;
        Lines out;
    };
    // The longest line stays alone, and the lines before and after it are joined with " []": with
    // the longest third of five, a and b become "a []b", d and e become "d []e". On a tie the
    // later line counts as the longest, so bb joins the first group and dd stands alone.
    const Case cases[] = {
        {"longest in the middle", {L"a", L"b", L"the longest", L"d", L"e"}, {L"a []b", L"the longest", L"d []e"}},
        {"longest first", {L"longest", L"b", L"c", L"d"}, {L"longest", L"b []c []d"}},
        {"last among the longest", {L"a", L"bb", L"c", L"dd"}, {L"a []bb []c", L"dd"}},
        {"blank lines dropped", {L"one", L"  ", L"two", L"\t"}, {L"one", L"two"}},
        {"three stay", {L"a", L"b", L"c"}, {L"a", L"b", L"c"}},
        {"markup at the line start", {L"&-xhi", L"&ab*c@d+e"}, {L"hi", L"bcde"}},
        {"bracket groups kept in front of a join", {L"longest line", L"[FF0000] red [] ", L"b", L"c"},
         {L"longest line", L"[FF0000]red []b []c"}},
    };
    for (const Case& c : cases) {
        Lines lines = c.in;
        FitBacklogLines(lines);
        EXPECT_EQ(lines, c.out) << c.name;
    }
}

TEST_F(BacklogRecords, TextIsSplitAtLineBreaks)
{
    // Empty text still gives one line, a CR LF pair is a single break, and two breaks in a row
    // leave no blank line.
    EXPECT_EQ(SplitBacklogText(L""), (Lines{L""}));
    EXPECT_EQ(SplitBacklogText(L"a\r\nb\rc\n\nd"), (Lines{L"a", L"b", L"c", L"d"}));
    EXPECT_EQ(SplitBacklogText(L"{12}x{zz}"), (Lines{L"x{zz}"}));
}

TEST_F(BacklogRecords, BlankRecordsWithoutVoicesAreDropped)
{
    Backlog& b = GetBacklog();
    b.current.lines = {L"   "};
    CommitBacklogRecord();
    EXPECT_TRUE(b.records.empty());
    // _RecordLog always adds a voice entry, so its record stays.
    RecordLog(L"   ", L"", L"", L"");
    EXPECT_EQ(b.records.size(), 1u);
    // Set after one record is stored, so a count that stays at 1 shows the next call was ignored.
    SystemFlag(kDisableRecord) = 1;
    RecordLog(L"text", L"", L"", L"");
    EXPECT_EQ(b.records.size(), 1u);
}

TEST_F(BacklogRecords, RecordLogLeavesTheCollectedRecordAlone)
{
    Backlog& b = GetBacklog();
    SetBacklogName(L"Hero");
    SetBacklogFace(L"hero_smile");
    AddBacklogVoice(L"Me_001");
    AppendBacklogLine(L"first");
    // Runs while a record is being collected: it stores its own record first, and the later commit
    // adds Hero's as the second.
    RecordLog(L"other", L"Narrator", L"v", L"f");
    EXPECT_EQ(b.current.name, L"Hero");
    EXPECT_EQ(b.current.face, L"hero_smile");
    EXPECT_EQ(b.current.voices, (Lines{L"Me_001"}));
    EXPECT_EQ(b.current.lines, (Lines{L"first"}));
    ASSERT_EQ(b.records.size(), 1u);
    EXPECT_EQ(b.records[0]->face, L"f");
    CommitBacklogRecord();
    ASSERT_EQ(b.records.size(), 2u);
    EXPECT_EQ(b.records[1]->name, L"Hero");
    EXPECT_TRUE(b.current.lines.empty());
    EXPECT_TRUE(b.current.name.empty());
}

TEST_F(BacklogRecords, FollowingLinesRestoreTheColour)
{
    Backlog& b = GetBacklog();
    AppendBacklogLine(L"[FF0000]red");
    AppendBacklogLine(L"next");
    AppendBacklogLine(L"[]");
    AppendBacklogLine(L"");
    // After a line that ends in "[]" the colour is already restored.
    EXPECT_EQ(b.current.lines, (Lines{L"[FF0000]red", L"[]next", L"[]", L""}));
}

TEST_F(BacklogRecords, NothingIsRecordedWhileTheWindowIsOpen)
{
    RecordLog(L"one", L"", L"", L"");
    // While open, both routes are closed: RecordLog adds no record and AddBacklogVoice leaves
    // current untouched.
    OpenBacklog();
    ASSERT_TRUE(IsBacklogOpen());
    RecordLog(L"two", L"", L"", L"");
    AddBacklogVoice(L"x");
    EXPECT_EQ(GetBacklog().records.size(), 1u);
    EXPECT_TRUE(GetBacklog().current.voices.empty());
    CloseBacklog();
    EXPECT_FALSE(IsBacklogOpen());
}

} // namespace
