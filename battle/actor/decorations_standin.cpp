// The least body of the actor decorations until they are built: the marker's rules (shown, ended,
// blockers, the watcher), and footers, condition icons and aura slots that only keep what was
// asked of them.
#include <algorithm>

#include "battle/actor/actor.h"
#include "battle/actor/decorations.h"
#include "engine/core/core.h"

namespace tovel::Interface {

bool& marker_hold_flag()
{
    static bool flag = false;
    return flag;
}

std::vector<std::weak_ptr<void>>& gauge_hold_list()
{
    static std::vector<std::weak_ptr<void>> list;
    return list;
}

namespace {

void drop_expired_back(std::vector<std::weak_ptr<void>>& list)
{
    while (!list.empty() && list.back().expired())
        list.pop_back();
}

std::uint32_t detection_bit(std::int32_t kind)
{
    switch (kind) {
    case 1: return 0x04;
    case 2: return 0x20;
    case 3: return 0x10;
    case 4: return 0x08;
    case 5:
    case 6: return 0x40;
    default: break;
    }
    return kind >= 7 && kind <= 12 ? 0x02u : 0u;
}

} // namespace

class marker_t::watcher_t : public suicider::node_t, public advancer::node_t {
public:
    bool advance(advancer::state_t&) override
    {
        auto actor = owner.lock();
        if (!actor) {
            suicide();
            return true;
        }
        drop_expired_back(marker->blockers);
        if (!marker->blockers.empty())
            return true;
        const bool saved = marker_hold_flag();
        marker_hold_flag() = false;
        marker->update(context);
        marker_hold_flag() = saved;
        suicide();
        return true;
    }
    std::weak_ptr<actor_t> owner;
    marker_t* marker = nullptr;
    implement_t* context = nullptr;
};

void marker_t::update(implement_t* view)
{
    if (kind == 0) {
        shown = false;
        return;
    }
    if (kind == 13 || ended) {
        shown = true;
        return;
    }
    if (in_set) {
        if (!marker_hold_flag()) {
            drop_expired_back(blockers);
            if (blockers.empty()) {
                shown = true;
                if (kind >= 1 && kind <= 6) {
                    ended = true;
                    if (view) {
                        view->markers.ended.insert(unit);
                        view->markers.encoded_stale = true;
                    }
                }
                return;
            }
        }
        auto actor = self.lock();
        if (actor && watcher.expired() && view && view->core) {
            auto node = std::make_shared<watcher_t>();
            node->owner = actor;
            node->marker = this;
            node->context = view;
            watcher = node;
            view->core->advance_nodes().push(std::shared_ptr<advancer::node_t>(node));
            core::own(view->core->owned(), node);
        }
    }
    const std::uint32_t flags = view ? view->markers.detection : 0u;
    shown = flags != 0 && (flags & detection_bit(kind)) != 0;
}

void marker_t::reset(implement_t* view)
{
    shown = false;
    if (kind == 13) {
        ended = true;
        return;
    }
    if (ended) {
        ended = false;
        if (view) {
            view->markers.ended.erase(unit);
            view->markers.encoded_stale = true;
        }
    }
}

void actor_t::add_marker_blocker(const std::weak_ptr<void>& token)
{
    if (token.expired())
        return;
    drop_expired_back(marker.blockers);
    marker.blockers.push_back(token);
    marker.update(view);
}

void actor_t::set_marker_cell(std::int32_t x, std::int32_t y)
{
    if (marker.cell[0] == x && marker.cell[1] == y)
        return;
    marker.cell[0] = x;
    marker.cell[1] = y;
    marker.room = room_of_cell(x, y);
}

void actor_t::set_aura(const aura_entry_t& entry, bool on)
{
    if (entry.kind < 0 || entry.kind > 21)
        return;
    auto& slot = auras[std::size_t(entry.kind)];
    if (!on) {
        slot.reset();
        return;
    }
    aura_params[0] = entry.p0;
    aura_params[1] = entry.p1;
    slot = std::make_shared<aura_slot_t>(aura_slot_t{entry.kind, entry.p0, entry.p1});
}

void actor_t::set_conditions(const std::vector<std::int32_t>& ids, const std::vector<aura_entry_t>& entries)
{
    if (!conditions)
        conditions = std::make_shared<condition_icons_t>();
    conditions->ids = ids;
    std::map<std::int32_t, aura_entry_t> next;
    for (const auto& e : entries)
        next[e.kind] = e;
    for (std::int32_t kind = 0; kind <= 21; ++kind) {
        auto it = next.find(kind);
        if (it != next.end())
            set_aura(it->second, true);
        else if (condition_auras.count(kind))
            set_aura({kind, 1.0f, 1.0f}, false);
    }
    condition_auras = std::move(next);
}

namespace {

footer_t& footer_of(actor_t& actor)
{
    if (!actor.footer || actor.footer->kind != actor.marker.kind) {
        actor.footer = std::make_shared<footer_t>();
        actor.footer->kind = actor.marker.kind;
    }
    return *actor.footer;
}

} // namespace

void actor_t::set_footer_text(const basic_string_t<wchar_t>& text)
{
    footer_t& f = footer_of(*this);
    f.text = text;
    f.has_number = false;
}

void actor_t::set_footer_number(std::int32_t mode, double value, double maximum)
{
    footer_t& f = footer_of(*this);
    f.has_number = true;
    f.mode = mode;
    f.value = value;
    f.maximum = maximum;
}

void actor_t::set_footer_value(const basic_string_t<wchar_t>& text, std::int32_t mode, double value, double maximum)
{
    if (record && (record->flags & actor_flag_marker3))
        set_footer_text(text);
    else
        set_footer_number(mode, value, maximum);
}

void implement_t::refresh_markers_and_radar(bool)
{
    for (auto& [unit, actor] : actors)
        if (actor)
            actor->marker.update(this);
    const bool revealed = (settings & 1u) != 0;
    revealed_seen = revealed;
}

} // namespace tovel::Interface
