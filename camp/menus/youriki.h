// The barn's youriki menus. Every companion (valet) has a youriki value, which grows elsewhere in
// the game, and a youriki rank from 0 up to a limit its master data sets; each rank teaches the
// valet a skill, needs a minimum youriki value and costs money. The youriki list shows the valets
// with their youriki values; confirming one opens the rank menu beside the list, which shows every
// rank with the skill it teaches, buys the ranks up to a chosen one at once, or resets the rank to
// 0 after a question. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "camp/core/buildup_effect.h"
#include "camp/menus/valet_list.h"

namespace tovel::info {
struct skillinf_t;
}

namespace tovel::camp {

// Texts of the youriki menus (battle text table 0).
enum youriki_text : std::int32_t {
    youriki_text_list = 61,
    youriki_text_reset = 62,
    youriki_text_value = 164,
    youriki_text_reached = 165,
    youriki_text_too_low = 166,
    youriki_text_money_short = 114,
    youriki_text_reset_question = 187,
    youriki_text_reset_done = 188,
    youriki_text_reset_refused = 189,
    youriki_text_available = 190,
    youriki_text_refused = 191,
    youriki_text_rank_reached = 192,
};

// A purchase from one rank to another: the target clamped to [0, the valet's rank limit], the
// youriki value the target needs, the price of the ranks in between (0 when the target is not
// above `from`) and the sign: 0 no change (or not affordable), +1 as asked, -1 clamped.
struct youriki_plan_t {
    std::int32_t sign = 0;
    std::int32_t cost = 0;
    std::int32_t required = 0;
    std::int32_t target = 0;
};
youriki_plan_t youriki_rank_plan(std::int32_t valet_id, std::int32_t from, std::int32_t to);
// Raises the valet's rank by `gain` (the plan from its rank): rank and money change together, or
// nothing changes and the answer is false.
bool buy_youriki_rank(std::int32_t valet_id, std::int32_t gain);

class youriki_menu_t;

// The youriki list.
class youriki_list_t {
public:
    class data_t : public base_valets_menu_t::data_t {
    public:
        data_t(system_t& system, std::weak_ptr<node_t> owner, std::int32_t valet_id)
            : base_valets_menu_t::data_t(system, std::move(owner), valet_id, 3)
        {
        }
        // The valet's youriki value.
        std::wstring right_text() const override;
        bool is_enabled() const override { return true; }
        // Yellow when every rank is reached; grey while the first rank is out of reach.
        std::uint32_t color(bool enabled) const override;
        void describe_valet(attachments_t& attachments, bool viewer) const override;
        std::int32_t confirm(itemlike_menu_t& menu, inputter::state_t& state) const override;
        std::unique_ptr<itemlike_data_t> clone() const override;

        // The description (style 3) with the change from one rank to another, the money preview
        // of its price and the youriki panel with the change.
        void preview_rank_change(attachments_t& attachments, bool viewer, std::int32_t from, std::int32_t to,
                                 std::int32_t stored_rank) const;
    };

    class plugin_t : public base_valets_menu_t::plugin_t {
    public:
        explicit plugin_t(system_t& system) { this->system = &system; }
        std::wstring caption() override;
        std::wstring second_caption() override;
        bool has_back_row() override { return true; }
        std::unique_ptr<itemlike_data_t> make_valet_row(std::int32_t valet_id) override;
    };
};

// The rank menu of one valet, beside the list.
class youriki_menu_t : public menu_node_t, public buildup_effect_t {
public:
    // One rank row: state 0 can be bought now, 1 the valet cannot learn youriki skills, 2 already
    // reached, 3 youriki value too low, 4 money too low.
    struct skill_t {
        std::int32_t skill_id = 0;
        const info::skillinf_t* record = nullptr;
        std::int32_t state = 0;
        std::int32_t target = 0;
        std::int32_t gain = 0;
        std::int32_t required = 0;
        std::int32_t cost = 0;
    };

    youriki_menu_t(const std::shared_ptr<node_t>& self, system_t& system,
                   const std::vector<std::weak_ptr<node_t>>& path, const youriki_list_t::data_t& row);
    ~youriki_menu_t() override;

    bool is_modal() override { return false; }
    void refresh() override;
    void decide(const menu_row_t& row, const any::CAny& value, inputter::state_t& state, bool from_mouse) override;
    void on_hover(const any::CAny* value, attachments_t& attachments) override;
    std::wstring caption() const override { return L"youriki ranks"; }

    std::int32_t valet_id() const { return row->valet_id; }

    std::vector<skill_t> skills;
    struct {
        std::int32_t x, y;
    } anchor;
    std::unique_ptr<youriki_list_t::data_t> row;
    std::int32_t rank = 0;
    std::shared_ptr<void> description;
    // What the cursor showed when a notice or question opened; put back when it closes.
    attachments_t saved;

private:
    void notice_then_restore(std::int32_t text_id);
    void restore_attachments();
    void answer_reset(bool yes);
};

// A rank row's value in the rank menu.
class youriki_rank_value_t : public any::CBody {
public:
    explicit youriki_rank_value_t(const youriki_menu_t::skill_t& skill) : skill(skill) {}
    std::unique_ptr<any::CBody> Clone() const override { return std::make_unique<youriki_rank_value_t>(*this); }
    youriki_menu_t::skill_t skill;
};

// Opens the youriki list beside the node.
std::shared_ptr<itemlike_menu_t> open_youriki_list(node_t& node, inputter::state_t& state);
// The rank menu built last while it lives, and whether its last build has finished its rows.
std::shared_ptr<youriki_menu_t> current_youriki_menu();
bool youriki_rows_built();

} // namespace tovel::camp
