/*
 * Checks whole-file loading, text decoding, opening for read and write, and narrow/wide conversion
 * against real files in a scratch folder. A test writes its input through the fixture, calls the
 * loader and compares bytes or text; failures show as a null block or an empty string, mostly
 * together with a line in the collected log. Blocks from the two loaders belong to the caller and
 * are released with LocalFree.
 */
#include "foundation/files/cfile.h"
#include "foundation/files/file_load.h"
#include "tests/foundation/files_fixture.h"

#include <cstring>

namespace {

using files_test::FileLayerTest;

class FileLoad : public FileLayerTest {
protected:
    void SetUp() override { use_folder(L"file_load"); }
};

TEST_F(FileLoad, EmptyFileLoadsAsFourZeroBytes)
{
    std::wstring path = write(L"empty.bin", "");
    // Starts non-zero so that the check below proves the loader stored 0.
    uint32_t size = 99;
    void* block = LoadFileToMemory(path.c_str(), &size, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 0u);
    // An empty file still yields a block, with zero bytes that end it as narrow or as wide text.
    EXPECT_EQ(std::memcmp(block, "\0\0\0\0", 4), 0);
    LocalFree(block);
}

TEST_F(FileLoad, MaximumLimitsTheRead)
{
    std::wstring path = write(L"hundred.bin", std::string(100, 'h'));
    // 0 means no limit, 10 cuts the 100-byte file, and 1000 is more than the file holds, so 100
    // comes back.
    for (uint32_t maximum : {0u, 10u, 1000u}) {
        uint32_t size = 0;
        void* block = LoadFileToMemory(path.c_str(), &size, maximum);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(size, maximum == 10 ? 10u : 100u);
        // The byte after the content is zero even when the read was cut short at 10.
        EXPECT_EQ(static_cast<char*>(block)[size], 0);
        LocalFree(block);
    }
}

TEST_F(FileLoad, MissingFileIsLoggedAndNull)
{
    uint32_t size = 5;
    EXPECT_EQ(LoadFileToMemory((root_ + L"nope.txt").c_str(), &size, 0), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(logged(L"File not found. \"" + root_ + L"nope.txt\""));
    // A null path and a null size pointer are both accepted; the log then names the file "(NULL)".
    EXPECT_EQ(LoadFileToMemory(nullptr, nullptr, 0), nullptr);
    EXPECT_TRUE(logged(L"File not found. \"(NULL)\""));
}

TEST_F(FileLoad, LocalizedFileReadsTheVariantOrNull)
{
    // The marker stands where a language folder may go: it resolves to "lang_en-US\" when that
    // variant exists.
    const std::wstring path = root_ + L"@LOCALIZAE_POINT@|\\emergency.txt";
    uint32_t size = 7;
    EXPECT_EQ(load_localized_file(path.c_str(), &size), nullptr);
    EXPECT_EQ(size, 0u);
    write(L"emergency.txt", "plain");
    // With both files present the language variant has to win over the plain one.
    write(L"lang_en-US\\emergency.txt", "english");
    void* block = load_localized_file(path.c_str(), &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(block), size), "english");
    // Two zero bytes follow the content, enough to end it as UTF-16 text too.
    EXPECT_EQ(std::memcmp(static_cast<char*>(block) + size, "\0\0", 2), 0);
    LocalFree(block);
}

TEST_F(FileLoad, TextDecodingByMark)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring expected;
    };
    // Literals are split after a hex escape where a following A or a would be read as one more hex
    // digit. Explicit lengths keep the embedded zero bytes. "+/vA" is no complete UTF-7 mark, so
    // it stays as text in the default code page.
    const Case cases[] = {
        {"utf-16le mark only", std::string("\xFF\xFE", 2), L""},
        {"utf-16le", std::string("\xFF\xFE" "A\0\x42\x30", 6), L"A\x3042"},
        {"utf-16be", std::string("\xFE\xFF\0A\x30\x42", 6), L"A\x3042"},
        {"utf-8 mark only", "\xEF\xBB\xBF", L""},
        {"utf-8", "\xEF\xBB\xBF" "a\xE3\x81\x82", L"a\x3042"},
        {"utf-7", "+/v9-abc", L"abc"},
        {"not utf-7", "+/vA", L"+/vA"},
        {"plain", "hello\r\nworld", L"hello\r\nworld"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring path = write(L"text.txt", c.bytes);
        EXPECT_EQ(DecodeTextFile(path.c_str(), 1252, nullptr), c.expected);
    }
}

TEST_F(FileLoad, Utf32IsRefused)
{
    // The UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so the longer one has to be
    // recognised first; otherwise this file would pass as UTF-16 with embedded NULs.
    std::wstring path = write(L"u32.txt", std::string("\xFF\xFE\0\0A\0\0\0", 8));
    EXPECT_EQ(DecodeTextFile(path.c_str(), 1252, nullptr), L"");
    EXPECT_TRUE(logged(L"Unsupported UTF-XX. \"" + path + L"\""));
}

TEST_F(FileLoad, CodePageFromTheFirstLine)
{
    // The first capture group supplies the code page, which replaces the default 1252. The matched
    // line remains part of the result.
    const std::regex pattern("charset=(\\d+)");
    std::wstring path = write(L"page.txt", "charset=65001\n\xE3\x81\x82");
    EXPECT_EQ(DecodeTextFile(path.c_str(), 1252, &pattern), L"charset=65001\n\x3042");

    // A match on the second line does not count, and there is no fall back to 1252: the result is
    // empty.
    path = write(L"page.txt", "no charset here\ncharset=65001");
    EXPECT_EQ(DecodeTextFile(path.c_str(), 1252, &pattern), L"");
    EXPECT_TRUE(logged(L"Could not get codepage from line. \"" + path + L"\""));

    // Twenty digits overflow unsigned long, so the conversion fails; the decoder reports that in
    // the log and returns empty text.
    const std::regex huge("n=(\\d+)");
    path = write(L"page.txt", "n=99999999999999999999\nx");
    EXPECT_EQ(DecodeTextFile(path.c_str(), 1252, &huge), L"");
    EXPECT_TRUE(logged(L"stoul"));
}

TEST_F(FileLoad, UnchangedProgramFolderIsTheProgramsOwn)
{
    // An empty override means the folder of the running executable, which the test works out for
    // itself below.
    files_local::set_program_folder_override(L"");
    ResetLanguageFolderCache();
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring folder(module);
    // Cuts after the last backslash and keeps it, as the folder is joined to names without a
    // separator.
    folder.erase(folder.rfind(L'\\') + 1);
    EXPECT_EQ(std::wstring(CreateFileName(ReadFolderTable, kReadRaw, L"x.pak")), folder + L"x.pak");
    EXPECT_EQ(GetProgramFolderKey(), files_local::lower_key(folder.c_str(), folder.size()));
}

TEST_F(FileLoad, OpeningForWriteCreatesTheFolderChain)
{
    // Neither a nor a\b exists yet, so this open succeeds only if the missing parents are created.
    std::wstring path = root_ + L"a\\b\\c.txt";
    CFILE file;
    ASSERT_TRUE(file.open(path.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(file.last_error(), 0u);
    EXPECT_TRUE(file.close());
    // Opening for read creates no folders. Had x been created, the error would be file not found
    // instead of path not found.
    EXPECT_FALSE(file.open((root_ + L"x\\y.txt").c_str(), GENERIC_READ, 0, OPEN_EXISTING, 0));
    EXPECT_EQ(file.last_error(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileLoad, NarrowHelpers)
{
    write(L"data\\n.dat", "n");
    file_info info;
    // Copies the root one character at a time, which is right only while the scratch path is
    // ASCII.
    std::string narrow = std::string(root_.begin(), root_.end()) + "@LOCALIZAE_POINT@|\\data\\n.dat";
    EXPECT_TRUE(ProbeFileNarrow(narrow.c_str(), &info));
    EXPECT_EQ(ToFileInfoAnsi(info).name, std::string(root_.begin(), root_.end()) + "data\\n.dat");
    EXPECT_STREQ(WideToUtf8Temp(L"\x3042", -1), "\xE3\x81\x82");
    EXPECT_STREQ(WideToUtf8Temp(nullptr, -1), "");
    EXPECT_EQ(ToWideString(CP_UTF8, "\xE3\x81\x82", -1), L"\x3042");
    EXPECT_EQ(ToWString(nullptr), L"");
    std::unique_ptr<wchar_t[]> wide = TransCode("plain text");
    ASSERT_NE(wide, nullptr);
    EXPECT_STREQ(wide.get(), L"plain text");
    // Null input gives an allocated empty string, so the result can be used without a null check.
    wide = TransCode(nullptr);
    ASSERT_NE(wide, nullptr);
    EXPECT_STREQ(wide.get(), L"");
    EXPECT_EQ(WideToNarrowString(CP_UTF8, L"\x3042", true), "\xE3\x81\x82");
    EXPECT_EQ(WideToNarrowString(CP_UTF8, L"\x3042", false), "\xE3\x81\x82");
}

} // namespace
