// Sprite playback without a device: starting, frame timing, speed, loops, moves, marks, cues
// and the process-wide update. The files name no textures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/sprite/sprite.h"
#include "graphics/sprite/sprite_data.h"
#include "graphics/sprite/sprite_writer.h"
#include "tests/support/test_paths.h"

namespace {

// Plays small generated sprite files and moves time forward by hand, checking the public state of
// the sprite after each step. make writes a file and loads it into a new ISprite, which the test
// must delete unless a callback has destroyed it. SetAnimation shows the first frame at once and
// Advance then consumes time in seconds, while the animation texts count in milliseconds.
// ISprite_UpdateAll reaches sprites across the process, so none should outlive its test.
class SpritePlayback : public ::testing::Test {
protected:
    ISprite* make(const std::string& signature, const std::vector<std::pair<std::string, std::string>>& animations)
    {
        SpriteSource s;
        s.signature = signature;
        s.animations = animations;
        const std::vector<uint8_t> bytes = BuildSpriteFile(s);
        const std::wstring folder = marovel::test::scratch_folder(L"sprite_play");
        // The number gives each sprite of a test its own file. gtest builds a new fixture for
        // every test, so it starts again from 1.
        const std::wstring path = folder + L"\\s" + std::to_wstring(++files_) + L".spr";
        FILE* file = _wfopen(path.c_str(), L"wb");
        EXPECT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        auto* sprite = new ISprite;
        EXPECT_EQ(sprite->LoadFile(path.c_str(), 1), 1);
        return sprite;
    }
    int files_ = 0;
};

// Passed to the callback through mark_user. With stop_at at -1 no mark matches, because
// record_mark compares a value from 0 to 255.
struct Marks {
    std::vector<uint32_t> seen;
    int stop_at = -1;
};

int record_mark(ISprite*, uint32_t mark, void* user)
{
    auto* marks = static_cast<Marks*>(user);
    // The low byte holds the letter counted from a as 0, so b is recorded as 1 and c as 2.
    marks->seen.push_back(mark & 0xFF);
    // Returning 0 asks for the sprite to be destroyed; 1 lets it play on.
    return static_cast<int>(mark & 0xFF) == marks->stop_at ? 0 : 1;
}

} // namespace

TEST_F(SpritePlayback, StartShowsTheFirstFrameAtOnce)
{
    ISprite* sprite = make("SPA2", {{"walk", "s20 p3-5"}});
    ASSERT_EQ(sprite->SetAnimation("WALK", SPRITE_PLAYING, 0.0), 1);
    EXPECT_EQ(sprite->current_frame, 3);
    sprite->Advance(0.015);
    EXPECT_EQ(sprite->current_frame, 3);
    // 15 + 10 = 25 ms passes the 20 ms of frame 3, and the 5 ms left over count towards frame 4.
    // Another 20 ms makes 45, beyond the change at 40.
    sprite->Advance(0.010);
    EXPECT_EQ(sprite->current_frame, 4);
    sprite->Advance(0.020);
    EXPECT_EQ(sprite->current_frame, 5);
    EXPECT_EQ(sprite->SetAnimation("run", SPRITE_PLAYING, 0.0), 0);
    // A failed search leaves the running animation alone, and the stored name is spelled as in the
    // file, not as the caller wrote it.
    EXPECT_EQ(sprite->animation, "walk");
    delete sprite;
}

TEST_F(SpritePlayback, HalfSpeedDoublesTheFrameTime)
{
    ISprite* sprite = make("SPA2", {{"a", "p1 2"}});
    sprite->SetAnimation("a", SPRITE_PLAYING, 0.0);
    sprite->speed = 0.5f;
    // At half speed the default 20 ms last 40, so 30 ms stay on the first frame and 45 ms reach
    // the second.
    sprite->Advance(0.030);
    EXPECT_EQ(sprite->current_frame, 1);
    sprite->Advance(0.015);
    EXPECT_EQ(sprite->current_frame, 2);
    delete sprite;
}

TEST_F(SpritePlayback, StopsAtTheEndOrLoops)
{
    ISprite* once = make("SPA2", {{"a", "p1 2"}});
    once->SetAnimation("a", SPRITE_PLAYING, 0.0);
    once->Advance(0.1);
    EXPECT_EQ(once->flags & SPRITE_PLAYING, 0u);
    // Playing on past the end clears the playing flag but keeps the last frame showing.
    EXPECT_EQ(once->current_frame, 2);
    delete once;

    ISprite* looped = make("SPA2", {{"a", "p1 2"}});
    looped->SetAnimation("a", SPRITE_PLAYING | SPRITE_LOOP, 0.0);
    looped->Advance(0.045);  // 1, 2, then 1 again
    EXPECT_NE(looped->flags & SPRITE_PLAYING, 0u);
    EXPECT_EQ(looped->current_frame, 1);
    delete looped;
}

TEST_F(SpritePlayback, EmptyAnimationsNeverSpin)
{
    // None of these texts yields a frame. A loop over them uses up no time, so without a guard
    // Advance would never return.
    for (const char* text : {"s40", "p", "zz", ""}) {
        ISprite* sprite = make("SPA2", {{"a", text}});
        sprite->SetAnimation("a", SPRITE_PLAYING | SPRITE_LOOP, 0.0);
        sprite->Advance(5.0);
        EXPECT_EQ(sprite->current_frame, -1) << text;
        ISprite* once = make("SPA2", {{"a", text}});
        once->SetAnimation("a", SPRITE_PLAYING, 0.0);
        once->Advance(0.001);
        EXPECT_EQ(once->flags & SPRITE_PLAYING, 0u) << text;
        delete sprite;
        delete once;
    }
}

TEST_F(SpritePlayback, MovesSpreadOverTheListsFrames)
{
    ISprite* spa = make("SPA2", {{"a", "m30,-6 p1-3 p9"}, {"none", "m5,5 p"}});
    spa->SetAnimation("a", SPRITE_PLAYING, 0.0);
    // The move of 30,-6 is shared by the three frames of the next list, 10,-2 each, and the first
    // share is applied at the start.
    EXPECT_FLOAT_EQ(spa->x, 10.0f);
    EXPECT_FLOAT_EQ(spa->y, -2.0f);
    spa->Advance(0.021);
    EXPECT_FLOAT_EQ(spa->x, 20.0f);
    spa->Advance(0.040);
    // After 61 ms all three shares are applied; frame 9 belongs to another list and adds nothing.
    EXPECT_FLOAT_EQ(spa->x, 30.0f);
    EXPECT_EQ(spa->current_frame, 9);
    // Moves add to the current position, so it is cleared before each new case.
    spa->x = spa->y = 0;
    spa->flags |= SPRITE_MIRROR_X;
    spa->SetAnimation("a", SPRITE_PLAYING | SPRITE_MIRROR_X, 0.0);
    // Mirroring turns the horizontal share round.
    EXPECT_FLOAT_EQ(spa->x, -10.0f);
    spa->x = spa->y = 0;
    spa->SetAnimation("none", SPRITE_PLAYING, 0.0);
    spa->Advance(0.1);
    // A list without frames gives the move nothing to be spread over, so it is dropped.
    EXPECT_FLOAT_EQ(spa->x, 0.0f);
    delete spa;

    ISprite* spx = make("SPX0", {{"a", "m3 0 1.5 p1-3"}});
    spx->SetAnimation("a", SPRITE_PLAYING, 0.0);
    // SPX moves go to offset3d and leave x alone: 3 over three frames is 1 each, and 1.5 is 0.5.
    EXPECT_FLOAT_EQ(spx->offset3d[0], 1.0f);
    EXPECT_FLOAT_EQ(spx->offset3d[2], 0.5f);
    spx->Advance(0.5);
    EXPECT_FLOAT_EQ(spx->offset3d[0], 3.0f);
    EXPECT_FLOAT_EQ(spx->x, 0.0f);
    delete spx;
}

TEST_F(SpritePlayback, MarksAreReportedAndAZeroResultDestroysTheSprite)
{
    ISprite* sprite = make("SPA2", {{"a", "p1 b 2 c 3"}});
    Marks marks;
    sprite->on_mark = record_mark;
    sprite->mark_user = &marks;
    sprite->SetAnimation("a", SPRITE_PLAYING, 0.0);
    // The mark stands after frame 1, so it is reported when that frame has run out and not at the
    // start.
    EXPECT_TRUE(marks.seen.empty());
    sprite->Advance(0.021);
    EXPECT_EQ(marks.seen, (std::vector<uint32_t>{1}));
    EXPECT_EQ(sprite->current_frame, 2);

    const std::size_t live = ISprite_LiveCount();
    marks.stop_at = 2;
    // The sprite is gone when this call returns, so the pointer must not be used or deleted
    // afterwards; only the live count can be checked.
    sprite->Advance(0.021);  // mark c destroys it
    EXPECT_EQ(ISprite_LiveCount(), live - 1);
}

TEST_F(SpritePlayback, EndCallbackAndTheUpdateOfAllSprites)
{
    ISprite* a = make("SPA2", {{"a", "p1 2"}});
    ISprite* manual = make("SPA2", {{"a", "p1 2"}});
    static int ends = 0;
    ends = 0;
    // The lambda captures nothing and reaches ends because it is static, which is also why the
    // count is reset above.
    a->on_end = [](ISprite*, double, void*) {
        ++ends;
        return 1;
    };
    a->SetAnimation("a", SPRITE_PLAYING | SPRITE_LOOP, 0.0);
    manual->SetAnimation("a", SPRITE_PLAYING, 0.0);
    // Takes this sprite out of ISprite_UpdateAll, so it stays on frame 1 while the other moves on.
    manual->manual_update = 1;
    ISprite_UpdateAll(0.021);
    EXPECT_EQ(a->current_frame, 2);
    EXPECT_EQ(manual->current_frame, 1);
    // 42 ms in total passes the 40 ms of one run, so the end is reported once and the loop returns
    // to frame 1.
    ISprite_UpdateAll(0.021);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(a->current_frame, 1);
    a->drawn = true;
    // An update of zero seconds moves no animation but still clears the drawn flag.
    ISprite_UpdateAll(0);
    EXPECT_FALSE(a->drawn);
    delete a;
    delete manual;
}

TEST_F(SpritePlayback, SerialsCountUpAndBoundsWithoutData)
{
    ISprite first;
    ISprite second;
    EXPECT_EQ(second.serial, first.serial + 1);
    RECT r;
    first.GetBounds(&r);
    // A sprite without data must answer each query with an empty result instead of reading through
    // a null pointer.
    EXPECT_EQ(r.right, -1);
    EXPECT_EQ(first.FindAnimation("a", -1), -1);
    EXPECT_EQ(first.SetAnimationRecord(nullptr, SPRITE_PLAYING, 0), 0);
    // The height starts as NaN, which equals nothing, itself included, so it has to be tested with
    // isnan.
    EXPECT_TRUE(std::isnan(first.pivot_height));
}

// A sprite is transformed when it turns, scales or stands between whole pixels.
TEST(SpritePlacement, TransformedWhenTurnedScaledOrBetweenPixels)
{
    struct row_t {
        const char* name;
        float x, y, rotation, scale_x, scale_y;
        bool transformed;
    };
    // Each later row changes one value of the first, so a failure points at a single cause. The
    // last one also covers a fraction on a negative coordinate.
    const row_t rows[] = {
        {"whole pixels, upright, unscaled", 12.0f, -3.0f, 0.0f, 1.0f, 1.0f, false},
        {"turned", 12.0f, -3.0f, 0.1f, 1.0f, 1.0f, true},
        {"wider", 12.0f, -3.0f, 0.0f, 2.0f, 1.0f, true},
        {"taller", 12.0f, -3.0f, 0.0f, 1.0f, 0.5f, true},
        {"between pixels across", 12.5f, -3.0f, 0.0f, 1.0f, 1.0f, true},
        {"between pixels down", 12.0f, -3.25f, 0.0f, 1.0f, 1.0f, true},
    };
    for (const row_t& r : rows) {
        ISprite sprite;
        sprite.x = r.x;
        sprite.y = r.y;
        sprite.rotation = r.rotation;
        sprite.scale_x = r.scale_x;
        sprite.scale_y = r.scale_y;
        EXPECT_EQ(sprite.IsTransformed(), r.transformed) << r.name;
    }
}
