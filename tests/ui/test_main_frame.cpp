// "mainFrame.dat": exactly 64 bytes of little-endian int32 metrics, anything else refused whole
// with the size in the log.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/log/debug_log.h"
#include "tests/support/test_paths.h"
#include "ui/legacy/main_frame.h"

namespace {

// The folder has to exist already, as nothing here creates it. The stream closes when the function
// returns, so the bytes are on disk before a test loads the path.
std::wstring write_file(const std::wstring& folder, const wchar_t* name, const std::vector<std::uint8_t>& bytes)
{
    std::wstring path = folder + L"\\" + name;
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Skips the first two bytes and keeps the first byte of every following pair, which turns
// little-endian UTF-16 text into plain ASCII. A missing or empty file gives an empty string.
std::string read_log(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    for (size_t i = 2; i + 1 < raw.size(); i += 2)
        text += raw[i];
    return text;
}

TEST(MainFrame, SixtyFourBytesDecodeLittleEndian)
{
    std::vector<std::uint8_t> bytes(64, 0);
    // Word i holds i + 1, so an expected value names its place in the file: thumb[1] is 8 because
    // it is read from word 7, at offset 28.
    for (int i = 0; i < 16; ++i)
        bytes[size_t(4 * i)] = std::uint8_t(i + 1);
    // Byte 11 is the high byte of word 2, whose low byte is already 3. Read in little-endian order
    // this gives 0xFF000003, a negative int32.
    bytes[4 * 2 + 3] = 0xFF; // a negative margin
    MainFrameMetrics m;
    ASSERT_TRUE(ParseMainFrame(bytes.data(), bytes.size(), m));
    EXPECT_EQ(m.side_inset, 1);
    EXPECT_EQ(m.vertical_inset, 2);
    EXPECT_EQ(m.background[0], std::int32_t(0xFF000003u));
    EXPECT_EQ(m.thumb[1], 8);
    EXPECT_EQ(m.down_arrow[0], 11);
    EXPECT_EQ(m.side_arrows[3], 16);
}

TEST(MainFrame, OtherSizesAreRefusedWholeAndLogged)
{
    std::wstring folder = marovel::test::scratch_folder(L"main_frame");
    std::wstring log = folder + L"\\frame.log";
    for (size_t size : {60u, 63u, 65u}) {
        std::vector<std::uint8_t> bytes(size, 7);
        std::wstring path = write_file(folder, L"mainFrame.dat", bytes);
        DeleteFileW(log.c_str());
        ResetDebugLog(log.c_str());
        MainFrameMetrics m;
        // A value that a refused load must wipe: the metrics have to come back as zeros, not as
        // the caller left them.
        m.side_inset = 99;
        EXPECT_FALSE(LoadMainFrameFile(path.c_str(), m)) << size;
        ResetDebugLog();
        EXPECT_EQ(m.side_inset, 0);
        EXPECT_EQ(m.side_arrows[3], 0);
        EXPECT_NE(read_log(log).find("error: mainFrame size error. " + std::to_string(size) + " != 64"), std::string::npos)
            << read_log(log);
    }
    MainFrameMetrics m;
    EXPECT_FALSE(LoadMainFrameFile((folder + L"\\missing.dat").c_str(), m));
}

} // namespace

namespace {

// The game names the file through the data folder, whose path carries the language marker; the
// marker is resolved before the file is opened (no language folder here: the plain folder).
TEST(MainFrame, TheDataFolderPathIsResolvedBeforeReading)
{
    const std::wstring folder = marovel::test::scratch_folder(L"main_frame_marker");
    std::vector<std::uint8_t> bytes(64, 0);
    bytes[0] = 5;
    write_file(folder, L"mainFrame.dat", bytes);
    MainFrameMetrics m;
    ASSERT_TRUE(LoadMainFrameFile((folder + L"\\@LOCALIZAE_POINT@|\\mainFrame.dat").c_str(), m));
    EXPECT_EQ(m.side_inset, 5);
}

} // namespace
