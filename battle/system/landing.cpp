/*
 * Keeps one relocation hook for the whole program, paired with the address of the battle that
 * installed it, and forwards a landing only when the calling battle is that one and the object is
 * not null.
 */
#include "battle/system/landing.h"

namespace tovel::battle {

namespace {

struct installed_t {
    const system_t* battle = nullptr;
    relocation_hook_t hook;
};

installed_t& installed()
{
    static installed_t i;
    return i;
}

} // namespace

void set_relocation_hook(const system_t& battle, relocation_hook_t hook)
{
    installed_t& i = installed();
    if (hook)
        i = {&battle, std::move(hook)};
    else if (i.battle == &battle)
        i = {};
}

void relocate_unit(system_t& battle, const std::shared_ptr<unit::object_t>& object,
                   const std::shared_ptr<void>& watched, double wait)
{
    const installed_t& i = installed();
    if (object && i.hook && i.battle == &battle)
        i.hook(object, watched, wait);
}

} // namespace tovel::battle
