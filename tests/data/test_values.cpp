// Element readers and writers of the game data over the compact value encoding, the member
// readers of the battle restore, code page conversion and the count rule.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "data/btConfig.h"
#include "data/file_loading.h"
#include "data/level.h"
#include "data/values.h"
#include "tests/data/data_test_support.h"

using namespace tovel::data;
using bytes = std::vector<uint8_t>;

namespace {

// A scalar element over raw bytes (type byte first); the bytes must outlive the element.
packed_value_t scalar(const bytes& b)
{
    return packed_value_t(b.data(), b.data() + b.size(), nullptr);
}

// Least significant byte first: le((1ull << 32) + 5, 8) gives 05 00 00 00 01 00 00 00. An n below
// the value's width drops the high bytes, and n must not exceed 8, since a shift of 64 bits or
// more is undefined.
bytes le(uint64_t v, int n)
{
    bytes b;
    for (int i = 0; i < n; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
    return b;
}

bytes cat(bytes a, const bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The bytes a writer puts down for one element inside an array without a string pool.
template <typename F>
bytes written(F write)
{
    encoder_t root = encoder_create_array(false);
    write(root);
    bytes all = encoder_finish(root);
    // The array's opening byte comes first and its close last.
    return bytes(all.begin() + 1, all.end() - 1);
}

packed_value_t decode(const bytes& b)
{
    // The cursor is a local copy of the start, and where it ends is not checked here, so a caller
    // learns nothing of bytes left after the value.
    const uint8_t* cursor = b.data();
    return decode_value(cursor, b.data() + b.size(), false);
}

} // namespace

TEST(DataValues, ReadersTakeTheDefaultForWhatDoesNotConvert)
{
    // In the pairs used in these tests the type byte's low four bits give the kind and the high
    // four the payload: 0x04 is an integer zero with none, 0x14 has one byte. In 0x1A the next
    // byte counts the data bytes, here 2.
    const bytes null_e{0x01}, true_e{0x03}, zero{0x04}, two{0x14, 0x02};
    const bytes big_uint = cat({0x45}, le((1ull << 32) + 5, 8));
    const float minus_2_5 = -2.5f;
    const bytes float_e = cat({0x36}, le(std::bit_cast<uint32_t>(minus_2_5), 4));
    const bytes binary{0x1A, 0x02, 0xAA, 0xBB};
    const bytes cut_double = cat({0x46}, le(0x4008000000000000ull, 5)); // 8 bytes needed, 5 present

    EXPECT_EQ(value_to_int(scalar(null_e), 7), 7);
    EXPECT_EQ(value_to_int(scalar(true_e), 7), 7);
    // An integer too wide for int is no failed conversion: the low 32 bits of 2^32 + 5 are kept,
    // which gives 5 and not the default 7.
    EXPECT_EQ(value_to_int(scalar(big_uint), 7), 5);
    // The fraction is cut toward zero, so -2.5 becomes -2, not -3.
    EXPECT_EQ(value_to_int(scalar(float_e), 7), -2);
    EXPECT_EQ(value_to_uint(scalar(two), 9u), 2u);
    EXPECT_EQ(read_int_value(nullptr, 4), 4);
    EXPECT_EQ(value_to_int64_or(scalar(big_uint), 0), int64_t((1ull << 32) + 5));
    EXPECT_EQ(unpack_as_double(scalar(float_e), 1.0), -2.5);
    // The default differs from the stored value, so 0.0 can only have come from the element.
    EXPECT_EQ(unpack_as_double(scalar(zero), 1.0), 0.0);
    EXPECT_EQ(unpack_as_double(scalar(cut_double), 1.5), 1.5);
    EXPECT_EQ(value_to_int(packed_value_t(), 3), 3);

    // Both defaults are tried, because a single one could not tell "took the default" from a fixed
    // answer.
    EXPECT_EQ(value_to_bool(scalar(binary), true), true);
    EXPECT_EQ(value_to_bool(scalar(binary), false), false);
    EXPECT_EQ(value_to_bool(scalar(two), false), true);
    EXPECT_EQ(value_to_bool(scalar(zero), true), false);

    EXPECT_FALSE(read_optional_int(scalar(null_e)).ok);
    EXPECT_EQ(read_optional_int(scalar(two)).value, 2);
    EXPECT_TRUE(read_optional_uint(scalar(two)).ok);

    // 99 is a marker: a failed read must leave the caller's variable as it was.
    int64_t out = 99;
    EXPECT_FALSE(value_to_int64(out, scalar(true_e)));
    EXPECT_EQ(out, 99);
    EXPECT_TRUE(value_to_int64(out, scalar(two)));
    EXPECT_EQ(out, 2);
}

TEST(DataValues, WritersPickTheSmallestSizeClass)
{
    struct Case {
        const char* what;
        bytes got, expected;
    };
    // -128 is the last value to fit one signed byte; 128 needs two, as a lone 0x80 would read back
    // as -128. A double goes down as an integer when it is a small whole number (3.0), as a 4-byte
    // float when that loses nothing (0.5, infinity), else in 8 bytes (0.1). 2^70 is whole but
    // beyond 64-bit integers, so it becomes a float: exponent 70 + 127 = 0xC5, giving 0x62800000.
    const Case cases[] = {
        {"int64 -128", written([](encoder_t& w) { pack_int64(w, -128); }), {0x14, 0x80}},
        {"int64 128", written([](encoder_t& w) { pack_int64(w, 128); }), {0x24, 0x80, 0x00}},
        {"uint64 0", written([](encoder_t& w) { pack_uint64(w, 0); }), {0x05}},
        {"uint64 2^32", written([](encoder_t& w) { pack_uint64(w, 1ull << 32); }), cat({0x45}, le(1ull << 32, 8))},
        {"double 3.0", written([](encoder_t& w) { pack_double(w, 3.0); }), {0x14, 0x03}},
        {"double 0.0", written([](encoder_t& w) { pack_double(w, 0.0); }), {0x04}},
        {"double 0.5", written([](encoder_t& w) { pack_double(w, 0.5); }), cat({0x36}, le(0x3F000000, 4))},
        {"double 0.1", written([](encoder_t& w) { pack_double(w, 0.1); }),
         cat({0x46}, le(std::bit_cast<uint64_t>(0.1), 8))},
        {"double max", written([](encoder_t& w) { pack_double(w, 1.7976931348623157e308); }),
         cat({0x46}, le(0x7FEFFFFFFFFFFFFFull, 8))},
        {"double inf", written([](encoder_t& w) { pack_double(w, HUGE_VAL); }), cat({0x36}, le(0x7F800000, 4))},
        {"double 2^70", written([](encoder_t& w) { pack_double(w, 1180591620717411303424.0); }),
         cat({0x36}, le(0x62800000, 4))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;

    // A writer made without make_object has an array as its root, so the single number comes back
    // as element 0.
    value_writer_t w;
    w.write_uint64(5, 0);
    bytes out = w.finish();
    packed_value_t v = decode(out);
    ASSERT_TRUE(v.is_array());
    ASSERT_EQ(v.array()->size(), 1u);
    EXPECT_EQ(value_to_uint((*v.array())[0], 0), 5u);
}

TEST(DataValues, MemberReadersOfDecodedObjects)
{
    value_writer_t w = value_writer_t::make_object();
    encoder_t& root = w.root();
    uint8_t seeds[17];
    // Each byte differs from its neighbours (1 to 17), so a copy shifted by one would fail the
    // comparison below.
    for (int i = 0; i < 17; ++i)
        seeds[i] = uint8_t(i + 1);
    encoder_put_key(root, "seeds");
    encoder_put_binary(root, seeds, seeds + 16);
    encoder_put_key(root, "short");
    encoder_put_binary(root, seeds, seeds + 15);
    encoder_put_key(root, "list");
    {
        encoder_t list = pack_begin_array(root);
        pack_int(list, 1);
        // The nested array is ended before root takes its next key, so that "serial" belongs to
        // the object and not to the list.
        pack_end_array(list);
    }
    write_named_uint64(root, "serial", 0x123456789ull);
    encoder_put_key(root, "name");
    encoder_put_string(root, u8"camp", 4);
    bytes out = w.finish();
    packed_value_t obj = decode(out);
    ASSERT_TRUE(obj.is_object());

    // The member by its key (the text member written as UTF-8 text), none for a missing key.
    const packed_value_t* name = find_string_member(obj, "name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(value_to_text(*name), "camp");
    // The lookup goes by key alone, whatever the member's type, and returns the stored member
    // itself: the pointers are equal.
    EXPECT_EQ(find_string_member(obj, "list"), obj.find("list"));
    EXPECT_EQ(find_string_member(obj, "missing"), nullptr);

    uint8_t dest[16] = {};
    EXPECT_TRUE(read_seeds_member(dest, obj));
    EXPECT_EQ(std::memcmp(dest, seeds, 16), 0);
    EXPECT_FALSE(read_seeds_member(nullptr, obj));

    // A member of another type counts as missing: "seeds" exists but is binary.
    EXPECT_EQ(find_array_member(obj, "seeds"), nullptr);
    ASSERT_NE(find_array_member(obj, "list"), nullptr);
    byte_range_t b = find_binary_member(obj, "list");
    EXPECT_EQ(b.first, nullptr);
    EXPECT_EQ(b.end, nullptr);
    // The general binary reader takes any length; the demand for exactly 16 bytes is made by
    // read_seeds_member.
    b = find_binary_member(obj, "short");
    EXPECT_EQ(b.end - b.first, 15);
    EXPECT_EQ(value_to_binary(*obj.find("list")).first, nullptr);

    // The number needs more than 32 bits, so a reader that narrowed it would be caught. It was
    // written unsigned and is read signed.
    int64_t serial = 0;
    EXPECT_TRUE(read_int64_member(serial, obj, "serial"));
    EXPECT_EQ(serial, 0x123456789ll);
    EXPECT_FALSE(read_int64_member(serial, obj, "missing"));
    EXPECT_EQ(value_to_text(*obj.find("serial")), "4886718345");
}

TEST(DataValues, SeedsOfTheWrongLengthAreRefused)
{
    // One byte either side of 16: a longer member is refused too, not cut to fit.
    for (int n : {15, 17}) {
        value_writer_t w = value_writer_t::make_object();
        uint8_t seeds[17] = {1, 2, 3};
        encoder_put_key(w.root(), "seeds");
        encoder_put_binary(w.root(), seeds, seeds + n);
        bytes out = w.finish();
        packed_value_t obj = decode(out);
        uint8_t dest[16] = {9, 9};
        EXPECT_FALSE(read_seeds_member(dest, obj)) << n;
        // The data begins with 1, so a 9 here shows that nothing was copied before the refusal.
        EXPECT_EQ(dest[0], 9);
    }
}

TEST(DataValues, CodePageConversion)
{
    EXPECT_STREQ(convert_code_page(65001, 3, "plain text", -1), "plain text");
    // A length of 5 limits the source, and the result is still terminated; -1 takes the text up to
    // its own terminator.
    EXPECT_STREQ(convert_code_page(65001, 3, "plain text", 5), "plain");
    // EXPECT_STREQ tells a null pointer from "", so a null source must yield a real empty string.
    EXPECT_STREQ(convert_code_page(3, 65001, nullptr, -1), "");
    // An impossible conversion gives the empty text, never a partial one.
    EXPECT_STREQ(convert_code_page(59999, 65001, "abc", -1), "");
    EXPECT_EQ(to_wide("abc"), L"abc");
    EXPECT_EQ(to_wide(nullptr), L"");
}

TEST(DataValues, ScaledCount)
{
    using namespace data_test;
    std::wstring folder = marovel::test::scratch_folder(L"scaled_count");
    // Entries 10 to 13 make a short level series: top 2, cap 10, ratio 1, base 0 -> level 1 is 10.
    encoder_t root = encoder_create_array(false);
    // Ten fillers take indices 0 to 9, which puts the series at index 10.
    for (int i = 0; i < 10; ++i)
        pack_int(root, 0);
    pack_int(root, 2);
    pack_int(root, 10);
    pack_double(root, 1.0);
    pack_int(root, 0);
    write_file(folder + L"\\btConfig.dat", encoder_finish(root));
    set_data_folder(folder);
    // Drops any table loaded before, so that the next lookup reads the file just written.
    tovel::config::unload_config();
    {
        log_capture log(folder);
        EXPECT_EQ(level_value(1), 10);
        // Rule 0 takes the fixed count but never less than 1: -3 becomes 1, while 4 stays 4.
        EXPECT_EQ(scaled_count({0, -3, {}, 0.0f}, 1), 1);
        EXPECT_EQ(scaled_count({0, 4, {}, 0.0f}, 1), 4);
        // Rule 1 multiplies the ratio by the level's value: 0.21 * 10 = 2.1.
        EXPECT_EQ(scaled_count({1, 0, {}, 0.21f}, 1), 3); // 2.1 rounds up
        EXPECT_EQ(scaled_count({1, 0, {}, 0.21f}, 0), 1);
        // Rule 2 yields 0 although both a count and a ratio are given, so the minimum of 1 does
        // not reach it.
        EXPECT_EQ(scaled_count({2, 5, {}, 1.0f}, 1), 0);
    }
    // The scratch table is unloaded as well as the folder reset, or later tests in this process
    // could go on using its values.
    tovel::config::unload_config();
    reset_data_folder();
}
