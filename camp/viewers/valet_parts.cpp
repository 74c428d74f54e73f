// The valet description balloons and the youkon panel.
#include "camp/viewers/valet_parts.h"

#include <algorithm>
#include <cwchar>

#include "camp/core/camp_text.h"
#include "camp/core/system.h"
#include "camp/viewers/balloon_viewer.h"
#include "data/btConfig.h"
#include "data/game_state.h"
#include "data/valets.h"

namespace tovel::camp {

namespace {

constexpr std::int32_t youkon_label_first = 206;

template <class P> std::vector<std::weak_ptr<P>>& live_panels()
{
    static std::vector<std::weak_ptr<P>> panels;
    return panels;
}

template <class P> void remember_panel(const std::shared_ptr<P>& panel)
{
    auto& panels = live_panels<P>();
    std::erase_if(panels, [](const std::weak_ptr<P>& p) { return p.expired(); });
    panels.push_back(panel);
}

template <class P> std::shared_ptr<P> newest_panel()
{
    auto& panels = live_panels<P>();
    for (auto i = panels.size(); i-- > 0;)
        if (auto live = panels[i].lock())
            return live;
    return {};
}

// " (+2)" for a non-zero change, else nothing.
std::wstring change_suffix(std::int32_t change)
{
    if (change == 0)
        return {};
    wchar_t text[32];
    std::swprintf(text, 32, L" (%+d)", change);
    return text;
}

// "Body 10 (+5)" for value i of the view.
std::wstring youkon_line(const youkon_view_t& view, std::int32_t i)
{
    wchar_t text[128];
    const std::wstring label = camp_text(youkon_label_first + i - 1);
    const std::int32_t change = view.changes[i];
    if (change != 0)
        std::swprintf(text, 128, L"%ls %d (%+d)", label.c_str(), view.values[i] + change, change);
    else
        std::swprintf(text, 128, L"%ls %d", label.c_str(), view.values[i]);
    return text;
}

} // namespace

youkon_view_t current_youkon(std::int32_t valet_id)
{
    youkon_view_t view;
    const std::int32_t* fields = data::valet_youkon_fields(valet_id);
    for (int i = 0; i < 4; ++i)
        view.values[i] = fields[i];
    return view;
}

std::vector<std::weak_ptr<bool>>& buildup_preview_flags()
{
    static std::vector<std::weak_ptr<bool>> flags;
    return flags;
}

bool buildup_preview_shown(const system_t& system)
{
    auto& flags = buildup_preview_flags();
    while (!flags.empty() && flags.back().expired())
        flags.pop_back();
    for (auto i = flags.size(); i-- > 0;) {
        if (auto flag = flags[i].lock())
            return *flag && !(system.io_raw && system.io_raw->is_battle());
    }
    return false;
}

std::shared_ptr<void> valet_description(system_t& system, std::int32_t valet_id, std::int32_t style,
                                        const youkon_view_t* youkon, const valet_growth_t* growth)
{
    if (!system.balloon_viewer)
        return {};
    std::wstring body;
    wchar_t line[128];
    // A build-up raises the level the valet can reach, which the preview counts from.
    const data::valet_record_t* record = data::get_valet(valet_id);
    const std::int32_t reachable = record ? data::valet_level_from_exp(*record) : 0;
    const std::int32_t levels = growth ? growth->levels : 0;
    std::swprintf(line, 128, L"Lv %d", levels != 0 ? reachable + levels : data::valet_level(valet_id));
    body += line + change_suffix(levels);
    if (buildup_preview_shown(system)) {
        const std::vector<std::int32_t> costs =
            data::build_up_costs(reachable + levels, std::min(reachable + levels + 1, data::valet_max_level()), false);
        if (costs.size() >= 2) {
            std::swprintf(line, 128, L"\nNext level %d", costs[1]);
            body += line;
        }
    }
    if (style == 3) {
        const std::int32_t ranks = growth ? growth->ranks : 0;
        std::swprintf(line, 128, L"\nYouriki %d\nRank %d/%d", data::valet_youriki(valet_id),
                      data::valet_youriki_rank(valet_id) + ranks, data::youriki_rank_limit(valet_id));
        body += line + change_suffix(ranks);
    }
    if (style == 2) {
        const data::valet_record_t* valet = data::get_valet(valet_id);
        const std::int32_t limit = valet ? data::valet_youkon_limit(*valet, 4) : 0;
        std::swprintf(line, 128, L"\nYoukon %d/%d", data::valet_youkon(valet_id, 4), limit);
        body += line;
    }
    if (youkon)
        for (std::int32_t i = 1; i <= 3; ++i)
            body += L"\n" + youkon_line(*youkon, i);
    return system.balloon_viewer->show_text(camp_text(valet_id, 0, 1), body, 0, 0);
}

youkon_panel_t::youkon_panel_t(system_t& system, std::int32_t valet_id, const youkon_view_t& view)
    : base_viewer_t(system, widget::rect_t{192.0f, 360.0f, 552.0f, 480.0f}, 0x7FFF8014), valet_id(valet_id), view(view)
{
}

std::vector<viewer_line_t> youkon_panel_t::lines() const
{
    std::vector<viewer_line_t> out;
    out.push_back({camp_text(valet_id, 0, 1), 0xFF00FFFFu});
    for (std::int32_t i = 1; i <= 3; ++i) {
        const bool changed = view.changes[i] != 0 || view.index == i;
        out.push_back({youkon_line(view, i), changed ? 0xFFFFFF00u : 0xFFFFFFFFu});
    }
    return out;
}

std::shared_ptr<void> youkon_panel(system_t& system, std::int32_t valet_id, const youkon_view_t& view)
{
    auto panel = std::make_shared<youkon_panel_t>(system, valet_id, view);
    show_viewer(system, panel);
    remember_panel(panel);
    return panel;
}

std::shared_ptr<youkon_panel_t> shown_youkon_panel() { return newest_panel<youkon_panel_t>(); }

youriki_panel_t::youriki_panel_t(system_t& system, std::int32_t valet_id, std::int32_t change)
    : base_viewer_t(system, widget::rect_t{192.0f, 432.0f, 552.0f, 528.0f}, 0x7FFF8014), valet_id(valet_id), change(change)
{
}

std::vector<viewer_line_t> youriki_panel_t::lines() const
{
    std::vector<viewer_line_t> out;
    out.push_back({camp_text(valet_id, 0, 1), 0xFF00FFFFu});
    wchar_t text[128];
    std::swprintf(text, 128, L"Youriki %d", data::valet_youriki(valet_id));
    out.push_back({text, 0xFFFFFFFFu});
    std::swprintf(text, 128, L"Rank %d/%d", data::valet_youriki_rank(valet_id) + change,
                  data::youriki_rank_limit(valet_id));
    out.push_back({text + change_suffix(change), change != 0 ? 0xFFFFFF00u : 0xFFFFFFFFu});
    return out;
}

std::shared_ptr<void> youriki_panel(system_t& system, std::int32_t valet_id, std::int32_t change)
{
    auto panel = std::make_shared<youriki_panel_t>(system, valet_id, change);
    show_viewer(system, panel);
    remember_panel(panel);
    return panel;
}

std::shared_ptr<youriki_panel_t> shown_youriki_panel() { return newest_panel<youriki_panel_t>(); }

} // namespace tovel::camp
