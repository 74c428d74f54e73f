// The least body of the actor decorations until they are built: aura slots that only keep what was
// asked of them.
#include <algorithm>

#include "battle/actor/actor.h"
#include "battle/actor/decorations.h"
#include "engine/core/core.h"

namespace tovel::Interface {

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

} // namespace tovel::Interface
