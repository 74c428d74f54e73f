// Caption composers and the captions panel.
#include "camp/viewers/captions.h"

#include <algorithm>

#include "camp/core/camp_text.h"
#include "camp/core/system.h"
#include "data/btText.h"
#include "foundation/strings/checked_format.h"

namespace tovel::camp {

namespace {

// Every part the composers made, so a shown value can be told from any other pointer.
std::vector<std::weak_ptr<caption_part_t>>& made_parts()
{
    static std::vector<std::weak_ptr<caption_part_t>> parts;
    return parts;
}

// Makes a part and records it weakly, so the caller's handle alone decides how long it lives. Both
// composers go through here; a part made directly with text_part() is unknown to find_part() and
// is refused by the captions panel.
std::shared_ptr<caption_part_t> register_part(std::wstring text, std::uint32_t colour)
{
    auto part = balloon_viewer_t::text_part(text, colour);
    auto& parts = made_parts();
    // Sweeping before each addition keeps the list from growing with captions long gone.
    std::erase_if(parts, [](const std::weak_ptr<caption_part_t>& p) { return p.expired(); });
    parts.push_back(part);
    return part;
}

// A shared_ptr<void> carries no type to check, so the value is recognised by comparing its address
// with the live registered parts. Null or an unknown address gives null, and nothing is cast from
// the unknown pointer.
std::shared_ptr<caption_part_t> find_part(const std::shared_ptr<void>& value)
{
    if (!value)
        return {};
    for (const auto& weak : made_parts())
        if (auto live = weak.lock(); live && static_cast<void*>(live.get()) == value.get())
            return live;
    return {};
}

std::wstring label_of(std::int32_t text_id) { return camp_text(text_id); }

} // namespace

std::shared_ptr<caption_part_t> compose_caption(std::int32_t text_id, std::uint32_t colour)
{
    return register_part(label_of(text_id), colour);
}

std::shared_ptr<caption_part_t> compose_count_caption(std::int32_t text_id, std::uint32_t count, std::uint32_t limit)
{
    const std::wstring label = label_of(text_id);
    // The label is passed as an argument, not as the format, so a percent sign in it is printed as
    // it stands. A label "Items" with 12 and 99 gives "Items 12/99".
    return register_part(FormatTranslation(L"%s %u/%u", L"%s %u/%u", {label.c_str(), count, limit}), 0xFF00FFFFu);
}

std::wstring format_battle_text(std::int32_t text_id, const wchar_t* english, std::initializer_list<long long> numbers)
{
    const std::wstring format = label_of(text_id);
    // An empty battle text falls back to the English format.
    const wchar_t* used = format.empty() ? english : format.c_str();
    // The argument list is written out for each count. Four or more numbers take the last branch,
    // which reads the first four.
    switch (numbers.size()) {
    case 0: return FormatTranslation(used, english, {});
    case 1: return FormatTranslation(used, english, {numbers.begin()[0]});
    case 2: return FormatTranslation(used, english, {numbers.begin()[0], numbers.begin()[1]});
    case 3: return FormatTranslation(used, english, {numbers.begin()[0], numbers.begin()[1], numbers.begin()[2]});
    default:
        return FormatTranslation(used, english,
                                 {numbers.begin()[0], numbers.begin()[1], numbers.begin()[2], numbers.begin()[3]});
    }
}

// The page is zero-based: page 0 of 3 with the English text reads "< Page 1/3 >". Fewer than two
// pages use the form without arrows.
std::wstring page_caption_text(std::int32_t page, std::int32_t pages)
{
    if (pages < 2)
        return format_battle_text(200, L"Page %d/%d", {page + 1, pages});
    return format_battle_text(201, L"< Page %d/%d >", {page + 1, pages});
}

captions_panel_t::captions_panel_t(system_t& system)
    : base_viewer_t(system, widget::rect_t{422.0f, 60.0f, 780.0f, 110.0f}, 0x7FFF8013)
{
}

bool captions_panel_t::show(const std::shared_ptr<void>& value)
{
    auto part = find_part(value);
    if (!part)
        return false;
    std::erase_if(shown_, [](const std::weak_ptr<caption_part_t>& p) { return p.expired(); });
    // Showing a part again makes it the newest: after A, B, A the panel shows A, and B once A is
    // released.
    shown_.push_back(part);
    return true;
}

bool captions_panel_t::is_shown() const
{
    return std::any_of(shown_.begin(), shown_.end(), [](const auto& p) { return !p.expired(); });
}

std::vector<viewer_line_t> captions_panel_t::lines() const
{
    // Just the newest live part is shown, as a single line; older live ones wait behind it.
    for (auto i = shown_.size(); i-- > 0;)
        if (auto live = shown_[i].lock())
            return {{live->text, live->colour}};
    return {};
}

std::shared_ptr<captions_panel_t> captions_panel()
{
    auto system = current_system();
    if (!system)
        return {};
    // The cast is unchecked, so system->captions must hold nothing but a captions_panel_t. Storing
    // the new panel there below makes later calls reuse it instead of pushing another into the
    // draw container.
    if (auto panel = std::static_pointer_cast<captions_panel_t>(system->captions))
        return panel;
    auto panel = std::make_shared<captions_panel_t>(*system);
    show_viewer(*system, panel);
    system->captions = panel;
    return panel;
}

// The kind and option are ignored. False means there is no running camp or the part was not made
// by the composers here.
bool show_caption_on_panel(std::int32_t, const std::shared_ptr<void>& part, std::int32_t)
{
    auto panel = captions_panel();
    return panel && panel->show(part);
}

} // namespace tovel::camp
