// The operation guide: its cell texts from the battle texts and the key configuration, its
// metrics and geometry, the fades of the scene guides, the guide window and the two script
// functions.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <lua.hpp>

#include "hud_test_support.h"

#include "battle_view/hud/alerts.h"
#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/guide.h"
#include "battle_view/hud/guide_text.h"
#include "input_audio/input/key_config.h"
#include "input_audio/input/key_names.h"
#include "foundation/strings/string_cast.h"
#include "tests/support/test_paths.h"

namespace {

using namespace tovel::Interface;
using tovel::data::KEYCFG;

// NaN stands for "no position given", and the table is then placed at 0.55 of the free height.
// Since NaN never equals itself, it cannot be recognised with an ordinary comparison.
constexpr double no_position = std::numeric_limits<double>::quiet_NaN();

// Copies the text into a string of its own, so the result does not depend on the object that
// `guide_key_text` returned.
std::wstring cell(std::int32_t row, std::int32_t column, std::int32_t combine = 0, bool strip = false)
{
    return std::wstring(guide_key_text(row, column, combine, strip).view());
}

// Every text carries its column and row, such as "second330", so a wrong lookup shows in the
// failure message which cell was read instead.
class GuideTextTest : public data_test::GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"guide"; }
    void SetUp() override
    {
        GameStateTest::SetUp();
        // The key configuration is a single shared instance. It is reset here and again in
        // `TearDown`, so bindings changed by one test never reach another.
        KEYCFG::reset_instance();
        texts_t texts;
        for (int row = 323; row <= 335; ++row) {
            const std::string r = std::to_string(row);
            texts[0][row] = {"name" + r, "second" + r, "keys" + r, "pad" + r};
        }
        write_texts(L"btText", texts);
    }
    void TearDown() override
    {
        KEYCFG::reset_instance();
        GameStateTest::TearDown();
    }
    static KEYCFG& keys() { return KEYCFG::instance(); }
    static std::wstring key(int vk) { return key_name_text(vk); }
};

TEST_F(GuideTextTest, NamesComeFromTheTextsAndKeysFromTheConfiguration)
{
    EXPECT_EQ(cell(323, 0), L"name323");
    EXPECT_EQ(cell(323, 2), L"keys323") << "the header row is text in every column";
    EXPECT_EQ(cell(330, 1), L"second330");
    EXPECT_EQ(cell(324, 2), key(0x0D)) << "confirm: Return";
    EXPECT_EQ(cell(327, 2), key(0xA2)) << "cancel: left Control";
    // Row 325 joins the walk key with the name from row 324, the row above it.
    EXPECT_EQ(cell(325, 2), key(0x20) + L" + name324") << "the walk key with the move's name";
    // Arrow keys: the direction row keeps its text.
    EXPECT_EQ(cell(326, 2), L"keys326");
    EXPECT_EQ(cell(326, 3), L"pad326");
    EXPECT_EQ(cell(331, 2), key(0x20) + L" / " + key(0x1B)) << "the menu key joined with Escape";
    EXPECT_EQ(cell(333, 2), key(0x24) + L" / " + key(0x23));
    EXPECT_EQ(cell(999, 0), L"-") << "a row without a text";
    EXPECT_EQ(cell(324, 7), L"-") << "a column without a text";
}

TEST_F(GuideTextTest, EmptyBindingsShowADash)
{
    keys().slot(2).key = 0; // slot of command 3
    keys().slot(4).pad = 0; // slot of command 5
    // The unbound key replaces the whole cell, so the " + name324" part must vanish with it.
    EXPECT_EQ(cell(325, 2), L"-") << "no walk key: no half text";
    EXPECT_EQ(cell(328, 3), L"-");
    EXPECT_EQ(cell(328, 3, 1), L"-") << "a cell without a label shows the dash only";
}

TEST_F(GuideTextTest, LetterDirectionKeysRunTogetherInUpLeftDownRightOrder)
{
    // The configuration stores left, up, right, down but the label reads up, left, down, right, so
    // storing A, W, D, S gives "WASD". Any mix-up of the two orders would change the word.
    const std::uint8_t letters[4] = {'A', 'W', 'D', 'S'}; // left, up, right, down
    for (int i = 0; i < 4; ++i)
        keys().direction_keys[i] = letters[i];
    EXPECT_EQ(cell(326, 2), L"WASD");
    EXPECT_EQ(cell(326, 3), L"pad326") << "the pad column keeps its text";
    // Single letters run together and need no brackets after the plus sign.
    EXPECT_EQ(cell(328, 2, 2), key(0xA0) + L" + WASD");
}

TEST_F(GuideTextTest, LongerDirectionLabelsAreSeparatedAndBracketedWhenCombined)
{
    // The storage order is again left, up, right, down, while `joined` below lists 8, 4, 2, 6 for
    // up, left, down, right.
    const std::uint8_t pad_keys[4] = {0x64, 0x68, 0x66, 0x62}; // number pad 4, 8, 6, 2
    for (int i = 0; i < 4; ++i)
        keys().direction_keys[i] = pad_keys[i];
    const std::wstring joined = key(0x68) + L" / " + key(0x64) + L" / " + key(0x62) + L" / " + key(0x66);
    // A precondition of the test: were the key's name a single character, the short form without
    // separators could apply instead.
    ASSERT_GT(key(0x68).size(), 1u);
    EXPECT_EQ(cell(326, 2), joined);
    EXPECT_EQ(cell(329, 2, 2), key(0x09) + L" + (" + joined + L")") << "combine 2: the keys, bracketed";
    EXPECT_EQ(cell(328, 2, 1), key(0xA0) + L" + name326") << "combine 1 adds the direction row's name";
    EXPECT_EQ(cell(328, 0, 2), L"name328") << "names never combine";
}

TEST_F(GuideTextTest, StripCutsFromTheFirstSlash)
{
    // Commands 12 and 13: Insert and Delete.
    ASSERT_EQ(cell(332, 2), key(0x2D) + L" / " + key(0x2E));
    // The blank before the slash is cut as well, leaving exactly the first key's name.
    EXPECT_EQ(cell(332, 2, 0, true), key(0x2D));
    EXPECT_EQ(cell(332, 2, 2, false), key(0x2D) + L" / " + key(0x2E)) << "rows other than 328 and 329 never combine";
    EXPECT_EQ(cell(323, 0, 0, true), L"name323") << "nothing to strip";
}

TEST(GuideMetrics, FullHdScalesByOneAndAHalf)
{
    // Everything scales from a 1280 x 720 layout by 1.5: columns of 200 and 312 become 300 and
    // 468, and rows of 40 become 60. The width is 300 + 3 * 468 = 1704 and the height 12 * 60 =
    // 720. That leaves 216 across, half of it 108 on the left, and 360 down, of which 0.55 is 198.
    // The last two pixel values are the right and bottom edges, 108 + 1704 and 198 + 720.
    const std::int32_t game[4] = {0, 0, 1920, 1080};
    const guide_metrics_t m = guide_metrics(1920, 1080, game, no_position);
    EXPECT_DOUBLE_EQ(m.scale, 1.5);
    EXPECT_EQ(m.first_width, 300);
    EXPECT_EQ(m.column_width, 468);
    EXPECT_EQ(m.row_height, 60);
    EXPECT_EQ(m.width, 1704);
    EXPECT_EQ(m.height, 720);
    EXPECT_FLOAT_EQ(m.left, 108.0f);
    EXPECT_FLOAT_EQ(m.top, 198.0f) << "NaN places it at 0.55 of the free height";
    EXPECT_FLOAT_EQ(m.thick_width, 5.0f);
    EXPECT_FLOAT_EQ(m.thin_width, 1.0f);
    EXPECT_EQ(m.pixels[2], 1812);
    EXPECT_EQ(m.pixels[3], 918);
}

TEST(GuideMetrics, TheGameRectangleAndPositionPlaceTheTable)
{
    // A letter-boxed 1280 x 720 area on a taller back buffer.
    const std::int32_t game[4] = {0, 40, 1280, 760};
    // The rectangle is left, top, right, bottom, so the area is 720 high and the scale is 1.
    // Position 0 puts the table at the top of that area, which is y = 40 and not 0.
    const guide_metrics_t m = guide_metrics(1280, 800, game, 0.0);
    EXPECT_EQ(m.width, 1136);
    EXPECT_EQ(m.height, 480);
    EXPECT_FLOAT_EQ(m.left, 72.0f);
    EXPECT_FLOAT_EQ(m.top, 40.0f);
    EXPECT_FLOAT_EQ(m.thick_width, 3.0f);
}

TEST(GuideGeometry, FillsBorderAndZigZagSeparators)
{
    const std::int32_t game[4] = {0, 0, 1280, 720};
    const guide_metrics_t m = guide_metrics(1280, 720, game, 0.5);
    const guide_geometry_t g = build_guide_geometry(m);
    // The fills are three quads of four corners each, so entries 0, 4 and 8 are the first corners
    // of the header, the first column and the rest. The top byte 0xB3 is the opacity.
    EXPECT_EQ(g.fills[0].colour, 0xB300000Eu);
    EXPECT_EQ(g.fills[4].colour, 0xB3113172u);
    EXPECT_EQ(g.fills[8].colour, 0xB3222121u);
    EXPECT_FLOAT_EQ(g.fills[2].y, m.top + 40.0f) << "the header band is one row high";
    EXPECT_FLOAT_EQ(g.fills[5].x, m.left + 200.0f);
    // Each quad takes six indices, so 12 to 17 belong to the third quad and may name only its
    // corners 8 to 11.
    EXPECT_EQ(g.indices[12], 8);
    EXPECT_EQ(g.indices[17], 11);
    // Five points for four corners: the last repeats the first to close the outline.
    ASSERT_EQ(g.border.size(), 5u);
    EXPECT_FLOAT_EQ(g.border[4].x, g.border[0].x);
    // Three column lines, down, up, down.
    ASSERT_EQ(g.columns.size(), 6u);
    EXPECT_FLOAT_EQ(g.columns[0].y, m.top);
    // Points 2 and 3 are the second line. It starts at the bottom because the strip runs up again
    // after the first line has gone down.
    EXPECT_FLOAT_EQ(g.columns[2].y, m.bottom);
    EXPECT_FLOAT_EQ(g.columns[4].x, m.left + 200.0f + 2 * 312.0f);
    // Eleven row lines, alternately rightward and leftward.
    ASSERT_EQ(g.rows.size(), 22u);
    EXPECT_FLOAT_EQ(g.rows[1].x, m.right);
    EXPECT_FLOAT_EQ(g.rows[2].x, m.right);
    EXPECT_FLOAT_EQ(g.rows[21].y, m.top + 11 * 40.0f);
}

class GuideFadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OperationGuides().clear();
        // Clock and skip key are replaced by the fixture's own fields, so a test moves time by
        // changing `now`. Both lambdas hold `this` and must be cleared in `TearDown`, before the
        // fixture goes away.
        guide_clock() = [this] { return now; };
        guide_skip_reader() = [this] { return skip; };
    }
    void TearDown() override
    {
        OperationGuides().clear();
        guide_clock() = nullptr;
        guide_skip_reader() = nullptr;
    }
    static guide_metrics_t metrics()
    {
        const std::int32_t game[4] = {0, 0, 1280, 720};
        return guide_metrics(1280, 720, game, no_position);
    }
    double now = 10.0;
    bool skip = false;
};

TEST_F(GuideFadeTest, AFadeOfAFrameOrLessIsAtOnce)
{
    // One sixtieth of a second is the limit and still counts as at once. `Step` returns true when
    // the guide can be removed, which happens here right after `hide`.
    for (double t : {0.0, 1.0 / 60.0}) {
        manual_draw_t guide(metrics(), t);
        EXPECT_FALSE(guide.animating) << t;
        EXPECT_DOUBLE_EQ(guide.alpha, 1.0);
        EXPECT_EQ(guide.draw_colour, 0xFFFFFFFFu);
        EXPECT_FALSE(guide.Step());
        guide.hide(t);
        EXPECT_DOUBLE_EQ(guide.alpha, 0.0);
        EXPECT_TRUE(guide.Step()) << "hidden at once, it leaves the list";
    }
}

TEST_F(GuideFadeTest, FadesInAndOutAndSkipIsFiveTimesFaster)
{
    manual_draw_t guide(metrics(), 1.0);
    EXPECT_DOUBLE_EQ(guide.alpha, 0.0);
    // Only the opacity byte fades: 0xB300000E becomes 0x0000000E while the colour itself stays.
    EXPECT_EQ(guide.geometry.fills[0].colour, 0x0000000Eu);
    EXPECT_FALSE(guide.Step()) << "the first frame starts the clock";
    EXPECT_LT(guide.alpha, 1e-9);
    now += 0.25;
    guide.Step();
    EXPECT_NEAR(guide.alpha, 0.25, 1e-9);
    // A quarter of 255 is 63.75, and the fraction is dropped.
    EXPECT_EQ(guide.draw_colour >> 24, 63u);
    skip = true;
    now += 0.1;
    guide.Step();
    // With skip held, 0.1 seconds counts as 0.5, so 0.25 rises to 0.75. The same step again would
    // give 1.25, which is limited to 1.
    EXPECT_NEAR(guide.alpha, 0.75, 1e-9);
    now += 0.1;
    guide.Step();
    EXPECT_DOUBLE_EQ(guide.alpha, 1.0) << "limited to full";
    EXPECT_FALSE(guide.animating);
    skip = false;
    guide.hide(0.5);
    // No extra step is needed to start the clock this time, since it runs on from the last one:
    // 0.25 of the 0.5 seconds takes the opacity to 0.5.
    now += 0.25;
    EXPECT_FALSE(guide.Step());
    EXPECT_NEAR(guide.alpha, 0.5, 1e-9);
    now += 0.3;
    EXPECT_TRUE(guide.Step()) << "faded out";
    EXPECT_DOUBLE_EQ(guide.alpha, 0.0);
}

TEST_F(GuideFadeTest, ANewGuideFadesInWhileTheShowingOnesFadeOut)
{
    set_operation_guide(true, no_position, 0.5);
    ASSERT_EQ(OperationGuides().size(), 1u);
    // The first step only starts the fade's clock, so it has to come before time is moved on.
    StepOperationGuides();
    now += 0.5;
    StepOperationGuides();
    // A plain pointer into the list, usable only while the guide is still in it. The step after
    // the 0.3 seconds below removes the guide, and `first` is not read after that.
    auto* first = dynamic_cast<manual_draw_t*>(OperationGuides().front().get());
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->alpha, 1.0);
    OperationGuides().push_back(nullptr);
    set_operation_guide(true, 0.2, 0.5);
    ASSERT_EQ(OperationGuides().size(), 2u) << "the empty entry went";
    EXPECT_FALSE(first->showing);
    now += 0.25;
    StepOperationGuides();
    EXPECT_EQ(OperationGuides().size(), 2u) << "one fading out, one fading in";
    now += 0.3;
    StepOperationGuides();
    ASSERT_EQ(OperationGuides().size(), 1u);
    EXPECT_TRUE(dynamic_cast<manual_draw_t*>(OperationGuides().front().get())->showing);
    reset_operation_guide();
    StepOperationGuides();
    EXPECT_TRUE(OperationGuides().empty()) << "the reset hides every guide at once";
}

class GuideWindowTest : public hud_test::PressTest {
protected:
    // Input is handled only for a frame that accepts it, so the flag is set on a fresh record. The
    // keys themselves come from `presses`.
    void feed(click_wait_t& wait)
    {
        tovel::core::frame_record_t state;
        state.accept_input = 1;
        wait.input(state);
    }
};

TEST_F(GuideWindowTest, F2ConfirmAndCancelCloseTheWindow)
{
    struct case_t {
        const char* name;
        void (*press)(click_presses_t&);
        const wchar_t* sound;
    } cases[] = {
        {"F2", [](click_presses_t& p) { p.f2 = true; }, L"se001"},
        {"enter", [](click_presses_t& p) { p.enter = true; }, L"se001"},
        {"escape", [](click_presses_t& p) { p.escape = true; }, L"se002"},
    };
    // The cockpit has no view here; the guide window needs only the core.
    cockpit_t cockpit(nullptr, core());
    for (const auto& c : cases) {
        int done = 0;
        played.clear();
        presses = {};
        // `open_guide` hands back a weak pointer. The local `window` is a strong one and is
        // released at the end of the round, so that it does not keep a closed window alive.
        std::weak_ptr<manual_t> weak = cockpit.open_guide([&] { ++done; });
        auto window = weak.lock();
        ASSERT_TRUE(window) << c.name;
        ASSERT_TRUE(window->drawer);
        EXPECT_EQ(window->drawer->order, std::int32_t(0x7FFF800F));
        EXPECT_DOUBLE_EQ(window->drawer->alpha, 1.0) << "shown at once";
        // The expected top is worked out from the host's current game area: 0.55 of the free
        // height, rounded to a whole pixel.
        EXPECT_FLOAT_EQ(window->drawer->metrics.top,
                        std::round((float(tovel::host::record.game_area.bottom - tovel::host::record.game_area.top) -
                                    window->drawer->metrics.height) * 0.55f + tovel::host::record.game_area.top));
        // A frame without a press comes first, to show that the window does not close by itself.
        feed(*window);
        EXPECT_EQ(done, 0) << c.name << ": nothing pressed";
        c.press(presses);
        feed(*window);
        EXPECT_EQ(done, 1) << c.name;
        ASSERT_EQ(played.size(), 1u) << c.name;
        EXPECT_EQ(played[0], c.sound) << c.name;
        window.reset();
        EXPECT_FALSE(weak.lock() && weak.lock()->owned()) << c.name << ": the window left the core";
    }
    presses = {};
    presses.f2 = true;
    int done = 0;
    auto plain = make_click_wait(core(), [&] { ++done; });
    feed(*plain);
    EXPECT_EQ(done, 0) << "F2 closes only the guide";
    // F2 did not close this wait, so it is still open and the test has to end it itself.
    plain->suicide();
}

class GuideScriptTest : public GuideTextTest {
protected:
    void SetUp() override
    {
        GuideTextTest::SetUp();
        OperationGuides().clear();
        // Every test gets a fresh Lua state, with the standard libraries loaded and the guide
        // functions registered after them.
        L = luaL_newstate();
        luaL_openlibs(L);
        open_guide_bindings(L);
    }
    void TearDown() override
    {
        lua_close(L);
        OperationGuides().clear();
        GuideTextTest::TearDown();
    }
    // Reads a field of the table on top of the stack and pops the value again, so the table is
    // still on top for the next call. A missing field gives "(none)", because a string cannot be
    // built from a null pointer.
    std::string field(const char* name)
    {
        lua_getfield(L, -1, name);
        std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(none)";
        lua_pop(L, 1);
        return value;
    }
    lua_State* L = nullptr;
};

TEST_F(GuideScriptTest, TheScriptFunctionsCheckTheirArguments)
{
    const std::wstring path = marovel::test::source_path(L"tests/battle/scripts/guide_args.lua");
    FILE* f = _wfopen(path.c_str(), L"rb");
    ASSERT_NE(f, nullptr) << "the script is missing";
    std::string chunk;
    char buffer[4096];
    // Reads until `fread` returns 0, appending only the bytes received, so a short last block adds
    // nothing left over from the one before.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;)
        chunk.append(buffer, n);
    fclose(f);
    ASSERT_EQ(luaL_loadbuffer(L, chunk.data(), chunk.size(), "guide_args.lua"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
    ASSERT_TRUE(lua_istable(L, -1));
    EXPECT_EQ(field("header"), "name323");
    EXPECT_EQ(field("unbound"), "-");
    const auto insert = ::to_u8string(key_name_text(0x2D));
    // The UTF-8 text has its own character type, so its bytes are viewed as plain `char` to
    // compare with what Lua returned.
    EXPECT_EQ(field("stripped"), std::string(reinterpret_cast<const char*>(insert.c_str()), size_t(insert.length())));
    // These fields hold the error messages of calls with wrong arguments, and each must name the
    // function that refused them.
    for (const char* name : {"show_number", "position_text", "one_too_many"})
        EXPECT_NE(field(name).find("_BTL_SetOperationGuide"), std::string::npos) << name << ": " << field(name);
    for (const char* name : {"no_column", "row_text", "strip_number"})
        EXPECT_NE(field(name).find("_BTL_GetInputKeyText"), std::string::npos) << name << ": " << field(name);
    lua_pop(L, 1);
    // Shown, shown again (the first fades out), hidden (both go), shown once more.
    ASSERT_FALSE(OperationGuides().empty());
    auto* last = dynamic_cast<manual_draw_t*>(OperationGuides().back().get());
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->showing);
    int showing = 0;
    for (const auto& g : OperationGuides())
        showing += dynamic_cast<manual_draw_t*>(g.get())->showing ? 1 : 0;
    // Guides that are fading out may still be in the list, so the count is of those showing, which
    // must be the last one alone.
    EXPECT_EQ(showing, 1);
}

} // namespace
