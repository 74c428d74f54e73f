// The value reader: decoding into holders, element conversions, damaged buffers, deep nesting.
#include "foundation/tlib/value_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "foundation/tlib/value_encoder.h"
#include "tests/foundation/value_test_util.h"

namespace {

TEST(ValueDecode, EmptyArrayStopsAfterItsClose)
{
    const bytes_t bytes = bytes_of({0x08, 0x80, 0x08, 0x80});
    const uint8_t* cursor = bytes.data();
    packed_value_t v = decode_value(cursor, bytes.data() + bytes.size(), false);
    ASSERT_TRUE(v.is_array());
    EXPECT_TRUE(v.array()->empty());
    // Only the first top-level container is read; the cursor stops at the second.
    EXPECT_EQ(cursor, bytes.data() + 2);
}

TEST(ValueDecode, NestedArray)
{
    const bytes_t bytes = bytes_of({0x08, 0x14, 0x01, 0x08, 0x14, 0x02, 0x94, 0x03, 0x80});
    const uint8_t* cursor = bytes.data();
    packed_value_t v = decode_value(cursor, bytes.data() + bytes.size(), false);
    EXPECT_EQ(cursor, bytes.data() + bytes.size());
    ASSERT_TRUE(v.is_array());
    const auto& a = *v.array();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(packed_value_to_int64(a[0]), 1);
    ASSERT_TRUE(a[1].is_array());
    ASSERT_EQ(a[1].array()->size(), 1u);
    EXPECT_EQ(packed_value_to_int64((*a[1].array())[0]), 2);
    EXPECT_EQ(packed_value_to_int64(a[2]), 3);
}

TEST(ValueDecode, TopLevelScalarOrNothingGivesEmpty)
{
    for (const bytes_t& bytes : {bytes_of({0x14, 0x05}), bytes_t{}, bytes_of({0x00}), bytes_of({0x00, 0x01, 'a', 0x00})}) {
        packed_value_t v = decode_all(bytes);
        EXPECT_TRUE(v.is_empty());
    }
    const uint8_t* null_cursor = nullptr;
    EXPECT_TRUE(decode_value(null_cursor, nullptr, false).is_empty());
}

TEST(ValueDecode, WorkedExampleWithAndWithoutPool)
{
    for (bool pooled : {false, true}) {
        encoder_t root = encoder_create_object(pooled);
        encoder_put_key(root, "id");
        pack_int(root, 5);
        encoder_put_key(root, "name");
        encoder_put_string(root, "Ann", -1);
        encoder_put_key(root, "tags");
        encoder_t tags = pack_begin_array(root);
        pack_put_bool(tags, true);
        pack_put_null(tags);
        pack_end_array(tags);
        const bytes_t bytes = encoder_finish(root);

        packed_value_t v = decode_all(bytes);
        ASSERT_TRUE(v.is_object()) << pooled;
        EXPECT_EQ(v.object()->size(), 3u);
        EXPECT_EQ(packed_value_to_int64(*v.find("id")), 5);
        ASSERT_NE(v.find("name"), nullptr);
        EXPECT_TRUE(packed_value_is_string(*v.find("name")));
        auto name = packed_value_to_string(*v.find("name"));
        EXPECT_TRUE(name.ok);
        EXPECT_STREQ(name.value.c_str(), "Ann");
        EXPECT_EQ(std::wstring(packed_value_wstring(*v.find("name")).c_str()), L"Ann");
        auto wide_name = packed_value_to_wstring(*v.find("name"));
        EXPECT_TRUE(wide_name.ok);
        EXPECT_EQ(std::wstring(wide_name.value.c_str()), L"Ann");
        // A container has no text of its own.
        EXPECT_FALSE(packed_value_to_wstring(v).ok);
        const packed_value_t* tag_list = v.find("tags");
        ASSERT_TRUE(tag_list && tag_list->is_array());
        ASSERT_EQ(tag_list->array()->size(), 2u);
        EXPECT_EQ(print_value(*tag_list), L"[true,null]");
        EXPECT_EQ(v.pool() != nullptr, pooled);
    }
}

TEST(ValueDecode, IntegerKeyIsStoredUnderItsText)
{
    const bytes_t bytes = bytes_of({0x09, 0x14, 0x07, 0x03, 0x80});
    packed_value_t v = decode_all(bytes);
    ASSERT_TRUE(v.is_object());
    ASSERT_NE(v.find("7"), nullptr);
    EXPECT_TRUE(encoded_value_to_bool(v.find("7")->element(), v.find("7")->buffer_end(), nullptr).value);
}

TEST(ValueDecode, LowercaseKeysCollapseAndTheFirstWins)
{
    const bytes_t bytes = bytes_of({0x09, 0x17, 0x04, 'N', 'a', 'm', 'e', 0x14, 0x01, 0x17, 0x04, 'N', 'A', 'M', 'E', 0x14,
                                    0x02, 0x80});
    packed_value_t lowered = decode_all(bytes, true);
    ASSERT_TRUE(lowered.is_object());
    EXPECT_EQ(lowered.object()->size(), 1u);
    ASSERT_NE(lowered.find("name"), nullptr);
    EXPECT_EQ(packed_value_to_int64(*lowered.find("name")), 1);

    packed_value_t kept = decode_all(bytes, false);
    EXPECT_EQ(kept.object()->size(), 2u);
    EXPECT_NE(kept.find("Name"), nullptr);
    EXPECT_NE(kept.find("NAME"), nullptr);
}

TEST(ValueDecode, DuplicateContainerKeyIsReadAndDiscarded)
{
    // {a: [1], a: [2, [3]], b: 4}: the second "a" is skipped whole and "b" still arrives.
    encoder_t root = encoder_create_object(false);
    encoder_put_key(root, "a");
    {
        encoder_t first = pack_begin_array(root);
        pack_int(first, 1);
    }
    encoder_put_key(root, "a");
    {
        encoder_t second = pack_begin_array(root);
        pack_int(second, 2);
        encoder_t inner = pack_begin_array(second);
        pack_int(inner, 3);
    }
    encoder_put_key(root, "b");
    pack_int(root, 4);
    const bytes_t bytes = encoder_finish(root);
    const uint8_t* cursor = bytes.data();
    packed_value_t v = decode_value(cursor, bytes.data() + bytes.size(), false);
    EXPECT_EQ(cursor, bytes.data() + bytes.size());
    ASSERT_TRUE(v.is_object());
    EXPECT_EQ(v.object()->size(), 2u);
    EXPECT_EQ(print_value(*v.find("a")), L"[1]");
    ASSERT_NE(v.find("b"), nullptr);
    EXPECT_EQ(packed_value_to_int64(*v.find("b")), 4);
}

// Encoded shapes and their decoded text: arrays in arrays, objects in arrays, arrays under keys
// of objects inside arrays, repeated keys whose values are containers, closes that carry the next
// element, and buffers that end inside several open containers.
TEST(ValueDecode, EveryShapeOfNestingReadsItsElementsInOrder)
{
    struct shape_t {
        const char* name;
        bytes_t bytes;
        const wchar_t* text;
    };
    const shape_t shapes[] = {
        {"arrays in arrays", bytes_of({0x08, 0x08, 0x08, 0x14, 0x01, 0x80, 0x80, 0x08, 0x80, 0x14, 0x02, 0x80}),
         L"[[[1]],[],2]"},
        {"a close that carries the next element", bytes_of({0x08, 0x08, 0x14, 0x01, 0x94, 0x02, 0x94, 0x03}),
         L"[[1],2]"},
        {"objects in an array", bytes_of({0x08, 0x09, 0x17, 0x01, 'a', 0x08, 0x14, 0x01, 0x14, 0x02, 0x80, 0x80,
                                          0x09, 0x17, 0x01, 'b', 0x14, 0x03, 0x80, 0x14, 0x04, 0x80}),
         L"[{\"a\":[1,2]},{\"b\":3},4]"},
        {"a repeated key keeps its first array", bytes_of({0x09, 0x17, 0x01, 'k', 0x08, 0x14, 0x01, 0x80, 0x17, 0x01,
                                                           'k', 0x08, 0x14, 0x02, 0x08, 0x14, 0x03, 0x80, 0x80, 0x80}),
         L"{\"k\":[1]}"},
        {"a repeated key keeps its first object", bytes_of({0x09, 0x17, 0x01, 'k', 0x09, 0x17, 0x01, 'x', 0x14, 0x01,
                                                            0x80, 0x17, 0x01, 'k', 0x09, 0x17, 0x01, 'y', 0x08, 0x14,
                                                            0x02, 0x80, 0x80, 0x80}),
         L"{\"k\":{\"x\":1}}"},
        {"cut inside three arrays", bytes_of({0x08, 0x14, 0x01, 0x08, 0x14, 0x02, 0x08, 0x14, 0x03}),
         L"[1,[2,[3]]]"},
        {"cut inside an array under a key", bytes_of({0x09, 0x17, 0x01, 'k', 0x08, 0x14, 0x05, 0x08}),
         L"{\"k\":[5,[]]}"},
    };
    for (const shape_t& shape : shapes) {
        packed_value_t v = decode_all(shape.bytes);
        EXPECT_EQ(print_value(v), shape.text) << shape.name;
        // A decoded array holds its elements only: it never grew past them.
        std::vector<const packed_value_t*> walk{&v};
        while (!walk.empty()) {
            const packed_value_t* at = walk.back();
            walk.pop_back();
            if (const auto* a = at->array()) {
                EXPECT_EQ(a->capacity(), a->size()) << shape.name;
                for (const packed_value_t& child : *a) walk.push_back(&child);
            } else if (const auto* o = at->object()) {
                for (const auto& entry : *o) walk.push_back(&entry.second);
            }
        }
    }
}

// Records repeat their keys: every repeat reads as its own key does, and shares one block with the
// first, also past the keys one decoding remembers, with lower-cased keys and with pooled keys.
TEST(ValueDecode, RepeatedKeysReadAsTheirOwnAndShareOneBlock)
{
    for (const auto& [pooled, lowercase] : {std::pair{false, false}, std::pair{false, true}, std::pair{true, false},
                                             std::pair{true, true}}) {
        encoder_t root = encoder_create_array(pooled);
        for (int record = 0; record < 3; ++record) {
            encoder_t o = pack_begin_object(root);
            // 150 different keys, more than one decoding remembers.
            for (int k = 0; k < 150; ++k) {
                encoder_put_key(o, ("Key" + std::to_string(k)).c_str());
                pack_int(o, record * 1000 + k);
            }
            encoder_put_key(o, record == 1 ? "NAME" : "Name");
            pack_int(o, record);
            encoder_put_key(o, "\xC3\xA9t\xC3\xA9"); // a key outside ASCII
            pack_int(o, -record);
            pack_end_object(o);
        }
        const bytes_t bytes = encoder_finish(root);
        packed_value_t v = decode_all(bytes, lowercase);
        ASSERT_TRUE(v.is_array());
        EXPECT_EQ(v.pool() != nullptr, pooled);
        ASSERT_EQ(v.array()->size(), 3u);
        const packed_value_t& first = v.array()->front();
        for (int record = 0; record < 3; ++record) {
            const packed_value_t& o = (*v.array())[size_t(record)];
            ASSERT_TRUE(o.is_object());
            EXPECT_EQ(o.object()->size(), 152u);
            for (int k = 0; k < 150; ++k) {
                const std::string key = (lowercase ? "key" : "Key") + std::to_string(k);
                const packed_value_t* m = o.find(key.c_str());
                ASSERT_NE(m, nullptr) << key << " pooled " << pooled << " lowercase " << lowercase;
                EXPECT_EQ(packed_value_to_int64(*m), record * 1000 + k);
            }
            const char* name = lowercase ? "name" : record == 1 ? "NAME" : "Name";
            ASSERT_NE(o.find(name), nullptr) << name;
            EXPECT_EQ(packed_value_to_int64(*o.find(name)), record);
            EXPECT_EQ(o.object()->size(), 152u);
            // Every key of a later record has the text of the first record's key it repeats.
            for (const auto& [key, value] : *o.object()) {
                auto same = first.object()->find(key);
                if (same == first.object()->end()) continue;
                EXPECT_TRUE(same->first.equals(key));
            }
        }
        // The first keys met share their block with their repeats.
        const auto repeat = (*v.array())[2].object()->find(value_key_t(lowercase ? "key0" : "Key0"));
        const auto original = first.object()->find(value_key_t(lowercase ? "key0" : "Key0"));
        ASSERT_NE(repeat, (*v.array())[2].object()->end());
        EXPECT_EQ(repeat->first.block(), original->first.block());
    }
}

// A member looked up by its text finds the entry its key holds, whatever the key's length.
TEST(ValueHolder, FindByTextFindsTheEntryOfEveryKey)
{
    encoder_t root = encoder_create_object(false);
    const std::string keys[] = {"a", "ab", "abcdefghij", "abcdefghijk", std::string(40, 'z') + "1",
                                std::string(40, 'z') + "2"};
    for (size_t i = 0; i < std::size(keys); ++i) {
        encoder_put_key(root, keys[i].c_str());
        pack_int(root, int32_t(i) + 1);
    }
    const bytes_t bytes = encoder_finish(root);
    packed_value_t v = decode_all(bytes);
    ASSERT_TRUE(v.is_object());
    for (size_t i = 0; i < std::size(keys); ++i) {
        ASSERT_NE(v.find(keys[i].c_str()), nullptr) << keys[i];
        EXPECT_EQ(packed_value_to_int64(*v.find(keys[i].c_str())), int64_t(i) + 1) << keys[i];
    }
    for (const char* absent : {"", "A", "abcdefghi", "abcdefghijz", "zzzz"})
        EXPECT_EQ(v.find(absent), nullptr) << absent;
}

TEST(ValueDecode, TruncatedBuffersKeepWhatWasRead)
{
    // [1, [2, cut off: the open containers are complete as far as read.
    const bytes_t bytes = bytes_of({0x08, 0x14, 0x01, 0x08, 0x14, 0x02});
    packed_value_t v = decode_all(bytes);
    EXPECT_EQ(print_value(v), L"[1,[2]]");
    // A key without a value at the end is dropped.
    const bytes_t key_only = bytes_of({0x09, 0x17, 0x01, 'k'});
    packed_value_t o = decode_all(key_only);
    ASSERT_TRUE(o.is_object());
    EXPECT_TRUE(o.object()->empty());
    // A string whose length runs past the end stops decoding without reading beyond it.
    const bytes_t long_claim = bytes_of({0x08, 0x17, 0xFF, 'a'});
    packed_value_t s = decode_all(long_claim);
    ASSERT_TRUE(s.is_array());
    EXPECT_EQ(s.array()->size(), 1u);
    EXPECT_FALSE(packed_value_to_string(s.array()->front()).ok);
}

TEST(ValueDecode, StringPool)
{
    const bytes_t bytes = bytes_of({0x00, 0x02, 'i', 'd', 0x01, 'x', 0x00, 0x08, 0x1B, 0x01, 0x80});
    const uint8_t* cursor = bytes.data();
    value_pool_ptr pool = read_string_pool(cursor, bytes.data() + bytes.size());
    ASSERT_TRUE(pool);
    ASSERT_EQ(pool->size(), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>((*pool)[1].c_str())), "x");
    EXPECT_EQ(cursor, bytes.data() + 7);

    // No leading 0x00: no pool, the cursor stays.
    const bytes_t plain = bytes_of({0x08, 0x80});
    cursor = plain.data();
    EXPECT_FALSE(read_string_pool(cursor, plain.data() + plain.size()));
    EXPECT_EQ(cursor, plain.data());

    // An entry cut off by the end: the pool ends, the cursor goes to the end.
    const bytes_t cut = bytes_of({0x00, 0x01, 'a', 0x05, 'b'});
    cursor = cut.data();
    pool = read_string_pool(cursor, cut.data() + cut.size());
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->size(), 1u);
    EXPECT_EQ(cursor, cut.data() + cut.size());
}

TEST(ValueDecode, SkipStopsAtTheEnd)
{
    const bytes_t bytes = bytes_of({0x17, 0x03, 'a', 'b', 'c', 0x1A, 0x09, 0x01});
    const uint8_t* cursor = bytes.data();
    const uint8_t* end = bytes.data() + bytes.size();
    skip_encoded_value(cursor, end);
    EXPECT_EQ(cursor, bytes.data() + 5);
    skip_encoded_value(cursor, end); // a binary claiming 9 bytes of which 1 is there
    EXPECT_EQ(cursor, end);
    skip_encoded_value(cursor, end);
    EXPECT_EQ(cursor, end);
}

// One element alone in a buffer.
struct element_t {
    bytes_t bytes;
    const uint8_t* p() const { return bytes.data(); }
    const uint8_t* end() const { return bytes.data() + bytes.size(); }
};

TEST(ValueConvert, IntegersKeepLowBitsAndFloatsTruncate)
{
    const element_t minus_one{bytes_of({0x14, 0xFF})};
    EXPECT_EQ(encoded_value_to_int(minus_one.p(), minus_one.end(), nullptr).value, -1);
    EXPECT_EQ(encoded_value_to_uint(minus_one.p(), minus_one.end(), nullptr).value, 0xFFFFFFFFu);
    EXPECT_EQ(encoded_value_to_ushort(minus_one.p(), minus_one.end(), nullptr).value, 0xFFFF);
    EXPECT_EQ(encoded_value_to_uint64(minus_one.p(), minus_one.end(), nullptr).value, UINT64_MAX);
    EXPECT_EQ(encoded_value_to_double(minus_one.p(), minus_one.end(), nullptr).value, -1.0);

    const element_t big{bytes_of({0x45, 5, 0, 0, 0, 1, 0, 0, 0})}; // 2^32 + 5
    EXPECT_EQ(encoded_value_to_int(big.p(), big.end(), nullptr).value, 5);
    EXPECT_EQ(encoded_value_to_int64(big.p(), big.end(), nullptr).value, (int64_t(1) << 32) + 5);

    const element_t u32max{bytes_of({0x35, 0xFF, 0xFF, 0xFF, 0xFF})};
    EXPECT_EQ(encoded_value_to_double(u32max.p(), u32max.end(), nullptr).value, 4294967295.0);

    float f = -2.5f;
    uint8_t fb[4];
    std::memcpy(fb, &f, 4);
    const element_t neg{bytes_of({0x36, fb[0], fb[1], fb[2], fb[3]})};
    auto i = encoded_value_to_int(neg.p(), neg.end(), nullptr);
    EXPECT_TRUE(i.ok);
    EXPECT_EQ(i.value, -2);
    EXPECT_FALSE(encoded_value_to_uint(neg.p(), neg.end(), nullptr).ok);
    EXPECT_FLOAT_EQ(encoded_value_to_float(neg.p(), neg.end(), nullptr).value, -2.5f);

    const element_t zero_class{bytes_of({0x04})};
    auto z = encoded_value_to_int(zero_class.p(), zero_class.end(), nullptr);
    EXPECT_TRUE(z.ok);
    EXPECT_EQ(z.value, 0);
}

element_t double_element(double d)
{
    uint8_t b[8];
    std::memcpy(b, &d, 8);
    return {bytes_of({0x46, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]})};
}

TEST(ValueConvert, FloatOutOfRangeFailsCleanly)
{
    for (double d : {3e9, -3e9, 1e300, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        const element_t e = double_element(d);
        auto r = encoded_value_to_int(e.p(), e.end(), nullptr);
        EXPECT_FALSE(r.ok) << d;
        EXPECT_EQ(r.value, 0) << d;
    }
    const element_t just_fits = double_element(2147483647.9);
    EXPECT_EQ(encoded_value_to_int(just_fits.p(), just_fits.end(), nullptr).value, 2147483647);
    const element_t too_big_64 = double_element(9223372036854775808.0);
    EXPECT_FALSE(encoded_value_to_int64(too_big_64.p(), too_big_64.end(), nullptr).ok);
    EXPECT_TRUE(encoded_value_to_uint64(too_big_64.p(), too_big_64.end(), nullptr).ok);
    const element_t ushort_over = double_element(65536.0);
    EXPECT_FALSE(encoded_value_to_ushort(ushort_over.p(), ushort_over.end(), nullptr).ok);
    const element_t huge = double_element(1e300);
    EXPECT_TRUE(std::isinf(encoded_value_to_float(huge.p(), huge.end(), nullptr).value));
}

TEST(ValueConvert, TruncatedPayloadFails)
{
    const element_t cut{bytes_of({0x24, 0x01})};
    auto r = encoded_value_to_int(cut.p(), cut.end(), nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.value, 0);
    EXPECT_FALSE(encoded_value_to_bool(cut.p(), cut.end(), nullptr).ok);
    const element_t cut_double{bytes_of({0x46, 0, 0, 0})};
    EXPECT_FALSE(encoded_value_to_double(cut_double.p(), cut_double.end(), nullptr).ok);
    EXPECT_FALSE(encoded_value_to_int(nullptr, nullptr, nullptr).ok);
    EXPECT_FALSE(encoded_value_to_int(cut.end(), cut.end(), nullptr).ok);
}

TEST(ValueConvert, Booleans)
{
    struct case_t { bytes_t bytes; bool value; bool ok; };
    const case_t cases[] = {
        {bytes_of({0x02}), false, true},       {bytes_of({0x03}), true, true},
        {bytes_of({0x04}), false, true},       {bytes_of({0x14, 0x00}), false, true},
        {bytes_of({0x15, 0x07}), true, true},  {bytes_of({0x06}), false, true},
        {bytes_of({0x01}), false, false},      {bytes_of({0x17, 0x01, '1'}), false, false},
        {bytes_of({0x0B}), false, false},      {bytes_of({0x0A}), false, false},
        {bytes_of({0x08}), false, false},      {bytes_of({0x56, 0, 0}), false, false},
    };
    for (const auto& c : cases) {
        auto r = encoded_value_to_bool(c.bytes.data(), c.bytes.data() + c.bytes.size(), nullptr);
        EXPECT_EQ(r.value, c.value) << int(c.bytes[0]);
        EXPECT_EQ(r.ok, c.ok) << int(c.bytes[0]);
    }
    const element_t nan = double_element(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(encoded_value_to_bool(nan.p(), nan.end(), nullptr).value);
}

TEST(ValueConvert, BooleansAndNullAreNotNumbers)
{
    for (const bytes_t& b : {bytes_of({0x01}), bytes_of({0x02}), bytes_of({0x03}), bytes_of({0x0A}), bytes_of({0x08})}) {
        EXPECT_FALSE(encoded_value_to_int(b.data(), b.data() + 1, nullptr).ok) << int(b[0]);
        EXPECT_FALSE(encoded_value_to_double(b.data(), b.data() + 1, nullptr).ok) << int(b[0]);
    }
}

TEST(ValueConvert, TextsParseAsDecimalNumbers)
{
    const element_t text{bytes_of({0x17, 0x03, '1', '2', '3'})};
    auto i = encoded_value_to_int(text.p(), text.end(), nullptr);
    EXPECT_TRUE(i.ok);
    EXPECT_EQ(i.value, 123);
    EXPECT_EQ(encoded_value_to_int64(text.p(), text.end(), nullptr).value, 123);
    EXPECT_EQ(encoded_value_to_double(text.p(), text.end(), nullptr).value, 123.0);

    const element_t real{bytes_of({0x17, 0x04, '-', '2', '.', '5'})};
    EXPECT_EQ(encoded_value_to_double(real.p(), real.end(), nullptr).value, -2.5);
    EXPECT_EQ(encoded_value_to_int(real.p(), real.end(), nullptr).value, -2);

    const element_t word{bytes_of({0x17, 0x03, 'a', 'b', 'c'})};
    EXPECT_FALSE(encoded_value_to_int(word.p(), word.end(), nullptr).ok);
    const element_t empty{bytes_of({0x07})};
    EXPECT_FALSE(encoded_value_to_int(empty.p(), empty.end(), nullptr).ok);

    value_pool_t pool;
    pool.emplace_back(u8"42", -1);
    const element_t pooled{bytes_of({0x0B})};
    EXPECT_EQ(encoded_value_to_uint(pooled.p(), pooled.end(), &pool).value, 42u);
    EXPECT_FALSE(encoded_value_to_uint(pooled.p(), pooled.end(), nullptr).ok);

    // With the raw flag strings and binaries give their stored length.
    EXPECT_EQ(encoded_value_to_uint(text.p(), text.end(), nullptr, true).value, 3u);
    const element_t blob{bytes_of({0x1A, 0x02, 9, 9})};
    EXPECT_EQ(encoded_value_to_uint(blob.p(), blob.end(), nullptr, true).value, 2u);
    EXPECT_FALSE(encoded_value_to_uint(blob.p(), blob.end(), nullptr).ok);
}

TEST(ValueConvert, Binary)
{
    const element_t blob{bytes_of({0x1A, 0x03, 7, 8, 9})};
    value_binary_t r = encoded_value_to_binary(blob.p(), blob.end());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.first, blob.p() + 2);
    EXPECT_EQ(r.last, blob.end());
    const element_t empty{bytes_of({0x0A})};
    r = encoded_value_to_binary(empty.p(), empty.end());
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.first, r.last);
    const element_t cut{bytes_of({0x1A, 0x04, 7})};
    EXPECT_FALSE(encoded_value_to_binary(cut.p(), cut.end()).ok);
    const element_t text{bytes_of({0x17, 0x01, 'a'})};
    EXPECT_FALSE(encoded_value_to_binary(text.p(), text.end()).ok);

    const bytes_t tree = bytes_of({0x08, 0x1A, 0x02, 5, 6, 0x80});
    packed_value_t v = decode_all(tree);
    value_binary_t held = packed_value_to_binary(v.array()->front());
    ASSERT_EQ(held.last - held.first, 2);
    EXPECT_EQ(held.first[1], 6);
    EXPECT_EQ(packed_value_to_binary(v).first, nullptr);
}

TEST(ValueHolder, NonScalarsConvertToZero)
{
    packed_value_t empty;
    EXPECT_EQ(packed_value_to_int64(empty), 0);
    EXPECT_EQ(packed_value_to_double(empty), 0.0);
    EXPECT_FALSE(packed_value_to_string(empty).ok);
    EXPECT_TRUE(packed_value_to_string(empty).value.empty());
    const bytes_t bytes = bytes_of({0x08, 0x80});
    packed_value_t array = decode_all(bytes);
    EXPECT_EQ(packed_value_to_uint64(array), 0u);
    EXPECT_FALSE(packed_value_is_string(array));
    EXPECT_EQ(array.find("x"), nullptr);
}

TEST(ValueHolder, CopyIsDeepAndSharesThePool)
{
    const bytes_t bytes = bytes_of({0x00, 0x01, 'k', 0x00, 0x09, 0x0B, 0x08, 0x14, 0x01, 0x80, 0x80});
    packed_value_t original = decode_all(bytes);
    packed_value_t copy = value_copy(original);
    EXPECT_EQ(copy.pool(), original.pool());
    ASSERT_TRUE(copy.is_object());
    EXPECT_NE(copy.find("k")->array(), original.find("k")->array());
    EXPECT_EQ(copy.find("k")->array()->front().element(), original.find("k")->array()->front().element());
    original = packed_value_t();
    EXPECT_EQ(print_value(copy), L"{\"k\":[1]}");
    packed_value_t assigned;
    assigned = copy;
    EXPECT_EQ(print_value(assigned), L"{\"k\":[1]}");
}

bytes_t deeply_nested(int depth)
{
    bytes_t bytes(static_cast<size_t>(depth), 0x08);
    bytes.push_back(0x14);
    bytes.push_back(0x01);
    bytes.insert(bytes.end(), static_cast<size_t>(depth), 0x80);
    return bytes;
}

TEST(ValueHolder, HundredThousandLevelsDecodeCopyAndDestroy)
{
    const int depth = 100000;
    const bytes_t bytes = deeply_nested(depth);
    const uint8_t* cursor = bytes.data();
    {
        packed_value_t v = decode_value(cursor, bytes.data() + bytes.size(), false);
        EXPECT_EQ(cursor, bytes.data() + bytes.size());
        ASSERT_TRUE(v.is_array());
        packed_value_t copy = value_copy(v);
        int levels = 0;
        const packed_value_t* walk = &copy;
        while (walk->is_array()) {
            ++levels;
            walk = &walk->array()->front();
        }
        EXPECT_EQ(levels, depth);
        EXPECT_EQ(packed_value_to_int64(*walk), 1);
        std::wstring text = print_value(v);
        EXPECT_EQ(text.size(), static_cast<size_t>(2 * depth + 1));
        EXPECT_EQ(text.substr(depth - 1, 4), L"[1]]");
    }
    // The same depth of objects.
    bytes_t objects;
    for (int i = 0; i < depth; ++i) {
        objects.push_back(i == 0 ? 0x09 : 0x17);
        if (i > 0) {
            objects.push_back(0x01);
            objects.push_back('k');
            objects.push_back(0x09);
        }
    }
    objects.insert(objects.end(), static_cast<size_t>(depth), 0x80);
    packed_value_t o = decode_all(objects);
    ASSERT_TRUE(o.is_object());
    EXPECT_EQ(print_value(o).size(), static_cast<size_t>(6 * (depth - 1) + 2));
}

} // namespace
