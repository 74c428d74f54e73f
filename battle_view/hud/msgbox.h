// The HUD's modal windows over the widget menu: the notice box (a text until confirm or cancel),
// the yes/no query box, and the battle log's history window. Each takes its core's input while
// open, removes itself on its answer and calls its completion function from that removal, after
// "se001" (confirmed, yes) or "se002" (cancelled, no).
//
// Windows live in the core's owned list; the menu is in the core's draw and input containers.
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle_view/hud/panel_base.h"
#include "foundation/strings/shared_string.h"

namespace tovel::widget::menu {
class menu_t;
}

namespace tovel::Interface {

struct log_entry_t;

class has_menu_t {
public:
    std::shared_ptr<widget::menu::menu_t> menu;
};

class notice_msgbox_t : public has_menu_t, public suicider::node_t, public suicider::has_on_suicide {
public:
    notice_msgbox_t(core::core_t* core, float x_offset, const shared_wstring& text, std::function<void()> on_close);
    void on_suicide(bool quiet) override;

    core::core_t* core;
    bool acknowledged = false;
    std::function<void()> on_close;
};

class query_msgbox_t : public has_menu_t, public suicider::node_t, public suicider::has_on_suicide {
public:
    query_msgbox_t(core::core_t* core, const shared_wstring& question, const shared_wstring& yes_text,
                   std::function<void(bool)> on_answer, bool yes_first);
    void on_suicide(bool quiet) override;

    core::core_t* core;
    bool yes_first;
    bool answer = false;
    std::function<void(bool)> on_answer;
};

class stable_log_t : public has_menu_t, public suicider::node_t, public suicider::has_on_suicide {
public:
    stable_log_t(core::core_t* core, const std::vector<log_entry_t>& history, std::int32_t start,
                 std::function<void()> on_close);
    void on_suicide(bool quiet) override;

    std::function<void()> on_close;
};

// An empty text makes an inert box (no menu, nothing shown, on_close never runs).
std::shared_ptr<notice_msgbox_t> make_notice_msgbox(core::core_t* core, float x_offset, const shared_wstring& text,
                                                    std::function<void()> on_close);
std::shared_ptr<notice_msgbox_t> make_notice_msgbox_by_id(core::core_t* core, std::uint32_t sub_key,
                                                          std::function<void()> on_close);
// An empty yes text takes battle text 1; the second choice is battle text 2.
std::shared_ptr<query_msgbox_t> make_query_msgbox(core::core_t* core, const shared_wstring& question,
                                                  const shared_wstring& yes_text, std::function<void(bool)> on_answer,
                                                  bool yes_first);
std::shared_ptr<query_msgbox_t> make_query_msgbox_default(core::core_t* core, const shared_wstring& question,
                                                          std::function<void(bool)> on_answer, bool yes_first);

// The history window over the lines, shown in the core.
std::shared_ptr<stable_log_t> make_stable_log(core::core_t* core, const std::vector<log_entry_t>& history,
                                              std::int32_t start, std::function<void()> on_close);

// The notice text's rows: split at line feeds (a carriage return before one dropped); a line
// starting with "+" is an item without the plus.
struct notice_row_t {
    std::wstring text;
    bool item;
};
std::vector<notice_row_t> split_notice(const shared_wstring& text);

// Battle text 0 with the sub-key (empty when missing).
shared_wstring battle_text_of(std::uint32_t sub_key);

} // namespace tovel::Interface
