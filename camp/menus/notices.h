// The camp's message boxes: a notice (one text until confirmed) and a yes/no question over the
// menus, shown as the camp core's own boxes (the battle HUD's notice and query boxes). Drivers and tests install an observer that sees every box and may
// answer it at once instead. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tovel::camp {

// kind 0 notice, 1 question; the observer answers true to take the box (closed and answered
// through the callback with answer, 1 yes / OK, 0 no), false to let it open.
struct notice_t {
    std::int32_t kind = 0;
    std::wstring text;
    std::wstring second;
    // The box's horizontal shift from the screen centre, in half screen widths (-0.075: 48 logical
    // pixels to the left).
    float offset = 0.0f;
};
using notice_observer_t = std::function<bool(const notice_t& box, std::int32_t& answer)>;
void set_notice_observer(notice_observer_t observer);

// A notice with the text, shifted by offset (see notice_t); done (may be empty) runs when it
// closes. False when none could open.
bool show_notice(const std::wstring& text, std::function<void()> done = nullptr, float offset = 0.0f);
// A question; answered(true) on yes. False when none could open.
bool ask_question(const std::wstring& text, const std::wstring& second, std::function<void(bool yes)> answered);
// List text 3 of the id (battle text table 0) in a notice, when there is one.
void show_refusal_notice(std::int32_t text_id);

} // namespace tovel::camp
