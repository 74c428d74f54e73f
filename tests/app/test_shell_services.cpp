// Small shell services: texture filter levels, screenshot names, the overlay figures, the
// support mail texts and the message-box request table.
#include "app/fps_overlay.h"
#include "app/graphics_switches.h"
#include "app/screenshot.h"
#include "app/support_mail.h"
#include "foundation/log/debug_log.h"
#include "tests/input_audio/log_text.h"
#include "tests/support/test_paths.h"

#include <d3d9.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(TextureFilter, BestLevelFromCaps)
{
    EXPECT_EQ(BestTextureFilterFromCaps(D3DPTFILTERCAPS_MINFPOINT, 0), 0);
    EXPECT_EQ(BestTextureFilterFromCaps(D3DPTFILTERCAPS_MINFLINEAR, 16), 1);
    EXPECT_EQ(BestTextureFilterFromCaps(D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC, 8), 4);
    EXPECT_EQ(BestTextureFilterFromCaps(D3DPTFILTERCAPS_MINFANISOTROPIC, 16), 5);
}

std::set<std::wstring> g_taken;
bool taken(const wchar_t* path) { return g_taken.count(path) != 0; }

TEST(Screenshot, NamesByTimeWithCounter)
{
    SYSTEMTIME t{};
    t.wYear = 2024; t.wMonth = 3; t.wDay = 3; t.wHour = 14; t.wMinute = 5; t.wSecond = 9;
    g_taken.clear();
    std::wstring first = MakeScreenshotPath(L"C:\\ss", t, L".png", taken);
    EXPECT_EQ(first, L"C:\\ss\\240303_140509.png");
    g_taken.insert(first);
    EXPECT_EQ(MakeScreenshotPath(L"C:\\ss", t, L".png", taken), L"C:\\ss\\240303_140509(1).png");
    EXPECT_STREQ(CaptureExtension(0), L".bmp");
    EXPECT_STREQ(CaptureExtension(1), L".jpg");
    EXPECT_STREQ(CaptureExtension(2), L".");
}

// A screenshot that cannot be taken says why in the log, once however often it is asked for.
TEST(Screenshot, AFailedPictureIsLoggedOnce)
{
    const std::wstring log_path = marovel::test::scratch_folder(L"screenshot") + L"\\shot.log";
    ResetDebugLog(log_path.c_str());
    EXPECT_EQ(TakeScreenshot(nullptr), 0);
    RequestScreenshot();
    TakeRequestedScreenshot();
    const std::string log = marovel::test::ascii_log_text(log_path);
    ResetDebugLog();
    const size_t first = log.find("screenshot: no device");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("screenshot: ", first + 1), std::string::npos) << log;
}

TEST(FpsOverlay, FontHeightAndRate)
{
    EXPECT_EQ(FpsOverlayFontHeight(1280), 13);
    EXPECT_EQ(FpsOverlayFontHeight(800), 13);
    EXPECT_EQ(FpsOverlayFontHeight(2560), 18);
    EXPECT_DOUBLE_EQ(FpsOverlayRate(60, 0.0), 6000.0);
    EXPECT_DOUBLE_EQ(FpsOverlayRate(60, 1.0), 60.0);
}

TEST(SupportMail, PercentEncoding)
{
    wchar_t out[64];
    EXPECT_EQ(PercentEncode(out, 64, L"a b&c?d"), 13);
    EXPECT_STREQ(out, L"a%20b%26c%3fd");
    wchar_t small[4];
    EXPECT_EQ(PercentEncode(small, 4, L"ab&c"), -1);
    EXPECT_EQ(PercentEncode(nullptr, 4, L"a"), -1);
    EXPECT_EQ(PercentEncode(out, 64, L"\u00e9!"), 2); // beyond ASCII and plain punctuation stay
}

TEST(SupportMail, ClipboardTextIsTerminated)
{
    const wchar_t log[] = L"\xFEFFlog line\r\n";
    const char support[] = "ab"; // "ab" read as one UTF-16 unit, plus a stray byte dropped
    std::wstring text = BuildSupportClipboardText(log, sizeof log - sizeof(wchar_t), support, 3);
    EXPECT_EQ(text.size(), 12u);
    EXPECT_EQ(text.c_str()[text.size()], L'\0');
    EXPECT_TRUE(BuildSupportClipboardText(nullptr, 0, nullptr, 0).empty());
}

TEST(MessageBoxRequests, OnlyRegisteredRequestsAreTaken)
{
    ResetShellRequests();
    int foreign = 0;
    EXPECT_EQ(TakeMessageBoxRequest(reinterpret_cast<LPARAM>(&foreign)), nullptr);
    EXPECT_EQ(TakeMessageBoxRequest(0), nullptr);
    EXPECT_EQ(FindTextInputRequest(reinterpret_cast<LPARAM>(&foreign)), nullptr);
    ResetShellRequests();
}

} // namespace
