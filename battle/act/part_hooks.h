// The bodies of the motion parts: the parts live with the motion table (loaded by the rules'
// side), their commands are made by the presentation, which plays on the view. The presentation
// installs one body per part class here (battle/act/play) before it runs an order list; a part
// class without a body prepares and queues nothing.
//
// Game thread only.
#pragma once

#include "battle/act/motion.h"

namespace tovel::battle::act {

template <class P> struct part_hooks {
    using prepare_t = void (*)(const P& part, execute_context_t& context, const action_t& action, double time,
                               timing_t& timing);
    using emit_t = void (*)(const P& part, track_cursors& cursors, execute_context_t& context, const action_t& action,
                            double time, timing_t& timing, const motion_t& motion, bool secondary);
    static inline prepare_t prepare = nullptr;
    static inline emit_t emit = nullptr;
};

template <class P>
void hooked_prepare(const P& part, execute_context_t& context, const action_t& action, double time, timing_t& timing)
{
    if (auto body = part_hooks<P>::prepare)
        body(part, context, action, time, timing);
}

template <class P>
void hooked_emit(const P& part, track_cursors& cursors, execute_context_t& context, const action_t& action,
                 double time, timing_t& timing, const motion_t& motion, bool secondary)
{
    if (auto body = part_hooks<P>::emit)
        body(part, cursors, context, action, time, timing, motion, secondary);
}

} // namespace tovel::battle::act

// The emit (and prepare) of a part class through its installed body.
#define TOVEL_HOOKED_EMIT(P)                                                                                 \
    void emit(track_cursors& cursors, execute_context_t& context, const action_t& action, double time,       \
              timing_t& timing, const motion_t& motion, bool secondary) const override                       \
    {                                                                                                        \
        hooked_emit<P>(*this, cursors, context, action, time, timing, motion, secondary);                    \
    }
#define TOVEL_HOOKED_PREPARE(P)                                                                              \
    void prepare(execute_context_t& context, const action_t& action, double time, timing_t& timing) const    \
        override                                                                                             \
    {                                                                                                        \
        hooked_prepare<P>(*this, context, action, time, timing);                                             \
    }
