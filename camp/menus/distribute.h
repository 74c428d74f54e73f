// The distribute menu: the player spends youkon from the party's pool on one companion (valet),
// raising its youkon values 1-3 in steps of 5; each step costs money. Steps are added and taken
// back freely while the menu is open (nothing is stored); the confirm row asks a question and, on
// yes, writes the values, takes the youkon and the money shown when the question opened, plays
// the build-up effect, shows the valet change report and closes the menu. Back, cancel or no
// leave the valet, the pool and the money unchanged.
//
// The menu is a grid of nine columns: per value row its label, the add button (columns 3-5,
// centred on 4) and the take-back button (columns 6-8, centred on 7, with the value in column 6);
// then the confirm and back rows. With the toolkit the grid menu shows the nine columns, and its
// cursor is two cells wide, centred on the button of the three columns it stands in. The menu
// keeps the same cells as a row model (one row a grid row) for headless drivers.
//
// Inputs and decisions only queue events; the menu's input node drains the queue once a frame
// (while the frame's input is not yet taken), so a step acts once however the input arrived. A
// refused step names its reason (1-5) in a notice. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "camp/core/node.h"

namespace tovel::camp {

class distribute_menu_t : public menu_node_t, public inputter::node_t {
public:
    // The grid menu's cursor: two cells wide over the button columns (defined with the menu).
    class CCursorAppearance;

    // What a selectable cell holds.
    struct datum_t {
        std::int32_t kind = 0; // 1 take back 5, 2 add 5, 3 confirm, 4 back
        std::int32_t row = -1; // 0-2 the value rows, -1 confirm and back
        std::int32_t state = 0; // -1 allowed, else the refusal reason 1-5
    };
    struct event_t {
        datum_t datum;
        std::uint8_t flag = 0;
    };
    struct cell_t {
        std::wstring text;
        std::uint32_t colour = 0xFFFFFFFFu;
        std::uint32_t flags = 0;
        bool has_datum = false;
        datum_t datum;
    };
    static constexpr std::int32_t columns = 9;
    static constexpr std::int32_t grid_rows = 5;
    static constexpr std::int32_t step = 5;

    distribute_menu_t(const std::shared_ptr<camp::node_t>& self, system_t& system,
                      const std::vector<std::weak_ptr<camp::node_t>>& path, std::int32_t valet_id);
    ~distribute_menu_t() override;

    void refresh() override;
    // Confirming the cell under the cursor queues it (the grid's decide).
    void decide(const menu_row_t& row, const any::CAny& value, inputter::state_t& state, bool from_mouse) override;
    // Cancel queues the back event.
    void cancel(inputter::state_t& state, bool from_mouse) override;
    // Every input goes through the filter; the menu moves its own cursor.
    std::int32_t on_input_id(std::int32_t input_id, bool repeat, bool from_mouse) override;
    void on_hover(const any::CAny* value, std::vector<std::shared_ptr<void>>& attachments) override;
    void on_menu_built() override;
    std::wstring caption() const override { return L"distribute"; }
    // The input node: drains the queued events (process_events) once a frame.
    bool input(inputter::state_t& state) override;

    // The grid's hooks (first_flag: from the mouse; second_flag: a held key's repeat).
    std::int32_t filter_input(std::int32_t id, bool first_flag, bool second_flag);
    void on_decide(bool accepted, const cell_t* cell, bool flag);
    void process_events(inputter::state_t& state);
    void refresh_values(bool show_preview);
    std::int64_t pending_cost() const;
    std::int64_t pending_cost(const std::array<std::int32_t, 4>& values) const;

    const cell_t& cell(std::int32_t column, std::int32_t row) const { return cells[std::size_t(row)][std::size_t(column)]; }
    void set_grid_cursor(std::int32_t column, std::int32_t row);
    // The width of the grid menu at a screen scale: nine cells of round(30 x scale).
    static float grid_width(double scale);
    // The quad of the two-cell cursor for a cursor column: its left and right ends relative to
    // the cursor cell, for a cell width W (whole-cell for columns outside 3-8).
    static std::pair<float, float> cursor_span(std::int32_t column, float cell_width);

    std::deque<event_t> events;
    std::array<std::int32_t, 4> pending{0, 0, 0, 0};
    std::vector<std::shared_ptr<void>> refresh_attachments;
    std::vector<std::shared_ptr<void>> cursor_attachments;
    std::uint8_t first_build_byte = 0;
    std::int32_t valet_id;

    std::array<std::array<cell_t, columns>, grid_rows> cells;
    std::wstring name_header;
    std::wstring total_header;
    std::int32_t grid_column = 4;
    std::int32_t grid_row = 0;
    // Set while the cursor stands on the confirm or back row.
    bool plain_cursor = false;

private:
    void build_rows();
    void on_cursor_moved();
    void update_previews(std::int64_t cost, const std::array<std::int32_t, 4>& values, std::int32_t index,
                         std::int32_t delta, std::int32_t text_id);
    void apply_input(std::int32_t id, bool from_mouse, bool repeat);
    void queue_cursor_cell(bool first_flag, bool second_flag);
    void snap();
    bool allowed(std::int32_t column, std::int32_t row) const;
    void commit(std::int64_t cost, std::int64_t money);
    void show_rows();
    void fill_rows(rows_t& rows);
    void build_grid();
    void update_grid();
    void sync_grid_cursor();
};

// Opens the distribute menu for the valet beside the node; true when it opened.
bool open_distribution(menu_node_t& node, std::int32_t valet_id);

} // namespace tovel::camp
