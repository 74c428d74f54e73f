/*
 * Gives battle objects their serials, saved keys, names and offered actions. Names go through a
 * replaceable lookup function with the id of the current record, while saves use the id of the
 * base record. Asking for actions passes through the virtual `offer_actions`, so a derived class
 * can add to or replace the object's single action.
 */
#include "battle/unit/object.h"

#include <cwchar>

#include "battle/unit/unit_host.h"
#include "data/btText.h"
#include "data/info_records.h"

namespace tovel::battle::unit {

namespace {

std::wstring battle_text_name(int32_t id)
{
    const tovel::shared_wstring& name = data::battle_text_wide(data::get_battle_text(1, uint32_t(id)));
    return std::wstring(name.c_str(), size_t(name.length()));
}

name_lookup_t& name_lookup()
{
    static name_lookup_t lookup = &battle_text_name;
    return lookup;
}

int32_t id_of(const info::unitinf_t* record)
{
    return record ? int32_t(record->id) : 0;
}

} // namespace

void set_name_lookup(name_lookup_t lookup)
{
    name_lookup() = lookup ? lookup : &battle_text_name;
}

int32_t make_serial(uint32_t& counter)
{
    // Counter 5 gives 0x20000005. The counter runs on past 24 bits, so serials repeat after
    // 0x1000000 creations.
    const int32_t serial = int32_t(0x20000000u | (counter & 0xFFFFFFu));
    ++counter;
    return serial;
}

object_t::object_t(system_t* owner_, int32_t serial_, const info::unitinf_t* data_, std::shared_ptr<void> pending_)
    : owner(owner_), serial(serial_), pending(std::move(pending_)), base_data(data_), data(data_)
{
}

object_t::~object_t() = default;

int32_t object_t::base_id() const
{
    return id_of(base_data);
}

int32_t object_t::data_id() const
{
    return id_of(data);
}

void object_t::save(encoder_t& out) const
{
    encoder_put_key(out, "unit");
    pack_int(out, serial);
    encoder_put_key(out, "race");
    // Saves the base record's id, so a temporary change of `data` does not reach the save.
    pack_int(out, base_id());
}

bool object_t::relink(const serial_map_t&)
{
    return false;
}

void object_t::post_to_actor()
{
    // Until the object has an actor it keeps the presentation object.
    if (pending && unit_host().post_to_actor(*this, pending))
        pending.reset();
}

bool object_t::attach_to_actor(const std::shared_ptr<void>& item) const
{
    // The attacher may be unset, so it is tested before it is called.
    return item && actor_attacher() && actor_attacher()(serial, item);
}

std::wstring object_t::lookup_name() const
{
    return name_lookup()(data_id());
}

std::wstring object_t::short_name() const
{
    return lookup_name();
}

std::wstring object_t::display_name() const
{
    std::wstring name = lookup_name();
    if (!name.empty())
        return name;
    wchar_t buffer[32];
    // Without a base record this gives "R(0)". The longest int still fits the buffer.
    swprintf(buffer, 32, L"R(%d)", int(base_id()));
    return buffer;
}

action_list_t object_t::actions(int32_t type)
{
    action_list_t list;
    offer_actions(list, type);
    return list;
}

void object_t::offer_actions(action_list_t& list, int32_t type)
{
    offer_action(list, type);
}

bool object_t::can_act(int32_t)
{
    return true;
}

bool object_t::is_present()
{
    return true;
}

void object_t::offer_action(action_list_t& list, int32_t type)
{
    // `can_act` is asked last, and only for an object whose record offers an action.
    if (data && data->offers_action() && can_act(type))
        list.push_back({data_id(), 0, type});
}

} // namespace tovel::battle::unit
