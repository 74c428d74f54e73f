// The staff roll's timeline on a fake music clock.
#include "menus/title/staff_roll.h"
#include "menus/title/staff_roll_process.h"

#include "foundation/settings/registry_settings.h"
#include "foundation/settings/registry_test_key.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>

using namespace tovel::title;

namespace {

// One record of a roll file before packing. The tests use type 0 for the planned start, 1 for the
// duration, 10 to 14 for text lines in fonts 0 to 4, 20 to 26 for pictures, and 100 and 101 for
// space in pixels.
struct Rec {
    int32_t type;
    int32_t value;
    char align = 'C';
    std::string text;
};

// Packs records at a fixed stride: type at byte 0, value at 4, alignment at 8, text from 9. The
// buffer starts zeroed, so a text shorter than 256 bytes is followed by a zero.
std::vector<uint8_t> file_of(const std::vector<Rec>& records)
{
    std::vector<uint8_t> bytes(records.size() * kStaffRecordSize, 0);
    for (size_t i = 0; i < records.size(); ++i) {
        uint8_t* p = bytes.data() + i * kStaffRecordSize;
        std::memcpy(p, &records[i].type, 4);
        std::memcpy(p + 4, &records[i].value, 4);
        p[8] = uint8_t(records[i].align);
        std::memcpy(p + 9, records[i].text.data(), std::min<size_t>(records[i].text.size(), 256));
    }
    return bytes;
}

// Fonts 20 pixels high (font 4 missing), texts 10 pixels a character, pictures 200 x 100.
class FakeHost : public StaffRollHost {
public:
    // A height of -1 is how the fake reports a font that is not there.
    int LineHeight(int font) override { return font == 4 ? -1 : 20; }
    int TextWidth(int, const std::string& text) override { return int(text.size()) * 10; }
    int LoadPicture(const std::string& name, int& width, int& height) override
    {
        if (name == "missing")
            return -1;
        width = 200;
        height = 100;
        // Handles count up from 0, so 0 is a valid picture and -1 alone means failure. A handle
        // stays in live until it is released, which lets a test detect a leak by checking that the
        // set is empty.
        live.insert(next);
        return next++;
    }
    void ReleasePicture(int handle) override { live.erase(handle); }
    std::set<int> live;
    int next = 0;
};

// The expected numbers follow from this area: 1280 for horizontal placement, and 720 for the
// scroll, which covers 1440 pixels from the bottom edge to fully above the top.
StaffRollArea area() { return StaffRollArea{1.0f, 0, 0, 1280, 720}; }

// 10 s from music time 1000: five 20-pixel lines and 900 pixels of space, 1000 pixels in all.
std::vector<Rec> simple_roll()
{
    return {{0, 1000}, {1, 10000}, {10, 0, 'C', "Cast"}, {11, 0, 'L', "Left"}, {12, 0, 'R', "Right"},
            {13, 0, 'X', "Odd"}, {10, 0, 'C', "Last"}, {100, 400}, {101, 500}};
}

}  // namespace

TEST(StaffRollLoad, RefusesBadSizesHeightsAndDurations)
{
    FakeHost host;
    struct Case { const char* what; std::vector<uint8_t> bytes; } cases[] = {
        {"264 bytes", std::vector<uint8_t>(264, 0)},
        {"empty", {}},
        {"height 0", file_of({{0, 0}, {1, 1000}, {101, 0}})},
        {"duration 0", file_of({{0, 0}, {1, 0}, {10, 0, 'C', "x"}, {101, 10}})},
        {"no duration", file_of({{0, 0}, {10, 0, 'C', "x"}, {101, 10}})},
        {"negative duration", file_of({{20, 0, 'C', "pic"}, {1, -5}, {101, 10}})},
    };
    for (const Case& c : cases) {
        StaffRoll roll;
        EXPECT_FALSE(LoadStaffRoll(roll, c.bytes.data(), c.bytes.size(), host, area())) << c.what;
    }
    EXPECT_TRUE(host.live.empty());  // pictures loaded before the error are given back
}

TEST(StaffRollLoad, LinesGetTimesAndPositions)
{
    FakeHost host;
    StaffRoll roll;
    roll.created_music_time = 1000;
    std::vector<uint8_t> bytes = file_of(simple_roll());
    ASSERT_TRUE(LoadStaffRoll(roll, bytes.data(), bytes.size(), host, area()));
    EXPECT_EQ(roll.end_time, 10000.0);
    ASSERT_EQ(roll.pending_lines.size(), 5u);
    const StaffLine& cast = roll.pending_lines[0];
    EXPECT_EQ(cast.begin, 0.0);
    // 1000 pixels in 10000 ms is 10 ms a pixel, and a line travels 1440 pixels, so it leaves at
    // 14400, later than the roll's own end time.
    EXPECT_EQ(cast.end, 10000.0 * 1440 / 1000);
    EXPECT_EQ(cast.x, (1280 - 40) / 2);
    EXPECT_EQ(roll.pending_lines[1].x, 10);
    // One 20-pixel line stands above this one: 20 pixels at 10 ms each give 200.
    EXPECT_EQ(roll.pending_lines[1].begin, 200.0);
    EXPECT_EQ(roll.pending_lines[2].x, 1280 - 50 - 10);
    EXPECT_EQ(roll.pending_lines[3].x, 0);  // alignment 'X'
}

TEST(StaffRollLoad, MissingFontsAndPicturesAreLeftOut)
{
    FakeHost host;
    StaffRoll roll;
    // Type 14 asks for font 4, which the fake lacks. That line and the missing picture are dropped
    // without failing the load, leaving "x" and "pic".
    std::vector<uint8_t> bytes = file_of({{1, 1000}, {14, 0, 'C', "tiny"}, {20, 0, 'C', "missing"},
                                          {21, 0, 'C', "pic"}, {10, 0, 'C', "x"}, {101, 80}});
    ASSERT_TRUE(LoadStaffRoll(roll, bytes.data(), bytes.size(), host, area()));
    EXPECT_EQ(roll.pending_lines.size(), 1u);
    ASSERT_EQ(roll.pending_pictures.size(), 1u);
    EXPECT_EQ(roll.pending_pictures[0].x, 10);
    // The picture is still pending, never shown, and its handle must be given back all the same.
    ReleaseStaffRoll(roll, host);
    EXPECT_TRUE(host.live.empty());
}

TEST(StaffRollLoad, LateStartKeepsTheEnd)
{
    FakeHost host;
    StaffRoll roll;
    roll.created_music_time = 3000;  // the roll should have begun at 1000
    std::vector<uint8_t> bytes = file_of(simple_roll());
    ASSERT_TRUE(LoadStaffRoll(roll, bytes.data(), bytes.size(), host, area()));
    EXPECT_EQ(roll.end_time, 8000.0);  // 2 s shorter, ending at music time 11000 as planned
    EXPECT_EQ(roll.pending_lines[0].begin, 0.0);
}

TEST(StaffRollClock, MusicTimeOffsetCapAndWrap)
{
    StaffRoll roll;
    roll.created_music_time = 5000;
    roll.end_time = 10000;
    EXPECT_EQ(StaffRollNow(roll, 6000), 1000.0);
    roll.offset = 500;
    EXPECT_EQ(StaffRollNow(roll, 6000), 1500.0);
    EXPECT_EQ(StaffRollNow(roll, 60000), 10000.0);
    // Music restarted below the creation time: the unsigned difference jumps to the end.
    EXPECT_EQ(StaffRollNow(roll, 10), 10000.0);
    EXPECT_TRUE(StaffRollFinished(roll, StaffRollNow(roll, 10)));
    roll.end_time = kNever;  // no end record: never finishes by itself
    EXPECT_FALSE(StaffRollFinished(roll, StaffRollNow(roll, 10)));
}

TEST(StaffRollClock, ElementsEnterAtTheBottomAndLeaveAtTheTop)
{
    // Position runs linearly from +720 to -720 between begin and end, so halfway is 0.
    EXPECT_EQ(StaffScrollY(0, 0, 1000, 720), 720.0);
    EXPECT_EQ(StaffScrollY(500, 0, 1000, 720), 0.0);
    EXPECT_EQ(StaffScrollY(1000, 0, 1000, 720), -720.0);
    EXPECT_EQ(StaffScrollY(42, 7, 7, 720), -720.0);  // begin == end: at its end, no division
    EXPECT_TRUE(StaffLineVisible(-100.0, 1.0f));
    EXPECT_FALSE(StaffLineVisible(-101.0, 1.0f));

    FakeHost host;
    StaffRoll roll;
    roll.created_music_time = 1000;
    std::vector<uint8_t> bytes = file_of(simple_roll());
    ASSERT_TRUE(LoadStaffRoll(roll, bytes.data(), bytes.size(), host, area()));
    // "Left" began at 200 and "Right" waits until 400, so two lines are on screen.
    AdvanceStaffRoll(roll, 250, host);
    EXPECT_EQ(roll.lines.size(), 2u);
    // "Cast" ended at 14400, while "Left" lasts until 200 + 14400 = 14600. The time is passed in
    // directly, so the cap at the roll's end does not apply here.
    AdvanceStaffRoll(roll, 14500, host);
    EXPECT_EQ(roll.lines.size(), 4u);  // "Cast" has left
    EXPECT_EQ(roll.lines[0].text, "Left");
}

TEST(StaffRollClock, FixedPictureFades)
{
    FakeHost host;
    StaffRoll roll;
    // The spaces add up to 1000 pixels, again 10 ms a pixel. Type 26 adds no second picture: it
    // ends the logo at 500 pixels, which is 5000 ms, and its value is the 500 ms fade-out before
    // that.
    std::vector<uint8_t> bytes = file_of({{1, 10000}, {23, 1000, 'C', "logo"}, {100, 500},
                                          {26, 500, 'C', "logo"}, {101, 500}});
    ASSERT_TRUE(LoadStaffRoll(roll, bytes.data(), bytes.size(), host, area()));
    ASSERT_EQ(roll.pending_pictures.size(), 1u);
    const StaffPicture& logo = roll.pending_pictures[0];
    EXPECT_EQ(logo.x, (1280 - 200) / 2);
    EXPECT_EQ(logo.end, 5000.0);
    EXPECT_EQ(StaffFixedAlpha(logo, 500), 127.5);
    EXPECT_EQ(StaffFixedAlpha(logo, 1000), 255.0);
    // 250 of the 500 fade-out milliseconds remain, so alpha is 255 / 2.
    EXPECT_EQ(StaffFixedAlpha(logo, 4750), 127.5);
    StaffPicture open = logo;
    // With no end there is no fade-out, so the picture stays opaque however late it gets.
    open.end = kNever;
    EXPECT_EQ(StaffFixedAlpha(open, 1e9), 255.0);
    AdvanceStaffRoll(roll, 5001, host);
    EXPECT_TRUE(roll.pictures.empty());
    EXPECT_TRUE(host.live.empty());
}

TEST(StaffRollRunTest, FadeStartsWhenFinishedOrSkippedAndLastsFourSeconds)
{
    StaffRollRun run;
    run.rolls.resize(1);
    EXPECT_FALSE(run.Update(1.0, false, true));  // skipping not allowed yet
    run.AfterDraw(false, true);
    EXPECT_FALSE(run.finished);
    // -1 means that no fade is running, as distinct from a fade at alpha 0.
    EXPECT_EQ(run.FadeAlpha(), -1.0);
    run.AfterDraw(true, false);
    EXPECT_FALSE(run.Update(2.0, false, false));
    // Two of four seconds give 127.5; the second spent in Update before the finish does not count.
    EXPECT_EQ(run.FadeAlpha(), 127.5);
    EXPECT_TRUE(run.Update(2.0, false, false));

    StaffRollRun skippable;
    skippable.skip_allowed = true;
    skippable.rolls.resize(1);
    EXPECT_FALSE(skippable.Update(0.1, false, true));
    // 0.4 s at ten times the speed is 4 s, enough to complete the whole fade in this one step.
    EXPECT_TRUE(skippable.Update(0.4, true, false));  // Ctrl: ten times as fast
    EXPECT_DOUBLE_EQ(skippable.rolls[0].offset, 0.1 + 4000.0);
}

TEST(StaffRollProcess, OnlyRollsAfterTheFirstMayBeSkipped)
{
    // The test key is set before the delete, so that the setting cleared and written belongs to
    // this test. Clearing it makes the next roll count as the first even after an aborted run.
    SetRegistryProductKeyForTests(L"marovel_4_tests_staff_skip");
    RegDeleteSetting(L"main", L"StaffSkip");
    // A missing file fails, but the process runs (and ends through its fade) all the same.
    EXPECT_FALSE(BeginStaffRoll("no_such_roll", true));
    EXPECT_TRUE(StaffRollProcessExists());
    EXPECT_FALSE(StaffRollSkipAllowed());
    uint32_t skip = 0;
    ASSERT_TRUE(RegReadDword(L"main", L"StaffSkip", &skip));
    // Starting the roll sets the flag, even though its file failed to load, and the next start
    // reads it to allow skipping.
    EXPECT_EQ(skip, 1u);
    EXPECT_FALSE(BeginStaffRoll("no_such_roll", true));
    EXPECT_TRUE(StaffRollSkipAllowed());
    ReleaseStaffRollProcess();
    EXPECT_FALSE(StaffRollProcessExists());
    SetRegistryProductKeyForTests(nullptr);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillaneWorks\\marovel_4_tests_staff_skip");
}
