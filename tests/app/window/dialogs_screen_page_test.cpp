// The screen page over a window that holds it the way the start-up dialog does: every change is
// written to the registry at once, the resolution list follows the screen configuration, and the
// reset removes the page's values. Also the version and screen-mode error dialogs and the font
// chooser's style filter.
#include "app/dialogs/info_dialogs.h"
#include "app/dialogs/message_font.h"
#include "app/dialogs/screen_page.h"
#include "app/dialogs/settings_dialog.h"
#include "locale/resource_ids.h"

#include "app/dialogs/dialog_services_local.h"
#include "app/screen_config.h"
#include "app/shell_globals.h"
#include "foundation/settings/registry_settings.h"
#include "graphics/d3d_app.h"
#include "tests/app/window/dialogs_test_support.h"
#include "tests/locale/language_test_support.h"
#include "tests/support/test_paths.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using dialogs_test::read_main;
using dialogs_test::set_check;

// Drives the screen page with the messages a user's clicks would cause and checks the registry,
// the settings in memory and the state of the controls. The ScreenPage fixture deletes the values
// listed here before and after each test, so a value a test expects to be absent cannot be left
// from another run. Its tests need no message loop, because SendMessage calls the window
// procedures directly. The InfoDialogs tests enter modal dialogs that block the thread, so a timer
// callback inspects and closes each one through shared globals. The font filter is tested on a
// bare combo box.
const wchar_t* const kScreenValues[] = {
    L"Fullscreen", L"Fullcolor",  L"DepthFormat",   L"FieldReduce",    L"CharReduce",     L"HWCursor",
    L"Vsync",      L"ShaderEnable", L"WheelEnable", L"MipMap",         L"DwmComposition", L"D3D9On12",
    L"MovieSkip",  L"EvrMode2",   L"ScreenWidth",   L"ScreenHeight",   L"RefreshRate",    L"DisplayAdapter",
    L"DrawMode",   L"PadEnable",  L"PadState",      L"PadIdentity",    L"ConnectNetwork", L"AutoUpdate",
};

// Default handling only, so what the tests observe comes from the page's procedure and not from
// the window that holds it.
LRESULT CALLBACK host_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

// CB_GETLBTEXT takes no buffer size, so an item may have at most 255 characters here. With an
// index outside the list nothing is copied and the result is an empty string.
std::wstring item_text(HWND page, int id, int index)
{
    wchar_t text[256] = L"";
    SendDlgItemMessageW(page, id, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

// The windows nest as host_, then tabs_, with page_ created in tabs_ and ending up directly under
// host_. After a fatal failure in SetUp googletest skips the test body but still runs TearDown,
// which is why the handles start as null and are checked there.
class ScreenPage : public testing::Test {
protected:
    void SetUp() override
    {
        HMODULE resources = marovel::test::program_resources();
        ASSERT_NE(resources, nullptr) << "the game program was not built";
        // Registry, settings and screen configuration go back to defaults before the page exists,
        // so nothing from an earlier test can become its starting state.
        clear();
        shell::settings() = shell::MainSettings{};
        ResetScreenConfig();
        // Failure is not fatal here: d3d_ only remembers whether there is an application to
        // release, and the resolution test copes with an empty mode list.
        d3d_ = D3D_CreateApplication(false);
        WNDCLASSW wc{};
        wc.lpfnWndProc = host_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"screen_page_host";
        // From the second test on this fails because the class already exists. The result is
        // ignored, since the first registration lasts for the whole process.
        RegisterClassW(&wc);
        host_ = CreateWindowW(L"screen_page_host", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(host_, nullptr);
        // The page is made inside a tab control, as in the start-up dialog, and moves up to the host.
        tabs_ = CreateWindowW(WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 780, 560, host_, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
        page_ = CreateDialogParamW(resources, MAKEINTRESOURCEW(146), tabs_, ScreenPageProc, 0);
        ASSERT_NE(page_, nullptr);
        // Answers yes to the reset's question, so the reset test does not wait for a user.
        dialogs_local::set_confirm_reset_override([](HWND) { return true; });
    }
    void TearDown() override
    {
        // The page goes before its host: destroying the host would destroy its children too and
        // leave page_ naming a dead window. The registry is cleared last, after the windows are
        // gone, so it also catches whatever was stored while they were being closed.
        dialogs_local::set_confirm_reset_override(nullptr);
        if (page_)
            DestroyWindow(page_);
        if (host_)
            DestroyWindow(host_);
        if (d3d_)
            D3D_ReleaseApplication();
        ResetScreenConfig();
        shell::settings() = shell::MainSettings{};
        clear();
    }
    static void clear()
    {
        // Names that were never stored are passed as well, so the result of each deletion is
        // ignored.
        for (const wchar_t* name : kScreenValues)
            RegDeleteSetting(L"main", name);
    }

    bool d3d_ = false;
    HWND host_ = nullptr;
    HWND tabs_ = nullptr;
    // The drop-down test replaces this window with a new one; TearDown destroys whichever is
    // current.
    HWND page_ = nullptr;
};

TEST_F(ScreenPage, MovesUpToTheWindowThatHoldsTheTabs)
{
    // The page was created with tabs_ as its parent, so finding host_ here shows that it changed
    // its parent during creation.
    EXPECT_EQ(GetParent(page_), host_);
    // Hidden: full colour on every supported system, the movie switches always.
    for (int id : {IDC_SCREEN_FULL_COLOR, IDC_SCREEN_NO_MOVIE, IDC_SCREEN_NEW_MOVIE})
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(page_, id))) << id;
}

// Every check box of the page is wide enough for its whole label at the page's font.
TEST_F(ScreenPage, CheckBoxesHoldTheirWholeLabels)
{
    for (int id : {IDC_SCREEN_FULL, IDC_SCREEN_FULL_COLOR, IDC_SCREEN_VSYNC, IDC_SCREEN_SHADERS, IDC_SCREEN_HW_CURSOR,
                   IDC_SCREEN_MIPMAPS, IDC_SCREEN_NO_DWM, IDC_SCREEN_D3D9ON12, IDC_SCREEN_WHEEL, IDC_SCREEN_NO_MOVIE,
                   IDC_SCREEN_NEW_MOVIE, IDC_SCREEN_USE_PAD, IDC_SCREEN_NETWORK, IDC_SCREEN_CHECK_UPDATES}) {
        HWND box = GetDlgItem(page_, id);
        ASSERT_NE(box, nullptr) << id;
        wchar_t label[128]{};
        const int length = GetWindowTextW(box, label, 128);
        // A wider box passes too; only a box narrower than its text fails. The label is narrowed
        // character by character just for the failure message.
        EXPECT_GE(dialogs_test::width_of(box), dialogs_test::fitted_width(box))
            << "\"" << std::string(label, label + length) << "\" is cut off";
    }
}

TEST_F(ScreenPage, SwitchesAreWrittenAtOnce)
{
    // Vsync has to reach two places: the stored value and the presentation parameters the device
    // is set up with.
    set_check(page_, 1278, false);
    EXPECT_EQ(read_main(L"Vsync"), 0u);
    EXPECT_EQ(PresentParameters().PresentationInterval, UINT(D3DPRESENT_INTERVAL_IMMEDIATE));
    set_check(page_, 1281, false);
    EXPECT_EQ(read_main(L"MipMap"), 0u);
    // The copy in memory must change together with the registry value, since code that reads the
    // settings does not go back to the registry here.
    EXPECT_EQ(shell::settings().MipMap, 0u);
    // Untouched switches at their defaults leave no trace.
    EXPECT_FALSE(RegSettingExists(L"main", L"ShaderEnable"));
    EXPECT_FALSE(RegSettingExists(L"main", L"Fullscreen"));
    set_check(page_, 1287, false);
    EXPECT_EQ(read_main(L"ConnectNetwork"), 0u);
    // With the network off, switching the start-up check on checks nothing.
    set_check(page_, 1288, false);
    // The box is switched off first so that switching it on is a real change, which then reads
    // back as 1.
    set_check(page_, 1288, true);
    EXPECT_EQ(read_main(L"AutoUpdate"), 1u);
}

TEST_F(ScreenPage, ResolutionListFollowsTheConfiguration)
{
    HWND combo = GetDlgItem(page_, IDC_SCREEN_RESOLUTION);
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    ASSERT_GT(count, 0);
    const auto& list = WindowModeList();
    // A machine without a usable mode still shows one item, the message, so the count above is
    // positive although the mode list is empty.
    if (list.empty()) {
        EXPECT_EQ(item_text(page_, 1274, 0), L"No compatible resolution available.");
        return;
    }
    ASSERT_EQ(std::size_t(count), list.size());
    const LRESULT last = count - 1;
    // A copy and not a reference, so the expected size stays the same even if the selection below
    // makes the list change.
    const DisplayModeEntry chosen = list[std::size_t(last)];
    // CB_SETCURSEL does not send CBN_SELCHANGE, so the notification is sent by hand; without it
    // the page would not learn of the choice. The last item is taken: with five modes that is
    // index 4, matching entry 4 of the list.
    SendMessageW(combo, CB_SETCURSEL, WPARAM(last), 0);
    SendMessageW(page_, WM_COMMAND, MAKEWPARAM(IDC_SCREEN_RESOLUTION, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    EXPECT_EQ(read_main(L"ScreenWidth"), chosen.width);
    EXPECT_EQ(read_main(L"ScreenHeight"), chosen.height);
    // Checking 1275 removes the stored resolution instead of writing a default over it, so the
    // values must be absent and not just zero.
    set_check(page_, 1275, true);
    EXPECT_FALSE(RegSettingExists(L"main", L"ScreenWidth"));
    EXPECT_FALSE(RegSettingExists(L"main", L"RefreshRate"));
}

TEST_F(ScreenPage, StandardSettingsAndFullScreen)
{
    // Checking 1277 leaves Fullscreen without a value, while the refresh rate and the adapter read
    // 0.
    set_check(page_, 1277, true);
    EXPECT_FALSE(RegSettingExists(L"main", L"Fullscreen"));
    EXPECT_EQ(read_main(L"RefreshRate"), 0u);
    EXPECT_EQ(read_main(L"DisplayAdapter"), 0u);
    set_check(page_, 1272, true);
    EXPECT_EQ(read_main(L"Fullscreen"), 1u);
    // Going back to a window after full screen reads 0, unlike the untouched page, which has no
    // Fullscreen value at all.
    set_check(page_, 1272, false);
    EXPECT_EQ(read_main(L"Fullscreen"), 0u);
}

TEST_F(ScreenPage, GamepadChoice)
{
    // Two levels of enabling are checked: 1283 governs the mode list, and the mode chosen there
    // governs the device list.
    set_check(page_, 1283, false);
    EXPECT_EQ(read_main(L"PadEnable"), 0u);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_, IDC_SCREEN_PAD_MODE)));
    set_check(page_, 1283, true);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page_, IDC_SCREEN_PAD_MODE)));
    // Choosing a pad offers the pads with "Please Select" when none is stored.
    HWND mode = GetDlgItem(page_, IDC_SCREEN_PAD_MODE);
    // Index 1 of the mode list stands for choosing a pad, and the index is also what PadState is
    // expected to hold.
    SendMessageW(mode, CB_SETCURSEL, 1, 0);
    SendMessageW(page_, WM_COMMAND, MAKEWPARAM(IDC_SCREEN_PAD_MODE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(mode));
    EXPECT_EQ(read_main(L"PadState"), 1u);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page_, IDC_SCREEN_PAD_DEVICE)));
    const LRESULT items = SendDlgItemMessageW(page_, IDC_SCREEN_PAD_DEVICE, CB_GETCOUNT, 0, 0);
    ASSERT_GT(items, 0);
    const LRESULT selected = SendDlgItemMessageW(page_, IDC_SCREEN_PAD_DEVICE, CB_GETCURSEL, 0, 0);
    // Were nothing selected, the index would be CB_ERR, item_text would return an empty string and
    // the comparison would fail.
    EXPECT_EQ(item_text(page_, 1343, int(selected)), L"Please Select");
    // Back to automatic.
    SendMessageW(mode, CB_SETCURSEL, 0, 0);
    SendMessageW(page_, WM_COMMAND, MAKEWPARAM(IDC_SCREEN_PAD_MODE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(mode));
    EXPECT_EQ(read_main(L"PadState"), 0u);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_, IDC_SCREEN_PAD_DEVICE)));
}

// A drop-down list opens wide enough for its longest item beside its scroll bar, also where the
// language's text is wider than the box: the pad mode's "Automatic" in a longer translation.
TEST_F(ScreenPage, ADropDownListOpensWideEnoughForItsLongestItem)
{
    const std::wstring folder = marovel::test::scratch_folder(L"screen_page_language");
    nlohmann::json document = marovel::test::english_document();
    // The nested braces hold one pair that starts with a string, which nlohmann::json turns into
    // an object. The whole "system" section is therefore replaced by this single entry.
    document["system"] = {{"208", "Automatisch den ersten angeschlossenen Controller verwenden"}};
    marovel::test::write_document(folder, L"lang_en-US.bin", document);
    marovel::test::use_language_folder(folder);
    // The page from SetUp already took its texts, so it has to be made again to pick up the longer
    // one.
    DestroyWindow(page_);
    page_ = CreateDialogParamW(marovel::test::program_resources(), MAKEINTRESOURCEW(146), tabs_, ScreenPageProc, 0);
    ASSERT_NE(page_, nullptr);
    HWND mode = GetDlgItem(page_, IDC_SCREEN_PAD_MODE);
    const std::wstring longest = item_text(page_, IDC_SCREEN_PAD_MODE, 0);
    HDC dc = GetDC(mode);
    // A fresh device context has the system font, so the list's own font is selected before
    // measuring, and the old one goes back before the context is released.
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(mode, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, longest.c_str(), int(longest.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(mode, dc);
    // Put back before the next checks, because a failing ASSERT_GT leaves the test at once. The
    // text and its size are already held in locals.
    marovel::test::restore_language_state();
    RECT box{};
    GetWindowRect(mode, &box);
    // Guards the premise: with an item narrower than the box, the check below could pass without
    // the page having widened anything.
    ASSERT_GT(size.cx, box.right - box.left) << "the item is wider than its box";
    // With 17 pixels for the system metric, an item 340 pixels wide needs a list of at least 357.
    EXPECT_GE(SendMessageW(mode, CB_GETDROPPEDWIDTH, 0, 0), size.cx + GetSystemMetrics(SM_CYVSCROLL));
}

TEST_F(ScreenPage, ResetDeletesThePageValues)
{
    set_check(page_, 1278, false);
    set_check(page_, 1272, true);
    set_check(page_, 1283, false);
    set_check(page_, 1287, false);
    // Sets off the reset, whose question the override from SetUp answers. ScreenWidth and MipMap
    // were not changed above and must be absent as well.
    set_check(page_, 1295, true);
    for (const wchar_t* name : {L"Vsync", L"Fullscreen", L"PadEnable", L"ScreenWidth", L"MipMap"})
        EXPECT_FALSE(RegSettingExists(L"main", name)) << name;
    // The network was switched off above, so reading 1 shows that the reset undid the change. The
    // Vsync box below has to show its default again too, not only lose its value.
    EXPECT_EQ(read_main(L"ConnectNetwork"), 1u);
    EXPECT_EQ(read_main(L"AutoUpdate"), 1u);
    EXPECT_EQ(read_main(L"DrawMode"), 0u);
    EXPECT_TRUE(IsDlgButtonChecked(page_, IDC_SCREEN_VSYNC) == BST_CHECKED);
}

// Modal dialogs of the window: a timer inside their loop looks at them and closes them.
std::function<void(HWND)> g_look;
// The command that closes the next dialog. It is a global, like g_look, because a timer callback
// gets no pointer to data of the caller.
INT_PTR g_close_with = IDCANCEL;

void CALLBACK look_and_close(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = dialogs_test::shown_dialog();
    if (!dialog)
        return;  // not shown yet: the timer comes again
    // Stopped before the callback runs: anything that dispatches messages from here on could
    // otherwise deliver another tick and enter this function again.
    KillTimer(nullptr, id);
    if (g_look)
        g_look(dialog);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(g_close_with, BN_CLICKED), 0);
}

class InfoDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        HMODULE resources = marovel::test::program_resources();
        ASSERT_NE(resources, nullptr) << "the game program was not built";
        // The dialog templates are in the game program, not in the test executable.
        SetDialogResourceModule(resources);
    }
    // The stored callback may refer to locals of the test that has just ended, so it is dropped.
    void TearDown() override { g_look = nullptr; }
    // show is a plain function pointer, so only lambdas without captures can be passed. The call
    // blocks until look_and_close has closed the dialog.
    INT_PTR run(INT_PTR (*show)(), INT_PTR close_with, std::function<void(HWND)> look)
    {
        g_look = std::move(look);
        g_close_with = close_with;
        // Without a window SetTimer ignores the given id and returns a new one, which is the id
        // needed to stop the timer.
        const UINT_PTR timer = SetTimer(nullptr, 0, 100, look_and_close);
        const INT_PTR answer = show();
        // Needed when the dialog never appeared and the callback therefore never stopped the
        // timer.
        KillTimer(nullptr, timer);
        return answer;
    }
};

TEST_F(InfoDialogs, ScreenModeErrorAnswers)
{
    struct Case {
        bool to_window;
        INT_PTR button, answer;
    };
    for (Case c : {Case{false, IDCANCEL, 2}, Case{false, IDC_MODE_ERROR_RESUME, 1}, Case{true, IDC_MODE_ERROR_EXIT, 7}}) {
        // Static because the lambda below must not capture anything; a static local can be used
        // without a capture.
        static bool to_window;
        to_window = c.to_window;
        bool has_full = false, has_window = false;
        std::wstring hint;
        INT_PTR answer = run([]() { return ShowScreenModeErrorDialog(nullptr, to_window); }, c.button, [&](HWND d) {
            has_full = GetDlgItem(d, IDC_SCREEN_FULL) != nullptr;
            has_window = GetDlgItem(d, IDC_MODE_ERROR_WINDOW) != nullptr;
            wchar_t text[512] = L"";
            GetDlgItemTextW(d, IDC_MODE_ERROR_HINT, text, 512);
            hint = text;
        });
        EXPECT_EQ(answer, c.answer);
        // The two variants exclude each other: with to_window set the dialog has the window
        // control and lacks the full-screen box, otherwise the reverse.
        EXPECT_EQ(has_window, c.to_window);
        EXPECT_EQ(has_full, !c.to_window);
        if (!c.to_window) {
            EXPECT_NE(hint.find(L"Full Screen Not Available"), std::wstring::npos) << hint;
        }
    }
}

TEST_F(InfoDialogs, VersionDialogShowsTheVersion)
{
    std::wstring shown;
    bool drawn_icon = false;
    // ShowVersionDialog takes an argument and its result is not used, so it is wrapped to fit the
    // signature run expects.
    run(
        []() {
            ShowVersionDialog(nullptr);
            return INT_PTR(0);
        },
        IDOK, [&](HWND d) {
            wchar_t text[512] = L"";
            GetDlgItemTextW(d, IDC_VERSION_TEXT, text, 512);
            shown = text;
            HWND icon = GetDlgItem(d, IDC_VERSION_ICON);
            // The kinds of static control are numbers within the mask, not separate bits:
            // SS_OWNERDRAW is 0x0D, so testing its bits alone would also accept other kinds.
            drawn_icon = icon && (GetWindowLongPtrW(icon, GWL_STYLE) & SS_TYPEMASK) == SS_OWNERDRAW;
        });
    EXPECT_EQ(shown, VersionText());
    EXPECT_NE(shown.find(L" Ver."), std::wstring::npos) << shown;
    EXPECT_TRUE(drawn_icon);
}

TEST(FontChooserFilter, ItalicStylesLeaveTheList)
{
    HWND combo = CreateWindowW(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_POPUP, 0, 0, 200, 200, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(combo, nullptr);
    // The combo box does not sort, so indices follow the array: 2 is "Bold" and 3 is "Bold
    // Italic".
    auto fill = [&](int selected) {
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        for (const wchar_t* style : {L"Regular", L"Italic", L"Bold", L"Bold Italic"})
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(style));
        SendMessageW(combo, CB_SETCURSEL, selected, 0);
    };
    // Removing items 1 and 3 leaves "Regular" and "Bold", so Bold moves from index 2 to 1. The
    // text of the selection is compared, which shows that the selection followed the item and not
    // its number.
    fill(2);
    FilterFontStyleList(combo);
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
    wchar_t text[64] = L"";
    SendMessageW(combo, CB_GETLBTEXT, SendMessageW(combo, CB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"Bold");
    // A selected italic style is gone afterwards and nothing is selected in its place.
    fill(3);
    FilterFontStyleList(combo);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    DestroyWindow(combo);
}

} // namespace
