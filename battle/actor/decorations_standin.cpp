// The least body of the actor decorations until they are built: footers and aura slots that only
// keep what was asked of them.
#include <algorithm>

#include "battle/actor/actor.h"
#include "battle/actor/decorations.h"
#include "engine/core/core.h"

namespace tovel::Interface {

std::vector<std::weak_ptr<void>>& gauge_hold_list()
{
    static std::vector<std::weak_ptr<void>> list;
    return list;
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

void implement_t::hold_gauge_footers(const std::weak_ptr<void>& owner)
{
    if (owner.expired())
        return;
    auto& list = gauge_hold_list();
    drop_expired_back(list);
    list.push_back(owner);
    for (auto& [unit, actor] : actors)
        if (actor && (actor->marker.kind == 12 || actor->marker.kind == 13) && actor->footer &&
            !actor->footer->waiting)
            actor->footer->waiting = true;
}

} // namespace tovel::Interface
