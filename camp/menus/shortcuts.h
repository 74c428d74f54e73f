// The player's ten shortcut slots and their registration. A slot holds one item or skill by its
// row key {id, sub} (id 0: empty); slot i is shown with the number (i + 1) mod 10, so the slots
// read 1-9 and 0. Pressing one of the ten shortcut inputs on a registrable row of a list opens the
// registration menu for that slot, which registers the row into the slot or clears it; beside it
// the shortcut panel lists what the other slots hold. Shortcuts belong to the player (unit 10).
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camp/core/shortcut_input.h"
#include "camp/menus/itemlike.h"
#include "camp/viewers/base_viewer.h"

namespace tovel::camp {

// The unit whose shortcuts the slots hold.
constexpr std::int32_t shortcut_owner = 10;
constexpr std::int32_t shortcut_slots = 10;

enum shortcut_text : std::int32_t {
    shortcut_text_register = 78,
    shortcut_text_clear = 79,
    shortcut_text_empty = 106,
    shortcut_text_heading = 197,
};

// A slot's entry: the key of the row registered there.
struct shortcut_entry_t {
    std::int32_t id = 0;
    std::int32_t sub = 0;
    bool operator==(const shortcut_entry_t&) const = default;
};
// The stored slot (id in the low word, sub in the high word); {0, 0} outside 0-9.
shortcut_entry_t shortcut_at(std::int32_t slot);
// Stores a slot and marks the shortcut part stale, so the next save carries it.
void set_shortcut(std::int32_t slot, shortcut_entry_t entry);
// The number a slot is shown with.
constexpr std::int32_t slot_number(std::int32_t slot) { return (slot + 1) % 10; }

// The name of a slot's entry: the empty-slot text, an item's display name (the bag's entry, else
// a new entry made from its record), else the unit's or skill's name.
std::wstring shortcut_entry_name(const shortcut_entry_t& entry, std::int32_t owner);
// Whether a row key may be registered for the player: equipment only when the player could wear
// it, player skills only when the player's master data teaches them (a few shared keys always).
bool may_register_shortcut(const shortcut_entry_t& candidate);

// The panel beside the registration menu: its heading and the other nine slots.
class shortcut_viewer_t : public base_viewer_t {
public:
    shortcut_viewer_t(system_t& system, widget::rect_t place, std::int32_t owner, std::int32_t own_slot,
                      shortcut_entry_t candidate);
    std::vector<viewer_line_t> lines() const override;
    std::wstring name() const override { return L"shortcut panel"; }
    // Shows the own slot's line with what the row under the cursor would leave there (text id 78:
    // the candidate, 79: empty, else the slot as it is) while the holder lives.
    std::shared_ptr<void> preview(std::int32_t text_id);

    // One line: its number (-1: none), text and colour.
    struct line_t {
        std::int32_t index = 0;
        std::int32_t number = -1;
        std::wstring text;
        std::uint32_t colour = 0xFF000000u;
    };
    std::vector<line_t> panel_lines() const;

    std::int32_t owner;
    std::int32_t own_slot;
    shortcut_entry_t candidate;

protected:
    void make_widgets(const std::vector<viewer_line_t>& shown) override;

private:
    std::vector<line_t> fixed_;
    mutable std::vector<std::weak_ptr<line_t>> previews_;
};
std::shared_ptr<shortcut_viewer_t> make_shortcut_panel(system_t& system, std::int32_t owner, std::int32_t own_slot,
                                                       shortcut_entry_t candidate);
// The newest live shortcut panel, or null (drivers).
std::shared_ptr<shortcut_viewer_t> shown_shortcut_panel();

// The registration menu of one slot.
class register_shortcut_menu_t : public menu_node_t {
public:
    register_shortcut_menu_t(const std::shared_ptr<node_t>& self, system_t& system,
                             const std::vector<std::weak_ptr<node_t>>& path, std::int32_t slot,
                             shortcut_entry_t candidate, attachments_t handles);
    ~register_shortcut_menu_t() override;

    void refresh() override;
    void decide(const menu_row_t& row, const any::CAny& value, inputter::state_t& state, bool from_mouse) override;
    void on_hover(const any::CAny* value, attachments_t& attachments) override;
    bool on_shortcut(std::int32_t slot, inputter::state_t& state) override;
    std::wstring caption() const override { return L"register shortcut"; }

    std::int32_t slot;
    shortcut_entry_t candidate;
    attachments_t kept_handles;
    std::shared_ptr<shortcut_viewer_t> panel;
    bool may_register = false;
    bool may_clear = false;
};

// A registration row's value: the text id (78 register, 79 clear) for a unit.
class shortcut_request_t : public any::CBody {
public:
    shortcut_request_t(std::int32_t text_id, std::int32_t unit) : text_id(text_id), unit(unit) {}
    std::unique_ptr<any::CBody> Clone() const override { return std::make_unique<shortcut_request_t>(*this); }
    std::int32_t text_id;
    std::int32_t unit;
};

// Opens the registration menu for a slot beside the node (its cursor placement kept); true when
// it was made.
bool open_register_shortcut_menu(menu_node_t& node, inputter::state_t& state, std::int32_t slot,
                                 shortcut_entry_t candidate, const attachments_t& handles);

} // namespace tovel::camp
