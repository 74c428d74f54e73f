// The in-game message box: its lines and buttons, the default button, the hotkeys (a key held
// when the box opens must be released first), Space pressed and released on the same button, the
// cancel rules with and without the silent bit, and the native Windows box under flag 7.
#include "menus/toplevel/messagebox.h"
#include "tests/menus/toplevel/toplevel_fixture.h"

#include "ui/menu2/menu2.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using toplevel_test::g_keys;
using toplevel_test::g_native_answer;
using toplevel_test::g_native_texts;
using toplevel_test::g_sounds;

// Every test drives one or more boxes through the shared toplevel stack and reads the outcome from
// answers_. Because each callback appends its result, comparing the whole vector proves that a box
// answered exactly once, not merely that the last answer was right.
class MessageBox : public toplevel_test::ToplevelTest {
protected:
    void SetUp() override
    {
        ToplevelTest::SetUp();
        answers_.clear();
    }
    // The callback captures the fixture, so a box must not answer after the test has ended.
    // Callers may ignore the returned pointer, since the stack keeps the box; those that hold it
    // can still call close() after the box has answered.
    std::shared_ptr<messagebox_t> open(const wchar_t* text, std::uint32_t style)
    {
        auto box = std::make_shared<messagebox_t>(0, text, L"caption", style,
                                                  [this](std::int32_t result) { answers_.push_back(result); });
        push_toplevel_menu(box);
        return box;
    }
    // Looks up the front menu anew on each call, so it needs at least one open menu and must not
    // be used after the box has closed.
    menu2::CMenu2& grid() { return *toplevel_menus().front()->grid(); }
    std::vector<std::int32_t> answers_;
};

TEST_F(MessageBox, LinesAndButtonsFollowTheTextAndTheStyle)
{
    // The plus is a marker and is not shown, CR LF counts as one break and the trailing newlines
    // add no empty rows. Two text rows remain, which puts Yes in row 2 and No in row 3.
    open(L"+First line\r\nSecond line\n\n", MB_YESNO);
    EXPECT_EQ(rows(), (std::vector<std::wstring>{L"First line", L"Second line", L"Yes", L"No"}));
    menu2::CMenu2& g = grid();
    EXPECT_NE(g.GetItem({0, 0})->flags & menu2::ITEM_ALIGN_CENTRE, 0u) << "a leading plus centres the line";
    EXPECT_EQ(g.GetItem({0, 1})->flags & menu2::ITEM_ALIGN_CENTRE, 0u);
    EXPECT_FALSE(g.GetItem({0, 0})->selectable()) << "text lines are not selectable";
    EXPECT_EQ(g.GetItem({0, 0})->colours[0], 0xFF7FF4FFu);
    // Cells are given as {column, row}. A button carries its Windows id as its value, and that id
    // is what the callback later receives.
    EXPECT_EQ(g.GetItem({0, 2})->value.as_int(), IDYES);
    EXPECT_EQ(g.GetItem({0, 3})->value.as_int(), IDNO);
    EXPECT_EQ(g.GetCursor().row, 2) << "the cursor starts on the first button";
}

TEST_F(MessageBox, ButtonKindsAndDefaultButtons)
{
    // The odd cases are a default button past the end, where MB_DEFBUTTON4 with two buttons lands
    // on the last one (index 1), and style 9, which is no Windows button kind and gets a single OK
    // row.
    struct case_t {
        std::uint32_t style;
        std::vector<std::wstring> buttons;
        int cursor_row; // of the rows after the one text line
    } cases[] = {
        {MB_OKCANCEL, {L"OK", L"Cancel"}, 0},
        {MB_ABORTRETRYIGNORE, {L"Abort", L"Retry", L"Ignore"}, 0},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {L"Yes", L"No", L"Cancel"}, 2},
        {MB_YESNO | MB_DEFBUTTON4, {L"Yes", L"No"}, 1},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, {L"Retry", L"Cancel"}, 1},
        {MB_CANCELTRYCONTINUE, {L"Cancel", L"Try Again", L"Continue"}, 0},
        {9, {L"OK"}, 0},
    };
    for (const case_t& c : cases) {
        auto box = open(L"text", c.style);
        std::vector<std::wstring> expected{L"text"};
        expected.insert(expected.end(), c.buttons.begin(), c.buttons.end());
        EXPECT_EQ(rows(), expected) << std::hex << c.style;
        // Row 0 is the text line, so button index 2 of MB_YESNOCANCEL | MB_DEFBUTTON3 is row 1 + 2
        // = 3.
        EXPECT_EQ(grid().GetCursor().row, 1 + c.cursor_row) << std::hex << c.style;
        // rows() and grid() look at the front menu, so each box is removed before the next case
        // opens its own.
        box->close(false);
    }
}

TEST_F(MessageBox, AnOkBoxHasNoButtonsAndAnyDecisionAnswersOk)
{
    open(nullptr, MB_OK);
    EXPECT_EQ(rows(), (std::vector<std::wstring>{L" "})) << "a null text is one space";
    // This is the same call that cancels a box in CancelRules: no cell and a false first argument.
    // With no button to choose, it still answers IDOK and closes the box.
    grid().FireSelect(false, nullptr, false);
    EXPECT_EQ(answers_, (std::vector<std::int32_t>{IDOK}));
    EXPECT_EQ(ToplevelMenuCount(), 0);
}

TEST_F(MessageBox, AKeyHeldWhenTheBoxOpensCountsOnlyAfterItsRelease)
{
    // The key goes down and a frame passes before the box exists, so the box finds Y already held.
    // The release alone answers nothing; only the press after it does.
    g_keys['Y'] = true;
    step();
    open(L"Quit?", MB_YESNO);
    step();
    step();
    EXPECT_TRUE(answers_.empty()) << "Y was down before the box opened";
    key('Y', false);
    EXPECT_TRUE(answers_.empty());
    key('Y', true);
    EXPECT_EQ(answers_, (std::vector<std::int32_t>{IDYES}));
    EXPECT_EQ(ToplevelMenuCount(), 0);
}

TEST_F(MessageBox, AHotkeyWithoutItsButtonDoesNothing)
{
    open(L"Go on?", MB_OKCANCEL);
    // One step with the keys up comes first, so that the taps below count as new presses and are
    // ignored only because OK/Cancel has no Yes or No button.
    step();
    tap('N');
    EXPECT_TRUE(answers_.empty());
    EXPECT_EQ(ToplevelMenuCount(), 1);
    tap('Y');
    EXPECT_TRUE(answers_.empty());
}

TEST_F(MessageBox, SpaceAnswersOnlyWhereItWasPressed)
{
    open(L"Save?", MB_YESNO);
    step();
    key(VK_SPACE, true);
    // Row 0 is the text, row 1 Yes and row 2 No. Space went down on Yes and comes up on No, so
    // neither is answered; the second press and release both happen on No.
    grid().SetCursor({0, 2}, false);
    key(VK_SPACE, false);
    EXPECT_TRUE(answers_.empty()) << "the cursor moved between press and release";
    key(VK_SPACE, true);
    key(VK_SPACE, false);
    EXPECT_EQ(answers_, (std::vector<std::int32_t>{IDNO}));
}

TEST_F(MessageBox, TheOpenBoxHoldsTheSceneBeneathOnlyWhenItAnswers)
{
    open(L"Save?", MB_YESNO);
    EXPECT_TRUE(step()) << "a waiting box lets the scene step";
    // The keys are set directly here because the return value of the very step that sees the press
    // is what matters. N is first shown as up so that the press is new.
    g_keys['N'] = false;
    step();
    g_keys['N'] = true;
    EXPECT_FALSE(step()) << "the step that answered is consumed";
}

TEST_F(MessageBox, CancelRules)
{
    // Cancelling Yes/No/Cancel answers IDNO, not IDCANCEL. The silent bit removes the sound but
    // leaves the answer as it was, and styles that cannot be cancelled neither answer nor sound.
    struct case_t {
        std::uint32_t style;
        std::vector<std::int32_t> answers;
        bool sound;
    } cases[] = {
        {MB_YESNO, {IDNO}, true},
        {MB_YESNO | kMessageBoxSilent, {IDNO}, false},
        {MB_YESNOCANCEL, {IDNO}, true},
        {MB_OKCANCEL, {IDCANCEL}, true},
        {MB_ABORTRETRYIGNORE, {}, false},
        {8, {}, false},
    };
    for (const case_t& c : cases) {
        answers_.clear();
        g_sounds.clear();
        auto box = open(L"?", c.style);
        grid().FireSelect(false, nullptr, false);
        EXPECT_EQ(answers_, c.answers) << std::hex << c.style;
        EXPECT_EQ(!g_sounds.empty(), c.sound) << std::hex << c.style;
        EXPECT_EQ(ToplevelMenuCount(), c.answers.empty() ? 1 : 0) << "a box without cancel stays";
        // Boxes that answered have already left the stack, so close() reaches them a second time;
        // the local pointer keeps them alive for it. For the others this is what clears the stack.
        box->close(false);
    }
}

TEST_F(MessageBox, DecidingAButtonAnswersItsValue)
{
    open(L"Load?", MB_YESNO | MB_DEFBUTTON2);
    // A copy of the cursor is passed, so the pointer stays valid while the decision closes the box
    // that owns the grid.
    const menu2::GridT cursor = grid().GetCursor();
    grid().FireSelect(true, &cursor, false);
    EXPECT_EQ(answers_, (std::vector<std::int32_t>{IDNO}));
}

TEST_F(MessageBox, TheLayerStaysOpenWhileTheCallbackRuns)
{
    bool open_in_callback = false;
    auto box = std::make_shared<messagebox_t>(0, L"?", nullptr, MB_YESNO, [&](std::int32_t) {
        open_in_callback = FindSystemMenuProcess() != nullptr;
        // A box opened from the callback continues the same layer.
        push_toplevel_menu(std::make_shared<messagebox_t>(0, L"next", nullptr, MB_OK, nullptr));
    });
    push_toplevel_menu(box);
    // Dropping the test's own reference leaves the stack as the holder of the box, so the callback
    // runs without outside help in keeping it alive.
    box.reset();
    step();
    tap('Y');
    EXPECT_TRUE(open_in_callback);
    // The answered box is gone and the one pushed from inside its callback remains. Had closing
    // emptied the whole stack, the new box would be lost.
    EXPECT_EQ(ToplevelMenuCount(), 1);
    EXPECT_EQ(rows(), (std::vector<std::wstring>{L"next"}));
}

TEST_F(MessageBox, UnderFlagSevenTheWindowsBoxAnswersOnTheNextFrame)
{
    SystemFlag(kDisableSystemMenu) = 1;
    // The native answer has to be set before the box opens, because the native call has already
    // been made by the time open() returns.
    g_native_answer = IDNO;
    auto box = open(L"Exit?", MB_YESNO | kMessageBoxSilent);
    EXPECT_TRUE(box->native());
    EXPECT_EQ(g_native_texts, (std::vector<std::wstring>{L"Exit?"}));
    EXPECT_FALSE(box->grid()->IsVisible());
    EXPECT_TRUE(answers_.empty()) << "the answer comes with the posted message";
    MSG m;
    // The answer travels as a posted message, which the test takes and hands to MsgProc itself.
    // Without a message m would be unset, hence the ASSERT.
    ASSERT_TRUE(posted(kToplevelNativeMessage, &m));
    EXPECT_EQ(FindSystemMenuProcess()->MsgProc(window_, m.message, m.wParam, m.lParam), 0);
    EXPECT_EQ(answers_, (std::vector<std::int32_t>{IDNO}));
    EXPECT_EQ(ToplevelMenuCount(), 0);
}

TEST_F(MessageBox, TheQuitQuestionIsAnEndMessageBox)
{
    push_toplevel_menu(std::make_shared<end_messagebox_t>(0, L"Quit?", nullptr, MB_YESNO, nullptr));
    EXPECT_TRUE(is_messagebox_open());
    EXPECT_TRUE(is_end_messagebox_open());
    // The first box must go before the second opens, or it could still be the one that
    // is_end_messagebox_open() finds.
    close_all_toplevel_menus();
    open(L"Other", MB_OK);
    EXPECT_TRUE(is_messagebox_open());
    EXPECT_FALSE(is_end_messagebox_open());
}

} // namespace
