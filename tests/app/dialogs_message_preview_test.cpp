// The message page's speed preview grows its sample by graphemes: a letter with its combining
// mark and a character outside the basic plane each count once and are never cut in half.
#include "app/dialogs/message_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST(MessagePreview, CountsGraphemesAndCutsBetweenThem)
{
    // "e" + combining acute, "a", a surrogate pair (U+1F600), "b": four characters, six units.
    const std::wstring sample = L"e\u0301a\U0001F600b";
    ASSERT_EQ(sample.size(), 6u);
    EXPECT_EQ(CountSampleGraphemes(sample), 4);
    struct row_t {
        int shown;
        std::size_t units;
    } rows[] = {{0, 0}, {1, 2}, {2, 3}, {3, 5}, {4, 6}, {9, 6}};
    for (const row_t& r : rows) {
        std::size_t units = 99;
        EXPECT_EQ(CountSampleGraphemes(sample, &units, r.shown), std::min(r.shown, 4)) << r.shown;
        EXPECT_EQ(units, r.units) << r.shown;
    }
    std::size_t units = 99;
    EXPECT_EQ(CountSampleGraphemes(L"", &units, 0), 0);
    EXPECT_EQ(units, 0u);
    EXPECT_EQ(CountSampleGraphemes(L"This Is a Sample Message Display."), 33) << "plain text: one a code unit";
}
