// Shared-text builders, seeds and the battle backup holder.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>

#include "data/utilities.h"
#include "foundation/platform/random.h"
#include "foundation/platform/random_fixed.h"

using namespace tovel::data;

TEST(DataUtilities, SharedTexts)
{
    EXPECT_EQ(std::wstring(format_shared_wstring(L"%d-%s", 42, L"x").c_str()), L"42-x");
    EXPECT_TRUE(format_shared_wstring(L"%s", L"").empty());
    EXPECT_EQ(std::wstring(trim_trailing_space(make_shared_wstring(L"name \t\r\n")).c_str()), L"name");
    EXPECT_TRUE(trim_trailing_space(make_shared_wstring(L" \t ")).empty());
    EXPECT_TRUE(make_shared_wstring(L"abc", 0).empty());
    EXPECT_EQ(make_shared_wstring(L"abc", -1).length(), 3);
    EXPECT_EQ(to_utf8_text(make_shared_wstring(L"\u00e9t\u00e9")), "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(to_utf8_text({}), "");

    std::wostringstream s;
    write_narrow_text(s, "tlib\\tdlFLD");
    EXPECT_EQ(s.str(), L"tlib\\tdlFLD");

    wchar_t buffer[128];
    EXPECT_EQ(format_into_buffer(buffer, L"%ls %d", L"lv", 5), 4);
    EXPECT_EQ(std::wstring(buffer), L"lv 5");
    std::wstring long_text(200, L'a');
    EXPECT_EQ(format_into_buffer(buffer, L"%ls", long_text.c_str()), -1);
    EXPECT_EQ(buffer[0], L'\0');
}

// Every seed takes fresh words of the shared source: from one fixed start, seeds made one after
// another differ from each other and from the start's own words.
TEST(DataUtilities, EachSeedTakesFreshWords)
{
    FixProgramRandomState(20240611u);
    const uint32_t first = seed_from_global_random();
    const uint32_t second = seed_from_global_random();
    uint32_t pair[2], next_pair[2], block[4];
    seed_pair_from_global_random(pair);
    seed_pair_from_global_random(next_pair);
    seed_block_from_global_random(block);
    EXPECT_NE(first, second);
    EXPECT_NE(pair[0], pair[1]);
    EXPECT_FALSE(pair[0] == next_pair[0] && pair[1] == next_pair[1]);
    const std::set<uint32_t> words = {first, second, pair[0], pair[1], next_pair[0], next_pair[1],
                                      block[0], block[1], block[2], block[3]};
    EXPECT_EQ(words.size(), 10u);
}

// Each seed takes the next four words of the shared source in a fixed order, so a fixed start
// gives the same generators: one word is the first, a pair is {second, first}, a block all four.
TEST(DataUtilities, SeedsTakeTheSourceWordsInOrder)
{
    constexpr uint32_t start = 20240611u;
    random_seed_t words;
    FixProgramRandomState(start);
    MakeRandomSeed(words);
    ASSERT_NE(words.w0, words.w1);

    FixProgramRandomState(start);
    EXPECT_EQ(seed_from_global_random(), words.w0);
    FixProgramRandomState(start);
    uint32_t pair[2];
    seed_pair_from_global_random(pair);
    EXPECT_EQ(pair[0], words.w1);
    EXPECT_EQ(pair[1], words.w0);
    FixProgramRandomState(start);
    uint32_t block[4];
    seed_block_from_global_random(block);
    EXPECT_EQ(block[0], words.w0);
    EXPECT_EQ(block[1], words.w1);
    EXPECT_EQ(block[2], words.w2);
    EXPECT_EQ(block[3], words.w3);
}

TEST(DataUtilities, BackupHolderReleasesItsPayload)
{
    auto a = std::make_shared<int>(1);
    auto b = std::make_shared<int>(2);
    std::shared_ptr<btl_backuped_resource_t> holder = make_backuped_resource({a, b, a});
    EXPECT_EQ(a.use_count(), 3);
    EXPECT_EQ(b.use_count(), 2);
    EXPECT_EQ(holder->shared_from_this(), holder);
    holder.reset();
    EXPECT_EQ(a.use_count(), 1);
    EXPECT_EQ(b.use_count(), 1);
}
