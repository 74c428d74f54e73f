// The played tests read the game's log again and again while the game plays: the reader keeps
// what it read and reads only what the game appended, yet gives the same text a whole read
// gives, whatever the game does to its file (goes on writing, stops in the middle of a letter,
// starts a new log of the same beginning, a shorter one or one that begins otherwise).
#include "tests/app/window/game_start.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

void write_bytes(const std::wstring& path, const std::string& bytes, bool append)
{
    std::ofstream out(std::filesystem::path(path), std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string utf16(const std::wstring& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

TEST(GameLogReader, GivesWhatAWholeReadGivesAsTheLogGrowsAndIsWrittenAgain)
{
    const std::wstring path = marovel::test::scratch_folder(L"game_log") + L"\\marovel_4.log";
    std::wstring start;
    for (int i = 0; i < 400; ++i)
        start += L"[Information] line " + std::to_wstring(i % 7) + L"\r\n"; // past the reader's first 4 KB
    struct step_t {
        const char* what;
        std::string bytes;
        bool append;
    } steps[] = {
        {"a new log", utf16(start), false},
        {"lines added", utf16(L"battle: 1\r\nbattle: 2\r\n"), true},
        {"half a letter", std::string("b"), true},
        {"the letter's other half", std::string("\0", 1) + utf16(L"attle: 3\r\n"), true},
        {"nothing added", std::string(), true},
        {"a new start with the same beginning, longer", utf16(start + L"second run: 1\r\nsecond run: 2\r\n" + start), false},
        {"a new start of the same beginning whose later lines differ",
         utf16(start + L"third run: 1\r\n" + start + start), false},
        {"a shorter log", utf16(L"short\r\n"), false},
        {"a log of the same length that begins otherwise", utf16(L"other\r\n"), false},
    };
    for (const step_t& s : steps) {
        SCOPED_TRACE(s.what);
        write_bytes(path, s.bytes, s.append);
        EXPECT_EQ(marovel::test::read_game_log_file(path), marovel::test::read_utf16_file(path));
    }
    std::filesystem::remove(path);
    EXPECT_EQ(marovel::test::read_game_log_file(path), L"") << "no log";
}

} // namespace
