// The debug overlay: typed commands with the overlay key, page switches, sounds and suppliers;
// and the round shadows' fog fade and list upkeep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/round_shadow.h"
#include "engine/debugdraw/debug_draw.h"
#include "engine_test_support.h"
#include "input_audio/input/key_config.h"

using namespace tovel::debugdraw;

namespace {

// Puts an overlay on hooks that record sounds and fake the overlay key. The members, debug among
// them, are built before SetUp resets the globals and installs the hooks.
class DebugOverlay : public testing::Test {
protected:
    void SetUp() override
    {
        engine_test::reset_globals();
        set_sound_hook([this](const wchar_t* name) { sounds.push_back(name); });
        set_key_hook([this] { return key_held; });
        tovel::data::typed_characters().clear();
    }
    void TearDown() override
    {
        // Both hooks capture the fixture, so they are removed before it is destroyed.
        set_sound_hook(nullptr);
        set_key_hook(nullptr);
        tovel::data::typed_characters().clear();
    }
    // Records the whole text first and then runs one input pass, so the overlay meets a complete
    // word and not one letter per frame.
    void type(const std::string& text)
    {
        for (char c : text)
            tovel::data::record_typed_character(c);
        tovel::core::frame_record_t record;
        record.window_active = 1;
        debug.implementation->input(record);
    }

    // Declared before debug, which takes its address, and so destroyed after it.
    tovel::draw::container_t container;
    debug_t debug{&container, text_draw_t::area_t{0, 0, 1280, 720}};
    std::vector<std::wstring> sounds;
    bool key_held = true;
};

} // namespace

TEST_F(DebugOverlay, TypingWithoutTheKeyChangesNothing)
{
    key_held = false;
    type("debugdraw");
    EXPECT_FALSE(debug.implementation->visible);
    // Without the key the text is left in the buffer; a recognised word would have been consumed.
    EXPECT_EQ(tovel::data::typed_characters(), "debugdraw");
    EXPECT_TRUE(sounds.empty());
}

TEST_F(DebugOverlay, WordShowsAndHidesInAnyCase)
{
    type("DEBUGDRAW");
    EXPECT_TRUE(debug.implementation->visible);
    EXPECT_TRUE(debug.implementation->text_page->active);
    EXPECT_TRUE(debug.text_page_shown());
    EXPECT_TRUE(tovel::data::typed_characters().empty());
    type("debugdraw");
    EXPECT_FALSE(debug.implementation->visible);
    EXPECT_FALSE(debug.text_page_shown());
    // Showing plays se001 and hiding plays se002. The page switches use the same pair for on and
    // off.
    EXPECT_EQ(sounds, (std::vector<std::wstring>{L"se001", L"se002"}));
}

TEST_F(DebugOverlay, PagesSwitchByTheirLetter)
{
    type("debugdraw");
    sounds.clear();
    // The first letter picks the page and the rest is the command: t switches the text page off,
    // and the same word switches it on again.
    type("tvisible");
    EXPECT_FALSE(debug.implementation->text_page->enabled);
    EXPECT_FALSE(debug.implementation->text_page->active);
    type("tvisible");
    EXPECT_TRUE(debug.implementation->text_page->active);
    EXPECT_EQ(sounds, (std::vector<std::wstring>{L"se002", L"se001"}));
    // No page answers to x, so the text is consumed but no sound is added.
    type("xvisible");
    EXPECT_TRUE(tovel::data::typed_characters().empty());
    EXPECT_EQ(sounds.size(), 2u);
    key_held = false;
    // The page is still active, but text_page_shown also needs the key to be held.
    EXPECT_FALSE(debug.text_page_shown());
}

TEST_F(DebugOverlay, RawPushesGiveOneLineWhileTheTokenLives)
{
    // A null supplier still returns a token but adds no line, and neither does a supplier that
    // leaves its string empty.
    auto empty = debug.raw_push(nullptr);
    ASSERT_NE(empty, nullptr);
    auto first = debug.raw_push([](std::wstring& s) { s = L"first"; });
    auto blank = debug.raw_push([](std::wstring& s) { s.clear(); });
    {
        // The token goes at the end of this block and takes its line with it, so the second
        // gathering finds only the first.
        auto second = debug.raw_push([](std::wstring& s) { s = L"second"; });
        EXPECT_EQ(debug.implementation->text_page->gather_lines(), (std::vector<std::wstring>{L"first", L"second"}));
    }
    EXPECT_EQ(debug.implementation->text_page->gather_lines(), (std::vector<std::wstring>{L"first"}));
}

TEST(RoundShadow, FogFadesAlphaWithDistance)
{
    using tovel::core::ROUND_SHADOW::vertex_t;
    // The eye is at the origin, so x is the distance. With fog from 100 to 300, a vertex at 200
    // keeps (300 - 200) / 200 = 0.5 of its alpha: 127.5 becomes 0x80. At 400 the factor would be
    // -0.5 and is held at 0. Red, green and blue stay as they were.
    const std::vector<vertex_t> in = {
        {200, 0, 0, 0xFF102030u, 0, 0}, {300, 0, 0, 0xFF102030u, 0, 0}, {50, 0, 0, 0x80102030u, 0, 0},
        {400, 0, 0, 0xFF102030u, 0, 0}};
    std::vector<vertex_t> out;
    const float eye[3] = {0, 0, 0};
    tovel::core::ROUND_SHADOW::fade_by_fog(out, in, eye, 100.0f, 300.0f);
    EXPECT_EQ(out[0].colour, 0x80102030u); // half of 255, rounded
    EXPECT_EQ(out[1].colour, 0x00102030u);
    EXPECT_EQ(out[2].colour, 0x80102030u); // nearer than the start: never raised
    EXPECT_EQ(out[3].colour, 0x00102030u);
}

TEST(RoundShadow, DeadShadowsLeaveTheListAndLiveOnesCountDraws)
{
    engine_test::reset_globals();
    auto live = std::make_shared<tovel::core::ROUND_SHADOW::shadow_t>();
    live->indices = {0, 1, 2};
    live->vertices.resize(3);
    // The list does not keep its shadows alive: dead loses its last owner at the end of the block,
    // and the draw then removes its entry.
    tovel::core::shadow_list_t list;
    {
        auto dead = std::make_shared<tovel::core::ROUND_SHADOW::shadow_t>();
        list.push_back(dead);
    }
    list.push_back(live);
    tovel::core::render_context_t context;
    context.frame = 7;
    tovel::core::draw_round_shadows(list, context);
    ASSERT_EQ(list.size(), 1u);
    // draws is 0 after the first draw of frame 7 and 1 after the second. Each draw empties the
    // indices, so a shadow's triangles must be added anew before it is drawn again.
    EXPECT_EQ(live->draws, 0);
    EXPECT_TRUE(live->indices.empty());
    // A second draw in the same frame drops what was added since.
    live->indices = {0, 1, 2};
    live->draw(context);
    EXPECT_TRUE(live->indices.empty());
    EXPECT_EQ(live->draws, 1);
}
