// A screen of the running game against its golden picture (tests/app/window/golden/PREFIXNAME.png),
// shared by the drivers that play the real program: the picture comes from the game's screenshot
// command, parts that pulse out of phase are left out, and UPDATE_GOLDEN=1 writes the golden.
#pragma once

#include "tests/e2e/battle_play.h"
#include "tests/support/golden_picture.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace marovel::test {

// A part of a screen that its golden leaves out, in the logical 1280 x 720 picture (right and
// bottom exclusive).
struct screen_rect_t {
    int left, top, right, bottom;
};

// Which pixels of a width x height picture the compare looks at: all but the rects, scaled from
// the logical picture.
inline std::vector<bool> compared_pixels(int width, int height, const std::vector<screen_rect_t>& masked)
{
    std::vector<bool> compared(size_t(width) * size_t(height), true);
    for (const screen_rect_t& r : masked) {
        const int x0 = std::max(0, r.left * width / 1280), x1 = std::min(width, (r.right * width + 1279) / 1280);
        const int y0 = std::max(0, r.top * height / 720), y1 = std::min(height, (r.bottom * height + 719) / 720);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                compared[size_t(y) * size_t(width) + size_t(x)] = false;
    }
    return compared;
}

// The compared pixels, and those of them within the shared tolerance (8 in every channel).
inline std::pair<size_t, size_t> close_pixels(const std::vector<uint32_t>& expected, const std::vector<uint32_t>& shot,
                                       const std::vector<bool>& compared)
{
    size_t looked = 0, close = 0;
    for (size_t i = 0; i < shot.size() && i < expected.size() && i < compared.size(); ++i) {
        if (!compared[i])
            continue;
        ++looked;
        bool within = true;
        for (int shift : {0, 8, 16})
            within = within && std::abs(int((expected[i] >> shift) & 0xFF) - int((shot[i] >> shift) & 0xFF)) <= 8;
        close += within;
    }
    return {looked, close};
}

// A screen's picture against its golden: at least 99 % of the pixels outside `masked` lie within
// the shared tolerance. A menu's cursor pulses on its row, its card or its button, always out of
// phase with the golden's, so its rect is left out (`masked`); everything else is compared. A
// screen that is still settling (a fade, a menu opening) gets pictures for up to a minute until
// one matches; the last one is compared when none did. UPDATE_GOLDEN=1 keeps the picture taken
// after two in a row came out the same outside the masked rects.
inline void expect_golden_screen(marovel::e2e::BattleRun& run, const char* prefix, const char* name,
                                 const std::vector<screen_rect_t>& masked = {})
{
    const std::string plain = std::string(prefix) + name;
    const std::wstring wide(plain.begin(), plain.end());
    const std::wstring golden = L"tests/app/window/golden/" + wide;
    int width = 0, height = 0;
    std::vector<uint32_t> shot;
    std::vector<bool> compared;
    auto take = [&] {
        shot = run.picture(name, width, height);
        if (compared.size() != shot.size())
            compared = compared_pixels(width, height, masked);
        return !shot.empty();
    };
    const char* update = std::getenv("UPDATE_GOLDEN");
    const bool updating = update && std::string(update) == "1";
    std::vector<uint32_t> expected;
    if (updating) {
        std::vector<uint32_t> last;
        wait_for([&] {
            if (!take())
                return false;
            bool same = last.size() == shot.size();
            for (size_t i = 0; same && i < shot.size(); ++i)
                same = !compared[i] || shot[i] == last[i];
            last = shot;
            return same;
        }, 60);
    } else {
        wait_for([&] {
            if (!take())
                return false;
            if (expected.empty())
                expected = marovel::test::read_picture_png(marovel::test::source_path(golden + L".png"), UINT(width),
                                                           UINT(height));
            const auto [looked, close] = close_pixels(expected, shot, compared);
            return expected.size() == shot.size() && close * 100 >= looked * 99;
        }, 60);
    }
    ASSERT_FALSE(shot.empty()) << "no picture of " << name;
    const std::wstring actual = marovel::test::scratch_folder(L"golden_" + wide) + L"\\" + wide + L".png";
    ASSERT_TRUE(marovel::test::write_picture_png(actual, UINT(width), UINT(height), shot));
    if (updating) {
        EXPECT_TRUE(CopyFileW(actual.c_str(), marovel::test::source_path(golden + L".png").c_str(), FALSE));
        return;
    }
    ASSERT_EQ(expected.size(), shot.size()) << "no golden picture " << plain;
    const auto [looked, close] = close_pixels(expected, shot, compared);
    EXPECT_GE(close * 100, looked * 99) << plain << ": " << looked - close << " of " << looked
                                        << " compared pixels differ (" << marovel::e2e::narrow(actual.c_str()) << ")";
}

} // namespace marovel::test
