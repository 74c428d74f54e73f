#include "battle/logic/follow_up_effects.h"

#include "battle/system/system.h"
#include "data/info_records.h"

namespace tovel::battle::logic {

namespace {

const info::skillinf_t* skill_of(int32_t id)
{
    const info::skillinf_t* r = tables::btSkill.find(id);
    return r && r->id == id ? r : nullptr;
}

} // namespace

bool ensuite_t::compute(snapshot_list_t&, int32_t)
{
    const info::skillinf_t* skill = skill_of(effect_int(*effect, 32));
    if (!skill || !system || !user->unit || !(first_flag_byte(*user->unit) & 0x01))
        return false;
    system->follow_ups.push_back({skill, uint8_t(system->follow_ups.empty() ? 1 : 0)});
    return true;
}

bool handover_t::compute(snapshot_list_t&, int32_t)
{
    const info::skillinf_t* skill = skill_of(effect_int(*effect, 32));
    if (!skill || !system)
        return false;
    auto entry = std::make_unique<system_t::handover_entry_t>();
    entry->record = skill;
    entry->priority = effect_int(*effect, 36);
    system->push_handover(std::move(entry));
    return true;
}

} // namespace tovel::battle::logic
