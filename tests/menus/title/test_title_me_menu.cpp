// The "me" menu's paths that do not need a window.
#include "menus/title/title_me_menu.h"
#include "menus/title/title_names.h"
#include "menus/title/title_state.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tovel::title;

namespace {

class MeMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTitleNames();
        ResetMeMenu();
        InitTitleState();
        TitleNameState& s = TitleNames();
        s.names = {"single", "1+2+3+4+5+6+7+8+9", "a+b+c"};
        s.seen = {1, 0xFF};  // no seen byte for entry 2
    }
    void TearDown() override
    {
        ResetMeMenu();
        DestroyTitleState();
        ResetTitleNames();
    }
};

}  // namespace

TEST_F(MeMenuTest, OneNameChoosesAtOnce)
{
    EXPECT_TRUE(OpenMeMenu(0, {}));
    EXPECT_EQ(MeMenuChoice(), 0);
    EXPECT_FALSE(MeMenuOpen());
    EXPECT_EQ(MeMenuName(0), "single");
    EXPECT_EQ(MeMenuName(1), "");
}

TEST_F(MeMenuTest, RefusedEntries)
{
    EXPECT_FALSE(OpenMeMenu(1, {}));  // nine names
    EXPECT_FALSE(OpenMeMenu(2, {}));  // past the seen bytes
    EXPECT_FALSE(OpenMeMenu(3, {}));  // past the names
    EXPECT_FALSE(OpenMeMenu(-1, {}));
    EXPECT_FALSE(MeMenuOpen());
    EXPECT_EQ(MeMenuChoice(), -1);
}

TEST_F(MeMenuTest, RowEvents)
{
    // A grey row is refused and the menu stays.
    EXPECT_EQ(MeMenuEvent(1, 2, false), 0);
    EXPECT_EQ(MeMenuChoice(), -1);
    // Choosing a row remembers it and keeps the click from reaching the title.
    EXPECT_EQ(MeMenuEvent(1, 1, true), 1);
    EXPECT_EQ(MeMenuChoice(), 1);
    EXPECT_TRUE(TitleState()->left_down);
    EXPECT_TRUE(MeMenuKeyHeld());
    ResetMeMenu();
    // Cancel closes without a choice.
    EXPECT_EQ(MeMenuEvent(2, 0, true), 1);
    EXPECT_EQ(MeMenuChoice(), -1);
    EXPECT_TRUE(TitleState()->right_down);
    EXPECT_EQ(MeMenuEvent(1, -1, true), 0);
    EXPECT_EQ(MeMenuEvent(7, 0, true), 0);
}
