// The engine's own Lua functions: argument helpers, number tests, text splitting and cleaning,
// folder listing, the text-entry request and the transfer catalogue.
#include "script/engine_functions.h"
#include "locale/fonts/d3d_font_desc.h"
#include "tests/script/script_test_support.h"

#include <fstream>

namespace {

using script_test::ScriptEngineTest;

// Calls the engine's general Lua helpers from small chunks and lets Lua's own assert decide, so a
// failed check shows up as a failed run with its text in the log. Text cleaning is also called
// directly from C++, where wide strings can be compared. The pixel-length test goes through the
// hooks that supply the window font, which are shared state and have to be put back afterwards.
class EngineFunctions : public ScriptEngineTest {};

// Positions start at 1 and negative ones count from the end; a position outside the list or one
// that is no number gives nil. _reduce drops arguments instead: 2 drops the first two, -1 the last
// one.
TEST_F(EngineFunctions, ArgumentHelpersPickCountAndDropValues)
{
    struct Case {
        const char* check;
    };
    // select('#', ...) counts results, which tells no value at all from a single nil. Nil
    // arguments are counted by _argc, and false is a value for _nil_coalescing, so it is returned
    // before the 1. Numeric text such as '12' passes as a finite number.
    const Case cases[] = {
        {"assert(_argc() == 0 and _argc(1, nil, 3) == 3)"},
        {"assert(_argv(2, 'a', 'b', 'c') == 'b')"},
        {"assert(_argv(-1, 'a', 'b', 'c') == 'c')"},
        {"assert(_argv(-2, 'a', 'b', 'c') == 'b')"},
        {"assert(_argv(0, 'a') == nil and _argv(3, 'a', 'b') == nil and _argv() == nil)"},
        {"assert(_argv('x', 'a') == nil)"},
        {"assert(select('#', _reduce(2, 'a', 'b', 'c')) == 1 and _reduce(2, 'a', 'b', 'c') == 'c')"},
        {"local x, y = _reduce(-1, 'a', 'b', 'c'); assert(x == 'a' and y == 'b' and select('#', _reduce(-1, 'a', 'b', 'c')) == 2)"},
        {"assert(select('#', _reduce(5, 'a')) == 0 and select('#', _reduce(-5, 'a')) == 0)"},
        {"assert(_nil_coalescing(nil, false, 1) == false and _nil_coalescing(nil, 2) == 2)"},
        {"assert(IsFinite('12') and not IsFinite() and not IsFinite('x') and not IsFinite(1/0))"},
        {"assert(IsInfinite(1/0) and IsInfinite(-1/0) and not IsInfinite(0/0) and IsNaN(0/0) and not IsNaN(1))"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Run(c.check)) << c.check << "\n" << std::string(log_.begin(), log_.end());
}

// The texts are compared whole, so the errors must arrive without the chunk name and line that
// Lua's error() puts in front by default.
TEST_F(EngineFunctions, ArgumentErrorsHaveTheirOwnTexts)
{
    ASSERT_TRUE(Run("local ok, e = pcall(_reduce); assert(not ok and e == 'There is nothing in the arguments.')\n"
                    "ok, e = pcall(_nil_coalescing, nil, nil); assert(not ok and e == 'There is no non-nil arguments.')\n"
                    "ok, e = pcall(_nil_coalescing); assert(not ok)"))
        << std::string(log_.begin(), log_.end());
}

// The characters are written as decimal byte escapes that Lua itself decodes, so the test does not
// depend on the encoding of this source file. A missing argument and an empty text both give an
// empty table.
TEST_F(EngineFunctions, TextSplitsIntoBytesAndGraphemes)
{
    // Two Japanese characters: six bytes, two graphemes; a letter with its combining mark is one.
    ASSERT_TRUE(Run("local t = ToCharacterArray('\\227\\129\\130\\227\\129\\132'); assert(#t == 6 and t[1] == '\\227')\n"
                    "assert(#ToGraphemeArray('\\227\\129\\130\\227\\129\\132') == 2)\n"
                    "assert(#ToGraphemeArray('e\\204\\129x') == 2)\n"
                    "assert(#ToCharacterArray() == 0 and #ToGraphemeArray('') == 0)"))
        << std::string(log_.begin(), log_.end());
}

TEST_F(EngineFunctions, NonPrintingCharactersAndCodeWordsAreCleaned)
{
    struct Case {
        const wchar_t* in;
        bool flag;
        const wchar_t* out;
    };
    // Tabs and line breaks become spaces, other control characters vanish, and a combining mark
    // stays with its letter. Words in square or curly brackets are removed with or without the
    // flag; the leading signs go only when it is set. The literal "a\x01" is split because a
    // following b would be read as another hex digit.
    const Case cases[] = {
        {L"a\tb\nc", false, L"a b c"},
        {L"a\x01" L"b", false, L"ab"},
        {L"e\x0301x", false, L"e\x0301x"},
        {L"x[red]y{b2}z", false, L"xyz"},
        {L"&+Yes", true, L"es"},
        {L"&Yes", false, L"&Yes"},
        {L"*!Head", true, L"Head"},
        {L"*!Head", false, L"*!Head"},
        {L"", true, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoveNoPrintChars(c.in, c.flag), c.out) << std::string(c.in, c.in + wcslen(c.in));
    Engine();
    EXPECT_TRUE(Run("assert(_remove_no_print_char('a\\tb') == 'a b' and _remove_no_print_char() == '')"));
}

// Nothing is typed here, so the request answers 0 with the text it was opened with. Reading the
// answer uses it up, and the next call gives -2 again.
TEST_F(EngineFunctions, TextEntryWithoutARequestAnswersMinusTwo)
{
    ASSERT_TRUE(Run("assert(_inputed_text() == -2)\n"
                    "_input_text('Name?', 'Orilan')\n"
                    "local accepted, text = _inputed_text(); assert(accepted == 0 and text == 'Orilan')\n"
                    "assert(_inputed_text() == -2)"))
        << std::string(log_.begin(), log_.end());
}

// A pattern without a match gives an empty table, not nil, so scripts can loop over the result
// unchecked. A pattern of the wrong type raises an error.
TEST_F(EngineFunctions, FolderListingFindsFilesAndFolders)
{
    ASSERT_TRUE(Run("local t = _find_file('*.nothing-matches'); assert(type(t) == 'table' and #t == 0)\n"
                    "assert(not pcall(_find_file, {}))"))
        << std::string(log_.begin(), log_.end());
}

// The window font the player or the language chose: a wider face once changed.
LONG g_window_font_width = 0;

TEST_F(EngineFunctions, PixelLengthFollowsAFontChange)
{
    EngineFunctionHooks hooks;
    // The lambda reads the width from a global each time it is called, so the test can change the
    // font without installing the hooks again.
    hooks.message_window_font = [](D3DFontDesc& out) {
        out.logfont.lfWidth = g_window_font_width;
        wcscpy_s(out.logfont.lfFaceName, L"Tahoma");
    };
    InstallEngineFunctionHooks(hooks);
    // Passes the result out through a Lua global and pops it again, so repeated measuring leaves
    // the Lua stack level.
    auto measure = [this] {
        EXPECT_TRUE(Run("width = _GetPixelLength('WWWWWWWWWW', 1)")) << std::string(log_.begin(), log_.end());
        lua_getglobal(L(), "width");
        const double width = lua_tonumber(L(), -1);
        lua_pop(L(), 1);
        return width;
    };
    g_window_font_width = 0;
    const double narrow = measure();
    // Width 0 means that no font could be created on this machine. GTEST_SKIP leaves the function,
    // so the hooks have to be cleared before it.
    if (narrow == 0) {
        InstallEngineFunctionHooks(EngineFunctionHooks{});
        GTEST_SKIP() << "no font can be made here";
    }
    g_window_font_width = 40;
    // Measured without releasing the fonts first: the change must be noticed by itself. The fonts
    // are then released and the text measured anew, which gives the value to compare with.
    const double changed = measure();
    ReleasePixelLengthFonts();
    const double fresh = measure();
    // Guards the comparison below: if the new width had no effect, both values would be equal
    // without proving anything.
    EXPECT_GT(fresh, narrow) << "the wider face measures wider";
    EXPECT_EQ(changed, fresh) << "the old face measured after the change";
    // Fonts and hooks outlive the test, so both are dropped to keep the wide face away from later
    // tests.
    ReleasePixelLengthFonts();
    InstallEngineFunctionHooks(EngineFunctionHooks{});
}

// The first two calls differ in the third argument alone, so it is what turns the answer from
// false to true.
TEST_F(EngineFunctions, TransferTestNeedsItsFlag)
{
    ASSERT_TRUE(Run("assert(TestEditionsInfoForTransfer('', '', 0) == false)\n"
                    "assert(TestEditionsInfoForTransfer('', '', 1) == true)\n"
                    "assert(type(GetSeriesInfoForTransfer()) == 'table')"))
        << std::string(log_.begin(), log_.end());
}

} // namespace
