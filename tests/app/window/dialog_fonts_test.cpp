// Dialog fonts and the keep-alive timers of modal dialogs: a font is made at its point size (a
// character height, so a negative LOGFONT height), scaled for the monitor and the description,
// made again only when the scale or the window's font changed; a dialog registers one timer.
#include "app/dialog_utils.h"
#include "foundation/platform/dpi.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

LOGFONTW font_of(HFONT font)
{
    LOGFONTW lf{};
    GetObjectW(font, sizeof lf, &lf);
    return lf;
}

// A hidden dialog window with one child, so that a test can see the font reach both. The windows
// are plain controls, which answer WM_SETFONT and WM_GETFONT themselves.
class DialogFonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog_ = CreateWindowExW(0, L"STATIC", L"dialog", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(dialog_, nullptr);
        child_ = CreateWindowExW(0, L"BUTTON", L"Check", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 40, 20, dialog_, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(child_, nullptr);
    }
    void TearDown() override
    {
        // The font is released while the windows still exist, since the release also detaches it
        // from them. TearDown runs even after a failed assertion in SetUp, hence the null check;
        // the child goes with its parent.
        ReleaseDialogFont(record_);
        if (dialog_)
            DestroyWindow(dialog_);
    }
    HWND dialog_ = nullptr;
    HWND child_ = nullptr;
    DialogFontRecord record_;
};

TEST_F(DialogFonts, PointSizesAreCharacterHeights)
{
    SetDefaultDialogFont(record_, dialog_);
    ASSERT_NE(record_.font, nullptr);
    const LOGFONTW lf = font_of(record_.font);
    // 9 points: a character height of 12 pixels at 96 DPI, scaled by the monitor's DPI.
    EXPECT_LT(lf.lfHeight, 0);
    // The cast cuts the whole product toward zero. At 120 DPI the scale is 1.25 and -12 becomes
    // -15.
    EXPECT_EQ(lf.lfHeight, LONG(PointsToLogicalHeight(9) * record_.scale));
    EXPECT_EQ(lf.lfQuality, CLEARTYPE_QUALITY) << "antialiased is raised to ClearType";
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0)), record_.font);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(child_, WM_GETFONT, 0, 0)), record_.font);
}

TEST_F(DialogFonts, DescriptionScaleAndDpiMultiply)
{
    // This record belongs to no window, and TearDown releases only the fixture's record, so the
    // test deletes the font itself.
    DialogFontRecord record;
    record.logfont.lfHeight = -12;
    wcscpy(record.logfont.lfFaceName, L"Tahoma");
    record.desc_scale = 1.25f;
    ASSERT_TRUE(CreateDialogGdiFont(record, 1.5f)); // 144 DPI
    EXPECT_FLOAT_EQ(record.scale, 1.875f);
    EXPECT_EQ(font_of(record.font).lfHeight, -22); // the integer part of -12 x 1.875
    DeleteObject(record.font);
}

TEST_F(DialogFonts, OnlyAChangedScaleOrAReplacedFontMakesTheFontAgain)
{
    SetDefaultDialogFont(record_, dialog_);
    const float scale = record_.scale;
    // The DPI travels in the high word, as in WM_DPICHANGED. Multiplying the scale by 96 gives the
    // current DPI back, for example 1.5 to 144, so nothing has changed for the first call.
    const WPARAM same_dpi = MAKEWPARAM(0, WORD(96 * scale));
    EXPECT_FALSE(ApplyDialogFontToChildren(record_, same_dpi, false, false));
    // The last argument forces a new font at an unchanged scale.
    EXPECT_TRUE(ApplyDialogFontToChildren(record_, same_dpi, false, true));

    // A font set from outside must be noticed although the scale is the same, and the record's
    // font put back. A stock font needs no deletion.
    HFONT other = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    SendMessageW(dialog_, WM_SETFONT, reinterpret_cast<WPARAM>(other), FALSE);
    EXPECT_TRUE(ApplyDialogFontToChildren(record_, same_dpi, false, false));
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0)), record_.font);

    // 192 / 96 gives scale 2.0, so the height of -12 becomes -24.
    EXPECT_TRUE(ApplyDialogFontToChildren(record_, MAKEWPARAM(0, 192), false, false));
    EXPECT_FLOAT_EQ(record_.scale, 2.0f);
    EXPECT_EQ(font_of(record_.font).lfHeight, LONG(PointsToLogicalHeight(9) * 2.0f));
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(child_, WM_GETFONT, 0, 0)), record_.font);

    // A record that never got a font has nothing to make again, even when forced.
    DialogFontRecord empty;
    EXPECT_FALSE(ApplyDialogFontToChildren(empty, same_dpi, false, true));
}

TEST_F(DialogFonts, ReleaseDetachesTheFont)
{
    SetDefaultDialogFont(record_, dialog_);
    ReleaseDialogFont(record_);
    EXPECT_EQ(record_.font, nullptr);
    // A null answer means the control is back on the system font and holds no handle to the
    // deleted one.
    EXPECT_EQ(SendMessageW(child_, WM_GETFONT, 0, 0), 0);
}

TEST_F(DialogFonts, ADialogKeepsOneKeepAliveTimer)
{
    // The count is compared with its value before the test, so timers registered elsewhere don't
    // disturb it.
    const std::size_t before = DialogKeepAliveCount();
    const UINT_PTR first = RegisterDialogKeepAlive(dialog_);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(RegisterDialogKeepAlive(dialog_), first);
    EXPECT_EQ(DialogKeepAliveCount(), before + 1);

    // The timer fires inside the dialog's message loop.
    bool ticked = false;
    const DWORD start = GetTickCount();
    MSG msg;
    // The unsigned difference stays right when the tick count wraps around. The loop gives up
    // after five seconds instead of hanging.
    while (!ticked && GetTickCount() - start < 5000) {
        while (PeekMessageW(&msg, dialog_, WM_TIMER, WM_TIMER, PM_REMOVE)) {
            ticked = true;
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
    EXPECT_TRUE(ticked);

    // The second call and the null window must change nothing: the count returns to its start, not
    // below it.
    UnregisterDialogKeepAlive(dialog_);
    UnregisterDialogKeepAlive(dialog_);
    UnregisterDialogKeepAlive(nullptr);
    EXPECT_EQ(DialogKeepAliveCount(), before);
}

} // namespace
