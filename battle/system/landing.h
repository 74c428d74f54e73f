// Placed objects landing: a dropped item's actor is lifted at once and falls back a moment after
// the presentation releases the object that holds it up. The battle's view installs how that is
// shown when it is attached and removes it when the battle lets the view go; a battle without a
// view shows nothing. Game thread only.
#pragma once

#include <functional>
#include <memory>

namespace tovel::battle {

class system_t;
namespace unit {
class object_t;
}

using relocation_hook_t = std::function<void(const std::shared_ptr<unit::object_t>& object,
                                             const std::shared_ptr<void>& watched, double wait)>;

// The presentation of the battle's relocations; it replaces the one of any earlier battle. Null
// removes the battle's own hook only: a battle letting its view go leaves another battle's be.
void set_relocation_hook(const system_t& battle, relocation_hook_t hook);
// Shows the object landing wait seconds after the watched object is released.
void relocate_unit(system_t& battle, const std::shared_ptr<unit::object_t>& object,
                   const std::shared_ptr<void>& watched, double wait);

} // namespace tovel::battle
