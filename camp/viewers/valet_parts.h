// The camp's companion (valet) displays: the valet description shown in the balloon viewer (the
// valet's name and level, and with a youkon view its three youkon values with a pending change)
// and the youkon panel, a chart of one valet's youkon values that stands at (192, 360) on the
// logical screen while its part lives. Parts are shared holders: the display lasts exactly as
// long as the holder. Headless drivers read the live panels' lines. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "camp/viewers/base_viewer.h"

namespace tovel::camp {

// Youkon values 1-3 as a change shows them: the values, the index changed (0 none, 4 all) and
// per-value changes.
struct youkon_view_t {
    std::int32_t values[4] = {0, 0, 0, 0};
    std::int32_t changes[4] = {0, 0, 0, 0};
    std::int32_t index = 0;
};
// The valet's current youkon values without a change.
youkon_view_t current_youkon(std::int32_t valet_id);

// A pending change the valet description shows: levels a build-up adds, ranks a youriki purchase
// adds (negative: a reset).
struct valet_growth_t {
    std::int32_t levels = 0;
    std::int32_t ranks = 0;
};

// The valet description in the balloon viewer (empty without one). Style 2 adds the assigned
// total, style 3 the youriki value and rank; a youkon view adds its three values and changes. While
// a build-up list is open outside a battle it also names the price of the next level.
std::shared_ptr<void> valet_description(system_t& system, std::int32_t valet_id, std::int32_t style,
                                        const youkon_view_t* youkon = nullptr, const valet_growth_t* growth = nullptr);

// The build-up lists' preview flags, newest last: while the newest live flag is set and no battle
// runs the valet descriptions show build-up values. Expired flags are dropped from the back.
std::vector<std::weak_ptr<bool>>& buildup_preview_flags();
bool buildup_preview_shown(const system_t& system);

// The valet's status card in the balloon viewer (empty without one): its name, level, the four
// stats its unit record gives at that level and its assigned youkon. A missing valet shows level
// 1; a valet without a unit record shows no stats.
std::shared_ptr<void> valet_status_card(system_t& system, std::int32_t valet_id);

// The youkon panel of a valet: the chart picture (btImage 1040, 360 x 120 at the panel's corner)
// with the valet's name, and per value its label, a bar of the value over the valet's limit and
// the number; a pending change shows as a yellow part beyond the bar (a gain) or a red part at
// its end (a loss).
class youkon_panel_t : public base_viewer_t {
public:
    // Where value i's bar lies on its track (x from the panel's left): the value's bar ends at
    // value_end; the change's part spans [change_from, change_to] (equal: none).
    struct bar_t {
        float start = 0, value_end = 0, change_from = 0, change_to = 0;
    };
    static constexpr std::int32_t chart_image = 1040;

    youkon_panel_t(system_t& system, std::int32_t valet_id, const youkon_view_t& view);
    std::vector<viewer_line_t> lines() const override;
    std::wstring name() const override { return L"youkon panel"; }
    // The bar of value i (1-3) for a valet limit (the track holds the limit; at most full).
    static bar_t bar(const youkon_view_t& view, std::int32_t i, std::int32_t limit);

    std::int32_t valet_id;
    youkon_view_t view;

protected:
    void make_widgets(const std::vector<viewer_line_t>& shown) override;
};
std::shared_ptr<void> youkon_panel(system_t& system, std::int32_t valet_id, const youkon_view_t& view);
// The newest live youkon panel, or null (drivers).
std::shared_ptr<youkon_panel_t> shown_youkon_panel();

// The youriki panel of a valet at (192, 432): its youriki value and rank, with a pending rank
// change.
class youriki_panel_t : public base_viewer_t {
public:
    youriki_panel_t(system_t& system, std::int32_t valet_id, std::int32_t change);
    std::vector<viewer_line_t> lines() const override;
    std::wstring name() const override { return L"youriki panel"; }

    std::int32_t valet_id;
    std::int32_t change;
};
std::shared_ptr<void> youriki_panel(system_t& system, std::int32_t valet_id, std::int32_t change);
// The newest live youriki panel, or null (drivers).
std::shared_ptr<youriki_panel_t> shown_youriki_panel();

} // namespace tovel::camp
