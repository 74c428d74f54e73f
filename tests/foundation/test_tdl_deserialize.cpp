// Encoded data files: load and decode, the fixed error texts and the logged error line.
#include "foundation/tlib/tdlDeserialize.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "foundation/log/debug_log.h"
#include "tests/foundation/files_fixture.h"
#include "tests/foundation/value_test_util.h"
#include "tests/support/test_paths.h"

namespace {

void* local_copy(const bytes_t& bytes)
{
    void* block = LocalAlloc(LMEM_FIXED, bytes.size() + 4);
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

std::string error_text(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(EncodedFile, MissingImage)
{
    loaded_value_t optional = decode_encoded_image({L"btMotion", false, false}, nullptr, 0);
    EXPECT_TRUE(optional.value.is_empty());
    EXPECT_FALSE(optional.image);
    EXPECT_EQ(error_text([] { decode_encoded_image({L"btMotion", false, true}, nullptr, 0); }), "can't load. btMotion");
    // A present but empty file counts as missing.
    EXPECT_EQ(error_text([] { decode_encoded_image({L"btRange", false, true}, local_copy(bytes_of({0})), 0); }),
              "can't load. btRange");
}

class EncodedDataFile : public files_test::FileLayerTest {};

TEST_F(EncodedDataFile, MissingFile)
{
    use_folder(L"tdl_missing");
    loaded_value_t optional = load_encoded_file({L"no_such_table", false, false});
    EXPECT_TRUE(optional.value.is_empty());
    EXPECT_FALSE(optional.image);
    EXPECT_EQ(error_text([] { load_encoded_file({L"no_such_table", false, true}); }), "can't load. no_such_table");
}

TEST_F(EncodedDataFile, LoadsFromTheDataFolder)
{
    use_folder(L"tdl_present");
    write(L"data\\btRange.dat", std::string("\x09\x17\x04Name\x14\x03\x80", 9));
    write(L"data\\btEmpty.dat", "");
    loaded_value_t loaded = load_encoded_file({L"btRange", true, true});
    ASSERT_TRUE(loaded.value.is_object());
    ASSERT_NE(loaded.value.find("name"), nullptr);
    EXPECT_EQ(packed_value_to_int64(*loaded.value.find("name")), 3);
    EXPECT_EQ(loaded.image_size, 9u);
    EXPECT_EQ(error_text([] { load_encoded_file({L"btEmpty", false, true}); }), "can't load. btEmpty");
}

TEST(EncodedFile, LoneScalarDoesNotDeserialize)
{
    const bytes_t scalar = bytes_of({0x14, 0x05});
    EXPECT_EQ(error_text([&] { decode_encoded_image({L"btPuppet", false, true}, local_copy(scalar), 2); }),
              "can't deserialize. btPuppet");
    loaded_value_t optional = decode_encoded_image({L"btPuppet", false, false}, local_copy(scalar), 2);
    EXPECT_TRUE(optional.value.is_empty());
    EXPECT_TRUE(optional.image);
}

TEST(EncodedFile, DecodedTreePointsIntoTheImage)
{
    const bytes_t bytes = bytes_of({0x09, 0x17, 0x02, 'I', 'd', 0x14, 0x09, 0x80});
    loaded_value_t loaded = decode_encoded_image({L"btRange", true, true}, local_copy(bytes), uint32_t(bytes.size()));
    ASSERT_TRUE(loaded.value.is_object());
    const packed_value_t* id = loaded.value.find("id");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(packed_value_to_int64(*id), 9);
    const auto* image = static_cast<const uint8_t*>(loaded.image.get());
    EXPECT_EQ(id->element(), image + 5);
    EXPECT_EQ(loaded.image_size, bytes.size());
}

TEST(EncodedFile, RethrowWithIndexPrefixesThePosition)
{
    EXPECT_EQ(error_text([] { rethrow_with_index(3, std::runtime_error("bad")); }), "3:bad");
    EXPECT_EQ(error_text([] { rethrow_with_index(4000000000u, std::runtime_error("")); }), "4000000000:");
    const std::string long_text(5000, 'x');
    EXPECT_EQ(error_text([&] { rethrow_with_index(1, std::runtime_error(long_text)); }).size(), 4095u);
}

TEST(EncodedFile, FormattedException)
{
    EXPECT_STREQ(make_formatted_exception(L"can't load. %s", L"abc").what(), "can't load. abc");
    EXPECT_STREQ(make_formatted_exception(L"%d/%d", 1, 2).what(), "1/2");
    EXPECT_STREQ(make_formatted_exception(L"%s", L"").what(), "");
}

TEST(EncodedFile, DeserializeErrorLine)
{
    const std::wstring log_path = marovel::test::scratch_folder(L"tdl_log") + L"\\test.log";
    ResetDebugLog(log_path.c_str());
    log_deserialize_error({L"btMotion", false, true}, std::runtime_error("2:bad record"));
    std::ifstream in(log_path.c_str(), std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ResetDebugLog();
    std::wstring text(raw.size() / 2, L'\0');
    std::memcpy(text.data(), raw.data(), text.size() * 2);
    if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
    EXPECT_EQ(text, L"tlib\\tdlDeserialize(88): error: deserialize. 2:bad record \"btMotion\"\r\n");
}

} // namespace
