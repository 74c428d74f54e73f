// Sprite animation files: signatures, sections, malformed files and the animation-text compiler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/sprite/sprite_file.h"
#include "graphics/sprite/sprite_writer.h"

namespace {

using Words = std::vector<uint16_t>;

// Checks the sprite file parser and the animation-text compiler on data held in memory.
// BuildSpriteFile turns a SpriteSource into bytes and parse reads them back; malformed files are
// made by overwriting or cutting the bytes of a good one. compile runs the text compiler alone and
// returns its 16-bit command words, which end in kSpriteCmdEnd even when the text is refused.
Words compile(const std::string& text, bool spx = false, const SpriteSoundCue& cue = {})
{
    Words words;
    CompileSpriteAnimation(text.data(), text.size(), spx, cue, &words, nullptr, nullptr);
    return words;
}

// Fills every section, so one source serves all file versions. Other tests depend on its counts:
// two textures, two point lists, three parts and three animations.
SpriteSource sample(const std::string& signature)
{
    SpriteSource s;
    s.signature = signature;
    s.textures = {{"sheet.png", 0}, {"glow.png", 2}};
    s.point_lists = {{1, 2}, {7}};
    // A part gives its texture, frame, left, top, width, height and offsets. The third has top 16
    // and height 16, so the parser reports bottom 32. The first two belong to frame 1 and the
    // third to frame 2.
    s.parts = {{0, 1, 0, 0, 16, 16, -8, -16}, {1, 1, 16, 0, 8, 8, 0, 0}, {0, 2, 0, 16, 16, 16, -8, -16}};
    s.transforms = {{1, 1, {0.5f, 0, 0}, {2, 2, 1}}};
    s.animations = {{"walk", "s40 p1-2 a (step) m4,-2 p1"}, {"idle", "p1"}, {"Walk", "p2"}};
    return s;
}

// Reports only whether the file was accepted, unless the caller asks for the contents or the
// reason; locals take the place of outputs that were left out. The cue callback answers 0 for any
// name, so sounds in the text always load.
bool parse(const std::vector<uint8_t>& file, SpriteFileContents* out = nullptr, std::string* reason = nullptr)
{
    SpriteFileContents contents;
    std::string why;
    const bool ok = ParseSpriteFile(file.data(), file.size(), [](const std::string&) { return 0; },
                                    out != nullptr ? out : &contents, reason != nullptr ? reason : &why);
    return ok;
}

// Writes the low byte first, whatever the byte order of the host. There is no range check: at + 1
// must lie inside the file.
void put_u16(std::vector<uint8_t>& f, std::size_t at, uint16_t v)
{
    f[at] = static_cast<uint8_t>(v);
    f[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put_u32(std::vector<uint8_t>& f, std::size_t at, uint32_t v)
{
    put_u16(f, at, static_cast<uint16_t>(v));
    put_u16(f, at + 2, static_cast<uint16_t>(v >> 16));
}

} // namespace

TEST(SpriteFile, AcceptsExactlyTheEightSignatures)
{
    for (const char* good : {"SPA2", "SPA3", "SPA4", "SPA5", "SPX0", "SPX3", "SPX4", "SPX5"}) {
        SpriteFileContents c;
        EXPECT_TRUE(parse(BuildSpriteFile(sample(good)), &c)) << good;
        EXPECT_EQ(c.spx, good[2] == 'X') << good;
        EXPECT_EQ(c.parts.size(), 3u) << good;
        EXPECT_EQ(c.animations.size(), 3u) << good;
    }
    for (const char* bad : {"SPA0", "SPA1", "SPA6", "SPAX", "SPX2", "SPX1", "SPX6", "SPXA", "SPB2", "spa2"}) {
        std::string reason;
        EXPECT_FALSE(parse(BuildSpriteFile(sample(bad)), nullptr, &reason)) << bad;
        // Comparing the exact reason makes sure the signature was refused, and not something later
        // in the file.
        EXPECT_EQ(reason, "unknown signature") << bad;
    }
}

TEST(SpriteFile, ReadsSectionsOfEveryVersion)
{
    for (const char* signature : {"SPA2", "SPA3", "SPA4", "SPA5"}) {
        SpriteFileContents c;
        ASSERT_TRUE(parse(BuildSpriteFile(sample(signature)), &c)) << signature;
        EXPECT_EQ(c.textures[1].name, "glow.png");
        EXPECT_EQ(c.textures[1].blend, 2);
        EXPECT_EQ(c.parts[0].right, 16);
        EXPECT_EQ(c.parts[2].top, 16);
        EXPECT_EQ(c.parts[2].bottom, 32);
        EXPECT_EQ(c.parts[0].offset_y, -16);
        ASSERT_EQ(c.point_lists.size(), 2u);
        // Version 2 still yields one list per frame, but the lists are empty.
        if (c.version == 2) {
            EXPECT_TRUE(c.point_lists[0].empty());
        } else {
            EXPECT_EQ(c.point_lists[0], (std::vector<int32_t>{1, 2})) << signature;
            EXPECT_EQ(c.point_lists[1], (std::vector<int32_t>{7})) << signature;
        }
        // The transform names the second part of frame 1.
        EXPECT_FLOAT_EQ(c.parts[1].scale[0], c.version == 5 ? 2.0f : 1.0f) << signature;
        EXPECT_FLOAT_EQ(c.parts[0].scale[0], 1.0f);
    }
}

TEST(SpriteFile, VersionThreePointListsEndAtTheMarker)
{
    SpriteSource s = sample("SPA3");
    // 0x7FFF7FFF ends a list early: the first is empty and its 5 is dropped, the second stops
    // after 3, and the third has no marker and is read to its full length.
    s.point_lists = {{0x7FFF7FFF, 5}, {3, 0x7FFF7FFF}, {4, 5}};
    SpriteFileContents c;
    ASSERT_TRUE(parse(BuildSpriteFile(s), &c));
    EXPECT_TRUE(c.point_lists[0].empty());
    EXPECT_EQ(c.point_lists[1], (std::vector<int32_t>{3}));
    EXPECT_EQ(c.point_lists[2], (std::vector<int32_t>{4, 5}));
}

TEST(SpriteFile, TransformThatMissesItsFrameIsIgnored)
{
    SpriteSource s = sample("SPX5");
    // Frame 1 has parts 0 and 1, so index 2 is one too far, and frame 9 does not exist. Neither
    // transform may touch a part, nor make the file fail.
    s.transforms = {{1, 2, {1, 1, 1}, {3, 3, 3}}, {9, 0, {1, 1, 1}, {3, 3, 3}}};
    SpriteFileContents c;
    ASSERT_TRUE(parse(BuildSpriteFile(s), &c));
    for (const SpritePart& p : c.parts)
        EXPECT_FLOAT_EQ(p.scale[0], 1.0f);
}

TEST(SpriteFile, RejectsMalformedFiles)
{
    const std::vector<uint8_t> v2 = BuildSpriteFile(sample("SPA2"));
    const std::vector<uint8_t> v4 = BuildSpriteFile(sample("SPA4"));
    const std::vector<uint8_t> v5 = BuildSpriteFile(sample("SPX5"));
    // Header of 12 bytes, two texture records of 256 and three part records of 16 put the
    // animation table at byte 572.
    const std::size_t v2_anims = 12 + 2 * 256 + 3 * 16;
    struct Case { const char* what; std::vector<uint8_t> file; };
    std::vector<Case> cases;
    // The file is taken by value, so each change works on its own copy and the good files stay
    // intact for the next case.
    auto edit = [&](const char* what, std::vector<uint8_t> f, auto change) {
        change(f);
        cases.push_back({what, f});
    };
    edit("empty", {}, [](auto&) {});
    edit("signature only", std::vector<uint8_t>(v2.begin(), v2.begin() + 4), [](auto&) {});
    // The header keeps its 16-bit counts at bytes 4 for textures, 6 for parts, 8 for point lists
    // and 10 for animations.
    edit("too many textures", v2, [](auto& f) { put_u16(f, 4, 257); });
    // Read as a signed 16-bit number 0xFFFF is -1, and 0x8000 below is -32768, so an upper limit
    // alone would let both through.
    edit("negative parts", v2, [](auto& f) { put_u16(f, 6, 0xFFFF); });
    edit("negative animations", v2, [](auto& f) { put_u16(f, 10, 0x8000); });
    // 3000 parts of 16 bytes need 48000 bytes, far more than the file has.
    edit("more parts than bytes", v2, [](auto& f) { put_u16(f, 6, 3000); });
    edit("more animations than bytes", v2, [](auto& f) { put_u16(f, 10, 900); });
    // Overwrites the 252 bytes of the name, so no zero ends it inside its field.
    edit("texture name without end", v2, [](auto& f) { std::fill(f.begin() + 12, f.begin() + 12 + 252, 'a'); });
    edit("animation name without end", v2,
         [&](auto& f) { std::fill(f.begin() + v2_anims, f.begin() + v2_anims + 32, 'w'); });
    // Within an animation record the name takes 32 bytes, followed by the text position at 32 and
    // the text length at 34.
    edit("text past the end", v2, [&](auto& f) { put_u16(f, v2_anims + 32, static_cast<uint16_t>(f.size() - 2)); });
    edit("text too long", v2, [&](auto& f) { put_u16(f, v2_anims + 34, 0xFFFF); });
    // Textures 0 and 1 exist, so 2 is the first index out of range.
    edit("part names a missing texture", v2, [](auto& f) { put_u16(f, 12 + 2 * 256, 2); });
    // 0x40000000 entries of four bytes make 2^32 bytes, which is 0 in 32-bit arithmetic, so a size
    // check done in 32 bits would pass.
    edit("point list count huge", v4, [](auto& f) { put_u32(f, 12 + 2 * 256, 0x40000000); });
    edit("point lists cut", v4, [](auto& f) { put_u16(f, 8, 400); });
    edit("section table cut", std::vector<uint8_t>(v5.begin(), v5.begin() + 20), [](auto&) {});
    // Version 5 finds its sections through 32-bit positions at bytes 16 to 32. Here 0xFFFFFF00
    // plus two records of 256 bytes would wrap to 256 in 32 bits and look valid.
    edit("texture section past the end", v5, [](auto& f) { put_u32(f, 16, 0xFFFFFF00); });
    edit("list section past the end", v5, [](auto& f) { put_u32(f, 20, static_cast<uint32_t>(f.size())); });
    // Eight bytes are left after this position, too few for three parts.
    edit("part section past the end", v5, [](auto& f) { put_u32(f, 24, static_cast<uint32_t>(f.size() - 8)); });
    edit("transform section past the end", v5, [](auto& f) { put_u32(f, 28, static_cast<uint32_t>(f.size())); });
    edit("animation section past the end", v5, [](auto& f) { put_u32(f, 32, 0x7FFFFFFF); });
    edit("transform count huge", v5, [](auto& f) {
        // Reads the position of the transform section back from the table, low byte first, because
        // the count to spoil stands at its start.
        const uint32_t at = f[28] | (f[29] << 8) | (f[30] << 16) | (static_cast<uint32_t>(f[31]) << 24);
        put_u32(f, at, 0x10000000);
    });
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_FALSE(parse(c.file, nullptr, &reason)) << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
    }
}

TEST(SpriteFile, EveryCutOfAFileIsRejectedOrRead)
{
    // No prefix may be read past its end (the sanitiser-free build relies on the checks alone).
    for (const char* signature : {"SPA2", "SPA3", "SPX4", "SPX5"}) {
        const std::vector<uint8_t> file = BuildSpriteFile(sample(signature));
        // At n = 0 the vector is empty and data() may be null, so the size has to be checked
        // before the first read.
        for (std::size_t n = 0; n < file.size(); ++n) {
            std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
            SpriteFileContents c;
            std::string reason;
            // A cut file may still parse, so acceptance is not a failure here; a refusal must come
            // with a reason.
            if (!ParseSpriteFile(cut.data(), cut.size(), {}, &c, &reason)) {
                EXPECT_FALSE(reason.empty());
            }
        }
    }
}

TEST(SpriteAnimationText, FrameListsRangesAndMarks)
{
    const uint16_t L = kSpriteCmdList, E = kSpriteCmdListEnd, M = kSpriteCmdMark, X = kSpriteCmdEnd;
    struct Case { const char* text; Words expected; };
    // A range without a start begins at 1, and a falling range keeps only its first number. Mark
    // letters count from a as 0 in either case, so q is 16 and x is 23, and the frame list stays
    // open around them. Frame 65280 is dropped while 65279 is kept. A bad character discards
    // everything compiled before it, which leaves the end command alone.
    const Case cases[] = {
        {"p1-4", {L, 1, 2, 3, 4, E, X}},
        {"p-3", {L, 1, 2, 3, E, X}},
        {"p5-2", {L, 5, E, X}},
        {"P2,3", {L, 2, 3, E, X}},
        {"p1 x p2", {L, 1, M, 23, E, L, 2, E, X}},
        {"p1 q2", {L, 1, M, 16, 2, E, X}},
        {"p1 Q", {L, 1, M, 16, E, X}},
        {"p1\tp2", {L, 1, E, L, 2, E, X}},
        {"p", {L, E, X}},
        {"s33.5", {kSpriteCmdTime, 33, X}},
        {"s 100 p1", {kSpriteCmdTime, 100, L, 1, E, X}},
        {"p65280 65279", {L, 65279, E, X}},
        {"p2.7", {L, 2, E, X}},
        {"z", {X}},
        {"5", {X}},
        {"p1 p2 ; p3", {X}},
        {"p1 (unclosed", {X}},
        {"", {X}},
        {" ,\r\n", {X}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compile(c.text), c.expected) << c.text;
}

TEST(SpriteAnimationText, MovesOfBothFamilies)
{
    // SPA moves hold two whole numbers: -3.9 is cut to -3 and stored as a 16-bit two's complement
    // word.
    EXPECT_EQ(compile("m-3.9, 4 p1"), (Words{kSpriteCmdMove, static_cast<uint16_t>(-3), 4, kSpriteCmdList, 1,
                                              kSpriteCmdListEnd, kSpriteCmdEnd}));
    const Words spx = compile("m1.5 -2 0.25", true);
    // An SPX move holds three floats of two words each, so the command, six words and the end
    // command make 8.
    ASSERT_EQ(spx.size(), 8u);
    EXPECT_EQ(spx[0], kSpriteCmdMove);
    float values[3];
    for (int i = 0; i < 3; ++i) {
        const uint32_t bits = spx[1 + 2 * i] | (static_cast<uint32_t>(spx[2 + 2 * i]) << 16);
        // The low word comes first; memcpy turns the joined bits into a float without breaking the
        // aliasing rules.
        std::memcpy(&values[i], &bits, sizeof(float));
    }
    EXPECT_FLOAT_EQ(values[0], 1.5f);
    EXPECT_FLOAT_EQ(values[1], -2.0f);
    EXPECT_FLOAT_EQ(values[2], 0.25f);
}

TEST(SpriteAnimationText, SoundCuesTakeTheLoadersIndexOrVanish)
{
    std::vector<std::string> asked;
    int loaded = 0;
    // Hands out indices in order and refuses one name as well as anything past the limit. loaded
    // is captured by reference and keeps its value from one compile call to the next.
    auto cue = [&](const std::string& name) -> int {
        asked.push_back(name);
        if (name == "missing" || loaded >= kSpriteMaxSounds)
            return -1;
        return loaded++;
    };
    // The refused cue leaves no words behind, and frame 2 carries on in the same list. A repeated
    // name is asked for again and takes a new index.
    EXPECT_EQ(compile("p1 (step) (missing) (step) 2", false, cue),
              (Words{kSpriteCmdList, 1, kSpriteCmdSound, 0, kSpriteCmdSound, 1, 2, kSpriteCmdListEnd, kSpriteCmdEnd}));
    EXPECT_EQ(asked, (std::vector<std::string>{"step", "missing", "step"}));

    std::string many = "p";
    for (int i = 0; i < 70; ++i)
        many += "(s)";
    const Words words = compile(many, false, cue);
    int cues = 0;
    for (std::size_t i = 0; i < words.size(); ++i)
        cues += words[i] == kSpriteCmdSound;
    // Two indices were used up by the first compile call, so this text gets that many fewer.
    EXPECT_EQ(cues + 2, kSpriteMaxSounds);
    // A cue name of 64 letters makes the whole text fail.
    EXPECT_EQ(compile("p(" + std::string(64, 'n') + ")", false, cue), (Words{kSpriteCmdEnd}));
}

TEST(SpriteAnimationText, TimeAndFrameTotals)
{
    Words words;
    uint32_t total = 0, frames = 0;
    const std::string text = "p1 s40 p1-3 a s10 p9";
    CompileSpriteAnimation(text.data(), text.size(), false, {}, &words, &total, &frames);
    EXPECT_EQ(frames, 5u);
    // The first frame has no time set and takes the default 20 ms, three frames take 40 each and
    // the last takes 10, which makes 150 ms over five frames. The mark adds no time.
    EXPECT_EQ(total, 20u + 3 * 40 + 10);
    const std::string bad = "p1-3 n";
    CompileSpriteAnimation(bad.data(), bad.size(), false, {}, &words, &total, &frames);
    // The three frames before the bad letter do not count: a refused text sets both totals to 0,
    // replacing the values of the previous call.
    EXPECT_EQ(frames, 0u);
    EXPECT_EQ(total, 0u);
}

TEST(SpriteFile, AnimationBlocksAndNames)
{
    SpriteFileContents c;
    ASSERT_TRUE(parse(BuildSpriteFile(sample("SPA2")), &c));
    ASSERT_EQ(c.animations.size(), 3u);
    EXPECT_EQ(c.animations[0].name, "walk");
    EXPECT_EQ(c.animations[2].name, "Walk");
    // Block: length word, "walk\0" padded to 6 bytes (3 words), then the commands.
    EXPECT_EQ(c.animations[0].first_command, 4u);
    // The length word counts bytes and includes itself. The name "idle" also takes a length word
    // and three words, so the distance between the two first commands equals the size of the whole
    // first block.
    EXPECT_EQ(c.commands[0] * 1u, (c.animations[1].first_command - 4u) * 2u);
    EXPECT_EQ(c.commands[c.animations[0].first_command], kSpriteCmdTime);
    EXPECT_EQ(c.animations[0].frame_count, 3u);
    // Frames 1, 2 and 1 at 40 ms each; the mark, cue and move take no time.
    EXPECT_EQ(c.animations[0].total_ms, 120u);
}
