// The title cursor: neighbour table and key moves.
#include "menus/title/title_cursor.h"

#include <gtest/gtest.h>

using namespace tovel::title;

namespace {

CCursor::Item item(int32_t left, int32_t top, int32_t value = 1)
{
    return {{left, top, left + 100, top + 40}, value};
}

// A 3 x 2 grid: entries 0 1 2 on top, 3 4 5 below.
CCursor grid()
{
    CCursor cursor;
    std::vector<CCursor::Item> items;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            items.push_back(item(100 + column * 150, 100 + row * 100));
    cursor.Rebuild(items);
    return cursor;
}

}  // namespace

TEST(TitleCursor, EntriesComeFromItemsWithValuesAndPageItemsBindKeys)
{
    CCursor cursor;
    cursor.Rebuild({item(0, 0, -1), item(0, 100, 1001), item(200, 100, 1002), item(400, 100, 7)});
    ASSERT_EQ(cursor.entries().size(), 3u);
    EXPECT_EQ(cursor.entries()[0].key, 33);
    EXPECT_EQ(cursor.entries()[1].key, 34);
    EXPECT_EQ(cursor.entries()[2].key, 0);
    EXPECT_EQ(cursor.entries()[0].centre_x, 50);
    EXPECT_EQ(cursor.entries()[0].centre_y, 120);
}

TEST(TitleCursor, NeighboursInAGrid)
{
    CCursor cursor = grid();
    struct Case { int entry, direction, neighbour; } cases[] = {
        {0, CCursor::kRight, 1}, {1, CCursor::kRight, 2}, {2, CCursor::kRight, 2},
        {0, CCursor::kLeft, 0}, {2, CCursor::kLeft, 1}, {0, CCursor::kDown, 3},
        {4, CCursor::kUp, 1}, {4, CCursor::kDown, 4}, {5, CCursor::kDown, 5}, {3, CCursor::kRight, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cursor.entries()[size_t(c.entry)].neighbour[c.direction], c.neighbour)
            << "entry " << c.entry << " direction " << c.direction;
}

TEST(TitleCursor, OffRowNeighbourByNearestCentre)
{
    CCursor cursor;
    // Entry 1 is up and to the right, not in entry 0's row; entry 2 further right and lower.
    cursor.Rebuild({item(0, 200), item(150, 0), item(400, 400)});
    EXPECT_EQ(cursor.entries()[0].neighbour[CCursor::kRight], 1);
    EXPECT_EQ(cursor.entries()[0].neighbour[CCursor::kUp], 1);
    EXPECT_EQ(cursor.entries()[1].neighbour[CCursor::kDown], 0);
}

TEST(TitleCursor, SingleEntryStaysInEveryDirection)
{
    CCursor cursor;
    cursor.Rebuild({item(10, 10)});
    for (int direction = 0; direction < 4; ++direction)
        EXPECT_EQ(cursor.entries()[0].neighbour[direction], 0);
}

TEST(TitleCursor, MovesFromThePointer)
{
    CCursor cursor = grid();
    // On entry 4, down goes nowhere: the pointer goes back onto entry 4.
    CCursor::Action stay = cursor.Move(40, 300, 220);
    EXPECT_EQ(stay.kind, CCursor::Action::kMoveTo);
    EXPECT_EQ(stay.entry, 4);
    EXPECT_EQ(stay.x, 300);
    EXPECT_EQ(stay.y, 239);
    // Outside every item, Left picks the nearest item to the left ...
    EXPECT_EQ(cursor.Move(37, 700, 215).entry, 5);
    // ... or the nearest item at all when none lies to the left.
    EXPECT_EQ(cursor.Move(37, 10, 215).entry, 3);
    EXPECT_EQ(cursor.Move(38, 330, 10).entry, 1);
    // Confirm and cancel click where the pointer is; Apps counts as cancel; other keys do nothing.
    EXPECT_EQ(cursor.Move(13, 5, 6).kind, CCursor::Action::kClick);
    EXPECT_EQ(cursor.Move(27, 5, 6).kind, CCursor::Action::kRightClick);
    EXPECT_EQ(cursor.Move(93, 5, 6).kind, CCursor::Action::kRightClick);
    EXPECT_EQ(cursor.Move(65, 5, 6).kind, CCursor::Action::kNone);
}

TEST(TitleCursor, PageKeysJumpToTheirItemAndClick)
{
    CCursor cursor;
    cursor.Rebuild({item(0, 0), item(500, 600, 1002)});
    CCursor::Action next = cursor.Move(34, 0, 0);
    EXPECT_EQ(next.kind, CCursor::Action::kMoveAndClick);
    EXPECT_EQ(next.entry, 1);
    EXPECT_EQ(next.x, 550);
    EXPECT_EQ(next.y, 639);
    EXPECT_EQ(cursor.Move(33, 0, 0).kind, CCursor::Action::kNone);  // no Page Up item
}

TEST(TitleCursor, NoEntriesNoMove)
{
    CCursor cursor;
    cursor.Rebuild({});
    EXPECT_EQ(cursor.Move(37, 0, 0).kind, CCursor::Action::kNone);
}
