/*
 * Creates real button controls under an unshown parent and reads their captions back, to check
 * that SetLocalizedWindowText pads by the control's style.
 */
#include "locale/language/product_texts.h"

#include <windows.h>

#include <gtest/gtest.h>

TEST(Alignment, WindowTextByControlKind)
{
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    // A push button without an alignment style counts as centred, a check box without one as
    // left-aligned, and a group box caption is not padded at all.
    struct Case {
        DWORD style;
        const wchar_t* expected;
    } cases[] = {
        {BS_PUSHBUTTON | BS_CENTER, L"OK  "},
        {BS_PUSHBUTTON | BS_RIGHT, L"  OK"},
        {BS_PUSHBUTTON, L" OK "},
        {BS_AUTOCHECKBOX, L"OK  "},
        {BS_GROUPBOX, L"OK"},
    };
    for (const Case& c : cases) {
        HWND button = CreateWindowExW(0, L"Button", L"", WS_CHILD | c.style, 0, 0, 10, 10, parent, nullptr, nullptr,
                                      nullptr);
        ASSERT_NE(button, nullptr);
        SetLocalizedWindowText(button, L"OK");
        wchar_t text[32] = {};
        GetWindowTextW(button, text, 32);
        EXPECT_STREQ(text, c.expected) << std::hex << c.style;
        DestroyWindow(button);
    }
    DestroyWindow(parent);
}
