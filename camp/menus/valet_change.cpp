// The valet change question and report.
#include "camp/menus/valet_change.h"

#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/system.h"
#include "camp/menus/notices.h"
#include "camp/viewers/valet_parts.h"
#include "data/btText.h"
#include "foundation/strings/checked_format.h"

namespace tovel::camp {

namespace {

// Codes 155, 156, 172 and 173 are reasons, filled with the valet's name. 174 to 176 are the
// formats of the detail lines, filled with a level, a threshold text and a range's name.
enum report_text : std::int32_t {
    report_youkon_up = 155,
    report_youkon_gone = 156,
    report_level_up = 172,
    report_map_up = 173,
    report_level = 174,
    report_threshold = 175,
    report_mastered = 176,
};

// Battle text (table 0, id) used as a format with one argument.
std::wstring format_with(std::int32_t text_id, const wchar_t* english, FormatArg argument)
{
    const std::wstring format = camp_text(text_id);
    return FormatTranslation(format.c_str(), english, {argument});
}

std::int64_t youkon_sum(const valet_info_t& info)
{
    return std::int64_t(info.youkon[0]) + info.youkon[1] + info.youkon[2] + info.youkon[3];
}

std::int32_t range_id(const data::skill_list_element_t& range) { return range.entry ? range.entry->skill_id : 0; }

bool has_active_range(const valet_info_t& info, std::int32_t id)
{
    for (const auto& range : info.ranges)
        if (range.enabled && range_id(range) == id)
            return true;
    return false;
}

// The menus of the chain show the changed valet: each live one is built again, the newest last,
// so the newest keeps the focus.
void relayout_chain(const std::vector<std::weak_ptr<node_t>>& chain)
{
    for (const auto& weak : chain)
        if (auto menu = std::dynamic_pointer_cast<menu_node_t>(weak.lock()); menu && menu->owned())
            menu->relayout();
}

} // namespace

// The notice keeps the order of the checks below. A drop is not reported, apart from youkon that
// falls to zero.
valet_change_text_t compare_valet(std::int32_t, const valet_info_t& before, const valet_info_t& after)
{
    valet_change_text_t out;
    if (before.map_value < after.map_value)
        out.reasons.push_back(report_map_up);
    // A sum going from 15 to 20 reports a rise and one from 15 to 0 reports the youkon gone, while
    // 15 to 10 says nothing.
    if (youkon_sum(before) < youkon_sum(after))
        out.reasons.push_back(report_youkon_up);
    else if (youkon_sum(before) > 0 && youkon_sum(after) == 0)
        out.reasons.push_back(report_youkon_gone);
    const bool level_rose = before.level < after.level;
    if (level_rose) {
        out.reasons.push_back(report_level_up);
        out.details.push_back(format_with(report_level, L"Level %d reached.", after.level));
    }
    // youkon[0] counts in the sum above but gets no threshold lines. Every level passed is
    // visited, starting one above the old value, so a jump from 3 to 6 looks up 4, 5 and 6. Levels
    // without a text are skipped.
    for (std::uint32_t i = 1; i <= 3; ++i)
        for (std::int64_t level = std::int64_t(before.youkon[i]) + 1; level <= after.youkon[i]; ++level) {
            // For i = 2 and level 5 the key is 0x2C010205. The level sits in the lowest byte and i
            // in the next, so a level above 255 would run into the bits of i.
            const std::uint32_t key = 0x2C000000u | ((0x10000u | (i << 8) | std::uint32_t(level)) & 0xFFFFFFu);
            const data::battle_text_entry_t* entry = data::get_battle_text_variant(1, key, 1);
            if (!entry)
                continue;
            const std::wstring text(data::battle_text_wide(entry).view());
            out.details.push_back(format_with(report_threshold, L"New: %s", text.c_str()));
        }
    for (const auto& range : after.ranges) {
        const std::int32_t id = range_id(range);
        // A range that was present but disabled in the snapshot and is enabled now counts as newly
        // mastered.
        if (!range.enabled || has_active_range(before, id))
            continue;
        const std::wstring name = camp_text(id, 0, 1);
        out.details.push_back(format_with(report_mastered, L"Mastered: %s", name.c_str()));
    }
    return out;
}

std::wstring valet_change_notice(std::int32_t valet, const valet_change_text_t& change)
{
    const std::wstring name = camp_text(valet, 0, 1);
    std::wstring text;
    for (const std::int32_t code : change.reasons)
        text += format_with(code, L"%s", name.c_str()) + L"\n";
    if (!change.reasons.empty() && !change.details.empty())
        text += L"\n";
    for (const auto& line : change.details)
        text += line + L"\n";
    return text;
}

void show_valet_change_report(valet_change_t input, std::shared_ptr<void>& out, system_t&,
                              std::function<void()> on_close, float offset)
{
    out.reset();
    // The valet is read again here, so the change must be finished before this call.
    const valet_change_text_t change = compare_valet(input.valet, input.before, get_valet_info(input.valet));
    if (change.reasons.empty() && change.details.empty()) {
        // The handles go first, so the caller's display is released by the time on_close lays out
        // the menus.
        input.handles.clear();
        if (on_close)
            on_close();
        return;
    }
    // The caller's display stays until the notice closes.
    auto held = std::make_shared<std::vector<std::shared_ptr<void>>>(std::move(input.handles));
    // The callback shares the vector with out, so the display outlives a caller that drops out at
    // once, as ask_and_commit does. Clearing the vector on close releases the parts even if out is
    // still held.
    auto closed = [held, on_close]() mutable {
        held->clear();
        if (on_close)
            on_close();
    };
    show_notice(valet_change_notice(input.valet, change), closed, offset);
    out = held;
}

bool ask_and_commit(menu_node_t& menu, std::int32_t valet_id, std::int32_t text_id, std::function<void()> action,
                    bool close_after)
{
    const std::wstring name = camp_text(valet_id, 0, 1);
    const std::wstring question = format_with(text_id, L"%s", name.c_str());
    // The menu may be gone when the answer comes, so the callback holds it weakly and tests
    // owned() before using it. system is a plain pointer and must outlive the question.
    std::weak_ptr<node_t> weak = menu.weak_from_this();
    system_t* system = menu.system;
    const bool opened = ask_question(question, L"", [weak, system, valet_id, action, close_after](bool yes) {
        auto self = std::static_pointer_cast<menu_node_t>(weak.lock());
        if (!yes) {
            if (self && self->owned() && !close_after)
                self->relayout();
            return;
        }
        valet_change_t change;
        change.valet = valet_id;
        // The snapshot has to precede the action; taken after it, the comparison would find no
        // difference and no report would appear.
        change.before = get_valet_info(valet_id);
        if (action)
            action();
        if (auto part = valet_description(*system, valet_id, 2))
            change.handles.push_back(std::move(part));
        change.handles.push_back(youkon_panel(*system, valet_id, current_youkon(valet_id)));
        std::function<void()> reactivate;
        if (!close_after)
            reactivate = [weak] {
                if (auto again = std::static_pointer_cast<menu_node_t>(weak.lock()); again && again->owned())
                    relayout_chain(again->path);
            };
        std::shared_ptr<void> notice;
        show_valet_change_report(std::move(change), notice, *system, reactivate, -0.075f);
        if (close_after && self && self->owned()) {
            // The path is copied before the menu is removed, and its last element, the menu
            // itself, is dropped. Only the menus beneath are then laid out again, and the newest
            // of them gets the focus.
            std::vector<std::weak_ptr<node_t>> below = self->path;
            below.pop_back();
            remove_node(*self);
            relayout_chain(below);
        }
    });
    play_camp_sound(L"se001");
    return opened;
}

} // namespace tovel::camp
