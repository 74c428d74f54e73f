// The start-up dialog's tabs: a Japanese player gets the information page first (the Internet
// Explorer host here, as WebView2 is missing) and the screen settings second; other languages get
// the screen settings alone.
#include "app/dialogs/startup_dialog.h"
#include "app/online/information_page_hosts.h"
#include "app/shell_globals.h"
#include "locale/resource_ids.h"

#include "foundation/files/folders.h"
#include "locale/language/localize_info.h"
#include "foundation/platform/current_language.h"
#include "foundation/settings/registry_settings.h"
#include "tests/support/test_paths.h"
#include "tests/support/message_pump.h"

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using marovel::test::pump_pending;
using marovel::test::pump_until;

// The dialog's page windows: its direct children that are dialogs of their own.
int page_count(HWND dialog, HWND* found)
{
    int count = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16]{};
        GetClassNameW(child, name, 16);
        if (std::wstring(name) == L"#32770") {
            ++count;
            *found = child;
        }
    }
    return count;
}

class StartupDialogTabs : public testing::TestWithParam<std::uint16_t> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        RegWriteDword(L"main", L"ConnectNetwork", 0);
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        resources_ = marovel::test::program_resources();
        ASSERT_NE(resources_, nullptr) << "the game program was not built";
        previous_instance_ = shell::state().instance;
        shell::state().instance = resources_;
        // The language documents choose the language on first use; the test's choice goes after.
        localize_info_instance();
        CurrentLanguage language;
        language.langid = GetParam();
        set_current_language(language);
        ResetStartupDialogState();
    }
    void TearDown() override
    {
        if (dialog_)
            DestroyWindow(dialog_);
        pump_pending();
        ResetStartupDialogState();
        reset_current_language();
        shell::state().instance = previous_instance_;
        OleUninitialize();
    }

    HINSTANCE resources_ = nullptr;
    HINSTANCE previous_instance_ = nullptr;
    HWND dialog_ = nullptr;
};

TEST_P(StartupDialogTabs, InformationTabOnlyForJapanese)
{
    const bool japanese = PRIMARYLANGID(GetParam()) == LANG_JAPANESE;
    dialog_ = CreateDialogParamW(resources_, MAKEINTRESOURCEW(144), nullptr, StartupDialogProc, 0);
    ASSERT_NE(dialog_, nullptr);
    HWND page = nullptr;
    EXPECT_TRUE(pump_until([&] { return page_count(dialog_, &page) == 1; }));
    HWND tabs = GetDlgItem(dialog_, IDC_TABS);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(TabCtrl_GetItemCount(tabs), japanese ? 2 : 1);
    EXPECT_EQ(TabCtrl_GetCurSel(tabs), 0);

    ASSERT_EQ(page_count(dialog_, &page), 1);
    // The information page holds the browser control's host; the screen page has none.
    EXPECT_EQ(GetDlgItem(page, kInformationBrowserControl) != nullptr, japanese);

    if (japanese) {
        // Switching to the second tab leaves exactly one page: the screen settings.
        TabCtrl_SetCurSel(tabs, 1);
        NMHDR change{tabs, 1270, static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(dialog_, WM_NOTIFY, IDC_TABS, reinterpret_cast<LPARAM>(&change));
        EXPECT_TRUE(pump_until([&] {
            return page_count(dialog_, &page) == 1 && GetDlgItem(page, kInformationBrowserControl) == nullptr;
        }));
        ASSERT_EQ(page_count(dialog_, &page), 1);
        EXPECT_EQ(GetDlgItem(page, kInformationBrowserControl), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, StartupDialogTabs, testing::Values(std::uint16_t(0x411), std::uint16_t(0x409)));

} // namespace
