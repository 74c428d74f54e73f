// The battle log: the store the cockpit keeps (every line of the battle, one interned copy per
// distinct text, the ticker on screen) and the ticker (`dynamic_log_t`), at most five lines over
// a soft black band at the bottom of the screen that hold two seconds, then rise and fade. While
// a narrowing token lives, tickers leave the right part of the screen free.
//
// The ticker lives in the core's owned list and removes itself once its last line has faded; the
// store knows it weakly. Game thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
#include <unordered_set>
#include <vector>

#include "battle_view/hud/panel_base.h"
#include "foundation/strings/shared_string.h"

namespace tovel::widget {
class font_text_t;
}

namespace tovel::Interface {

struct log_entry_t {
    std::uint64_t serial = 0;
    shared_wstring text;
};

struct log_line_t {
    std::weak_ptr<void> owner;
    double hold = 2.0;
    // 5 is the bottom line; the text stands (slot - 5) x 24 pixels above the bottom.
    double slot = 5.0;
    std::shared_ptr<widget::font_text_t> text;
};

class dynamic_log_t : public widgets_drawer_t, public advancer::node_t, public suicider::node_t {
public:
    struct vertex_t {
        float x, y, z, rhw;
        std::uint32_t colour;
    };

    explicit dynamic_log_t(core::core_t* core);
    // A new bottom line; older lines close up to slots 4, 3, 2, 1 and the holding ones hold again.
    void push(const shared_wstring& text, std::weak_ptr<void> owner);
    bool advance(advancer::state_t& record) override;
    void prepare(draw::context_t& context) override;
    void draw(draw::context_t& context) override;
    // Sets the band's right edge and fade end (1280, 1280 wide; 1060, 1084 narrowed).
    void set_width(bool narrow);

    std::deque<std::unique_ptr<log_line_t>> lines;
    vertex_t designed[10]{};
    vertex_t drawn[10]{};
    bool narrowed = false;
};

// The narrowing token while anyone holds it (empty otherwise), and its test reset.
std::shared_ptr<void> live_narrowing_token();
void reset_narrowing_token();

class battle_log_t {
public:
    explicit battle_log_t(core::core_t* core) : core(core) {}

    // Trims the text; nothing for a blank text without a live owner. A non-blank text joins the
    // history; the line goes to the ticker (made when none lives).
    void push_log(std::uint64_t serial, const shared_wstring& text, std::weak_ptr<void> owner);
    // The narrowing token (made when none lives); the live ticker narrows at once.
    std::shared_ptr<void> squeeze_log();
    // The history sorted by serial (lines of one serial in arrival order).
    const std::vector<log_entry_t>& sorted_history();
    // "serial: text\r\n" a line, markup removed.
    void dump_log(std::wostream& out);

    struct text_hash_t {
        std::size_t operator()(const shared_wstring& s) const;
    };
    core::core_t* core;
    std::unordered_set<shared_wstring, text_hash_t> interned;
    std::vector<log_entry_t> history;
    bool history_unsorted = false;
    std::weak_ptr<dynamic_log_t> ticker;
};

} // namespace tovel::Interface
