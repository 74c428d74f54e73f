/*
 * Checks how message text becomes backlog records and how keys and the wheel drive the backlog
 * window. RecordLog stores a finished record directly, while the name, face, voice and line
 * setters collect into the current record until CommitBacklogRecord moves it to the list. The
 * input tests write the input layer's key tables and run one UpdateBacklogInput per simulated
 * frame. Backlog, script flags, page waits, message windows and input state are shared by the
 * whole process, so the fixtures reset them around each test.
 */
#include "input_audio/input/device_tables.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/message/message_local.h"
#include "script_scene/message/page_waits.h"
#include "script_scene/message/script_input.h"
#include "script/script_flags.h"
#include "script_scene/system_flags.h"
#include "tests/support/log_capture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::wstring>;

class BacklogRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetScriptFlags();
        ResetBacklog();
    }
    // SetUp is virtual, so for a BacklogInputStep test this call runs the derived SetUp, which
    // resets the state and then records its six lines again.
    void TearDown() override { SetUp(); }
};

TEST_F(BacklogRecords, ColourCodesAndMarkupCharactersAreRemoved)
{
    // The braces group and the exclamation mark both vanish, so "Hello {FF8800}world!" is stored
    // as "Hello world".
    RecordLog(L"Hello {FF8800}world!", L"Hero", L"", L"");
    const Backlog& b = GetBacklog();
    ASSERT_EQ(b.records.size(), 1u);
    EXPECT_EQ(b.records[0]->lines, (Lines{L"Hello world"}));
    EXPECT_EQ(b.records[0]->name, L"Hero");
    // An empty voice argument still adds one empty entry.
    EXPECT_EQ(b.records[0]->voices, (Lines{L""}));
}

TEST_F(BacklogRecords, FittingKeepsAtMostThreeLines)
{
    struct Case {
        const char* name;
        Lines in;
        Lines out;
    };
    // Blank lines go first. If more than three lines remain, the longest keeps a row of its own,
    // and the lines before and after it are joined with " []" into one row each. On a tie the last
    // one wins: of "a", "bb", "c", "dd" the line "dd" stays alone and the rest become "a []bb
    // []c". In the last case the second line has 16 raw characters against 12 in the first, yet
    // the first still counts as the longest.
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
    // Empty text gives one empty line, although empty lines between breaks are dropped, as with
    // "c\n\nd" below.
    EXPECT_EQ(SplitBacklogText(L""), (Lines{L""}));
    EXPECT_EQ(SplitBacklogText(L"a\r\nb\rc\n\nd"), (Lines{L"a", L"b", L"c", L"d"}));
    // Only a group of hexadecimal digits counts as a colour code: {12} is removed, {zz} stays as
    // text.
    EXPECT_EQ(SplitBacklogText(L"{12}x{zz}"), (Lines{L"x{zz}"}));
}

TEST_F(BacklogRecords, BlankRecordsWithoutVoicesAreDropped)
{
    Backlog& b = GetBacklog();
    // Filled by hand, because this record must have neither a voice nor any visible text to be
    // dropped.
    b.current.lines = {L"   "};
    CommitBacklogRecord();
    EXPECT_TRUE(b.records.empty());
    // _RecordLog always adds a voice entry, so its record stays.
    RecordLog(L"   ", L"", L"", L"");
    EXPECT_EQ(b.records.size(), 1u);
    // With the flag set even a record with text is refused, so the count stays at 1.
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
    // Comes between the collecting calls and the commit to show that a direct record neither uses
    // nor clears what has been collected; it also lands first in the list.
    RecordLog(L"other", L"Narrator", L"v", L"f");
    EXPECT_EQ(b.current.name, L"Hero");
    EXPECT_EQ(b.current.face, L"hero_smile");
    EXPECT_EQ(b.current.voices, (Lines{L"Me_001"}));
    EXPECT_EQ(b.current.lines, (Lines{L"first"}));
    ASSERT_EQ(b.records.size(), 1u);
    EXPECT_EQ(b.records[0]->face, L"f");
    // Moves the collected record behind the direct one and leaves the current record empty for the
    // next message.
    CommitBacklogRecord();
    ASSERT_EQ(b.records.size(), 2u);
    EXPECT_EQ(b.records[1]->name, L"Hero");
    EXPECT_TRUE(b.current.lines.empty());
    EXPECT_TRUE(b.current.name.empty());
}

TEST_F(BacklogRecords, FollowingLinesRestoreTheColour)
{
    Backlog& b = GetBacklog();
    // This line leaves its colour open, so the one after it is stored with "[]" in front: "next"
    // becomes "[]next".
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
    OpenBacklogAt(false);
    ASSERT_TRUE(IsBacklogOpen());
    // While the window is open both ways in are shut: the direct record and the voice collected
    // for the current one.
    RecordLog(L"two", L"", L"", L"");
    AddBacklogVoice(L"x");
    EXPECT_EQ(GetBacklog().records.size(), 1u);
    EXPECT_TRUE(GetBacklog().current.voices.empty());
    CloseBacklog();
    EXPECT_FALSE(IsBacklogOpen());
}

// The input step on the input layer's tables: keys are pressed by writing them.
class BacklogInputStep : public BacklogRecords {
protected:
    void SetUp() override
    {
        BacklogRecords::SetUp();
        input::ResetInputState();
        ResetPageWaits();
        GetScriptInputState() = ScriptInputState{};
        ResetScriptWheel();
        // Six records against a window of four rows: opened at the newest, the first visible
        // record is index 6 - 4 = 2 and the cursor stands on row 3. The expected positions in the
        // tests below follow from this.
        for (int i = 1; i <= 6; ++i)
            RecordLog(L"line " + std::to_wstring(i), L"", L"", L"");
        // Nothing held from the test before.
        frame(0);
    }
    void TearDown() override
    {
        input::ResetInputState();
        ResetPageWaits();
        // The window array outlives the test, and one test sets this state to 2.
        MessageWindows()[0].state = 0;
        BacklogRecords::TearDown();
    }
    // One frame with a key newly down (0: none); answers whether the frame was consumed.
    bool frame(int key, double& dt)
    {
        input::InputState& s = input::GetInputState();
        // A key press is a difference between two frames, so the current keys have to become the
        // previous ones before they are cleared. Two calls with the same key therefore mean a held
        // key, and frame(0) between them is a release.
        std::copy(std::begin(s.keys), std::end(s.keys), std::begin(s.prevKeys));
        std::fill(std::begin(s.keys), std::end(s.keys), uint8_t(0));
        if (key)
            s.keys[key] = 0x80;
        bool consumed = false;
        UpdateBacklogInput(BacklogInput{}, dt, consumed);
        return consumed;
    }
    // For tests that do not care what the step does to dt; the changed value is thrown away.
    bool frame(int key)
    {
        double dt = 0.016;
        return frame(key, dt);
    }
};

TEST_F(BacklogInputStep, UpOpensTheBacklogOnlyWhileTheTextWaits)
{
    frame(VK_UP);
    EXPECT_FALSE(IsBacklogOpen());
    GetPageWaits().click_wait = 1;
    MessageWindows()[0].state = 2;
    // Releases the key pressed above, or the next VK_UP would count as held and not as a new
    // press.
    frame(0);
    frame(VK_UP);
    ASSERT_TRUE(IsBacklogOpen());
    EXPECT_EQ(BacklogTop(), 2);
    EXPECT_EQ(BacklogCursor(), 3);
    EXPECT_DOUBLE_EQ(GetScriptInputState().input_hold, 0.2);
}

TEST_F(BacklogInputStep, TheDumpListsTheRowsOfTheOpenWindow)
{
    marovel::test::LogCapture log(L"backlog_dump");
    DumpBacklog(false);
    EXPECT_FALSE(log.contains(L"<back 0>")) << "rows listed while the window is closed";
    OpenBacklogAt(false);
    ASSERT_TRUE(IsBacklogOpen());
    DumpBacklog(false);
    // The window shows the newest four records (lines 3 to 6), each under its row's mark.
    const std::wstring text = log.text();
    for (int row = 0; row < 4; ++row) {
        const size_t mark = text.find(L"<back " + std::to_wstring(row) + L">");
        ASSERT_NE(mark, std::wstring::npos) << row;
        const size_t line = text.find(L"msg   : line ", mark);
        ASSERT_NE(line, std::wstring::npos) << row;
        EXPECT_EQ(text.substr(line + 13, 1), std::to_wstring(row + 3)) << row;
    }
    EXPECT_EQ(text.find(L"<back 4>"), std::wstring::npos);
}

TEST_F(BacklogInputStep, KeysMoveTheCursorAndThePageAndCancelCloses)
{
    OpenBacklogAt(false);
    ASSERT_TRUE(IsBacklogOpen());
    // Moving up inside the page changes only the cursor, from 3 to 2; Home and End below move the
    // page as well.
    frame(VK_UP);
    EXPECT_EQ(BacklogCursor(), 2);
    frame(0);
    frame(VK_HOME);
    EXPECT_EQ(BacklogTop(), 0);
    EXPECT_EQ(BacklogCursor(), 0);
    frame(0);
    frame(VK_END);
    EXPECT_EQ(BacklogTop(), 2);
    EXPECT_EQ(BacklogCursor(), 3);
    frame(0);
    // The closing key is reported as consumed, and closing puts a hold of 0.5 on the wheel.
    EXPECT_TRUE(frame(VK_ESCAPE));
    EXPECT_FALSE(IsBacklogOpen());
    EXPECT_DOUBLE_EQ(GetScriptInputState().wheel_hold, 0.5);
}

TEST_F(BacklogInputStep, AHeldKeyRepeatsAfterTheFirstDelay)
{
    OpenBacklogAt(false);
    // Asks for three records up when only two lie above the page, so the top stops at 0.
    ScrollBacklogUp(3);
    ASSERT_EQ(BacklogTop(), 0);
    input::InputState& s = input::GetInputState();
    s.repeatDelay = 0.5;
    s.repeatInterval = 0.25;
    frame(VK_DOWN);
    EXPECT_EQ(BacklogCursor(), 1);
    // Held (the key stays down): nothing until the delay has run out, then one step an interval.
    const int expected[] = {1, 1, 1, 2, 2, 3};
    for (int cursor : expected) {
        double dt = 0.125;
        frame(VK_DOWN, dt);
        EXPECT_EQ(BacklogCursor(), cursor);
    }
}

TEST_F(BacklogInputStep, TheWheelScrollsByRecordsAndScriptTimersStandStill)
{
    OpenBacklogAt(false);
    ScrollBacklogUp(3);
    ScriptInputState& wheel = GetScriptInputState();
    // More than one wheel notch of 120 downwards, yet the page moves by a single record and the
    // accumulator is set back instead of keeping the rest.
    wheel.wheel_accumulator = -200;
    double dt = 0.5;
    frame(0, dt);
    EXPECT_EQ(BacklogTop(), 1);
    EXPECT_EQ(wheel.wheel_accumulator, input::GetInputState().wheelHalfLess);
    // The frame time is replaced by a tiny value that is still above zero, so script timers
    // practically stop.
    EXPECT_GT(dt, 0.0);
    EXPECT_LT(dt, 1e-300);
}

TEST_F(BacklogInputStep, ListMenusAreHiddenWhileTheWindowIsOpen)
{
    // The lambdas below capture nothing, so they can reach these lists only because they are
    // static.
    static std::vector<int> menus;
    static std::vector<std::pair<int, bool>> shown;
    menus = {1, 2};
    shown.clear();
    BacklogMenuHooks hooks;
    hooks.hide_active = []() -> void* {
        if (menus.empty())
            return nullptr;
        // The handle is kept until the window closes, so the slot it points to must outlive this
        // call. Each slot holds its own id, which the show hook reads back.
        static int slots[8];
        const int id = menus.back();
        menus.pop_back();
        slots[id] = id;
        return &slots[id];
    };
    hooks.show = [](void* menu, bool front) { shown.emplace_back(*static_cast<int*>(menu), front); };
    SetBacklogMenuHooks(hooks);
    OpenBacklogAt(false);
    EXPECT_TRUE(menus.empty());
    EXPECT_TRUE(shown.empty());
    CloseBacklog();
    // Menus are hidden from the back of the list until the hook answers null, 2 and then 1, and
    // shown again in that same order, with only the last one told to come to the front.
    EXPECT_EQ(shown, (std::vector<std::pair<int, bool>>{{2, false}, {1, true}}));
    // The hooks stay set beyond the test, so they are taken out again.
    SetBacklogMenuHooks(BacklogMenuHooks{});
}

} // namespace
