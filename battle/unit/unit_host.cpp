/*
 * Supplies the neutral answers a unit gets when no battle has installed a host, and holds the
 * pointer to the installed one. unit_host() reads that pointer on each call and falls back to a
 * static base-class object when it is null, so callers get a usable reference either way. A
 * derived host overrides the questions it can answer; the others keep the empty, zero or false
 * results given here.
 */
#include "battle/unit/unit_host.h"

#include "battle/unit/unit.h"

namespace tovel::battle::unit {

std::shared_ptr<object_t> unit_host_t::find_object(system_t*, int32_t)
{
    return nullptr;
}

std::shared_ptr<unit_t> unit_host_t::player(system_t*)
{
    return nullptr;
}

std::vector<std::shared_ptr<unit_t>> unit_host_t::party_units(system_t*)
{
    return {};
}

std::shared_ptr<unit_t> unit_host_t::previous_unit(system_t*, const unit_t&, int32_t, int32_t)
{
    return nullptr;
}

std::shared_ptr<void> unit_host_t::chain_entry(system_t*, const unit_t&, int32_t)
{
    return nullptr;
}

int32_t unit_host_t::stage_rank(system_t*)
{
    return 0;
}

int32_t unit_host_t::stage_range(system_t*)
{
    return 0;
}

bool unit_host_t::shared_passives_on(system_t*)
{
    return false;
}

bool unit_host_t::kind32_stage_flag(system_t*)
{
    return false;
}

bool unit_host_t::battle_trial(system_t*, double)
{
    return false;
}

uint32_t unit_host_t::battle_word(system_t*)
{
    return 0;
}

bool unit_host_t::post_to_actor(object_t&, const std::shared_ptr<void>&)
{
    return false;
}

bool unit_host_t::cell_enterable(system_t*, stratum::grid_point_t, const info::unitinf_t*)
{
    return false;
}

namespace {

unit_host_t*& installed_host()
{
    static unit_host_t* host = nullptr;
    return host;
}

} // namespace

unit_host_t& unit_host()
{
    static unit_host_t fallback;
    unit_host_t* host = installed_host();
    return host ? *host : fallback;
}

actor_attacher_t& actor_attacher()
{
    static actor_attacher_t attacher;
    return attacher;
}

// Handing the returned pointer back to this function later restores the earlier host, so
// installations can nest.
unit_host_t* set_unit_host(unit_host_t* host)
{
    unit_host_t* previous = installed_host();
    installed_host() = host;
    return previous;
}

} // namespace tovel::battle::unit
