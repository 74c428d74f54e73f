// The menus of tools that act on a second item: using such a tool lists the bag and the chosen
// entry becomes the tool's target. By the tool's use kind (its unit record's word 8):
//   1 appraise: appraises the entry;
//   3 extra (4 too in the camp): raises its refine value or adds an equipment property, as the
//     tool's skill record says (type 14 refine by an amount, type 15 a property);
//   6 transfer: moves one of it from the bag into the storage (over a battle only).
// Then the tool itself is used through the data interface, which consumes it.
//
// The tool is either a copy (the item under the player, from the lower menu) or a bag entry
// named by id and index; a bag tool is found again at every confirmation (`tool_ref_t::locate`),
// since the bag may have changed under the menu. Nothing changes unless the tool can be used
// now: the target is only touched once the tool is known to be usable. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/core/item_order.h"
#include "camp/menus/item_data.h"

namespace tovel::camp {

// A list of the bag that picks a target item: a back row, rebuilt when the active player
// changes, the sort row always offered, no shortcut registration.
class bag_target_plugin_t : public packed_itemlike_plugin_t {
public:
    explicit bag_target_plugin_t(system_t& system);
    bool has_back_row() override { return true; }
    bool rebuild_on_switch(node_t&) override { return true; }
    bool digit_register() override { return false; }
    std::int32_t sort_row_mode() override { return 2; }
    std::uint8_t sort_mode() override { return 1; }
};

// What every tool's target menu shares.
class tool_target_plugin_t : public bag_target_plugin_t {
public:
    tool_target_plugin_t(system_t& system, tool_ref_t tool, bool tool_owned);
    float place_x(float left, float width, float gap) override;
    void after_build(itemlike_menu_t& menu, const position_restorer_t::store_t& store) override;
    std::wstring caption() override;

    tool_ref_t tool;
    bool tool_owned;
};

// A row over a bag entry with the tool it would use.
class tool_target_data_t : public belongings_item_data_t {
public:
    tool_target_data_t(system_t& system, std::int32_t index, tool_ref_t tool);
    bool is_registrable() const override { return false; }
    void balloon_text(attachments_t& attachments) const override { describe(attachments, 1); }
    std::int32_t confirm(itemlike_menu_t& menu, inputter::state_t& state) const override;

    // The menu's own change of the target, then the tool's use: the result (-1 when the target
    // could not change). tool_index: the tool's bag index (-1 for a tool copy).
    virtual std::int32_t act(std::int32_t tool_index) const = 0;
    // Uses the tool on the target at index (before: whether a copy from before the change is
    // handed along); the data interface's answer.
    std::int32_t use_tool(std::int32_t tool_index, std::int32_t target, bool before) const;

    tool_ref_t tool;
};

class appraise_menu_t {
public:
    class data_t : public tool_target_data_t {
    public:
        using tool_target_data_t::tool_target_data_t;
        bool is_enabled() const override;
        std::int32_t act(std::int32_t tool_index) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
    };
    class plugin_t : public tool_target_plugin_t {
    public:
        using tool_target_plugin_t::tool_target_plugin_t;
        std::unique_ptr<itemlike_data_t> make_row(std::int32_t index) override;
    };
};

class extra_menu_t {
public:
    class data_t : public tool_target_data_t {
    public:
        data_t(system_t& system, std::int32_t index, tool_ref_t tool);
        bool is_enabled() const override;
        void describe_mode(std::int32_t& mode) const override;
        std::int32_t act(std::int32_t tool_index) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
        // The tool's skill record (the same id as the tool), or null.
        const info::skillinf_t* effect;
    };
    class plugin_t : public tool_target_plugin_t {
    public:
        using tool_target_plugin_t::tool_target_plugin_t;
        std::unique_ptr<itemlike_data_t> make_row(std::int32_t index) override;
    };
};

class transfer_menu_t {
public:
    class data_t : public tool_target_data_t {
    public:
        using tool_target_data_t::tool_target_data_t;
        std::wstring name() const override;
        bool is_enabled() const override;
        std::int32_t act(std::int32_t tool_index) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
        // 0 not yet known, 1 enabled, -1 disabled.
        mutable std::int32_t enabled_cache = 0;
    };
    class plugin_t : public tool_target_plugin_t {
    public:
        using tool_target_plugin_t::tool_target_plugin_t;
        std::unique_ptr<itemlike_data_t> make_row(std::int32_t index) override;
    };
};

// The target menu of a tool's use kind (1 appraise, 3 extra, 4 extra in the camp, 6 transfer)
// over the bag; null for any other use kind.
std::unique_ptr<itemlike_plugin_t> make_tool_target_plugin(system_t& system, std::int32_t use_kind, tool_ref_t tool,
                                                           bool tool_owned);
// Whether a plain item's use kind opens a target menu (4 only outside a battle).
bool opens_tool_menu(std::int32_t use_kind, bool in_battle);
// Opens the target menu for a bag tool (id and index) or a tool copy beside the node.
std::shared_ptr<itemlike_menu_t> open_tool_menu(node_t& node, inputter::state_t& state, std::int32_t use_kind,
                                                tool_ref_t tool, bool tool_owned);

// Colour tags "[hex]" darkened: each hex digit d becomes (d + 1) / 2.
std::wstring darken_colour_tags(const std::wstring& text);

} // namespace tovel::camp
