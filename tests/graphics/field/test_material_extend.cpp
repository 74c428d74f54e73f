// The material extension text: blocks, options, their limits, messages and matching.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/field/material_extend.h"

namespace {

// Feeds short material texts to the extension parser and checks the entries, flag bits and log
// lines that come out. Reader overrides the parser's log so that a failed text can be judged by
// its message, which LoggedWith looks for among the kept lines. No Reader parses twice, so the
// entries and lines a test sees come from one text alone. The keyword, frame name and sibling path
// tests call free functions and need no parse.
class Reader : public CXFileExtend {
public:
    // A null message is kept as an empty line, since a std::wstring must not be built from a null
    // pointer.
    void Log(const wchar_t* message) override { lines.push_back(message != nullptr ? message : L""); }
    bool Read(const std::string& text) { return Parse(text.data(), text.size()); }
    std::vector<std::wstring> lines;
};

// Matches a part of a line, so a case can give just the message and leave out the reader, file and
// line prefix that stands before it.
bool LoggedWith(const Reader& reader, const wchar_t* part)
{
    for (const std::wstring& line : reader.lines)
        if (line.find(part) != std::wstring::npos)
            return true;
    return false;
}

} // namespace

TEST(MaterialExtend, KeywordTableMatchesWholeWordsInAnyCase)
{
    // Index 0 is a real match, so a caller has to compare with -1 and not test the result as true
    // or false.
    EXPECT_EQ(FindExtensionKeyword("@TEXTURE"), 0);
    EXPECT_EQ(FindExtensionKeyword("NONE"), 3);
    EXPECT_EQ(FindExtensionKeyword("@glare"), 78);
    // The start of "@texture" is not enough to match.
    EXPECT_EQ(FindExtensionKeyword("@tex"), -1);
    EXPECT_EQ(FindExtensionKeyword(nullptr), -1);
}

TEST(MaterialExtend, BlocksKeepFileOrderAndDefaults)
{
    Reader r;
    // The comment ends with its line, so "@trans" on the third line still belongs to Leaf. Layer
    // 15 is the highest accepted; 16 fails in the limits test below.
    ASSERT_TRUE(r.Read("@TEXTURE rock.png @blend NONE @layer 15\n@material Leaf @cull none // comment\n@trans"));
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[0].kind, 1);
    EXPECT_EQ(r.entries[0].name, "rock.png");
    EXPECT_EQ(r.entries[0].blend, 0);
    EXPECT_EQ(r.entries[0].layer, 15);
    // Leaf differs from this only through its "@trans": bit 0x1 gives way to 0x8, and the two
    // 0x3000 bits stay.
    EXPECT_EQ(r.entries[0].flags, 0x3001u);
    EXPECT_EQ(r.entries[1].kind, 2);
    EXPECT_EQ(r.entries[1].common.cullMode, 1);
    // "@trans" alone: opaque off, translucent on, the default values kept.
    EXPECT_EQ(r.entries[1].flags, 0x3008u);
    EXPECT_FLOAT_EQ(r.entries[1].common.transValue1, 4.0f);
    EXPECT_FLOAT_EQ(r.entries[1].common.transValue2, 0.4f);
    EXPECT_EQ(r.entries[1].common.transValue3, 0);
}

TEST(MaterialExtend, EveryBlendWordGivesItsKind)
{
    // The fifteen words cover the kinds 0 to 14 once each, in no numeric order, so two words
    // swapped in the parser's table would show here.
    const std::pair<const char*, int> words[] = {
        {"none", 0}, {"copy", 1}, {"alpha", 9}, {"add", 13}, {"sub", 14}, {"anti", 7}, {"alpha2", 10},
        {"alpha3", 11}, {"mask", 4}, {"copym", 3}, {"copya", 2}, {"multi", 6}, {"step", 5}, {"alpha0", 8},
        {"add0", 12}};
    for (const auto& [word, kind] : words) {
        Reader r;
        ASSERT_TRUE(r.Read(std::string("@texture t @blend ") + word)) << word;
        EXPECT_EQ(r.entries[0].blend, kind) << word;
    }
}

TEST(MaterialExtend, OptionValuesAndTheirLimits)
{
    struct Case {
        const char* text;
        bool ok;
        const wchar_t* message;
    };
    // An option that lacks its value takes the next word instead, so "@anime 4 @blend copy" is
    // reported with "@blend" as the bad value. When the text ends first, as after a bare "@blend",
    // the message says "null".
    const Case cases[] = {
        {"@texture t @layer 16", false, L"レイヤーの指定が間違ってます。16"},
        {"@texture t @layer -1", false, L"レイヤーの指定が間違ってます。-1"},
        {"@texture t @scroll 3", false, L"スクロールの指定が間違ってます。3"},
        {"@texture t @anime -1 0.5", false, L"アニメーションの指定が間違ってます。-1"},
        {"@texture t @anime 1025 0.5", false, L"アニメーションの指定が間違ってます。1025"},
        {"@texture t @anime 4 @blend copy", false, L"アニメーションの指定が間違ってます。@blend"},
        {"@texture t @cubemap @blend copy", false, L"キューブマップの指定が間違ってます。@blend"},
        {"@texture t @blend", false, L"ブレンドの指定が間違ってます。null"},
        {"@texture t @blend flat", false, L"ブレンドの指定が間違ってます。flat"},
        {"@texture t @fog 1 2 3 4 5", false, L"拡張データの記述が間違ってます。@fog"},
        {"@texture t none", false, L"拡張データの記述が間違ってます。none"},
        {"@layer 1", false, L"拡張データの記述が間違ってます。@layer"},
        {"@texture", false, L"名前の指定がありません。"},
        {"@texture t @trans 2 abc", false, L"トランスの指定が間違ってます。abc"},
        {"", true, nullptr},
    };
    for (const Case& c : cases) {
        Reader r;
        EXPECT_EQ(r.Read(c.text), c.ok) << c.text;
        // A null message stands for a text that must log nothing at all: empty text is a success
        // without entries to report.
        if (c.message != nullptr)
            EXPECT_TRUE(LoggedWith(r, c.message)) << c.text;
        else
            EXPECT_TRUE(r.lines.empty()) << c.text;
    }
}

TEST(MaterialExtend, ErrorLinesNameTheReaderAndLine)
{
    Reader r;
    EXPECT_FALSE(r.Read("@texture t\n@layer 99"));
    // One bad value gives one line; the failure is not logged again on the way out.
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_NE(r.lines[0].find(L"CXFileExtend: error: file(*): line(2): "), std::wstring::npos);
}

TEST(MaterialExtend, FailedParseKeepsWhatWasRead)
{
    Reader r;
    // The second "@texture" has no name, yet its entry was already added, so a failed parse leaves
    // two entries, the last one nameless.
    EXPECT_FALSE(r.Read("@texture a @blend add @texture"));
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[0].blend, 13);
    EXPECT_TRUE(r.entries[1].name.empty());

    // "@cubemap" sets its bit before its value fails.
    Reader cube;
    EXPECT_FALSE(cube.Read("@texture a @cubemap"));
    EXPECT_EQ(cube.entries[0].flags & MATERIAL_CUBEMAP, MATERIAL_CUBEMAP);
}

TEST(MaterialExtend, SwitchesAndValues)
{
    Reader r;
    ASSERT_TRUE(r.Read("@material m @zbias 20 @zenable usew @zwrite only @water 0.1 0 @reflect_caster 0 "
                       "@caster 0 @receiver 0 @trace 1 0 1 @scroll 2 @poket @anime 4 0.5 @multi second.png 2 3 "
                       "@normalmap nm.png 0.25 @bump b.png 7 @effect_only @normal_light @fog_disable @light_disable"));
    const SXFileMaterialEntry& e = r.entries[0];
    // Out of range bias is clamped, not refused as a layer is: 20 becomes 16 here, and -3 becomes
    // 0 below.
    EXPECT_FLOAT_EQ(e.common.zBias, 16.0f);
    EXPECT_EQ(e.common.zEnable, 2);
    EXPECT_EQ(e.common.zWrite, 2);
    EXPECT_FLOAT_EQ(e.common.waterValue1, 0.1f);
    EXPECT_FLOAT_EQ(e.common.waterValue2, 0.0f);
    EXPECT_EQ(e.common.scrollCount, 2);
    EXPECT_EQ(e.common.animeFrames.size(), 4u);
    EXPECT_FLOAT_EQ(e.common.animeValue, 0.5f);
    EXPECT_EQ(e.common.multiLayerName, L"second.png");
    EXPECT_FLOAT_EQ(e.common.multiLayerValue2, 3.0f);
    EXPECT_FLOAT_EQ(e.common.normalMapValue, 0.25f);
    EXPECT_EQ(e.common.bumpValue, 7);
    // The whole flag word is compared, so a default bit not listed must have been cleared by an
    // option. "@trace 1 0 1" sets the first and third trace bits and leaves the second out; the
    // second water value of 0 leaves out the waves bit.
    const std::uint32_t expected = MATERIAL_WATER | MATERIAL_REFLECT_CASTER_OFF | MATERIAL_TRACE1 | MATERIAL_TRACE3 |
                                   MATERIAL_POKET | MATERIAL_MULTI | MATERIAL_NORMALMAP | MATERIAL_BUMP |
                                   MATERIAL_EFFECT_ONLY | MATERIAL_NORMAL_LIGHT | MATERIAL_FOG_DISABLE |
                                   MATERIAL_LIGHT_DISABLE;
    EXPECT_EQ(e.flags, expected);

    Reader plain;
    ASSERT_TRUE(plain.Read("@texture w @water @zbias -3"));
    // Without values "@water" turns the waves on too and takes 0.06 as its first value.
    EXPECT_EQ(plain.entries[0].flags & (MATERIAL_WATER | MATERIAL_WATER_WAVES), MATERIAL_WATER | MATERIAL_WATER_WAVES);
    EXPECT_FLOAT_EQ(plain.entries[0].common.waterValue1, 0.06f);
    EXPECT_FLOAT_EQ(plain.entries[0].common.zBias, 0.0f);
}

TEST(MaterialExtend, FirstMatchingEntryWins)
{
    Reader r;
    ASSERT_TRUE(r.Read("@material Leaf @layer 1 @material LEAF @layer 2 @texture rock.png @layer 3"));
    ASSERT_NE(r.FindEntry(2, "leaf"), nullptr);
    EXPECT_EQ(r.FindEntry(2, "leaf")->layer, 1);
    // Both arguments have a match here, and the Leaf entry of layer 1 is returned, not the texture
    // entry of layer 3.
    EXPECT_EQ(r.MatchMaterial("leaf", L"x\\rock.png")->layer, 1);
    // No entry is named "bark", so the texture decides, by its file name without the folder and in
    // any case.
    EXPECT_EQ(r.MatchMaterial("bark", L"mesh\\map\\ROCK.png")->layer, 3);
    EXPECT_EQ(r.MatchMaterial(nullptr, nullptr), nullptr);
    EXPECT_EQ(r.MatchMaterial("bark", L"stone.png"), nullptr);
}

TEST(MaterialExtend, AnimationFrameNamesCountOnFromTheTextureNumber)
{
    EXPECT_EQ(AnimeFrameName(L"mesh\\rock07.dds", 0), L"mesh\\rock07.dds");
    // The number keeps its width: 07 plus 2 gives 09, not 9.
    EXPECT_EQ(AnimeFrameName(L"mesh\\rock07.dds", 2), L"mesh\\rock09.dds");
    // A name without a number gets the frame index itself appended, while frame 0 returns the name
    // as it is.
    EXPECT_EQ(AnimeFrameName(L"mesh\\rock.dds", 2), L"mesh\\rock2.dds");
    // The width grows when the sum needs it: 99 plus 1 gives 100.
    EXPECT_EQ(AnimeFrameName(L"water99.png", 1), L"water100.png");
    // A "%" in a file name is only a character.
    EXPECT_EQ(AnimeFrameName(L"a%s%n.png", 1), L"a%s%n1.png");
}

TEST(MaterialExtend, SiblingPathTakesTheFolderOfTheBase)
{
    wchar_t out[64];
    // The size counts wide characters, not bytes. The second path's own folder, "other", is
    // dropped and only its file name is used.
    ASSERT_TRUE(MakeSiblingPath(out, 64, L"c:\\mesh\\map\\rock.png", L"other\\bump.png"));
    EXPECT_STREQ(out, L"c:\\mesh\\map\\bump.png");
    // The result needs 21 characters with its terminator, so room for 4 makes the call fail.
    EXPECT_FALSE(MakeSiblingPath(out, 4, L"c:\\mesh\\map\\rock.png", L"bump.png"));
}
