// What the language dialog stores: the chosen language as "Language" (section "main"), written
// when it differs from the stored one or at the first start, never for an empty choice.
#include "app/dialogs/language_dialog.h"
#include "foundation/settings/registry_settings.h"

#include <gtest/gtest.h>

namespace {

class LanguageSetting : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteSetting(L"main", L"Language"); }
    void TearDown() override { RegDeleteSetting(L"main", L"Language"); }
    static std::uint32_t stored()
    {
        std::uint32_t value = 0;
        return RegReadDword(L"main", L"Language", &value) ? value : 0xDEADBEEF;
    }
};

TEST_F(LanguageSetting, TheChoiceIsStoredOnlyWhenItChangesOrAtTheFirstStart)
{
    struct Case {
        std::uint32_t stored_before; // 0: none stored
        std::uint32_t chosen;
        bool first_start;
        int result;
        std::uint32_t stored_after;
    };
    const Case cases[] = {
        {0, 0x0411, false, 1, 0x0411},      // nothing stored yet
        {0x0409, 0x0411, false, 1, 0x0411}, // another language
        {0x0411, 0x0411, false, 2, 0x0411}, // the current one: unchanged
        {0x0411, 0x0411, true, 1, 0x0411},  // the current one at the first start: written
        {0x0409, 0x10411, false, 1, 0x0411}, // only the low word is a language id
        {0x0409, 0, false, 0, 0x0409},      // no language
        {0x0409, 0x30000, true, 0, 0x0409}, // a low word of 0 is no language either
    };
    for (const Case& c : cases) {
        RegDeleteSetting(L"main", L"Language");
        if (c.stored_before)
            RegWriteDword(L"main", L"Language", c.stored_before);
        EXPECT_EQ(StoreLanguageSetting(c.chosen, c.first_start), c.result) << std::hex << c.chosen;
        EXPECT_EQ(stored(), c.stored_after) << std::hex << c.chosen;
    }
}

} // namespace
