/*
 * Keeps the two motion part hooks in function-local statics and passes each part call on to them.
 * The accessors return references, so a hook is installed by assigning through them. Each slot
 * starts null and is tested on its own, so one may be installed without the other.
 */
#include "battle/act/part_hook.h"

namespace tovel::battle::act {

part_prepare_hook_t& part_prepare_hook()
{
    static part_prepare_hook_t hook = nullptr;
    return hook;
}

part_emit_hook_t& part_emit_hook()
{
    static part_emit_hook_t hook = nullptr;
    return hook;
}

void prepare_part_body(const part_t& part, execute_context_t& context, const action_t& action, double time,
                       timing_t& timing)
{
    if (auto hook = part_prepare_hook())
        hook(part, context, action, time, timing);
}

void emit_part_body(const part_t& part, track_cursors& cursors, execute_context_t& context, const action_t& action,
                    double time, timing_t& timing, const motion_t& motion, bool secondary)
{
    if (auto hook = part_emit_hook())
        hook(part, cursors, context, action, time, timing, motion, secondary);
}

} // namespace tovel::battle::act
