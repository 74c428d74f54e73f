// The caption bands across the top of the battle screen (`caption_drawer_t`): a translucent
// dark-blue gradient with one line (narrow band, half width 250) or two lines (wide band, half
// width 640). Each shown entry lasts while its requester lives; when the newest entry's requester
// goes the band falls back to the previous live entry or fades out over 0.5 s (the wide band
// vanishes at once). The band hangs from (640, 42). Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle_view/hud/panel_base.h"
#include "foundation/strings/shared_string.h"

namespace tovel::widget {
class font_text_t;
class gradation_box_t;
} // namespace tovel::widget

namespace tovel::Interface {

class caption_drawer_t : public widgets_drawer_t, public advancer::node_t {
public:
    struct entry_t {
        shared_wstring line0, line1;
        bool wide = false;
        std::weak_ptr<void> owner;
    };
    enum state_t : std::int32_t { idle = 0, fading_in = 1, showing = 2, fading_out = 3 };

    caption_drawer_t(core::core_t* core, bool wide);
    bool advance(advancer::state_t& record) override;
    // Appends the entry (nothing when both lines are empty) and shows it at once.
    void show(const entry_t& entry);
    void build(const entry_t& entry);

    std::vector<entry_t> queue;
    std::int32_t state = idle;
    std::shared_ptr<widget_group_t> content;
    std::shared_ptr<widget::gradation_box_t> backgrounds[2];
    std::shared_ptr<widget::font_text_t> lines[2];
    bool instant_hide = false;
    bool wide;
};

// The cockpit's caption request: a wide caption first takes the owner from every narrow entry
// with the same first line and no second line.
void show_caption(caption_drawer_t* narrow, caption_drawer_t* wide_caption, const shared_wstring& line0,
                  const shared_wstring& line1, const std::weak_ptr<void>& owner, bool wide);

} // namespace tovel::Interface
