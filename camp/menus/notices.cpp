// Camp notices and questions through the top-level message boxes.
#include "camp/menus/notices.h"

#include <windows.h>

#include <cmath>
#include <exception>
#include <memory>
#include <string>

#include "data/btText.h"
#include "foundation/log/debug_log.h"
#include "foundation/log/failure_filter.h"
#include "menus/toplevel/messagebox.h"
#include "ui/menu2/menu2.h"
#include "ui/ui_host.h"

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
    try {
        auto box = std::make_shared<messagebox_t>(0, text.c_str(), L"", MB_OK, [done](std::int32_t) {
            if (done)
                done();
        });
        // The box stands centred; a shift moves it from there by a share of half the screen.
        if (menu2::CMenu2* grid = box->grid(); grid && offset != 0.0f && !box->native()) {
            grid->AutoSize();
            const float shift = std::round(offset * float(::ui::host().screen_width) * 0.5f);
            grid->SetPosition(grid->x() + shift, grid->y());
        }
        push_toplevel_menu(std::move(box));
    } catch (const std::exception& e) {
        log_box_failure("notice", e.what());
        return false;
    } catch (...) {
        log_box_failure("notice", "unknown failure");
        return false;
    }
    return true;
}

bool ask_question(const std::wstring& text, const std::wstring& second, std::function<void(bool)> answered)
{
    std::int32_t answer = 0;
    if (observer() && observer()(notice_t{1, text, second}, answer)) {
        if (answered)
            answered(answer == 1);
        return true;
    }
    const std::wstring shown = second.empty() ? text : text + L"\r\n" + second;
    try {
        push_toplevel_menu(std::make_shared<messagebox_t>(0, shown.c_str(), L"", MB_YESNO, [answered](std::int32_t r) {
            if (answered)
                answered(r == IDYES);
        }));
    } catch (const std::exception& e) {
        log_box_failure("question", e.what());
        return false;
    } catch (...) {
        log_box_failure("question", "unknown failure");
        return false;
    }
    return true;
}

void show_refusal_notice(std::int32_t text_id)
{
    const data::battle_text_entry_t* entry = data::get_battle_text_variant(0, std::uint32_t(text_id), 3);
    const std::wstring text(data::battle_text_wide(entry).view());
    if (!text.empty())
        show_notice(text);
}

} // namespace tovel::camp
