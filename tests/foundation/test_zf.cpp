#include "foundation/files/zf.h"
#include "tests/foundation/files_fixture.h"

#include <cstring>
#include <random>

namespace {

using files_test::FileLayerTest;

struct Block {
    void* data = nullptr;
    uint32_t size = 0;
    ~Block() { if (data) LocalFree(data); }
    const uint8_t* bytes() const { return static_cast<const uint8_t*>(data); }
};

class ZfBlock : public FileLayerTest {
protected:
    void SetUp() override { use_folder(L"zf"); }
};

TEST_F(ZfBlock, EmptyBufferGivesFourteenByteBlock)
{
    Block block;
    block.data = ByteToZip(-1, "", 0, &block.size);
    ASSERT_NE(block.data, nullptr);
    ASSERT_EQ(block.size, 14u);
    const uint8_t header[12] = {'Z', 'F', 1, 0, 0, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(std::memcmp(block.bytes(), header, 12), 0);

    Block back;
    back.data = ZipToByte(block.data, block.size, &back.size);
    ASSERT_NE(back.data, nullptr);
    EXPECT_EQ(back.size, 0u);
}

TEST_F(ZfBlock, RoundTripOfCompressibleAndIncompressibleData)
{
    std::mt19937 random(7);
    std::vector<uint8_t> noise(1 << 20);
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(random());
    std::vector<uint8_t> text;
    for (int i = 0; i < 5000; ++i)
        text.insert(text.end(), {'s', 'a', 'v', 'e', ' ', static_cast<uint8_t>('0' + i % 10)});
    for (const std::vector<uint8_t>* data : {&noise, &text}) {
        Block block;
        block.data = ByteToZip(-1, data->data(), static_cast<uint32_t>(data->size()), &block.size);
        ASSERT_NE(block.data, nullptr);
        Block back;
        back.data = ZipToByte(block.data, block.size, &back.size);
        ASSERT_NE(back.data, nullptr);
        ASSERT_EQ(back.size, data->size());
        EXPECT_EQ(std::memcmp(back.data, data->data(), data->size()), 0);
    }
}

TEST_F(ZfBlock, DamagedBlocksAreRefused)
{
    std::string text(10000, 'x');
    for (size_t i = 0; i < text.size(); i += 7)
        text[i] = static_cast<char>('a' + i % 26);
    Block block;
    block.data = ByteToZip(-1, text.data(), static_cast<uint32_t>(text.size()), &block.size);
    ASSERT_NE(block.data, nullptr);
    std::vector<uint8_t> good(block.bytes(), block.bytes() + block.size);
    uint32_t compressed = block.size - 12;

    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&, size_t&)> damage;
        const wchar_t* line;
    };
    const Case cases[] = {
        {"bad magic", [](std::vector<uint8_t>& b, size_t&) { b[0] = 'X'; }, L"ZipToByte: damaged block"},
        {"bad version", [](std::vector<uint8_t>& b, size_t&) { b[2] = 2; }, L"ZipToByte: damaged block"},
        {"shorter than its header", [](std::vector<uint8_t>&, size_t& n) { n = 11; }, L"ZipToByte: damaged block"},
        {"stated size beyond the bytes read", [](std::vector<uint8_t>&, size_t& n) { n -= 1; }, L"ZipToByte: damaged block"},
        {"huge uncompressed size", [](std::vector<uint8_t>& b, size_t&) { b[7] = 0x7F; }, L"ZipToByte: damaged block"},
        {"stream ends before the stated size", [](std::vector<uint8_t>& b, size_t&) { b[4] = uint8_t(b[4] + 1); },
         L"ZipToByte: damaged block. (stream shorter than stated)"},
        {"stream cut short", [compressed](std::vector<uint8_t>& b, size_t& n) {
             uint32_t half = compressed / 2;
             b[8] = half & 0xFF; b[9] = (half >> 8) & 0xFF; b[10] = 0; b[11] = 0;
             n = 12 + half;
         }, L"ZipToByte:_CZip::flush: error. Buf error(-5)"},
        {"garbage stream", [](std::vector<uint8_t>& b, size_t&) {
             for (size_t i = 12; i < b.size(); ++i) b[i] = 0xFF;
         }, L"ZipToByte:_CZip::flush: error. Data error(-3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        size_t available = bytes.size();
        c.damage(bytes, available);
        log_.clear();
        uint32_t size = 123;
        void* out = ZipToByte(bytes.data(), available, &size);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(size, 0u);
        EXPECT_TRUE(logged(c.line));
        if (out)
            LocalFree(out);
    }
}

TEST_F(ZfBlock, ResultNames)
{
    EXPECT_STREQ(ZipResultName(0), "Ok");
    EXPECT_STREQ(ZipResultName(1), "Stream end");
    EXPECT_STREQ(ZipResultName(2), "Need dict");
    EXPECT_STREQ(ZipResultName(-3), "Data error");
    EXPECT_STREQ(ZipResultName(-5), "Buf error");
    EXPECT_STREQ(ZipResultName(-6), "Version error");
    EXPECT_STREQ(ZipResultName(-99), "Unknown error");
    EXPECT_STREQ(ZipResultName(42), "Unknown ok");
}

} // namespace
