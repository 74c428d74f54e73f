// Value texts: the text of single elements and the compact print of decoded trees.
#include "foundation/tlib/value_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/tlib/value_encoder.h"
#include "tests/foundation/value_test_util.h"

namespace {

std::wstring print_scalar(const bytes_t& bytes, value_pool_ptr pool = nullptr)
{
    return print_value(packed_value_t(bytes.data(), bytes.data() + bytes.size(), std::move(pool)));
}

value_text_t element_text(const bytes_t& bytes, const value_pool_t* pool = nullptr)
{
    return encoded_value_to_string(bytes.data(), bytes.data() + bytes.size(), pool);
}

bytes_t float_bytes(float f)
{
    uint8_t b[4];
    std::memcpy(b, &f, 4);
    return bytes_of({0x36, b[0], b[1], b[2], b[3]});
}

bytes_t double_bytes(double d)
{
    uint8_t b[8];
    std::memcpy(b, &d, 8);
    return bytes_of({0x46, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]});
}

TEST(ValueText, ElementTexts)
{
    struct case_t { bytes_t bytes; const char* text; bool ok; };
    const case_t cases[] = {
        {bytes_of({0x01}), "null", true},
        {bytes_of({0x02}), "false", true},
        {bytes_of({0x03}), "true", true},
        {bytes_of({0x04}), "0", true},
        {bytes_of({0x14, 0xFF}), "-1", true},
        {bytes_of({0x24, 0x7F, 0xFF}), "-129", true},
        {bytes_of({0x34, 0xFF, 0xFF, 0xFF, 0xFF}), "-1", true},
        {bytes_of({0x44, 0, 0, 0, 0, 0, 0, 0, 0x80}), "-9223372036854775808", true},
        {bytes_of({0x05}), "0", true},
        {bytes_of({0x15, 0xFF}), "255", true},
        {bytes_of({0x35, 0xFF, 0xFF, 0xFF, 0xFF}), "4294967295", true},
        {bytes_of({0x45, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), "18446744073709551615", true},
        {bytes_of({0x24, 0x01}), "0", false},
        {bytes_of({0x54}), "", false},
        {bytes_of({0x06}), "0", true},
        {float_bytes(1.5f), "1.5", true},
        {float_bytes(0.1f), "0.1", true},
        {double_bytes(1e10), "1e+10", true},
        {double_bytes(1234567.0), "1.23457e+06", true},
        {double_bytes(0.0001), "0.0001", true},
        {double_bytes(0.00001), "1e-05", true},
        {bytes_of({0x26, 0, 0}), "", false},
        {bytes_of({0x07}), "", true},
        {bytes_of({0x17, 0x03, 'A', 'n', 'n'}), "Ann", true},
        {bytes_of({0x17, 0x05, 'A', 'n', 'n'}), "", false},
        {bytes_of({0x08}), "(array?)", false},
        {bytes_of({0x09}), "(object?)", false},
        {bytes_of({0x1A, 0x03, 1, 2, 3}), "binary(size:3)", false},
        {bytes_of({0x0A}), "binary(size:0)", false},
        {bytes_of({0x0B}), "", false},
        {bytes_of({0x00}), "unknown", false},
        {bytes_of({0x0C}), "unknown", false},
        {bytes_of({0x0F}), "unknown", false},
    };
    for (const auto& c : cases) {
        value_text_t t = element_text(c.bytes);
        EXPECT_EQ(text_of(t), c.text) << int(c.bytes[0]);
        EXPECT_EQ(t.ok, c.ok) << int(c.bytes[0]);
    }
    EXPECT_FALSE(encoded_value_to_string(nullptr, nullptr, nullptr).ok);
    const bytes_t one = bytes_of({0x01});
    EXPECT_FALSE(encoded_value_to_string(one.data() + 1, one.data() + 1, nullptr).ok);
}

TEST(ValueText, PooledTexts)
{
    value_pool_t pool;
    pool.emplace_back(u8"zero", -1);
    pool.emplace_back(u8"one", -1);
    EXPECT_EQ(text_of(element_text(bytes_of({0x0B}), &pool)), "zero");
    value_text_t one = element_text(bytes_of({0x1B, 0x01}), &pool);
    EXPECT_TRUE(one.ok);
    EXPECT_EQ(text_of(one), "one");
    value_text_t beyond = element_text(bytes_of({0x1B, 0x02}), &pool);
    EXPECT_FALSE(beyond.ok);
    EXPECT_TRUE(beyond.text.empty());
    EXPECT_FALSE(element_text(bytes_of({0x4B, 0, 0, 0, 0, 0, 0, 0, 0}), &pool).ok);
    EXPECT_FALSE(element_text(bytes_of({0x1B}), &pool).ok);
}

TEST(ValuePrinter, Scalars)
{
    EXPECT_EQ(print_scalar(bytes_of({0x14, 0xFF})), L"-1");
    EXPECT_EQ(print_scalar(bytes_of({0x15, 0xFF})), L"255");
    EXPECT_EQ(print_scalar(bytes_of({0x04})), L"0");
    EXPECT_EQ(print_scalar(bytes_of({0x06})), L"0");
    EXPECT_EQ(print_scalar(bytes_of({0x01})), L"null");
    EXPECT_EQ(print_scalar(bytes_of({0x02})), L"false");
    EXPECT_EQ(print_scalar(bytes_of({0x03})), L"true");
    EXPECT_EQ(print_scalar(double_bytes(0.25)), L"0.25");
    EXPECT_EQ(print_scalar(double_bytes(1e10)), L"1e+10");
    EXPECT_EQ(print_scalar(bytes_of({0x17, 0x02, 'h', 'i'})), L"\"hi\"");
    EXPECT_EQ(print_scalar(bytes_of({0x17, 0x03, 'a', '"', 'b'})), L"\"a\"b\"");
    EXPECT_EQ(print_scalar(bytes_of({0x1A, 0x03, 1, 2, 3})), L"(binary:3)");
    EXPECT_EQ(print_scalar(bytes_of({0x08})), L"(array?)");
    EXPECT_EQ(print_scalar(bytes_of({0x09})), L"(object?)");
    EXPECT_EQ(print_scalar(bytes_of({0x00})), L"(unknown)");
    EXPECT_EQ(print_scalar(bytes_of({0x0D})), L"(error)");
    EXPECT_EQ(print_scalar(bytes_of({0x24, 0x01})), L"0");
    auto pool = std::make_shared<value_pool_t>();
    pool->emplace_back(u8"pooled", -1);
    EXPECT_EQ(print_scalar(bytes_of({0x0B}), pool), L"\"pooled\"");
    // Pooled texts keep characters the thread code page lacks.
    pool->emplace_back(u8"\u3042", -1);
    EXPECT_EQ(print_scalar(bytes_of({0x1B, 0x01}), pool), L"\"\u3042\"");
    EXPECT_EQ(print_value(packed_value_t()), L"(empty)");
    // UTF-8 text comes out as UTF-16.
    EXPECT_EQ(print_scalar(bytes_of({0x17, 0x03, 0xE3, 0x81, 0x82})), L"\"\u3042\"");
}

TEST(ValuePrinter, Trees)
{
    EXPECT_EQ(print_value(decode_all(bytes_of({0x08, 0x14, 0x01, 0x08, 0x14, 0x02, 0x94, 0x03, 0x80}))), L"[1,[2],3]");
    EXPECT_EQ(print_value(decode_all(bytes_of({0x08, 0x80}))), L"[]");
    EXPECT_EQ(print_value(decode_all(bytes_of({0x09, 0x80}))), L"{}");
    EXPECT_EQ(print_value(decode_all(bytes_of({0x09, 0x17, 0x01, 'a', 0x03, 0x80}))), L"{\"a\":true}");
    EXPECT_EQ(print_value(decode_all(bytes_of({0x08, 0x1A, 0x03, 1, 2, 3, 0x80}))), L"[(binary:3)]");

    encoder_t root = encoder_create_array(true);
    encoder_t inner = pack_begin_object(root);
    encoder_put_key(inner, "list");
    encoder_t list = pack_begin_array(inner);
    encoder_put_string(list, "x", -1);
    pack_put_null(list);
    pack_float(list, 2.5f);
    pack_end_array(list);
    pack_end_object(inner);
    pack_uint(root, 7);
    const bytes_t bytes = encoder_finish(root);
    EXPECT_EQ(print_value(decode_all(bytes)), L"[{\"list\":[\"x\",null,2.5]},7]");
}

} // namespace
