// The valet description balloons and the youkon panel.
#include "camp/viewers/valet_parts.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "camp/core/camp_text.h"
#include "camp/core/system.h"
#include "camp/viewers/balloon_viewer.h"
#include "data/btConfig.h"
#include "data/formulas.h"
#include "data/info_records.h"
#include "data/level.h"
#include "data/game_state.h"
#include "data/valets.h"
#include "foundation/strings/shared_string.h"
#include "ui/widget/font_text.h"
#include "ui/widget/image_box.h"
#include "ui/widget/primitives.h"

namespace tovel::camp {

namespace {

// Text number of youkon value 1's label. Values count from 1, so rows 1, 2 and 3 read texts 206,
// 207 and 208.
constexpr std::int32_t youkon_label_first = 206;

// One list per panel type, shared by every call with that type. The entries are weak, so being
// listed here never keeps a panel on screen.
template <class P> std::vector<std::weak_ptr<P>>& live_panels()
{
    static std::vector<std::weak_ptr<P>> panels;
    return panels;
}

template <class P> void remember_panel(const std::shared_ptr<P>& panel)
{
    auto& panels = live_panels<P>();
    // Dead entries are dropped only here, when another panel of the type is made. Between those
    // moments the list can hold expired pointers, so readers must lock each entry. Appending at
    // the back keeps the list ordered from oldest to newest.
    std::erase_if(panels, [](const std::weak_ptr<P>& p) { return p.expired(); });
    panels.push_back(panel);
}

template <class P> std::shared_ptr<P> newest_panel()
{
    auto& panels = live_panels<P>();
    // The test compares before it decrements, so the body sees valid indices from size - 1 down to
    // 0 and an empty list skips the loop. With an unsigned index, a plain i >= 0 test would never
    // end.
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
    // The plus flag prints the sign for gains as well, so 2 gives " (+2)" and -3 gives " (-3)".
    // The longest 32-bit number fits well within the 32 characters.
    std::swprintf(text, 32, L" (%+d)", change);
    return text;
}

// "Body 10 (+5)" for value i of the view.
std::wstring youkon_line(const youkon_view_t& view, std::int32_t i)
{
    wchar_t text[128];
    const std::wstring label = camp_text(youkon_label_first + i - 1);
    // The view holds the value before the change, while the line shows the result. A value of 5
    // with a change of 5 reads "10 (+5)", and without a change it reads just "5".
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
    // Changes and index keep their zeros, so the view describes no pending change until the caller
    // fills them in. The caller gets its own copy and can edit it without touching the stored
    // fields.
    youkon_view_t view;
    const std::int32_t* fields = data::valet_youkon_fields(valet_id);
    for (int i = 0; i < 4; ++i)
        view.values[i] = fields[i];
    return view;
}

// Callers append to this list through the returned reference, and buildup_preview_shown prunes it.
// Holding weak pointers lets a flag drop out once its owner releases it.
std::vector<std::weak_ptr<bool>>& buildup_preview_flags()
{
    static std::vector<std::weak_ptr<bool>> flags;
    return flags;
}

bool buildup_preview_shown(const system_t& system)
{
    auto& flags = buildup_preview_flags();
    // Only the tail is pruned. An expired flag that lies under a live one stays until the live one
    // goes.
    while (!flags.empty() && flags.back().expired())
        flags.pop_back();
    for (auto i = flags.size(); i-- > 0;) {
        // The newest live flag decides alone: when it is false the answer is false, even if an
        // older live flag is true. Without an io no battle is assumed.
        if (auto flag = flags[i].lock())
            return *flag && !(system.io_raw && system.io_raw->is_battle());
    }
    return false;
}

// Builds the whole text first and hands it to the balloon viewer once. The returned holder is the
// viewer's own, so a caller that drops it ends the display. The growth argument only alters the
// shown numbers; nothing is stored.
std::shared_ptr<void> valet_description(system_t& system, std::int32_t valet_id, std::int32_t style,
                                        const youkon_view_t* youkon, const valet_growth_t* growth)
{
    if (!system.balloon_viewer)
        return {};
    std::wstring body;
    wchar_t line[128];
    // A build-up raises the level the valet can reach, which the preview counts from.
    const data::valet_record_t* record = data::get_valet(valet_id);
    // A missing record counts as level 0. With level 10 and a growth of 2 levels the line reads
    // "Lv 12 (+2)".
    const std::int32_t reachable = record ? data::valet_level_from_exp(*record) : 0;
    const std::int32_t levels = growth ? growth->levels : 0;
    std::swprintf(line, 128, L"Lv %d", reachable + levels);
    body += line + change_suffix(levels);
    if (buildup_preview_shown(system)) {
        // The price is asked from the level already raised by the pending growth: 10 with 2 added
        // asks for 12 to 13. The min keeps the target from passing the highest level, and the size
        // check below guards the read of costs[1].
        const std::vector<std::int32_t> costs =
            data::build_up_costs(reachable + levels, std::min(reachable + levels + 1, data::valet_max_level()), false);
        if (costs.size() >= 2) {
            std::swprintf(line, 128, L"\nNext level %d", costs[1]);
            body += line;
        }
    }
    if (style == 3) {
        // Missing growth counts as 0 ranks, which also leaves the suffix empty. The limit after
        // the slash is the stored one and does not move with the pending ranks.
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

std::shared_ptr<void> valet_status_card(system_t& system, std::int32_t valet_id)
{
    if (!system.balloon_viewer)
        return {};
    const data::valet_record_t* valet = data::get_valet(valet_id);
    // This level comes from valet_level_from_best_exp, whereas valet_description uses
    // valet_level_from_exp, so the two displays can show different levels for the same valet.
    const std::int32_t level = valet ? data::valet_level_from_best_exp(valet_id) : 1;
    wchar_t line[128];
    std::swprintf(line, 128, L"Lv %d", level);
    std::wstring body = line;
    if (const info::unitinf_t* record = tables::btUnit.find(valet_id)) {
        static const wchar_t* const names[4] = {L"HP", L"ATK", L"DEF", L"SPD"};
        double at_level[4] = {0, 0, 0, 0};
        // The bare stats of the level must be ready first, because stats_with_passives takes them
        // as its input and writes the final values to a separate array.
        data::compute_level_stats(level, {}, *record, at_level);
        // The card shows what the companion brings to a battle: its own and its youkon's passives
        // on top of the level's stats.
        const std::vector<data::skill_list_element_t> skills =
            data::collect_master_ranges(valet_id, level, data::valet_youriki_rank(valet_id));
        double stats[4];
        data::stats_with_passives(at_level, *record, skills, stats);
        for (int i = 0; i < 4; ++i) {
            std::swprintf(line, 128, L"\n%-4ls %4lld", names[i], static_cast<long long>(std::llround(stats[i])));
            body += line;
        }
    }
    if (valet) {
        std::swprintf(line, 128, L"\nYoukon %d/%d", data::valet_youkon(valet_id, 4), data::valet_youkon_limit(*valet, 4));
        body += line;
    }
    return system.balloon_viewer->show_text(camp_text(valet_id, 0, 1), body, 0, 0);
}

youkon_panel_t::youkon_panel_t(system_t& system, std::int32_t valet_id, const youkon_view_t& view)
    : base_viewer_t(system, widget::rect_t{192.0f, 360.0f, 552.0f, 480.0f}, 0x7FFF8014), valet_id(valet_id), view(view)
{
}

namespace {

// The chart's geometry (the picture's own): the name at the top, then three tracks 28 apart.
constexpr float track_left = 110.0f, track_width = 220.0f, track_top = 34.0f, track_step = 28.0f,
                track_height = 14.0f, text_left = 14.0f, number_right = 350.0f;

} // namespace

// Works in pixels from the panel's left edge; make_widgets adds the panel's own position. With
// limit 100 and value 40, a change of +10 gives value_end 198 and a change part from 198 to 220. A
// change of -10 gives value_end 176 and a part from 176 to 198.
youkon_panel_t::bar_t youkon_panel_t::bar(const youkon_view_t& view, std::int32_t i, std::int32_t limit)
{
    auto x_of = [limit](std::int64_t value) {
        // A limit of 0 or less puts every point at the track's start, giving empty bars and no
        // division by zero. Values beyond the limit stop at the track's end.
        const double f = limit > 0 ? std::clamp(double(value) / double(limit), 0.0, 1.0) : 0.0;
        return track_left + float(std::round(f * double(track_width)));
    };
    const std::int64_t value = view.values[i];
    // The sum is formed in 64 bits, so value plus change cannot overflow.
    const std::int64_t after = value + view.changes[i];
    bar_t b;
    b.start = track_left;
    // The solid bar ends at the smaller of old and new value, so the change part always runs left
    // to right, for a loss as well as a gain.
    b.value_end = x_of(std::min(value, after));
    b.change_from = b.value_end;
    b.change_to = x_of(std::max(value, after));
    return b;
}

// Takes only the first of the given lines, the name; the rows are drawn from the view itself.
// lines() must therefore keep the name in front. The old widget list is cleared before the empty
// check, so no lines means no widgets.
void youkon_panel_t::make_widgets(const std::vector<viewer_line_t>& shown)
{
    line_widgets_.clear();
    if (shown.empty())
        return;
    const float x = place.left, y = place.top;
    // The picture has order 0, the bars 1 and the texts 2. Each widget goes into both
    // line_widgets_ and widgets_.
    auto add = [this](std::shared_ptr<draw::node_t> widget, std::int32_t order) {
        widget->order = order;
        line_widgets_.push_back(widget);
        widgets_.push(widget);
    };
    auto text = [&](const viewer_line_t& line, float left, float top, std::int32_t align) {
        auto t = std::make_shared<widget::font_text_t>(20, widget::vector2_t{left, top}, line.colour, 1.0);
        t->set_text(make_shared_wstring(line.text));
        t->set_align(align, -1);
        add(t, 2);
    };
    add(std::make_shared<widget::image_box_t>(chart_image, widget::vector2_t{x, y}, 1.0f, 1.0), 0);
    text(shown.front(), x + text_left, y + 6.0f, -1);
    const data::valet_record_t* valet = data::get_valet(valet_id);
    // All three tracks share this one limit, asked with index 4, so their bar lengths can be
    // compared. A missing valet gives 0 and so no bars.
    const std::int32_t limit = valet ? data::valet_youkon_limit(*valet, 4) : 0;
    for (std::int32_t i = 1; i <= 3; ++i) {
        const float top = y + track_top + track_step * float(i - 1);
        const std::int32_t change = view.changes[i];
        const bar_t b = bar(view, i, limit);
        if (b.value_end > b.start)
            add(std::make_shared<widget::solid_box_t>(widget::rect_t{x + b.start, top, x + b.value_end, top + track_height},
                                                      0xFF4080FFu, 1.0),
                1);
        // Zero width means there is no change, or one too small to round to a pixel, or one wholly
        // beyond the limit. The number still turns yellow for such a change.
        if (b.change_to > b.change_from)
            add(std::make_shared<widget::solid_box_t>(
                    widget::rect_t{x + b.change_from, top, x + b.change_to, top + track_height},
                    change > 0 ? 0xFFFFFF00u : 0xFFFF4040u, 1.0),
                1);
        // Index 4 matches no row, so in that case a row is highlighted only by its own non-zero
        // change.
        const bool changed = change != 0 || view.index == i;
        const std::uint32_t colour = changed ? 0xFFFFFF00u : 0xFFFFFFFFu;
        text({camp_text(youkon_label_first + i - 1), colour}, x + text_left, top - 4.0f, -1);
        wchar_t number[32];
        std::swprintf(number, 32, L"%d", view.values[i] + change);
        text({number, colour}, x + number_right, top - 4.0f, 1);
    }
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

// The viewer must be shown and remembered before the holder goes out, and the remembered entry is
// weak, so shown_youkon_panel finds the panel only while something else owns it.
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
    // The rank includes the pending change, while the youriki value above it is the stored one.
    // Rank 5 with a change of -3 reads "Rank 2" before the limit and ends in " (-3)".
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
