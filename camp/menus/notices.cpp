// Camp notices and questions through the core's message boxes.
#include "camp/menus/notices.h"

#include <cmath>
#include <exception>
#include <memory>
#include <string>

#include "battle_view/hud/msgbox.h"
#include "camp/core/system.h"
#include "data/btText.h"
#include "foundation/log/debug_log.h"
#include "foundation/log/failure_filter.h"

namespace tovel::camp {

namespace {
notice_observer_t& observer()
{
    static notice_observer_t seen;
    return seen;
}

// A box that cannot be made is logged once per cause; the caller answers false.
void log_box_failure(const char* box, const char* why)
{
    static CauseFilter causes;
    if (causes.is_new(std::string(box) + ": " + why))
        debug_printf_utf8("camp: %s box not shown: %s", box, why);
}
} // namespace

void set_notice_observer(notice_observer_t seen) { observer() = std::move(seen); }

bool show_notice(const std::wstring& text, std::function<void()> done, float offset)
{
    std::int32_t answer = 1;
    if (observer() && observer()(notice_t{0, text, L"", offset}, answer)) {
        if (done)
            done();
        return true;
    }
    const std::shared_ptr<system_t> system = current_system();
    if (!system) {
        log_box_failure("notice", "no camp runs");
        return false;
    }
    try {
        // The box stands centred; a shift moves it from there by a share of half the screen.
        const auto box = Interface::make_notice_msgbox(system.get(), offset, make_shared_wstring(text), std::move(done));
        return box && box->menu;
    } catch (const std::exception& e) {
        log_box_failure("notice", e.what());
    } catch (...) {
        log_box_failure("notice", "unknown failure");
    }
    return false;
}

bool ask_question(const std::wstring& text, const std::wstring& second, std::function<void(bool)> answered)
{
    std::int32_t answer = 0;
    if (observer() && observer()(notice_t{1, text, second}, answer)) {
        if (answered)
            answered(answer == 1);
        return true;
    }
    const std::shared_ptr<system_t> system = current_system();
    if (!system) {
        log_box_failure("question", "no camp runs");
        return false;
    }
    // The second text is the question's second line; the choices are the battle texts' yes and no.
    const std::wstring shown = second.empty() ? text : text + L"\n" + second;
    try {
        const auto box = Interface::make_query_msgbox(system.get(), make_shared_wstring(shown), shared_wstring(),
                                                      std::move(answered), true);
        return box && box->menu;
    } catch (const std::exception& e) {
        log_box_failure("question", e.what());
    } catch (...) {
        log_box_failure("question", "unknown failure");
    }
    return false;
}

void show_refusal_notice(std::int32_t text_id)
{
    const data::battle_text_entry_t* entry = data::get_battle_text_variant(0, std::uint32_t(text_id), 3);
    const std::wstring text(data::battle_text_wide(entry).view());
    if (!text.empty())
        show_notice(text);
}

} // namespace tovel::camp
