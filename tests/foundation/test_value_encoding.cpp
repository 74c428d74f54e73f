// The compact value encoding writer: byte layouts of every element kind, closes and the pool.
#include "foundation/tlib/value_encoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "tests/foundation/value_test_util.h"

namespace {

// Writes one element into a fresh array without a pool and returns the bytes between the
// array start and its close.
bytes_t element_bytes(const std::function<void(encoder_t&)>& write)
{
    encoder_t root = encoder_create_array(false);
    write(root);
    bytes_t all = encoder_finish(root);
    EXPECT_GE(all.size(), 2u);
    EXPECT_EQ(all.front(), 0x08);
    EXPECT_EQ(all.back(), 0x80);
    return bytes_t(all.begin() + 1, all.end() - 1);
}

TEST(ValueEncoder, EmptyContainers)
{
    encoder_t array = encoder_create_array(false);
    EXPECT_EQ(encoder_finish(array), bytes_of({0x08, 0x80}));
    encoder_t object = encoder_create_object(true);
    EXPECT_EQ(encoder_finish(object), bytes_of({0x09, 0x80}));
}

TEST(ValueEncoder, IntegersTakeTheSmallestClass)
{
    struct case_t { int64_t value; bytes_t bytes; };
    const case_t signed_cases[] = {
        {0, bytes_of({0x04})},
        {127, bytes_of({0x14, 0x7F})},
        {-1, bytes_of({0x14, 0xFF})},
        {-128, bytes_of({0x14, 0x80})},
        {128, bytes_of({0x24, 0x80, 0x00})},
        {-129, bytes_of({0x24, 0x7F, 0xFF})},
        {40000, bytes_of({0x34, 0x40, 0x9C, 0x00, 0x00})},
        {INT32_MIN, bytes_of({0x34, 0x00, 0x00, 0x00, 0x80})},
    };
    for (const auto& c : signed_cases)
        EXPECT_EQ(element_bytes([&](encoder_t& h) { pack_int(h, static_cast<int32_t>(c.value)); }), c.bytes) << c.value;

    const case_t unsigned_cases[] = {
        {0, bytes_of({0x05})},
        {200, bytes_of({0x15, 0xC8})},
        {65535, bytes_of({0x25, 0xFF, 0xFF})},
        {65536, bytes_of({0x35, 0x00, 0x00, 0x01, 0x00})},
        {0xFFFFFFFF, bytes_of({0x35, 0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const auto& c : unsigned_cases)
        EXPECT_EQ(element_bytes([&](encoder_t& h) { pack_uint(h, static_cast<uint32_t>(c.value)); }), c.bytes) << c.value;

    EXPECT_EQ(element_bytes([](encoder_t& h) { pack_int64_value(h, -(int64_t(1) << 40)); }),
              bytes_of({0x44, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(element_bytes([](encoder_t& h) { pack_uint64_value(h, (uint64_t(1) << 32) + 5); }),
              bytes_of({0x45, 5, 0, 0, 0, 1, 0, 0, 0}));
}

TEST(ValueEncoder, ScalarsWithoutPayload)
{
    EXPECT_EQ(element_bytes([](encoder_t& h) { pack_put_null(h); }), bytes_of({0x01}));
    EXPECT_EQ(element_bytes([](encoder_t& h) { pack_put_bool(h, false); }), bytes_of({0x02}));
    EXPECT_EQ(element_bytes([](encoder_t& h) { pack_put_bool(h, true); }), bytes_of({0x03}));
    EXPECT_EQ(element_bytes([](encoder_t& h) { pack_float(h, 0.0f); }), bytes_of({0x06}));
    EXPECT_EQ(element_bytes([](encoder_t& h) { encoder_put_string(h, "", -1); }), bytes_of({0x07}));
    EXPECT_EQ(element_bytes([](encoder_t& h) { encoder_put_string(h, static_cast<const char*>(nullptr), 5); }), bytes_of({0x07}));
    EXPECT_EQ(element_bytes([](encoder_t& h) { encoder_put_binary(h, nullptr, nullptr); }), bytes_of({0x0A}));
}

TEST(ValueEncoder, FloatsStringsAndBinary)
{
    EXPECT_EQ(float_size_class(0.0f), 0);
    EXPECT_EQ(float_size_class(-2.5f), 3);
    EXPECT_EQ(element_bytes([](encoder_t& h) { pack_float(h, 1.5f); }), bytes_of({0x36, 0x00, 0x00, 0xC0, 0x3F}));
    EXPECT_EQ(element_bytes([](encoder_t& h) { pack_double_value(h, 0.1); }),
              bytes_of({0x46, 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}));
    EXPECT_EQ(element_bytes([](encoder_t& h) { encoder_put_string(h, "Ann", -1); }), bytes_of({0x17, 0x03, 'A', 'n', 'n'}));
    EXPECT_EQ(element_bytes([](encoder_t& h) { encoder_put_string(h, "Annex", 3); }), bytes_of({0x17, 0x03, 'A', 'n', 'n'}));
    const uint8_t blob[] = {1, 2, 3};
    EXPECT_EQ(element_bytes([&](encoder_t& h) { encoder_put_binary(h, blob, blob + 3); }), bytes_of({0x1A, 0x03, 1, 2, 3}));

    const std::string long_text(256, 'x');
    bytes_t expected = bytes_of({0x27, 0x00, 0x01});
    expected.insert(expected.end(), long_text.begin(), long_text.end());
    EXPECT_EQ(element_bytes([&](encoder_t& h) { encoder_put_string(h, long_text.c_str(), -1); }), expected);
}

TEST(ValueEncoder, NestedClosesMergeIntoTheNextElement)
{
    encoder_t root = encoder_create_array(false);
    pack_int(root, 1);
    {
        encoder_t inner = pack_begin_array(root);
        pack_int(inner, 2);
        pack_end_array(inner);
    }
    pack_int(root, 3);
    EXPECT_EQ(encoder_finish(root), bytes_of({0x08, 0x14, 0x01, 0x08, 0x14, 0x02, 0x94, 0x03, 0x80}));
}

TEST(ValueEncoder, TwoClosesInARowAndCloseOnDestruction)
{
    encoder_t root = encoder_create_array(false);
    {
        encoder_t a = pack_begin_array(root);
        encoder_t b = pack_begin_object(a);
        // b and a close when they go out of scope, innermost first.
    }
    pack_put_null(root);
    EXPECT_EQ(encoder_finish(root), bytes_of({0x08, 0x08, 0x09, 0x80, 0x81, 0x80}));
    // Ending a finished handle writes nothing more.
    pack_end_array(root);
    EXPECT_FALSE(root.is_open());
}

// The record {id: 5, name: "Ann", tags: [true, null]}, written key by key.
void write_record(encoder_t& root)
{
    encoder_put_key(root, "id");
    pack_int(root, 5);
    encoder_put_key(root, "name");
    encoder_put_string(root, "Ann", -1);
    encoder_put_key(root, "tags");
    encoder_t tags = pack_begin_array(root);
    pack_put_bool(tags, true);
    pack_put_null(tags);
    pack_end_array(tags);
}

TEST(ValueEncoder, WorkedExampleWithoutPool)
{
    encoder_t root = encoder_create_object(false);
    write_record(root);
    EXPECT_EQ(encoder_finish(root),
              bytes_of({0x09, 0x17, 0x02, 0x69, 0x64, 0x14, 0x05, 0x17, 0x04, 0x6E, 0x61, 0x6D, 0x65, 0x17, 0x03, 0x41,
                        0x6E, 0x6E, 0x17, 0x04, 0x74, 0x61, 0x67, 0x73, 0x08, 0x03, 0x01, 0x80, 0x80}));
}

TEST(ValueEncoder, WorkedExampleWithPool)
{
    encoder_t root = encoder_create_object(true);
    write_record(root);
    EXPECT_EQ(encoder_finish(root),
              bytes_of({0x00, 0x02, 0x69, 0x64, 0x04, 0x6E, 0x61, 0x6D, 0x65, 0x03, 0x41, 0x6E, 0x6E, 0x04, 0x74, 0x61,
                        0x67, 0x73, 0x00, 0x09, 0x0B, 0x14, 0x05, 0x1B, 0x01, 0x1B, 0x02, 0x1B, 0x03, 0x08, 0x03, 0x01,
                        0x80, 0x80}));
}

TEST(ValueEncoder, PoolStoresEachShortStringOnce)
{
    encoder_t root = encoder_create_array(true);
    encoder_put_string(root, "abc", -1);
    encoder_put_string(root, "abc", -1);
    const std::string long_text(256, 'y');
    encoder_put_string(root, long_text.c_str(), -1);
    encoder_put_string(root, "", -1); // the empty text never enters the pool
    bytes_t expected = bytes_of({0x00, 0x03, 'a', 'b', 'c', 0x00, 0x08, 0x0B, 0x0B, 0x27, 0x00, 0x01});
    expected.insert(expected.end(), long_text.begin(), long_text.end());
    expected.push_back(0x07);
    expected.push_back(0x80);
    EXPECT_EQ(encoder_finish(root), expected);
}

TEST(ValueEncoder, PoolIndexWidthGrowsWithTheIndex)
{
    encoder_t root = encoder_create_array(true);
    for (int i = 0; i < 300; ++i) encoder_put_string(root, std::to_string(i).c_str(), -1);
    encoder_put_string(root, "0", -1);
    encoder_put_string(root, "255", -1);
    encoder_put_string(root, "299", -1);
    bytes_t out = encoder_finish(root);
    // Tail: the three references, then the array's close.
    const bytes_t tail(out.end() - 7, out.end());
    EXPECT_EQ(tail, bytes_of({0x0B, 0x1B, 0xFF, 0x2B, 0x2B, 0x01, 0x80}));
}

TEST(ValueEncoder, FinishAppendPutsPoolFirstAndKeepsCallerBytes)
{
    encoder_t root = encoder_create_array(true);
    encoder_put_string(root, "k", -1);
    bytes_t out = bytes_of({0xAA});
    encoder_finish_append(root, out);
    EXPECT_EQ(out, bytes_of({0xAA, 0x00, 0x01, 'k', 0x00, 0x08, 0x0B, 0x80}));

    encoder_t plain = encoder_create_array(false);
    pack_int(plain, 1);
    bytes_t empty;
    encoder_finish_append(plain, empty);
    EXPECT_EQ(empty, bytes_of({0x08, 0x14, 0x01, 0x80}));
}

TEST(ValueEncoder, ReserveRejectsNegativeSizes)
{
    encoder_t root = encoder_create_array(false);
    EXPECT_THROW(encoder_reserve(root, -1), std::length_error);
    encoder_reserve(root, 1000);
    EXPECT_GE(root.state()->output.capacity(), 1000u);
}

} // namespace
