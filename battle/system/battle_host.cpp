// The battle as its units see it: the unit host answers from the battle system a unit belongs to.
#include "battle/system/battle_host.h"

#include "battle/system/system.h"
#include "battle/unit/unit_host.h"
#include "battle/logic/random.h"
#include "battle/logic/step_tests.h"
#include "data/info_records.h"

namespace tovel::battle {

namespace {

class battle_host_t : public unit::unit_host_t {
public:
    std::shared_ptr<unit::object_t> find_object(system_t* owner, int32_t serial) override
    {
        if (!owner)
            return nullptr;
        auto it = owner->units.find(uint32_t(serial));
        if (it != owner->units.end())
            return it->second;
        for (const auto& e : owner->cell_index.entries())
            if (e.object && e.object->serial == serial)
                return e.object;
        return nullptr;
    }
    std::shared_ptr<unit::unit_t> player(system_t* owner) override
    {
        return owner ? owner->get_player() : nullptr;
    }
    std::vector<std::shared_ptr<unit::unit_t>> party_units(system_t* owner) override
    {
        return owner ? owner->find_units(false) : std::vector<std::shared_ptr<unit::unit_t>>{};
    }
    std::shared_ptr<unit::unit_t> previous_unit(system_t* owner, const unit::unit_t& unit, int32_t key,
                                                int32_t flags) override
    {
        return owner ? owner->previous_unit(unit, uint32_t(key), (flags & 1) != 0) : nullptr;
    }
    int32_t stage_rank(system_t* owner) override
    {
        return owner ? owner->stage_rank() : 0;
    }
    int32_t stage_range(system_t* owner) override
    {
        return owner ? owner->battle_state.reach : 0;
    }
    bool battle_trial(system_t* owner, double p) override
    {
        return owner && logic::bernoulli_xorshift64(*owner->default_generator, p);
    }
    uint32_t battle_word(system_t* owner) override
    {
        return owner ? uint32_t((*owner->default_generator)()) : 0;
    }
    // A defeated unit's waiting presentation goes to its actor when it stands on the field.
    bool post_to_actor(unit::object_t& object, const std::shared_ptr<void>& pending) override
    {
        return object.attach_to_actor(pending);
    }
    // The placement test for a unit of the record on the cell (the unit's kind and size).
    bool cell_enterable(system_t* owner, stratum::grid_point_t cell, const info::unitinf_t* record) override
    {
        if (!owner || !record)
            return false;
        return logic::cell_enterable(*owner, cell, record->id, record->size, record->kind, false, nullptr);
    }
};

} // namespace

unit::unit_host_t& battle_unit_host()
{
    static battle_host_t host;
    return host;
}

} // namespace tovel::battle
