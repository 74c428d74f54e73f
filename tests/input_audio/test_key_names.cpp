// Key maps and the names of keys and pad buttons.
#include "input_audio/input/key_names.h"

#include <gtest/gtest.h>

#include <map>

using namespace tovel::input;

namespace {

class KeyMaps : public ::testing::Test {
protected:
    void TearDown() override { key_maps::reset(); }
};

} // namespace

TEST_F(KeyMaps, BuildKeepsTheFirstScanCodeAndSplitsTheReturnKeys)
{
    // Scan code (with the E0 prefix in bits 8-15) -> virtual key, as a layout would answer.
    const std::map<std::uint32_t, int> layout = {
        {0x1C, 13},   {0xE01C, 13}, // Return and the number-pad Return
        {0x2A, 160},  {0x36, 161},  {0x1D, 162}, {0xE01D, 163},
        {0x10, 81},   {0x60, 81},   // two scan codes of one key: the lower one is kept
        {0x50, 98},   {0xE050, 40}, // number-pad 2 and the Down arrow
        {0x02, 1},    {0x03, 200},  {0x04, 255}, {0x05, 3}, // a mouse code, a reserved code, 255, Cancel
    };
    key_maps::build_from([&](std::uint32_t code) {
        auto it = layout.find(code);
        return it == layout.end() ? 0 : it->second;
    });
    struct scan_case_t {
        std::uint16_t make, flags;
        int vk;
    };
    const scan_case_t scans[] = {{0x1C, 0, 13},  {0x1C, 2, 195}, {0x1C, 4, 0},  {0x1D, 2, 163}, {0x50, 0, 98},
                                 {0x50, 2, 40},  {0x50, 3, 40},  {0x60, 0, 81}, {0x02, 0, 0},   {0x03, 0, 0},
                                 {0x04, 0, 0},   {0x05, 0, 3},   {0x77, 0, 0}};
    for (const scan_case_t& s : scans)
        EXPECT_EQ(ScanCodeToVirtualKey(s.make, s.flags), s.vk) << std::hex << s.make << " " << s.flags;

    struct vk_case_t {
        int vk;
        bool found;
        std::uint16_t scan, flags;
    };
    const vk_case_t vks[] = {{13, true, 0x1C, 0}, {195, true, 0x1C, 2}, {81, true, 0x10, 0}, {163, true, 0x1D, 2},
                             {40, true, 0x50, 2}, {1, false, 0, 0},     {200, false, 0, 0}};
    for (const vk_case_t& v : vks) {
        std::uint16_t scan = 0, flags = 0;
        EXPECT_EQ(key_maps::scan_of(v.vk, scan, flags), v.found) << v.vk;
        if (v.found) {
            EXPECT_EQ(scan, v.scan) << v.vk;
            EXPECT_EQ(flags, v.flags) << v.vk;
        }
    }
}

TEST(KeyNames, ComposedFromTheSystemNameOrTheKeyText)
{
    struct case_t {
        const wchar_t* system;
        std::uint32_t lparam;
        int vk;
        const wchar_t* shown;
    };
    const case_t cases[] = {
        {L"Left Shift", 0, 160, L"Shift"},
        {L"  right control", 0, 163, L"control"},
        {L"Left Windows", 0, 91, L"Windows"},
        {L"Left Shift", 0, 65, L"Left Shift"}, // only the twin keys lose their side
        {L"Shift", 0, 160, L"Shift"},
        {L"Yen", 0, 220, L"\u00A5"},           // translated by the key-name table
        {nullptr, 0, 0x60, L"Num 0"},          // no system name: the key text, translated
        {L"", 0, 0x5D, L"Vk5D"},               // nor a translation: the key text without "_"
        {nullptr, 0x00560000, 0, L"Sc56.00"},
        {nullptr, 0x01560000, 0, L"Sc56.E0"},
        {nullptr, 0, 0, L""},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(key_maps::compose_display_name(c.system, c.lparam, c.vk), c.shown) << c.vk;
}

TEST(KeyNames, TranslationLooksUpTheKeyText)
{
    EXPECT_STREQ(TranslateKeyName("_Vk13", -1), L"Pause");
    EXPECT_STREQ(TranslateKeyName("_Vk6Exyz", 5), L"Num .");
    EXPECT_EQ(TranslateKeyName("_VkFF", -1), nullptr);
    EXPECT_EQ(TranslateKeyName(nullptr, 0), nullptr);
}

TEST(KeyNames, PadButtonsByTable)
{
    EXPECT_EQ(GetPadButtonName(-1), L"");
    EXPECT_EQ(GetPadButtonName(0), L"[67ff00]A[]");
    EXPECT_EQ(GetPadButtonName(9), L"R.Stick press");
    EXPECT_EQ(GetPadButtonName(10), L"10") << "an XInput pad has no eleventh button name";
    EXPECT_EQ(GetPadButtonName(-5), L"-5");
    SelectPadButtonNames(true);
    EXPECT_EQ(GetPadButtonName(0), L"1");
    EXPECT_EQ(GetPadButtonName(19), L"20");
    EXPECT_EQ(GetPadButtonName(40), L"40");
    SelectPadButtonNames(false);
}

TEST_F(KeyMaps, SystemNamesOfTheGenericKeys)
{
    BuildKeyMaps();
    EXPECT_EQ(GetVirtualKeyName(16), GetVirtualKeyName(160));
    EXPECT_EQ(GetVirtualKeyName(17), GetVirtualKeyName(162));
    for (int vk : {16, 17, 160, 161, 162})
        EXPECT_EQ(GetVirtualKeyName(vk).find(L"Left"), std::wstring::npos) << vk;
    const std::wstring space = key_name_text(32);
    EXPECT_FALSE(space.empty());
    EXPECT_EQ(space.find(L' '), std::wstring::npos);
    // A code without a scan code and without a system name is shown by number.
    EXPECT_EQ(GetVirtualKeyName(0xE8), L"VkE8");
}
