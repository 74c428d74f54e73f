// The bodies of the motion parts live with the presentation, above the view, while the parts
// themselves are data of the motion table below it. A part whose body plays hands its calls to
// these hooks, which the presentation installs with its order bodies; until then (a tool that
// only reads the table) such a part does nothing.
//
// Game thread only.
#pragma once

#include "battle/act/motion.h"

namespace tovel::battle::act {

using part_prepare_hook_t = void (*)(const part_t& part, execute_context_t& context, const action_t& action,
                                     double time, timing_t& timing);
using part_emit_hook_t = void (*)(const part_t& part, track_cursors& cursors, execute_context_t& context,
                                  const action_t& action, double time, timing_t& timing, const motion_t& motion,
                                  bool secondary);

part_prepare_hook_t& part_prepare_hook();
part_emit_hook_t& part_emit_hook();

// Calls the installed hook, if any.
void prepare_part_body(const part_t& part, execute_context_t& context, const action_t& action, double time,
                       timing_t& timing);
void emit_part_body(const part_t& part, track_cursors& cursors, execute_context_t& context, const action_t& action,
                    double time, timing_t& timing, const motion_t& motion, bool secondary);

} // namespace tovel::battle::act
