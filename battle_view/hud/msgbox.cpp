// The notice and query boxes and the log history window.
#include "battle_view/hud/msgbox.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "battle_view/hud/alerts.h"
#include "battle_view/hud/battle_log.h"
#include "battle_view/hud/click_wait.h"
#include "foundation/any/any.h"
#include "data/btText.h"
#include "engine/core/core.h"
#include "input_audio/input/input_state.h"
#include "ui/menu2/menu2.h"
#include "ui/widget/menu.h"

namespace tovel::Interface {

namespace {

std::shared_ptr<widget::menu::menu_t> make_menu(std::int32_t input_order, std::int32_t size, float width,
                                                std::int32_t rows, std::int32_t draw_key)
{
    widget::menu::set_default_glow_colour(0xFF000000u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto menu = widget::menu::menu_t::create(input_order, size, false, widget::vector2_t{nan, nan}, width, rows,
                                             widget::align_t{0, 0});
    if (menu) {
        menu->order = draw_key;
        menu->sub_order = 1.0f;
    }
    return menu;
}

void show_menu(core::core_t* core, const std::shared_ptr<widget::menu::menu_t>& menu,
               const std::shared_ptr<suicider::node_t>& window)
{
    if (!core)
        return;
    if (menu) {
        core->draw_nodes().push(std::shared_ptr<draw::node_t>(menu));
        core->input_nodes().push(std::shared_ptr<inputter::node_t>(menu));
    }
    suicider::add_to_owner(core->owned(), window);
}

// Decide and cancel end a box: the input of the frame goes with it.
template <class Box> void close_box(Box* box)
{
    if (box->core)
        box->core->hold_input();
    box->suicide();
}

} // namespace

shared_wstring battle_text_of(std::uint32_t sub_key) { return data::battle_text_wide(data::get_battle_text(0, sub_key)); }

std::vector<notice_row_t> split_notice(const shared_wstring& text)
{
    std::vector<notice_row_t> rows;
    const std::wstring all(text.c_str(), std::size_t(text.length()));
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find(L'\n', start);
        const bool last = end == std::wstring::npos;
        std::wstring line = all.substr(start, last ? std::wstring::npos : end - start);
        if (!last && !line.empty() && line.back() == L'\r')
            line.pop_back();
        if (!line.empty() && line[0] == L'+')
            rows.push_back({line.substr(1), true});
        else
            rows.push_back({line, false});
        if (last)
            break;
        start = end + 1;
    }
    return rows;
}

notice_msgbox_t::notice_msgbox_t(core::core_t* core_, float x_offset, const shared_wstring& text,
                                 std::function<void()> on_close_)
    : core(core_), on_close(std::move(on_close_))
{
    if (text.length() == 0)
        return;
    menu = make_menu(std::int32_t(0x80000003u), 25, std::numeric_limits<float>::quiet_NaN(), -1,
                     hud_order::message_boxes);
    if (!menu)
        return;
    menu->set_icon_image(make_shared_wstring(L"battle\\bt_icons16"));
    for (const auto& row : split_notice(text)) {
        if (row.item)
            menu->add_item(make_shared_wstring(row.text), any::CAny(), 0xFFFFFFFFu, 0x41Au);
        else
            menu->add_row(-1, make_shared_wstring(row.text), any::CAny(), 0xFFFFFFFFu, 0x1Au);
    }
    menu->bring_to_front();
    // A text to read, not rows to choose: no cursor, a press beside the box does not cancel it,
    // and the grid menu takes the pointer.
    menu->grid().cancel_without_cell = false;
    menu->tracked_row = -1;
    menu->grid().pointer_flag = 1;
    menu->grid().SetCursorAppearance(nullptr);
    if (x_offset != 0.0f) {
        const auto p = menu->position();
        menu->set_position(widget::vector2_t{std::nearbyint(x_offset * 640.0f + p.x), p.y});
    }
    menu->cancel_hook = [this](inputter::state_t&, menu2::CMenu2Item*&, any::CAny*&, bool& handled) {
        handled = true;
        close_box(this);
    };
    menu->decide_hook = [this](inputter::state_t&, menu2::CMenu2Item*&, any::CAny*&, bool& handled) {
        handled = true;
        acknowledged = true;
        close_box(this);
    };
}

void notice_msgbox_t::on_suicide(bool quiet)
{
    if (quiet)
        return;
    play_hud_sound(acknowledged ? L"se001" : L"se002");
    if (on_close)
        on_close();
}

query_msgbox_t::query_msgbox_t(core::core_t* core_, const shared_wstring& question, const shared_wstring& yes_text,
                               std::function<void(bool)> on_answer_, bool yes_first_)
    : core(core_), yes_first(yes_first_), on_answer(std::move(on_answer_))
{
    menu = make_menu(std::int32_t(0x80000003u), 25, std::numeric_limits<float>::quiet_NaN(), -1,
                     hud_order::message_boxes);
    if (!menu)
        return;
    menu->set_icon_image(make_shared_wstring(L"battle\\bt_icons16"));
    menu->add_caption(question, 0xFF00FFFFu);
    menu->add_item(yes_text.length() != 0 ? yes_text : battle_text_of(1), any::CAny(std::int32_t(1)), 0xFFFFFFFFu, 0);
    menu->add_item(battle_text_of(2), any::CAny(), 0xFFFFFFFFu, 0);
    menu->bring_to_front();
    menu->tracked_row = yes_first ? 0 : 1;
    menu->cancel_hook = [this](inputter::state_t&, menu2::CMenu2Item*&, any::CAny*&, bool& handled) {
        handled = true;
        close_box(this);
    };
    menu->decide_hook = [this](inputter::state_t&, menu2::CMenu2Item*&, any::CAny*& value, bool& handled) {
        handled = true;
        if (value) {
            const auto kind = value->kind();
            if ((kind == any::KIND_INT || kind == any::KIND_BOOL || kind == any::KIND_UINT) && value->as_int(0) != 0)
                answer = true;
        }
        close_box(this);
    };
    // Y answers yes and N no, as if the row were chosen.
    std::weak_ptr<widget::menu::menu_t> weak_menu = menu;
    menu->grid().AdvanceHook = [weak_menu](menu2::CMenu2& grid, double) {
        const click_presses_t presses = read_click_presses();
        if (!presses.yes_key && !presses.no_key)
            return;
        if (auto m = weak_menu.lock(); m && grid.IsRegistered()) {
            if (presses.yes_key)
                m->post_decide();
            else
                m->post_cancel();
        }
        DIApplication::SyncKeyState(input::key_clear_switch != 0);
    };
}

void query_msgbox_t::on_suicide(bool quiet)
{
    if (quiet)
        return;
    play_hud_sound(answer ? L"se001" : L"se002");
    if (on_answer)
        on_answer(answer);
}

stable_log_t::stable_log_t(core::core_t* core, const std::vector<log_entry_t>& history, std::int32_t start,
                           std::function<void()> on_close_)
    : on_close(std::move(on_close_))
{
    menu = make_menu(std::int32_t(0x80000005u), 17, 850.0f, 20, hud_order::windows);
    if (!menu)
        return;
    // The caption's two numbers are filled here; any other conversion in the text stays as it is.
    const shared_wstring format = battle_text_of(19);
    std::wstring caption;
    const long long numbers[2] = {static_cast<long long>(history.size()), -1};
    int used = 0;
    for (int i = 0; i < format.length(); ++i) {
        const wchar_t c = format.c_str()[i];
        if (c == L'%' && i + 1 < format.length() && format.c_str()[i + 1] == L'd' && used < 2) {
            caption += std::to_wstring(numbers[used++]);
            ++i;
        } else {
            caption += c;
        }
    }
    menu->add_caption(make_shared_wstring(caption));
    for (const auto& entry : history)
        menu->add_row(-1, entry.text, any::CAny());
    menu->row_height_percent = 140;
    menu->tracked_row = start > 0 ? 0 : -1;
    menu->cancel_hook = [this](inputter::state_t&, menu2::CMenu2Item*&, any::CAny*&, bool& handled) {
        handled = true;
        play_hud_sound(L"se002");
        suicide();
    };
    menu->input_hook = [](inputter::state_t&, menu2::CMenu2& grid, menu2::Input_ID& command, bool& swallow,
                          bool& consumed) {
        const std::int32_t id = std::int32_t(command);
        if (id == 1 || id == 2) {
            const menu2::GridT cursor = grid.GetCursor();
            const std::int32_t row = cursor.row + (id == 1 ? -1 : 1);
            if (row >= 0 && std::uint32_t(row) < grid.GetMaxRowCount())
                grid.SetCursor(menu2::GridT{cursor.column, row}, false);
            command = menu2::Input_ID(-1);
            return true;
        }
        if (id >= 19 && id <= 22)
            return false;
        swallow = true;
        consumed = true;
        return true;
    };
}

void stable_log_t::on_suicide(bool quiet)
{
    if (!quiet && on_close)
        on_close();
}

std::shared_ptr<notice_msgbox_t> make_notice_msgbox(core::core_t* core, float x_offset, const shared_wstring& text,
                                                    std::function<void()> on_close)
{
    auto box = pre_shared::make<notice_msgbox_t>(core, x_offset, text, std::move(on_close));
    if (box->menu)
        show_menu(core, box->menu, box);
    return box;
}

std::shared_ptr<stable_log_t> make_stable_log(core::core_t* core, const std::vector<log_entry_t>& history,
                                              std::int32_t start, std::function<void()> on_close)
{
    auto window = pre_shared::make<stable_log_t>(core, history, start, std::move(on_close));
    show_menu(core, window->menu, window);
    return window;
}

std::shared_ptr<notice_msgbox_t> make_notice_msgbox_by_id(core::core_t* core, std::uint32_t sub_key,
                                                          std::function<void()> on_close)
{
    return make_notice_msgbox(core, 0.0f, battle_text_of(sub_key), std::move(on_close));
}

std::shared_ptr<query_msgbox_t> make_query_msgbox(core::core_t* core, const shared_wstring& question,
                                                  const shared_wstring& yes_text, std::function<void(bool)> on_answer,
                                                  bool yes_first)
{
    auto box = pre_shared::make<query_msgbox_t>(core, question, yes_text, std::move(on_answer), yes_first);
    show_menu(core, box->menu, box);
    return box;
}

std::shared_ptr<query_msgbox_t> make_query_msgbox_default(core::core_t* core, const shared_wstring& question,
                                                          std::function<void(bool)> on_answer, bool yes_first)
{
    return make_query_msgbox(core, question, shared_wstring(), std::move(on_answer), yes_first);
}

} // namespace tovel::Interface
