// Captions: short coloured texts the camp shows above its lists (a list's name with its count, a
// page number, what a battle menu aims at). The composers make shared text parts from battle
// texts; the captions panel (made on first use for the running camp system) shows the newest part
// handed to `show_caption` while that part lives. Texts from data used as formats go through the
// checked formatter: a text whose conversions differ from the English text's is not used.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "camp/viewers/balloon_viewer.h"

namespace tovel::camp {

using caption_part_t = balloon_viewer_t::part_t;

// Battle text (table 0, id) as a caption part.
std::shared_ptr<caption_part_t> compose_caption(std::int32_t text_id, std::uint32_t colour = 0xFF00FFFFu);
// "%s %u/%u": the battle text (table 0, id), a count and a limit.
std::shared_ptr<caption_part_t> compose_count_caption(std::int32_t text_id, std::uint32_t count, std::uint32_t limit);
// The page caption: battle text 200 (one page) or 201 with (page + 1, pages).
std::wstring page_caption_text(std::int32_t page, std::int32_t pages);
// A battle text (table 0, id) used as a format with up to four integer arguments; the English
// text is used when the data's conversions differ.
std::wstring format_battle_text(std::int32_t text_id, const wchar_t* english, std::initializer_list<long long> numbers);

class captions_panel_t : public base_viewer_t {
public:
    explicit captions_panel_t(system_t& system);
    // Shows a part made by the composers while it lives; false for anything else.
    bool show(const std::shared_ptr<void>& part);
    bool is_shown() const override;
    std::vector<viewer_line_t> lines() const override;
    std::wstring name() const override { return L"captions"; }

private:
    mutable std::vector<std::weak_ptr<caption_part_t>> shown_;
};

// The running camp's captions panel, made on first use; null without a running camp.
std::shared_ptr<captions_panel_t> captions_panel();
// What the camp's io answers for show_caption: the part shown on the running camp's panel.
bool show_caption_on_panel(std::int32_t kind, const std::shared_ptr<void>& part, std::int32_t option);

} // namespace tovel::camp
