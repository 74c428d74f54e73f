// Headless fixtures of the grid menu: the toolkit fixture with 32 x 32 frame pictures, zero frame
// metrics, a menu factory and a helper that fills a menu with rows.
#pragma once

#include <memory>
#include <string>

#include "tests/ui/ui_test_support.h"
#include "ui/menu2/appearance.h"
#include "ui/menu2/menu2.h"

namespace ui_test {

class GridTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        for (const wchar_t* name : {L"frame0", L"frame1", L"frame2", L"frame3", L"frame4", L"frame5"})
            world_t::pictures[name] = SIZE{32, 32};
        static const MainFrameMetrics zero{};
        menu2::SetFrameMetricsForTests(&zero);
    }
    void TearDown() override
    {
        menu2::SetFrameMetricsForTests(nullptr);
        ToolkitTest::TearDown();
    }

    static std::shared_ptr<menu2::CMenu2> make_menu(float x, float y, float w, float h,
                                                    menu2::CMenu2::SelectHookT select = nullptr)
    {
        auto menu = std::make_shared<menu2::CMenu2>(x, y, w, h, std::move(select));
        // Every grid menu gets its font on first use: make it now, as a draw would.
        menu->GetFont();
        return menu;
    }
    // rows rows in each of the menu's columns, named "c<column>r<row>", optional flags per row.
    static void fill(menu2::CMenu2& menu, int rows, std::uint32_t flags = 0)
    {
        const int saved = menu.GetInsertionColumn();
        for (int c = 0; c < menu.GetColumnCount(); ++c) {
            menu.SetInsertionColumn(c);
            for (int r = 0; r < rows; ++r)
                menu.AppendItem(menu2::CMenu2Item(flags, L"c" + std::to_wstring(c) + L"r" + std::to_wstring(r),
                                                  any::CAny(std::int32_t(r))));
        }
        menu.SetInsertionColumn(saved);
    }
};

} // namespace ui_test
