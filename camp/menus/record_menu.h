// The barn's records: a read-only compendium of the companions (valets). The top menu offers two
// lists and back. The race list (76) walks the race table and shows each race with its level,
// youriki value and youkon total when a valet of that race is in the party, else an unknown text.
// The record list (77) shows the party's valets, then the races recorded from earlier valets, then
// the remaining known races as unknown, sorted by name; a row whose name is already listed is
// dropped, so the order is the same on every run. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camp/menus/itemlike.h"
#include "data/game_state.h"

namespace tovel::camp {

enum record_text : std::int32_t {
    record_text_menu = 75,
    record_text_races = 76,
    record_text_records = 77,
    record_text_youkon = 150,
    record_text_youriki = 164,
    record_text_unknown = 193,
    record_text_level = 203,
};

class record_menu_t : public menu_node_t {
public:
    // A row: kind 0 unknown, 1 known, 2 a valet of the party.
    class data_t : public itemlike_data_t {
    public:
        data_t(system_t& system, std::int32_t id, std::int32_t kind, std::int32_t race)
            : system(&system), id(id), kind(kind), race(race)
        {
        }
        std::pair<std::int32_t, std::int32_t> key() const override { return {0, 0}; }
        std::wstring right_text() const override { return right; }
        bool is_enabled() const override { return true; }
        std::uint32_t color(bool enabled) const override;
        void describe(attachments_t& attachments, std::int32_t mode) const override;
        void balloon_text(attachments_t& attachments) const override { describe(attachments, 0); }
        std::int32_t confirm(itemlike_menu_t& menu, inputter::state_t& state) const override;
        // Level, youriki value and youkon total.
        virtual std::array<std::int32_t, 3> numbers() const = 0;
        virtual void preview_attachments(attachments_t& attachments) const = 0;

        system_t* system;
        std::wstring right;
        std::int32_t id;
        std::int32_t kind;
        std::int32_t race;

    protected:
        // The three numbers, or the unknown text centred, as the right text.
        void make_right_text();
        void name_balloon(attachments_t& attachments) const;
    };

    // Numbers from the party's valet list.
    class active_data_t : public data_t {
    public:
        active_data_t(system_t& system, std::int32_t id, std::int32_t kind, std::int32_t race);
        std::wstring name() const override;
        std::unique_ptr<itemlike_data_t> clone() const override;
        std::array<std::int32_t, 3> numbers() const override;
        void preview_attachments(attachments_t& attachments) const override;
    };

    // Numbers from what an earlier valet of the race left behind.
    class inactive_data_t : public data_t {
    public:
        inactive_data_t(system_t& system, std::int32_t id, std::int32_t kind, std::int32_t race,
                        const data::inheritance_t& record, bool valid);
        std::wstring name() const override;
        std::unique_ptr<itemlike_data_t> clone() const override;
        std::array<std::int32_t, 3> numbers() const override;
        void preview_attachments(attachments_t& attachments) const override { name_balloon(attachments); }

        data::inheritance_t record;
        bool valid;
    };

    class plugin_t : public itemlike_plugin_t {
    public:
        plugin_t(system_t& system, bool with_records);
        std::int32_t width() override { return -1; }
        std::wstring caption() override { return caption_text; }
        std::wstring second_caption() override { return header; }
        void add_rows(itemlike_menu_t& menu, menu_node_t::rows_t& rows) override;
        bool has_back_row() override { return true; }

        bool with_records;
        std::wstring caption_text;
        std::wstring header;
        std::vector<std::unique_ptr<data_t>> records;
    };

    record_menu_t(const std::shared_ptr<node_t>& self, system_t& system, const std::vector<std::weak_ptr<node_t>>& path);
    ~record_menu_t() override;

    void refresh() override;
    void decide(const menu_row_t& row, const any::CAny& value, inputter::state_t& state, bool from_mouse) override;
    void on_hover(const any::CAny* value, attachments_t& attachments) override;
    std::wstring caption() const override { return L"records"; }

    std::shared_ptr<void> balloon_show;
    std::pair<float, float> anchor;
};

// The rows of the race list (false) or the record list (true), in order.
std::vector<std::unique_ptr<record_menu_t::data_t>> record_rows(system_t& system, bool with_records);
// The level reached with a recorded experience (from level 1, capped by the valets' cap setting).
std::int32_t recorded_level(std::int32_t experience);

// Opens the record menu beside the node; false when none was made.
bool open_record_menu(node_t& node, inputter::state_t& state);

} // namespace tovel::camp
