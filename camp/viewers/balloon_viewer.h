// The balloon viewer: the camp's help panel under the menus. It is up while any show token lives
// (the menus hold one each) or, over a battle, while any bokeh handle lives; it shows the newest
// balloon whose handle still lives: a title and a body (a command's help, an item card with its
// description, a skill's help, a free text). A handle keeps its balloon exactly as long as it
// lives. The dimming layer is a handle of its own that dims the panel while held.
//
// The balloon's parts are shared text parts (`part_t`); menus push the handles into their node's
// attachments, which they clear on every cursor move. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camp/viewers/base_viewer.h"
#include "data/item.h"

namespace tovel::camp {

class balloon_viewer_t : public base_viewer_t {
public:
    // A text part of a balloon or a caption.
    struct part_t {
        virtual ~part_t() = default;
        std::wstring text;
        std::uint32_t colour = 0xFFFFFFFFu;
    };
    struct text_part_t : part_t {};
    // An underline below a part: from x0 to x1 (characters) at a line, in 0xFF4937EC.
    struct under_line_part_t : part_t {
        std::int32_t from = 0, to = 0, line = 0;
    };
    // One balloon: its title, its body lines and underlines.
    struct balloon_t {
        std::wstring title;
        std::wstring body;
        std::vector<std::shared_ptr<part_t>> parts;
        std::uint8_t flags[2] = {0, 0};
    };

    explicit balloon_viewer_t(system_t& system);

    // A show token: while any token lives the viewer is up.
    std::shared_ptr<void> show();
    // The blurred-backdrop handle a menu over a battle holds instead of a show token.
    std::shared_ptr<void> bokeh();
    // Dims the panel while held.
    std::shared_ptr<void> dim();

    std::shared_ptr<void> show_text(const std::wstring& title, const std::wstring& body, std::uint8_t flag0 = 0,
                                    std::uint8_t flag1 = 0);
    // Battle text (table 0, |id|) as the title and its list text 1 as the body.
    std::shared_ptr<void> show_battle_text_help(std::int32_t text_id);
    // The skill's name (table 1) over its description, which the data interface tells
    // (io_t::get_name_text: over a battle a companion's skill may tell another text); list text 1
    // of table 1 without an interface.
    std::shared_ptr<void> show_skill_help(std::int32_t skill_id, const info::skillinf_t* record);
    std::shared_ptr<void> show_item_help(const data::item_t& entry);
    // An entry shown with a previewed refine change (0: none).
    std::shared_ptr<void> item_card(const data::item_t& entry, std::int32_t refine_change, bool flag);
    // A command's help card: its label and list text 1 (with the entry's name when given).
    std::shared_ptr<void> command_card(std::int32_t text_id, const data::item_t* entry = nullptr);
    // A shared text part.
    static std::shared_ptr<part_t> text_part(const std::wstring& text, std::uint32_t colour = 0xFFFFFFFFu);
    // Appends an underline part to a balloon's parts.
    static void add_under_line(std::vector<std::shared_ptr<part_t>>& parts, std::int32_t from, std::int32_t to,
                               std::int32_t line);

    // Keeps a menu's attachments while a submenu replaces them, and hands them back.
    void keep_attachments(std::vector<std::shared_ptr<void>> kept);
    std::vector<std::shared_ptr<void>> hand_back();

    bool is_shown() const override;
    std::vector<viewer_line_t> lines() const override;
    std::wstring name() const override { return L"balloon"; }

    // The newest live balloon, or null.
    std::shared_ptr<balloon_t> current() const;
    bool is_dimmed() const { return !dim_.expired(); }

private:
    std::shared_ptr<void> add(std::shared_ptr<balloon_t> balloon);

    std::weak_ptr<int> token_;
    std::weak_ptr<int> bokeh_;
    std::weak_ptr<int> dim_;
    mutable std::vector<std::weak_ptr<balloon_t>> balloons_;
    std::vector<std::shared_ptr<void>> kept_;
};

std::shared_ptr<balloon_viewer_t> make_balloon_viewer_for(system_t& system);

} // namespace tovel::camp
