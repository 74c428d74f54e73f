// Title items: definition records, cell walks, source wrapping, curves and animations.
#include "menus/title/title_items.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace tovel::title;

namespace {

// Writes the value low byte first, as the records store it. The cast to unsigned keeps the shifts
// well defined for negatives: -1 becomes four 0xFF bytes. The buffer must already reach to at + 4.
void put32(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = uint8_t(uint32_t(v) >> (8 * k));
}
// Copies the float's bits unchanged, so the parser has to read back exactly the same value.
void putf(std::vector<uint8_t>& b, size_t at, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put32(b, at, int32_t(bits));
}

// Cells of 100 x 50 stand 110 x 60 apart from the origin (10, 20), so a mix-up of cell size and
// step shows in the results. Values count from 5 and second values from 100, which keeps the two
// apart.
DefinitionRecord grid(int columns, int rows, int max_cells, int arrangement)
{
    DefinitionRecord r;
    r.columns = columns;
    r.rows = rows;
    r.max_cells = max_cells;
    r.arrangement = arrangement;
    r.cell_width = 100;
    r.cell_height = 50;
    r.step_x = 110;
    r.step_y = 60;
    r.x0 = 10;
    r.y0 = 20;
    r.first_index = 5;
    r.first_second = 100;
    return r;
}

// Name states for the gallery tests: index 0 seen, 1 not seen, 2 seen, 3 placeholder.
int fake_state(const void*, int32_t index)
{
    // State 2 is seen, 1 is not seen and -1 is a placeholder; an index outside the table gets -1
    // as well.
    static const int states[] = {2, 1, 2, -1};
    return index >= 0 && index < 4 ? states[index] : -1;
}

}  // namespace

// Fields are written at fixed byte offsets. Both 32-byte texts that lack a terminator are directly
// followed by another text, at 36 and at 204, so a read past the field would pick up "*" or "go".
// The 17 bytes after the second record yield no record.
TEST(TitleDefinition, ParsesFieldsAndKeepsUnterminatedTextsWithinTheirSize)
{
    std::vector<uint8_t> file(kDefinitionRecordSize * 2 + 17, 0);  // a partial third record
    put32(file, 0, 77);
    std::memset(file.data() + 4, 'n', 32);  // no terminator: the whole field
    std::memcpy(file.data() + 36, "*", 1);
    put32(file, 100, 9);
    // 3 sets the two lowest flag bits, which must be the shadow and the glow.
    put32(file, 104, 3);
    put32(file, 148, 700);
    std::memset(file.data() + 172, 's', 32);
    std::memcpy(file.data() + 204, "go", 2);
    put32(file, 236, -1);
    put32(file, 244, 2);
    put32(file, 248, -3);
    std::vector<DefinitionRecord> records = ParseDefinitionRecords(file.data(), file.size());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].item_id, 77);
    EXPECT_EQ(records[0].pictures[0], std::string(32, 'n'));
    EXPECT_EQ(records[0].pictures[1], "*");
    EXPECT_EQ(records[0].layer, 9);
    EXPECT_EQ(records[0].flags, kFlagShadow | kFlagGlow);
    EXPECT_EQ(records[0].source_x[0], 700);
    EXPECT_EQ(records[0].script, std::string(32, 's'));
    EXPECT_EQ(records[0].label, "go");
    EXPECT_EQ(records[0].first_index, -1);
    EXPECT_EQ(records[0].mode, 2);
    EXPECT_EQ(records[0].page_filter, -3);
}

// Filter 0 admits every page, a positive filter just its own page, and a negative one all but that
// page. On page -1 a positive filter therefore fails and a negative one passes.
TEST(TitleDefinition, PageFilters)
{
    struct Case { int32_t filter, page; bool admitted; } cases[] = {
        {0, -1, true}, {0, 3, true}, {2, 2, true}, {2, 1, false}, {2, -1, false},
        {-2, 2, false}, {-2, 1, true}, {-2, -1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageAdmits(c.filter, c.page), c.admitted) << c.filter << " on page " << c.page;
}

TEST(TitleCells, ArrangementsWalkTheirOrderAndStopAtTheMaximum)
{
    // Arrangement 1 goes along the rows, 2 down the columns, 3 along the diagonal and 0 stays on
    // the first cell. The diagonal reaches (3, 3), outside the 3 x 2 grid: there the maximum of
    // four ends the walk, not the grid.
    struct Case { int arrangement; std::vector<std::pair<int, int>> cells; } cases[] = {
        {1, {{0, 0}, {1, 0}, {2, 0}, {0, 1}}},
        {2, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<Cell> cells = WalkCells(grid(3, 2, 4, c.arrangement), -1, nullptr, nullptr);
        ASSERT_EQ(cells.size(), 4u) << c.arrangement;
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(cells[k].column, c.cells[k].first) << c.arrangement << " cell " << k;
            EXPECT_EQ(cells[k].row, c.cells[k].second) << c.arrangement << " cell " << k;
            EXPECT_EQ(cells[k].value, 5 + int(k));
            EXPECT_EQ(cells[k].second_value, 100 + int(k));
            EXPECT_EQ(cells[k].balloon_index, -1);  // mode -1: no balloon
        }
    }
    // Screen places use the step: cell 3 is in row 1, so its top is 20 + 60 = 80, and cell 2 is in
    // column 2, so its left is 10 + 2 * 110 = 230. Source places use the cell size, without gaps:
    // 1 * 50 = 50 and 2 * 100 = 200.
    std::vector<Cell> cells = WalkCells(grid(3, 2, 4, 1), -1, nullptr, nullptr);
    EXPECT_EQ(cells[3].rect.left, 10);
    EXPECT_EQ(cells[3].rect.top, 80);
    EXPECT_EQ(cells[2].rect.left, 230);
    EXPECT_EQ(cells[2].rect.right, 330);
    EXPECT_EQ(cells[3].source[0].top, 50);
    EXPECT_EQ(cells[2].source[1].left, 200);
}

// -1 means no value and must not be counted up, or the second cell would get 0, a real value. On
// page 0 the values still count, 5 then 6, but there is no name index.
TEST(TitleCells, NoValueStaysNoValueAndPageZeroHasNoNames)
{
    DefinitionRecord r = grid(2, 1, 2, 1);
    r.first_index = -1;
    r.first_second = -1;
    for (const Cell& cell : WalkCells(r, 1, nullptr, nullptr)) {
        EXPECT_EQ(cell.value, -1);
        EXPECT_EQ(cell.second_value, -1);
        EXPECT_EQ(cell.name_index, -1);
    }
    std::vector<Cell> on_page_zero = WalkCells(grid(2, 1, 2, 1), 0, nullptr, nullptr);
    EXPECT_EQ(on_page_zero[1].name_index, -1);
    EXPECT_EQ(on_page_zero[1].value, 6);
}

// Two records share one grid: mode 2 keeps the cells in state 2 and mode 1 those in state 1.
// Skipped cells still use up their column and index, so the second seen cell is column 2 with
// value 2, and the two sets fit together without overlap.
TEST(TitleCells, GalleryPairShowsSeenCellsFromOneRecordAndUnseenFromTheOther)
{
    DefinitionRecord seen = grid(4, 1, 4, 1);
    // Counting from 0 makes cell k ask for state k.
    seen.first_index = 0;
    seen.mode = 2;
    DefinitionRecord unseen = seen;
    unseen.mode = 1;
    std::vector<Cell> a = WalkCells(seen, 1, fake_state, nullptr);
    std::vector<Cell> b = WalkCells(unseen, 1, fake_state, nullptr);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].column, 0);
    EXPECT_EQ(a[1].column, 2);
    EXPECT_EQ(a[1].value, 2);
    EXPECT_EQ(a[1].balloon_index, 2);
    ASSERT_EQ(b.size(), 1u);  // the placeholder is in neither
    EXPECT_EQ(b[0].column, 1);
    EXPECT_EQ(b[0].value, -1);  // unseen cells cannot be clicked
    // The balloon index survives although the value is -1, so an unseen cell can still have its
    // balloon.
    EXPECT_EQ(b[0].balloon_index, 1);
}

// Sizes come from a file and may be anything. The walk has to stop at the fixed limit, and from
// column 2 on the step times the column no longer fits 32 bits. A negative column count gives no
// cells.
TEST(TitleCells, DamagedGridsStayBounded)
{
    DefinitionRecord r = grid(0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 1);
    r.step_x = 0x7FFFFFFF;
    EXPECT_EQ(WalkCells(r, -1, nullptr, nullptr).size(), size_t(kMaxCellsPerRecord));
    EXPECT_TRUE(WalkCells(grid(-1, 2, 4, 1), -1, nullptr, nullptr).empty());
}

// Only the origin wraps and the size is kept: 700 - 512 = 188, and 188 + 64 = 252. The top of 30
// is already inside 256. For a picture of size 0 there is nothing to wrap by, so the origin
// becomes 0.
TEST(TitleCells, SourceOriginWrapsIntoThePicture)
{
    IntRect source{700, 30, 764, 94};
    IntRect wrapped = WrapSource(source, 512, 256);
    EXPECT_EQ(wrapped.left, 188);
    EXPECT_EQ(wrapped.right, 252);
    EXPECT_EQ(wrapped.top, 30);
    IntRect empty = WrapSource(source, 0, 0);
    EXPECT_EQ(empty.left, 0);
    EXPECT_EQ(empty.top, 0);
    EXPECT_EQ(empty.right, 64);
}

TEST(TitleCurves, ValuesAtKnownPoints)
{
    // Curves 0, 8 and 19 are constant, so an animation using them holds its full value for its
    // whole duration.
    for (double x : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        EXPECT_EQ(EaseCurve(0, x), 1.0f);
        EXPECT_EQ(EaseCurve(8, x), 1.0f);
        EXPECT_EQ(EaseCurve(19, x), 1.0f);
    }
    // The points are chosen so that powers and roots give plain fractions: curve 4 takes the
    // square root of 0.25, curve 10 the cube of 0.5. From curve 12 on the value rises to the
    // middle and falls back, so curve 15 at 0.125 is the root of 0.25. Numbers outside the known
    // curves, 23 and -1, give 0.
    struct Case { int curve; double x; float expected; } cases[] = {
        {1, 0.25, 0.25f}, {2, 1.0, 1.0f}, {3, 0.5, 0.5f}, {3, 0.0, 0.0f}, {4, 0.25, 0.5f},
        {5, 0.0625, 0.5f}, {6, 1.0 / 256, 0.5f}, {7, 1.0 / 65536, 0.5f}, {9, 0.5, 0.25f},
        {10, 0.5, 0.125f}, {11, 0.5, 0.0625f}, {12, 0.25, 0.5f}, {12, 0.75, 0.5f}, {12, 1.0, 0.0f},
        {13, 0.5, 1.0f}, {14, 0.5, 1.0f}, {14, 0.0, 0.0f}, {15, 0.125, 0.5f}, {16, 1.0 / 32, 0.5f},
        {20, 0.25, 0.25f}, {21, 0.25, 0.125f}, {22, 0.25, 0.0625f}, {23, 0.5, 0.0f}, {-1, 0.5, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EaseCurve(c.curve, c.x), c.expected, 1e-6f) << "curve " << c.curve << " at " << c.x;
    // Forth-and-back curves are symmetric about the middle.
    for (int curve = 12; curve <= 22; ++curve)
        EXPECT_NEAR(EaseCurve(curve, 0.2), EaseCurve(curve, 0.8), 1e-6f) << curve;
}

TEST(TitleCurves, SinglePrecisionPi)
{
    // sin of the single-precision pi is not 0: the curves use that constant, not M_PI.
    EXPECT_EQ(EaseCurve(13, 1.0), float(std::sin(double(3.1415927f))));
    // The result is about -8.7e-8, which the 1e-6 tolerance of the table test would let pass as 0,
    // hence the exact comparisons.
    EXPECT_NE(EaseCurve(13, 1.0), 0.0f);
}

namespace {

// Builds a record for the normal looks. What the last four numbers mean depends on the type: an
// offset for a move, factors for a scale, colour parts for a colour.
AnimationRecord record(int type, float duration, int curve, float a, float b = 0, float c = 0, float d = 0)
{
    AnimationRecord r;
    r.looks = 1;
    r.type = type;
    r.duration = duration;
    r.curve = curve;
    r.a = a;
    r.b = b;
    r.c = c;
    r.d = d;
    return r;
}

}  // namespace

// The last field starts at byte 44 and ends at 48, so 47 bytes hold no whole record and must give
// none.
TEST(TitleAnimation, ParsesRecords)
{
    std::vector<uint8_t> file(kAnimationRecordSize, 0);
    put32(file, 0, 4);
    put32(file, 4, 2);
    putf(file, 12, 0.5f);
    put32(file, 20, kAnimColour);
    put32(file, 24, 12);
    putf(file, 44, 0.25f);
    std::vector<AnimationRecord> records = ParseAnimationRecords(file.data(), file.size() + 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].item_id, 4);
    EXPECT_EQ(records[0].looks, 2);
    EXPECT_EQ(records[0].duration, 0.5f);
    EXPECT_EQ(records[0].type, kAnimColour);
    EXPECT_EQ(records[0].d, 0.25f);
    EXPECT_TRUE(ParseAnimationRecords(file.data(), 47).empty());
}

// Curve 1 is linear: after 0.25 of 0.5 s the offset is 100 * 0.5 = 50. Reaching the end sets the
// duration to 0, which marks the record as stopped, and the offset drops to 0 instead of staying
// at 100.
TEST(TitleAnimation, MoveRunsOnceThenTheItemIsBack)
{
    std::vector<AnimationRecord> records{record(kAnimMove, 0.5f, 1, 100.0f)};
    AdvanceAnimations(records, 0.25f);
    EXPECT_FLOAT_EQ(EvaluateAnimations(records, false).offset_x, 50.0f);
    AdvanceAnimations(records, 0.25f);
    EXPECT_EQ(records[0].duration, 0.0f);  // stopped for good
    EXPECT_EQ(EvaluateAnimations(records, false).offset_x, 0.0f);
}

TEST(TitleAnimation, ElapsedTimeIsCappedAtOneSecond)
{
    std::vector<AnimationRecord> records{record(kAnimMove, 2.0f, 1, 100.0f)};
    AdvanceAnimations(records, 1.0f);
    EXPECT_FLOAT_EQ(EvaluateAnimations(records, false).offset_x, 50.0f);
    AdvanceAnimations(records, 0.75f);
    EXPECT_FLOAT_EQ(EvaluateAnimations(records, false).offset_x, 50.0f);
    AdvanceAnimations(records, 0.25f);
    EXPECT_EQ(EvaluateAnimations(records, false).offset_x, 0.0f);
}

// The colour goes from white towards the record's colour by the curve's value. Curve 12 gives 0.5,
// 1 and 0.5 at the three quarters, so alpha goes 0.5, 0, 0.5. The loop stops before 1 s, where the
// record would end.
TEST(TitleAnimation, ColourFadesOutAndBackIn)
{
    std::vector<AnimationRecord> records{record(kAnimColour, 1.0f, 12, 1, 1, 1, 0)};
    float alphas[3];
    for (float& alpha : alphas) {
        AdvanceAnimations(records, 0.25f);
        alpha = EvaluateAnimations(records, false).colour[3];
    }
    EXPECT_FLOAT_EQ(alphas[0], 0.5f);
    EXPECT_FLOAT_EQ(alphas[1], 0.0f);
    EXPECT_FLOAT_EQ(alphas[2], 0.5f);
}

TEST(TitleAnimation, LooksSequencesRotationAndReverse)
{
    // The pressed look ignores records of the normal looks.
    std::vector<AnimationRecord> records{record(kAnimScale, 1.0f, 0, 2.0f, 3.0f)};
    // With no record for the look, the scale is the neutral 1, not 0.
    EXPECT_EQ(EvaluateAnimations(records, true).scale_x, 1.0f);
    EXPECT_EQ(EvaluateAnimations(records, false).scale_y, 3.0f);

    // In a run of same-type records only the first running one counts.
    AnimationRecord first = record(kAnimMove, 1.0f, 0, 10.0f);
    AnimationRecord second = record(kAnimMove, 1.0f, 0, 20.0f);
    // The offsets are not added up, which would give 30.
    EXPECT_EQ(EvaluateAnimations({first, second}, false).offset_x, 10.0f);
    // Duration 0 is the mark of a stopped record, so the run passes on to the second one.
    first.duration = 0;
    EXPECT_EQ(EvaluateAnimations({first, second}, false).offset_x, 20.0f);

    // Rotation turns a f + 1 whole turns into radians.
    AnimationRecord turn = record(kAnimRotate, 1.0f, 0, 0.5f);
    EXPECT_FLOAT_EQ(EvaluateAnimations({turn}, false).rotation, 1.5f * 6.2831855f);

    // Reversed moves start at the far end.
    AnimationRecord back = record(kAnimMove, 1.0f, 1, 100.0f);
    // Nothing has advanced yet, so a forward linear move would stand at 0; reversed, it reads the
    // curve from its end and gives the full 100.
    back.reverse = 1;
    EXPECT_FLOAT_EQ(EvaluateAnimations({back}, false).offset_x, 100.0f);
}
