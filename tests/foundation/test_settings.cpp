/*
 * Exercises the registry settings functions and the custom key table that is read through them.
 * The settings tests write values in a section of their own and read them back, checking sizes,
 * missing values and defaults. The custom key tests follow one shared table through its states:
 * not found, read and kept, or dropped by ResetCustomKeyTable. Because that state outlives a
 * single test, they delete the stored value and reset the table before and after use. The last
 * test moves the product key elsewhere and changes the registry from outside the store to see that
 * the table is picked up.
 */
#include "foundation/settings/registry_settings.h"
#include "foundation/settings/registry_test_key.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

// Each test works in its own section of the game's key in the test prefix and removes it.
constexpr const wchar_t* kSection = L"test_settings";

// Removes the section with everything below it. Results are ignored because the section, or the
// key after the tree is deleted, may already be gone.
void delete_section(const wchar_t* section)
{
    std::wstring path = std::wstring(L"Software\\QuillaneWorks\\marovel_4_trial\\") + section;
    RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
}

class RegistrySettings : public testing::Test {
protected:
    // Also run before each test, so values left by an interrupted run can't affect the result.
    void SetUp() override { delete_section(kSection); }
    void TearDown() override { delete_section(kSection); }
};

TEST_F(RegistrySettings, DwordRoundTripCreatesTheKeyChain)
{
    EXPECT_FALSE(RegSettingExists(kSection, L"Volume"));
    ASSERT_TRUE(RegWriteDword(kSection, L"Volume", 77));
    EXPECT_TRUE(RegSettingExists(kSection, L"Volume"));
    std::uint32_t value = 0;
    // Starts at a wrong value, so the 4 found later must have been written by the read.
    std::uint32_t size = 99;
    ASSERT_TRUE(RegReadSetting(kSection, L"Volume", &value, sizeof value, &size));
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(size, 4u);
    value = 0;
    EXPECT_TRUE(RegReadDword(kSection, L"Volume", &value));
    EXPECT_EQ(value, 77u);
}

TEST_F(RegistrySettings, NullAndEmptySectionUseTheProductKey)
{
    // Written with a null section and read with an empty one: both must lead to the same key. This
    // value lies outside the section the fixture deletes, so the test removes it itself.
    ASSERT_TRUE(RegWriteDword(nullptr, L"test_settings_root", 3));
    EXPECT_TRUE(RegSettingExists(L"", L"test_settings_root"));
    std::uint32_t value = 0;
    EXPECT_TRUE(RegReadDword(L"", L"test_settings_root", &value));
    EXPECT_EQ(value, 3u);
    EXPECT_TRUE(RegDeleteSetting(nullptr, L"test_settings_root"));
    EXPECT_FALSE(RegSettingExists(nullptr, L"test_settings_root"));
}

TEST_F(RegistrySettings, ValueLargerThanTheVariableIsNotCopied)
{
    const unsigned char record[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_TRUE(RegWriteSetting(kSection, L"Record", REG_BINARY, record, sizeof record));
    // The array has 8 bytes but the read is told 4, which leaves bytes 4 to 7 as a guard against
    // writing too far.
    unsigned char small[8] = {};
    std::uint32_t size = 123;
    // 16 stored bytes don't fit in 4, so the read fails and size goes from 123 to 0 instead of
    // reporting the size needed.
    EXPECT_FALSE(RegReadSetting(kSection, L"Record", small, 4, &size));
    EXPECT_EQ(size, 0u);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(small[i], 0) << i;
    unsigned char whole[32] = {};
    ASSERT_TRUE(RegReadSetting(kSection, L"Record", whole, sizeof whole, &size));
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(whole[15], 16);
}

TEST_F(RegistrySettings, MissingValuesFailToReadAndDeleteQuietly)
{
    std::uint32_t value = 5;
    std::uint32_t size = 7;
    EXPECT_FALSE(RegReadSetting(kSection, L"Nothing", &value, sizeof value, &size));
    EXPECT_EQ(size, 0u);
    // Deleting something absent counts as success. Here the section itself doesn't exist yet;
    // after Other is written, the section exists and just the value is missing.
    EXPECT_TRUE(RegDeleteSetting(kSection, L"Nothing"));  // missing key
    ASSERT_TRUE(RegWriteDword(kSection, L"Other", 1));
    EXPECT_TRUE(RegDeleteSetting(kSection, L"Nothing"));  // missing value
}

TEST_F(RegistrySettings, DefaultIsWrittenOnlyOnceTheValueExists)
{
    // The arguments end with the new value and the default. 5 equals the default and nothing is
    // stored, so nothing is written and the result is -1.
    EXPECT_EQ(RegWriteDwordIfChanged(kSection, L"Speed", 5, 5), -1);
    EXPECT_FALSE(RegSettingExists(kSection, L"Speed"));
    EXPECT_EQ(RegWriteDwordIfChanged(kSection, L"Speed", 7, 5), 1);
    ASSERT_TRUE(RegWriteDword(kSection, L"Speed", 7));
    // Now 7 is stored, so the default 5 has to be written over it; skipping it would let the old 7
    // come back on the next read.
    EXPECT_EQ(RegWriteDwordIfChanged(kSection, L"Speed", 5, 5), 1);
    std::uint32_t value = 0;
    EXPECT_TRUE(RegReadDword(kSection, L"Speed", &value));
    EXPECT_EQ(value, 5u);
}

TEST_F(RegistrySettings, SizedWriteWorksOutTheSizeFromTheType)
{
    // Size 0 asks for the size to be derived from the type. For this string it is three letters
    // plus the terminator, 4 units of 2 bytes, hence the 8 read back.
    ASSERT_TRUE(RegWriteSettingSized(kSection, L"Name", REG_SZ, L"abc", 0));
    wchar_t text[16] = {};
    std::uint32_t size = 0;
    ASSERT_TRUE(RegReadSetting(kSection, L"Name", text, sizeof text, &size));
    EXPECT_EQ(size, 8u);
    EXPECT_STREQ(text, L"abc");
    std::uint64_t big = 0x1122334455667788ull;
    ASSERT_TRUE(RegWriteSettingSized(kSection, L"Big", REG_QWORD, &big, 0));
    std::uint64_t back = 0;
    ASSERT_TRUE(RegReadSetting(kSection, L"Big", &back, sizeof back, &size));
    EXPECT_EQ(back, big);
}

TEST(CustomKeys, MissingTableReadsAsZeroAndIsReadOnceFound)
{
    // No fixture cleans up here, and the table may still be held from an earlier test, so both the
    // stored value and the kept table are cleared first.
    RegDeleteSetting(L"custom", L"KeyCustom");
    ResetCustomKeyTable();
    for (int i = 0; i < kCustomKeyCount; ++i) EXPECT_EQ(GetCustomKey(i), 0) << i;

    std::int32_t table[kCustomKeyCount];
    for (int i = 0; i < kCustomKeyCount; ++i) table[i] = 100 + i;
    // A negative entry must come back unchanged and not be mistaken for a missing one.
    table[11] = -1;
    ASSERT_TRUE(RegWriteSetting(L"custom", L"KeyCustom", REG_BINARY, table, sizeof table));
    EXPECT_EQ(GetCustomKey(0), 100);  // a failed read is tried again
    EXPECT_EQ(GetCustomKey(11), -1);

    RegDeleteSetting(L"custom", L"KeyCustom");
    EXPECT_EQ(GetCustomKey(5), 105);  // read once, kept
    ResetCustomKeyTable();
    EXPECT_EQ(GetCustomKey(5), 0);
}

TEST(CustomKeys, AFrameAsksForAMissingTableOnceAndTheNextFrameAsksAgain)
{
    RegDeleteSetting(L"custom", L"KeyCustom");
    ResetCustomKeyTable();
    std::int32_t table[kCustomKeyCount];
    for (int i = 0; i < kCustomKeyCount; ++i) table[i] = 200 + i;
    {
        const CustomKeyFrame frame;
        EXPECT_EQ(GetCustomKey(2), 0);
        ASSERT_TRUE(RegWriteSetting(L"custom", L"KeyCustom", REG_BINARY, table, sizeof table));
        // The value is stored by now, but this frame has already looked and found nothing, so it
        // keeps answering 0.
        EXPECT_EQ(GetCustomKey(2), 0) << "the frame asked again after its read found no table";
        {
            const CustomKeyFrame inner;  // a modal loop's frame inside the pass asks afresh
            EXPECT_EQ(GetCustomKey(3), 203);
        }
    }
    // The inner frame's successful read is kept beyond its scope, so the table must be dropped
    // before the missing case can be set up again.
    ResetCustomKeyTable();
    RegDeleteSetting(L"custom", L"KeyCustom");
    {
        const CustomKeyFrame frame;
        EXPECT_EQ(GetCustomKey(2), 0);
        ASSERT_TRUE(RegWriteSetting(L"custom", L"KeyCustom", REG_BINARY, table, sizeof table));
    }
    {
        const CustomKeyFrame next;
        EXPECT_EQ(GetCustomKey(2), 202) << "the table stored during a frame is read on the next";
    }
    RegDeleteSetting(L"custom", L"KeyCustom");
    // The deletion isn't seen because the table was already loaded: entry 7 is still 200 + 7.
    EXPECT_EQ(GetCustomKey(7), 207);  // read once, kept
    ResetCustomKeyTable();
    EXPECT_EQ(GetCustomKey(7), 0);  // outside a frame each call asks
    ASSERT_TRUE(RegWriteSetting(L"custom", L"KeyCustom", REG_BINARY, table, sizeof table));
    EXPECT_EQ(GetCustomKey(7), 207);
    RegDeleteSetting(L"custom", L"KeyCustom");
    ResetCustomKeyTable();
}

// Another writer of the registry than the store: the change reaches the game only through the
// registry's notice.
constexpr const wchar_t* kWatchProduct = L"marovel_4_tests_custom_watch";
// A product key apart from the one used above, so each case can delete the whole key. Defined
// before kWatchSection, which is built from it.
const std::wstring kWatchKey = std::wstring(L"Software\\QuillaneWorks\\") + kWatchProduct;
const std::wstring kWatchSection = kWatchKey + L"\\custom";

// Creates missing parent keys as well. A failed ASSERT leaves just this helper, not the calling
// test.
void make_key(const std::wstring& path)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Fills the table with consecutive numbers from first, so entry 2 of a table starting at 300 is
// 302. RegSetKeyValueW creates the section if it is missing, and calling it directly bypasses the
// store's own write functions.
void store_value(const wchar_t* name, std::int32_t first)
{
    std::int32_t table[kCustomKeyCount];
    for (int i = 0; i < kCustomKeyCount; ++i)
        table[i] = first + i;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kWatchSection.c_str(), name, REG_BINARY, table, sizeof table),
              ERROR_SUCCESS);
}

// reg.exe, a process of its own, makes the section with its table in one command (keys 0x41...).
void store_table_with_reg_exe()
{
    // /f suppresses the overwrite question, which nobody could answer in a process without a
    // window. Entries are 32-bit with the lowest byte first, so 43000000 reads back as 0x43.
    std::wstring command = L"reg.exe add \"HKCU\\" + kWatchSection +
                           L"\" /v KeyCustom /t REG_BINARY /f /d 4100000042000000430000004400000045000000"
                           L"46000000470000004800000049000000"
                           L"4A0000004B0000004C000000";
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    // CreateProcessW may modify the command line, so it needs the string's writable buffer.
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &si, &pi));
    WaitForSingleObject(pi.hProcess, 60000);
    // Starts as a failure, so an exit code that can't be fetched fails the test. A process still
    // running after the 60 seconds also reports a nonzero code.
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_EQ(code, 0u);
}

// Asks as the game's frames ask until the table is read, for a few seconds at most: the notice
// comes on the system's thread pool a moment after the change.
std::int32_t ask_until_read(int index)
{
    // 0 means not read yet, so this works only for entries stored as nonzero. On timeout the
    // returned 0 fails the caller's comparison.
    for (int i = 0; i < 5000; ++i) {
        if (const std::int32_t key = GetCustomKey(index))
            return key;
        Sleep(1);
    }
    return 0;
}

struct WatchCase {
    const char* name;
    std::function<void()> before;  // the registry as the game finds it (no table)
    std::function<void()> change;  // what another writer does while the game runs
    std::int32_t first;            // the table's entry 0 it stores
};

TEST(CustomKeys, ATableAnotherWriterStoresIsReadOnceTheRegistrySaysSomethingChanged)
{
    // Affects the whole process, so it is undone with nullptr at the end.
    SetRegistryProductKeyForTests(kWatchProduct);
    const WatchCase cases[] = {
        {"nothing of the path exists; the key chain is made with the table",
         [] {}, [] { store_value(L"KeyCustom", 300); }, 300},
        {"the section exists; the table is written later",
         [] { make_key(kWatchSection); }, [] { store_value(L"KeyCustom", 310); }, 310},
        {"the product key exists; the section is made, then the table written",
         [] { make_key(kWatchKey); },
         [] {
             make_key(kWatchSection);
             // Making the section is a change without a table. Reading it must give 0 and must not
             // stop the later table from being noticed.
             for (int i = 0; i < 50; ++i) {  // the section's own notice, read and failed
                 EXPECT_EQ(GetCustomKey(0), 0);
                 Sleep(1);
             }
             store_value(L"KeyCustom", 320);
         },
         320},
        {"the section holds other values; it is deleted and made again with the table",
         [] { store_value(L"Other", 1); },
         [] {
             RegDeleteTreeW(HKEY_CURRENT_USER, kWatchSection.c_str());
             RegDeleteKeyW(HKEY_CURRENT_USER, kWatchSection.c_str());
             // The section being recreated is a new key, so noticing must continue across the
             // deletion, not depend on a handle to the old one.
             for (int i = 0; i < 50; ++i) {
                 EXPECT_EQ(GetCustomKey(0), 0);
                 Sleep(1);
             }
             store_table_with_reg_exe();
         },
         0x41},
        {"nothing of the path exists; reg.exe makes the section with the table",
         [] {}, [] { store_table_with_reg_exe(); }, 0x41},
    };
    for (const WatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        RegDeleteTreeW(HKEY_CURRENT_USER, kWatchKey.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, kWatchKey.c_str());
        c.before();
        // Drops the table kept from the previous case, which would otherwise answer every question
        // below. It comes after before(), so the first ask sees the prepared registry.
        ResetCustomKeyTable();
        // Both asks must fail before the change, so a later value can come only from a fresh read.
        EXPECT_EQ(GetCustomKey(0), 0);
        EXPECT_EQ(GetCustomKey(0), 0);
        c.change();
        // Polls entry 2, then takes entry 0 from the same table: with first at 310 these are 312
        // and 310.
        EXPECT_EQ(ask_until_read(2), c.first + 2);
        EXPECT_EQ(GetCustomKey(0), c.first);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, kWatchKey.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, kWatchKey.c_str());
    SetRegistryProductKeyForTests(nullptr);
    // Forgets the last case's table, so later tests don't get its keys.
    ResetCustomKeyTable();
}

} // namespace
