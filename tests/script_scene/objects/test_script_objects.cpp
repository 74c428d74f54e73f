/*
 * Checks the shared list of named layers and sprites, and the motion programs that animate layers.
 * The fixture empties the list and resets the script flags around each test, and its helpers add
 * objects under a name and a priority. Motion tests hand a program to SetLayerMotion and then
 * advance it by chosen time steps, through RunLayerMotion for one layer or UpdateScriptObjects for
 * the list. A timed move takes its start position at its first run, so many tests run a step of
 * zero seconds before they let time pass.
 */
#include "engine/host/host.h"
#include "script_scene/objects/script_objects.h"
#include "script/script_flags.h"
#include "script_scene/system_flags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class ScriptObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearScriptObjects(nullptr);
        ResetScriptFlags();
        tovel::host::record.display_scale = 1.0;
    }
    void TearDown() override
    {
        ClearScriptObjects(nullptr);
        ResetScriptFlags();
    }

    CLayer* layer(const wchar_t* name, float x, int32_t priority = 1)
    {
        auto* l = new CLayer;
        l->position[0] = x;
        AddScriptLayer(name, l, kObjectLayer, priority);
        return l;
    }
    CSprite* sprite(const wchar_t* name, int32_t priority = 110)
    {
        auto s = std::make_unique<CSprite>();
        // Taken before the move, which leaves s null. The caller gets a plain pointer that it must
        // not delete.
        CSprite* raw = s.get();
        AddScriptSprite(name, std::move(s), priority);
        return raw;
    }
    static std::vector<std::wstring> order()
    {
        // Sorts the shared list itself, not a copy, so indexes into the list taken before this
        // call may name other entries after it.
        SortScriptObjects();
        std::vector<std::wstring> names;
        // The leading :: is needed, because inside the fixture the plain name means the test class
        // and not the function.
        for (const ScriptObjectPtr& e : ::ScriptObjects())
            names.push_back(e->name);
        return names;
    }
};

TEST_F(ScriptObjects, DrawOrderByPriorityThenRightLayerFirst)
{
    layer(L"left", 100);
    layer(L"right", 500);
    sprite(L"sp0001", 1);
    layer(L"BG", 0, 0);
    layer(L"FADE", 0, 199);
    // Priority 0 comes first and 199 last. Of the two layers at priority 1, the one at x 500
    // precedes the one at x 100 although it was added later.
    EXPECT_EQ(order(), (std::vector<std::wstring>{L"BG", L"right", L"left", L"sp0001", L"FADE"}));
}

TEST_F(ScriptObjects, SpriteAndLayerOfEqualPriorityKeepCreationOrder)
{
    sprite(L"a", 1);
    layer(L"b", 10);
    EXPECT_EQ(order(), (std::vector<std::wstring>{L"a", L"b"}));
}

TEST_F(ScriptObjects, FindersAndClearRules)
{
    layer(L"BG", 0, 0);
    layer(L"CH1", 0);
    sprite(L"sp0003");
    // Part of a name is enough and case does not count. The empty text gives the first entry, and
    // FindLayer gives null for text that only a sprite's name fits.
    EXPECT_EQ(FindScriptObject(L"SP")->name, L"sp0003");
    EXPECT_EQ(FindScriptObject(L"")->name, L"BG");
    EXPECT_EQ(FindLayer(L"sp"), nullptr);
    EXPECT_EQ(FindLayer(L"ch1"), ::ScriptObjects()[1]->layer);
    EXPECT_EQ(FindSprite(L"SP0003"), ::ScriptObjects()[2]->sprite.get());
    EXPECT_EQ(FindLayerEntry(FindLayer(L"bg"))->name, L"BG");

    // A leading star turns the rule round: everything except the named object goes. Without the
    // star the named object itself goes, and null clears the whole list.
    ClearScriptObjects(L"*BG");
    EXPECT_EQ(order(), (std::vector<std::wstring>{L"BG"}));
    ClearScriptObjects(L"bg");
    EXPECT_TRUE(::ScriptObjects().empty());
    layer(L"x", 0);
    layer(L"y", 0);
    ClearScriptObjects(nullptr);
    EXPECT_TRUE(::ScriptObjects().empty());
}

TEST_F(ScriptObjects, ASpriteOfAMissingFileStillClearsItsName)
{
    layer(L"sp0001", 0);
    // A null result does not mean the list is unchanged: the earlier holder of the name is gone,
    // even though it was a layer and no sprite took its place.
    EXPECT_EQ(CreateScriptSprite(L"sp0001", L"no_such_sprite_file"), nullptr);
    EXPECT_TRUE(::ScriptObjects().empty());
    EXPECT_EQ(CreateScriptSprite(L"sp0002", L"#sp0001"), nullptr);
}

TEST_F(ScriptObjects, AnEndItemRemovesItsObjectInTheSamePass)
{
    CLayer* l = layer(L"gone", 0);
    layer(L"stays", 0);
    MotionProgram program;
    program.emplace_back(kMotionEnd, 0.0f, 0.0);
    SetLayerMotion(l, program, 0);
    // The update takes the layer's entry off the list, so l is not used after this call.
    UpdateScriptObjects(0.1);
    EXPECT_EQ(order(), (std::vector<std::wstring>{L"stays"}));
}

// The target is an absolute position, with x in the first value and y in the second. A negative
// duration runs for its absolute length without holding back the next item.
MotionItem move_to(float x, float y, double duration, int32_t easing = 0)
{
    MotionValue a, b;
    a.f = x;
    b.f = y;
    return MotionItem(kMotionMoveTo, easing, duration, a, b);
}

TEST_F(ScriptObjects, LeftOverTimeFlowsIntoTheNextItem)
{
    CLayer* l = layer(L"L", 0);
    MotionProgram program;
    program.push_back(move_to(100, 0, 2.0));
    program.push_back(move_to(100, 100, 1.0));
    SetLayerMotion(l, program, 0);
    EXPECT_EQ(l->moved, 1);
    RunLayerMotion(l, 0.0);  // the first step captures the start
    // The first move uses 2.0 of the 2.5 seconds, and the other 0.5 is carried into the second
    // move.
    RunLayerMotion(l, 2.5);
    EXPECT_FLOAT_EQ(l->position[0], 100.0f);
    EXPECT_FLOAT_EQ(l->position[1], 0.0f);  // the second item only captured its start
    // No time is added here, yet the carried 0.5 shows: half of the 1.0 second move from y 0 to
    // 100 gives 50. Another 0.5 finishes it and empties the program.
    RunLayerMotion(l, 0.0);
    EXPECT_FLOAT_EQ(l->position[1], 50.0f);
    RunLayerMotion(l, 0.5);
    EXPECT_TRUE(l->motion.empty());
    EXPECT_FLOAT_EQ(l->position[1], 100.0f);
}

TEST_F(ScriptObjects, NonBlockingItemsRunBesideTheNext)
{
    CLayer* l = layer(L"L", 0);
    MotionProgram program;
    // Length 1 second, not blocking: after 0.5 both this move and the alpha item behind it are
    // half done.
    program.push_back(move_to(100, 0, -1.0));
    MotionValue alpha, none;
    alpha.i = 0;
    none.i = 0;
    program.emplace_back(kMotionAlpha, 0, 1.0, alpha, none);
    SetLayerMotion(l, program, 0);
    RunLayerMotion(l, 0.0);
    RunLayerMotion(l, 0.5);
    EXPECT_FLOAT_EQ(l->position[0], 50.0f);
    EXPECT_EQ(l->colour >> 24, 0x80u - 1);  // 255 - 127.5 truncated
}

TEST_F(ScriptObjects, EasingCurves)
{
    for (int e : {-1, 0, 1, 3}) {
        // Each curve must start at 0 and end at 1, or an item would jump at its start or miss its
        // target. The end allows for rounding.
        EXPECT_FLOAT_EQ(EaseProgress(0.0f, e), 0.0f) << e;
        EXPECT_NEAR(EaseProgress(1.0f, e), 1.0f, 1e-6) << e;
    }
    EXPECT_FLOAT_EQ(EaseProgress(0.5f, 0), 0.5f);
    // At the midpoint a negative easing is ahead of the straight line and a positive one behind
    // it.
    EXPECT_GT(EaseProgress(0.5f, -1), 0.5f);
    EXPECT_LT(EaseProgress(0.5f, 1), 0.5f);
}

TEST_F(ScriptObjects, RewindToALabelAndToTheStart)
{
    CLayer* l = layer(L"L", 0);
    // Builds five items: label A at index 0, a move to x 10 at 1, label B at 2, a move to x 20 at
    // 3 and the rewind at 4. The checks below use these indexes.
    auto build = [](const wchar_t* target) {
        MotionProgram p;
        MotionItem a(kMotionLabel, 0.0f, 0.0);
        a.text = L"A";
        p.push_back(a);
        p.push_back(move_to(10, 0, 1.0));
        MotionItem b(kMotionLabel, 0.0f, 0.0);
        b.text = L"B";
        p.push_back(b);
        p.push_back(move_to(20, 0, 1.0));
        MotionItem rewind(kMotionRewind, 0.0f, 0.0);
        rewind.text = target;
        p.push_back(rewind);
        return p;
    };
    MotionProgram p = build(L"B");
    SetLayerMotion(l, p, 0);
    RunLayerMotion(l, 0.0);
    RunLayerMotion(l, 1.0);
    RunLayerMotion(l, 0.0);
    RunLayerMotion(l, 1.0);  // reaches the rewind: the items after B run again
    // The rewind to B revives only what follows the label. The move at index 3 is active but not
    // started, so it will take a new start position, while the move at index 1 stays finished.
    EXPECT_TRUE(l->motion[3].active());
    EXPECT_FALSE(l->motion[1].active());
    EXPECT_EQ(l->motion[3].started, 0);

    // An unknown label restarts the whole program; with skipping every lap is one frame.
    p = build(L"nowhere");
    SetLayerMotion(l, p, 0);
    SystemFlag(kMsgSkipFlag) = 1;
    // Skipping completes both one-second moves within 16 ms, so x ends at 20 and the rewind makes
    // the items active again. The call must still return after one lap, since skipped items use up
    // no time that could end the loop.
    EXPECT_EQ(RunLayerMotion(l, 0.016), 1);
    EXPECT_FLOAT_EQ(l->position[0], 20.0f);
    EXPECT_TRUE(l->motion[1].active());
    EXPECT_EQ(RunLayerMotion(l, 0.016), 1);
    EXPECT_FLOAT_EQ(l->position[0], 20.0f);
    SystemFlag(kMsgSkipFlag) = 0;
}

TEST_F(ScriptObjects, BlendItemsAndFilters)
{
    CLayer* l = layer(L"L", 0);
    MotionProgram p;
    MotionValue four, zero;
    four.i = 4;
    zero.i = 0;
    p.emplace_back(kMotionBlend, 0, 0.0, four, zero);
    SetLayerMotion(l, p, 0);
    RunLayerMotion(l, 0.0);
    EXPECT_EQ(l->src_blend, D3DBLEND_ZERO);
    EXPECT_EQ(l->dest_blend, D3DBLEND_INVDESTCOLOR);
    EXPECT_EQ(l->filter, D3DTEXF_POINT);

    // The program still holds the blend item, with the move now behind it. The filter is linear
    // while the move is under way and point once it is over.
    p.push_back(move_to(30, 0, 1.0));
    SetLayerMotion(l, p, 0);
    RunLayerMotion(l, 0.0);
    RunLayerMotion(l, 0.5);
    EXPECT_EQ(l->filter, D3DTEXF_LINEAR);
    // 0.5 and 1.0 seconds together pass the move's one second. The filter is read after one
    // further run of zero seconds.
    RunLayerMotion(l, 1.0);
    RunLayerMotion(l, 0.0);
    EXPECT_EQ(l->filter, D3DTEXF_POINT);
}

TEST_F(ScriptObjects, PriorityItemReordersItsEntry)
{
    CLayer* l = layer(L"front", 0, 5);
    layer(L"back", 0, 3);
    MotionProgram p;
    MotionValue one, zero;
    one.i = 1;
    zero.i = 0;
    // Lowers the first layer from priority 5 to 1, below the other's 3, so it sorts to the front.
    p.emplace_back(kMotionPriority, 0, 0.0, one, zero);
    SetLayerMotion(l, p, 0);
    UpdateScriptObjects(0.0);
    EXPECT_EQ(order(), (std::vector<std::wstring>{L"front", L"back"}));
}

TEST_F(ScriptObjects, MergeModes)
{
    MotionProgram target;
    target.emplace_back(kMotionLabel, 1.0f, 0.0);
    MotionProgram items;
    items.emplace_back(kMotionLabel, 2.0f, 0.0);
    // Mode 2 appends, mode 1 puts the new items in front and mode 0 replaces the target. The
    // values go from 1 to 1, 2, then to 0, 1, 2, and end as one item. The source list is left
    // empty, so it can be filled again for the next merge.
    MergeMotionItems(target, items, 2);
    EXPECT_TRUE(items.empty());
    items.emplace_back(kMotionLabel, 0.0f, 0.0);
    MergeMotionItems(target, items, 1);
    ASSERT_EQ(target.size(), 3u);
    EXPECT_EQ(target[0].a.f, 0.0f);
    EXPECT_EQ(target[2].a.f, 2.0f);
    items.emplace_back(kMotionLabel, 9.0f, 0.0);
    MergeMotionItems(target, items, 0);
    ASSERT_EQ(target.size(), 1u);
}

} // namespace
