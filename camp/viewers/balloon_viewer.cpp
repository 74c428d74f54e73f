// The balloon viewer's tokens, balloons and cards.
#include "camp/viewers/balloon_viewer.h"

#include <cstdlib>

#include "camp/core/camp_text.h"
#include "camp/core/system.h"
#include "data/btText.h"
#include "data/item_names.h"

namespace tovel::camp {

namespace {

// Serves help text through handles whose lifetime decides what is seen. Each maker builds a
// balloon and passes it to add(), which stores a weak pointer and returns the owning one, so
// dropping the returned handle removes the balloon. The show, bokeh and dim tokens work the same
// way, each with one slot shared by its holders. lines() joins the two: it needs a live show or
// bokeh token, then formats the newest live balloon in colours chosen by the dim token.
std::wstring text_of(std::uint32_t table, std::int32_t id, std::uint32_t index) { return camp_text(id, index, table); }

// Callers asking while a token lives share that one token, so the state ends when the last of them
// lets go. After that the slot is expired and the next call makes a new token. The int's value is
// not read; its lifetime is the signal.
std::shared_ptr<void> token_from(std::weak_ptr<int>& slot)
{
    if (auto live = slot.lock())
        return live;
    auto made = std::make_shared<int>(0);
    slot = made;
    return made;
}

std::wstring entry_name(const data::item_t& entry)
{
    return data::strip_icon_codes(std::wstring(data::compose_text(entry, 0, 3, 8, 3, 8, true, true, false).view()));
}

} // namespace

balloon_viewer_t::balloon_viewer_t(system_t& system)
    : base_viewer_t(system, widget::rect_t{70.0f, 560.0f, 1210.0f, 690.0f}, 0x7FFF8010)
{
}

std::shared_ptr<void> balloon_viewer_t::show() { return token_from(token_); }
std::shared_ptr<void> balloon_viewer_t::bokeh() { return token_from(bokeh_); }
std::shared_ptr<void> balloon_viewer_t::dim() { return token_from(dim_); }

std::shared_ptr<void> balloon_viewer_t::add(std::shared_ptr<balloon_t> balloon)
{
    // Dead entries are swept out when a balloon is added; between additions current() steps over
    // them.
    std::erase_if(balloons_, [](const std::weak_ptr<balloon_t>& b) { return b.expired(); });
    balloons_.push_back(balloon);
    return balloon;
}

std::shared_ptr<void> balloon_viewer_t::show_text(const std::wstring& title, const std::wstring& body, std::uint8_t flag0,
                                                  std::uint8_t flag1)
{
    auto balloon = std::make_shared<balloon_t>();
    balloon->title = title;
    balloon->body = body;
    balloon->flags[0] = flag0;
    balloon->flags[1] = flag1;
    return add(std::move(balloon));
}

std::shared_ptr<void> balloon_viewer_t::show_battle_text_help(std::int32_t text_id)
{
    // The sign is dropped, so -120 and 120 show the same text.
    const std::int32_t id = text_id < 0 ? -text_id : text_id;
    return show_text(text_of(0, id, 0), text_of(0, id, 1), 0, 0);
}

std::shared_ptr<void> balloon_viewer_t::show_skill_help(std::int32_t skill_id, const info::skillinf_t* record)
{
    const std::wstring description =
        system && system->io_raw ? std::wstring(system->io_raw->get_name_text(skill_id, record).view())
                                 : text_of(1, skill_id, 1);
    return show_text(text_of(1, skill_id, 0), description, 0, 0);
}

std::shared_ptr<void> balloon_viewer_t::show_item_help(const data::item_t& entry) { return item_card(entry, 0, false); }

std::shared_ptr<void> balloon_viewer_t::item_card(const data::item_t& entry, std::int32_t refine_change, bool flag)
{
    // Works on a copy, so the previewed level never reaches the caller's entry. Name and
    // description are both composed from this copy.
    data::item_t shown = entry;
    if (refine_change != 0 && shown.is_equipment())
        shown.level += refine_change;
    std::wstring title = entry_name(shown);
    // A plus sign has to be written for a gain, while to_wstring brings its own minus: 2 gives "
    // (+2)" and -1 gives " (-1)".
    if (refine_change != 0)
        title += refine_change > 0 ? L" (+" + std::to_wstring(refine_change) + L")"
                                   : L" (" + std::to_wstring(refine_change) + L")";
    auto balloon = std::make_shared<balloon_t>();
    balloon->title = std::move(title);
    balloon->body = std::wstring(data::item_description(shown).view());
    balloon->flags[0] = flag ? 1 : 0;
    return add(std::move(balloon));
}

std::shared_ptr<void> balloon_viewer_t::command_card(std::int32_t text_id, const data::item_t* entry)
{
    auto balloon = std::make_shared<balloon_t>();
    // An entry replaces the title only; the body still comes from text_id.
    balloon->title = entry ? entry_name(*entry) : text_of(0, text_id, 0);
    balloon->body = text_of(0, text_id, 1);
    return add(std::move(balloon));
}

std::shared_ptr<balloon_viewer_t::part_t> balloon_viewer_t::text_part(const std::wstring& text, std::uint32_t colour)
{
    auto part = std::make_shared<text_part_t>();
    part->text = text;
    part->colour = colour;
    return part;
}

void balloon_viewer_t::add_under_line(std::vector<std::shared_ptr<part_t>>& parts, std::int32_t from, std::int32_t to,
                                      std::int32_t line)
{
    // The underline's text stays empty, so lines() leaves it out of the plain text report.
    auto part = std::make_shared<under_line_part_t>();
    part->from = from;
    part->to = to;
    part->line = line;
    part->colour = 0xFF4937ECu;
    parts.push_back(std::move(part));
}

// Holds one set at a time: a second call before hand_back() releases the handles kept by the
// first, and with them any balloon or token they alone kept alive.
void balloon_viewer_t::keep_attachments(std::vector<std::shared_ptr<void>> kept) { kept_ = std::move(kept); }

std::vector<std::shared_ptr<void>> balloon_viewer_t::hand_back()
{
    std::vector<std::shared_ptr<void>> out;
    // The swap leaves kept_ empty, so the viewer stops holding the handles and a second call
    // returns nothing.
    out.swap(kept_);
    return out;
}

// A dim token alone does not bring the panel up.
bool balloon_viewer_t::is_shown() const { return !token_.expired() || !bokeh_.expired(); }

std::shared_ptr<balloon_viewer_t::balloon_t> balloon_viewer_t::current() const
{
    // Walks from the back, so an older balloon returns when a newer one dies: after adding A then
    // B, releasing B shows A again.
    for (auto i = balloons_.size(); i-- > 0;)
        if (auto live = balloons_[i].lock())
            return live;
    return {};
}

std::vector<viewer_line_t> balloon_viewer_t::lines() const
{
    std::vector<viewer_line_t> out;
    if (!is_shown())
        return out;
    const std::uint32_t dimmed = is_dimmed() ? 0xFF808080u : 0xFFFFFFFFu;
    auto balloon = current();
    if (!balloon)
        return out;
    out.push_back({balloon->title, is_dimmed() ? 0xFF808080u : 0xFF00FFFFu});
    std::wstring body = balloon->body;
    std::size_t at = 0;
    // The test admits at == size, where substr is still valid and gives an empty line. A body of
    // "a\n" thus ends with one empty pass that adds nothing.
    while (at <= body.size()) {
        const std::size_t end = body.find(L'\n', at);
        std::wstring line = body.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
        // Text with "\r\n" breaks leaves the "\r" at the end of the cut line, so it is removed
        // before the empty test.
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        // Blank lines are dropped, not kept as gaps: "a\n\nb" yields two lines.
        if (!line.empty())
            out.push_back({line, dimmed});
        if (end == std::wstring::npos)
            break;
        at = end + 1;
    }
    // Parts follow the body in their own colours, which dimming does not change.
    for (const auto& part : balloon->parts)
        if (part && !part->text.empty())
            out.push_back({part->text, part->colour});
    return out;
}

std::shared_ptr<balloon_viewer_t> make_balloon_viewer_for(system_t& system)
{
    auto viewer = std::make_shared<balloon_viewer_t>(system);
    show_viewer(system, viewer);
    return viewer;
}

} // namespace tovel::camp
