// Shared strings: null handles, the sampled FNV hash, reference counting and formatting.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <unordered_map>
#include <vector>

#include "foundation/strings/shared_string.h"

using tovel::basic_string_t;

namespace {

// Reads the reference count straight from the block; a null handle has no block and counts as 0.
int32_t count_of(const auto& s)
{
    return s.block() ? s.block()->count.load() : 0;
}

} // namespace

TEST(SharedString, EmptyOrNullTextIsTheNullHandle)
{
    EXPECT_EQ(basic_string_t<wchar_t>(L"").block(), nullptr);
    EXPECT_EQ(basic_string_t<wchar_t>(static_cast<const wchar_t*>(nullptr)).block(), nullptr);
    // A length of 0 wins over the text given, and a null text with length -1 must not be measured.
    EXPECT_EQ(make_shared_u8string("abc", 0).block(), nullptr);
    EXPECT_EQ(make_shared_u8string(nullptr, -1).block(), nullptr);
    EXPECT_EQ(make_shared_wstring(std::wstring()).block(), nullptr);
    basic_string_t<char> none;
    EXPECT_STREQ(none.c_str(), "");
    EXPECT_EQ(none.length(), 0);
    // With no units to mix in, the hash stays at the FNV starting value, for every character type
    // tested here.
    EXPECT_EQ(tovel::string_hash(none), 2166136261u);
    EXPECT_EQ(tovel::string_hash(basic_string_t<wchar_t>()), 2166136261u);
}

TEST(SharedString, ConstructionCopiesTheGivenUnits)
{
    basic_string_t<char8_t> measured("hello");
    EXPECT_EQ(measured.length(), 5);
    auto cut = make_shared_u8string("hello", 3);
    EXPECT_EQ(cut.length(), 3);
    // The cut copy needs its own terminator, since the source goes on with 'l' at this position.
    EXPECT_EQ(cut.c_str()[3], u8'\0');
    EXPECT_EQ(std::u8string_view(cut.c_str()), u8"hel");
    auto wide = make_shared_wstring(std::wstring(L"wide text"));
    EXPECT_EQ(wide.view(), L"wide text");
    basic_string_t<char> narrow("keys");
    EXPECT_STREQ(narrow.c_str(), "keys");
}

TEST(SharedString, HashIsSampledFnv1)
{
    // FNV-1 of "a".
    EXPECT_EQ(tovel::string_hash(basic_string_t<char>("a")), 0x050C5D7Eu);
    // Wide units enter as 16-bit values: L"a" hashes like "a".
    EXPECT_EQ(tovel::string_hash(basic_string_t<wchar_t>(L"a")), 0x050C5D7Eu);
    // This text's FNV-1 is 0, which is reserved for "not computed".
    EXPECT_EQ(tovel::string_hash(basic_string_t<char>("ba,1q")), 1u);

    // A 25-unit text hashes units 0, 3, 6, ... 24 only.
    std::string base(25, 'x');
    // The two copies differ from base in one unit each: unit 1 lies between samples and can't
    // change the hash, while unit 3 is sampled and does. Equal hashes therefore don't prove equal
    // texts, and equals must compare the units.
    std::string skipped = base, sampled = base;
    skipped[1] = 'y';
    sampled[3] = 'y';
    basic_string_t<char> a(base.c_str()), b(skipped.c_str()), c(sampled.c_str());
    EXPECT_EQ(tovel::string_hash(a), tovel::string_hash(b));
    EXPECT_FALSE(a.equals(b));
    EXPECT_NE(tovel::string_hash(a), tovel::string_hash(c));
    // Cached in the block.
    EXPECT_EQ(a.block()->hash.load(), tovel::string_hash(a));
}

// A view must hash the same as a handle with the same units, so that a lookup by plain text can
// find an entry stored by handle. This includes the step length and the replacement of 0 by 1.
TEST(SharedString, TextsWithoutABlockHashAsTheirHandles)
{
    // Lengths around the sampling steps (every unit up to 9, then every 2nd, 3rd, ...), the text
    // whose hash would be 0, and a text with units above 0x7F.
    const std::string texts[] = {"", "a", "ba,1q", "abcdefghi", "abcdefghij", "abcdefghijk",
                                 std::string(25, 'x') + "yz", std::string(300, 'q') + "end", "\xE6\x97\xA5\xFF"};
    for (const std::string& text : texts) {
        const basic_string_t<char> narrow(text.data(), int(text.size()));
        EXPECT_EQ(tovel::string_hash(std::string_view(text)), tovel::string_hash(narrow)) << text;
        const basic_string_t<char8_t> u8(text.data(), int(text.size()));
        const std::u8string_view u8_units(reinterpret_cast<const char8_t*>(text.data()), text.size());
        EXPECT_EQ(tovel::string_hash(u8_units), tovel::string_hash(u8)) << text;
        // Widens char by char without decoding, so the wide hashes are compared with each other
        // and not with the narrow ones.
        const std::wstring wide(text.begin(), text.end());
        EXPECT_EQ(tovel::string_hash(std::wstring_view(wide)),
                  tovel::string_hash(make_shared_wstring(wide))) << text;
    }
}

TEST(SharedString, EqualTextsInSeparateBlocksHashAndCompareEqual)
{
    basic_string_t<char8_t> a("same text"), b("same text");
    EXPECT_NE(a.block(), b.block());
    EXPECT_EQ(tovel::string_hash(a), tovel::string_hash(b));
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(basic_string_t<wchar_t>().equals(basic_string_t<wchar_t>(L"")));

    // Lookup goes by text: b lies in another block than a but finds a's entry.
    std::unordered_map<basic_string_t<char8_t>, int, tovel::shared_string_hasher,
                       tovel::shared_string_equal>
        pool;
    pool[a] = 1;
    EXPECT_EQ(pool.count(b), 1u);
    EXPECT_EQ(pool.count(basic_string_t<char8_t>("other")), 0u);
}

TEST(SharedString, CopiesShareOneBlockAndTheLastReleaseFreesIt)
{
    basic_string_t<wchar_t> first(L"shared");
    {
        basic_string_t<wchar_t> second = first;
        basic_string_t<wchar_t> third(second);
        EXPECT_EQ(second.block(), first.block());
        // first, second and third hold the block. The move below hands third's share to moved, so
        // the count stays 3, and the end of the scope releases two of them.
        EXPECT_EQ(count_of(first), 3);
        basic_string_t<wchar_t> moved(std::move(third));
        EXPECT_EQ(third.block(), nullptr);
        EXPECT_EQ(count_of(first), 3);
    }
    EXPECT_EQ(count_of(first), 1);
}

TEST(SharedString, MoveAssignTakesTheOtherAndReleasesTheOld)
{
    basic_string_t<char> a("a"), b("b");
    // Keeps the old block alive, so its count can be seen falling from 2 to 1 when a lets go of
    // it.
    basic_string_t<char> keep_a = a;
    a.move_assign(b);
    EXPECT_STREQ(a.c_str(), "b");
    EXPECT_EQ(b.block(), nullptr);
    EXPECT_EQ(count_of(keep_a), 1);

    auto* block = a.block();
    // Releasing the old block before taking the new one would free the text here, as both are the
    // same block with a count of 1.
    a.move_assign(a);
    EXPECT_EQ(a.block(), block);
    EXPECT_EQ(count_of(a), 1);

    a = a;
    EXPECT_EQ(count_of(a), 1);
}

TEST(SharedString, CopiesOnManyThreadsKeepTheCount)
{
    basic_string_t<wchar_t> text(L"threads");
    std::vector<std::thread> threads;
    // 4 threads make 20000 copies each, so 80000 increments and as many decrements hit one
    // counter; a lost update would leave it off 1. Hashing the copies also lets the threads meet
    // on the cached hash in the shared block.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&text] {
            for (int i = 0; i < 20000; ++i) {
                basic_string_t<wchar_t> copy = text;
                tovel::string_hash(copy);
            }
        });
    // The threads use text by reference, so they must end before it is read and destroyed.
    for (auto& t : threads) t.join();
    EXPECT_EQ(count_of(text), 1);
}

TEST(SharedString, FormatStoresTheFormattedTextOrNull)
{
    basic_string_t<char8_t> target("old");
    // Shares the block with target. Formatting must give target another block instead of writing
    // into this one, which brings the count here from 2 to 1.
    basic_string_t<char8_t> old = target;
    format_u8string(target, "%d-%s-%.2f", 7, "ab", 1.5);
    EXPECT_EQ(std::u8string_view(target.c_str()), u8"7-ab-1.50");
    EXPECT_EQ(target.length(), 9);
    EXPECT_EQ(count_of(old), 1);

    // An empty result follows the same rule as empty text and becomes the null handle.
    format_u8string(target, "%s", "");
    EXPECT_EQ(target.block(), nullptr);

    basic_string_t<char> narrow;
    format_u8string(narrow, "key%02d", 3);
    EXPECT_STREQ(narrow.c_str(), "key03");
}

TEST(SharedString, UninitializedBlocksAreFilledBeforeSharing)
{
    // The size is fixed now and the units are filled in afterwards. They must be in place before
    // the first hash, which is cached in the block, and before copies share it.
    auto key = basic_string_t<char>::uninitialized(3);
    ASSERT_NE(key.mutable_data(), nullptr);
    // Copies three units without a terminator; the string comparison below relies on the block
    // already having one.
    std::memcpy(key.mutable_data(), "KEY", 3);
    EXPECT_STREQ(key.c_str(), "KEY");
    EXPECT_EQ(key.length(), 3);
    EXPECT_EQ(key.hash(), tovel::string_hash(basic_string_t<char>("KEY")));
    EXPECT_EQ(basic_string_t<char>::uninitialized(0).block(), nullptr);
}
