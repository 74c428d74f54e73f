// The status viewer's records and its composer.
#include "camp/viewers/status_viewer.h"

#include <cmath>
#include <cstdio>

#include "camp/core/system.h"
#include "data/game_state.h"

namespace tovel::camp {

namespace {

std::int32_t g_serial = 0;

const wchar_t* const stat_names[4] = {L"HP", L"ATK", L"DEF", L"SPD"};

std::uint32_t difference_colour(long long d)
{
    return d > 0 ? 0xFF6AB5FFu : d < 0 ? 0xFFFF796Au : 0xFFFFFFFFu;
}

} // namespace

// The panel stands clear of the widest list beside the command menu (the shop's stock list, 462
// wide from x 359, framed to 828), so a list never covers the panel's first letters.
status_viewer_t::status_viewer_t(system_t& system)
    : base_viewer_t(system, widget::rect_t{status_panel_left, 133.0f, 1240.0f, 400.0f}, 0x7FFF8011)
{
}

std::int32_t status_viewer_t::next_serial() { return ++g_serial; }

std::shared_ptr<status_viewer_t::record_t> status_viewer_t::show_record(std::shared_ptr<record_t> record)
{
    if (!record)
        return record;
    std::erase_if(records_, [](const std::weak_ptr<record_t>& r) { return r.expired(); });
    records_.push_back(record);
    return record;
}

std::shared_ptr<status_viewer_t::record_t> status_viewer_t::entry_view(const data::item_t& entry, std::int32_t mode,
                                                                       std::int32_t unit_id)
{
    io_t* io = system ? system->io_raw : nullptr;
    if (!io)
        return {};
    auto record = std::make_shared<record_t>();
    // The unequip preview takes the bag's own entry off; other modes show the entry worn.
    const data::item_t* shown = &entry;
    if (mode == 2) {
        const auto& bag = data::bag().get();
        for (const auto& e : bag.entries)
            if (data::item_equals(e, entry) && e.owner == entry.owner) {
                shown = &e;
                break;
            }
    }
    record->status = io->get_unit_status(unit_id, shown, mode != 2, 0);
    record->serial = next_serial();
    record->mode = mode;
    record->entry = entry;
    return show_record(std::move(record));
}

std::shared_ptr<status_viewer_t::record_t> status_viewer_t::current() const
{
    for (auto i = records_.size(); i-- > 0;)
        if (auto live = records_[i].lock())
            return live;
    return {};
}

std::vector<viewer_line_t> compose_status(const unit_status_t& status, std::int32_t preset)
{
    std::vector<viewer_line_t> out;
    for (int i = 0; i < 4; ++i) {
        wchar_t line[96];
        const long long total = std::llround(status.totals[i]);
        const long long d = std::llround(status.deltas[i]);
        if (preset >= 1 && d != 0)
            std::swprintf(line, 96, L"%-4ls %4lld  (%+lld)", stat_names[i], total, d);
        else
            std::swprintf(line, 96, L"%-4ls %4lld", stat_names[i], total);
        out.push_back({line, preset >= 1 ? difference_colour(d) : 0xFFFFFFFFu});
    }
    if (preset >= 2)
        for (const auto& text : status.kind_texts)
            out.push_back({std::wstring(text.view()), 0xFFFFFFFFu});
    return out;
}

std::vector<viewer_line_t> status_viewer_t::lines() const
{
    std::vector<viewer_line_t> out;
    io_t* io = system ? system->io_raw : nullptr;
    if (!io)
        return out;
    const level_info_t level = io->get_level_info();
    const hp_pair_t hp = io->get_hp();
    auto record = current();
    const unit_status_t status = record ? record->status : io->get_player_status_plain();
    // The head shows the player's HP now and his maximum, the HP row's total. Outside a battle
    // the party's stored HP answers for both halves of the HP pair; an unhurt party keeps the
    // largest HP there is, which shows as the full HP.
    const long long full = std::llround(io->get_player_status_plain().totals[0]);
    const long long now = std::isfinite(hp.current) && hp.current < double(full) ? std::llround(hp.current) : full;
    wchar_t head[96];
    std::swprintf(head, 96, L"Lv %d  HP %lld/%lld", level.level, now, full);
    out.push_back({head, 0xFF00FFFFu});
    auto body = compose_status(status, 2);
    if (record) {
        // The preview's own marker line, so a driver sees which record shows.
        wchar_t mark[64];
        std::swprintf(mark, 64, L"preview #%d mode %d", record->serial, record->mode);
        out.push_back({mark, record->status.difference_colour ? record->status.difference_colour : 0xFFA0A0A0u});
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::shared_ptr<status_viewer_t> make_status_viewer_for(system_t& system)
{
    auto viewer = std::make_shared<status_viewer_t>(system);
    show_viewer(system, viewer);
    return viewer;
}

std::shared_ptr<void> status_preview(system_t& system, const data::item_t* entry, bool flag, std::int32_t difference)
{
    if (!entry || !system.status_viewer || !system.io_raw)
        return {};
    const std::uint32_t colour = difference > 0 ? 0xFF6AB5FFu : difference < 0 ? 0xFFFF796Au : 0u;
    auto record = std::make_shared<status_viewer_t::record_t>();
    record->status = system.io_raw->get_unit_status(data::signed_value_at(data::active_player_id), entry, flag, colour);
    record->serial = status_viewer_t::next_serial();
    record->mode = flag ? 1 : 2;
    record->entry = *entry;
    return system.status_viewer->show_record(std::move(record));
}

} // namespace tovel::camp
