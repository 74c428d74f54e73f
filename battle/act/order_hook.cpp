// Executing an order hands it to the bodies the presentation installed.
#include "battle/act/order.h"

namespace tovel::battle::act {

// Returns a reference so that the hook can be installed by assignment; while it is null, executing
// an order calls no body.
order_body_t& order_body_hook()
{
    static order_body_t hook = nullptr;
    return hook;
}

void order_t::execute(execute_context_t& context)
{
    if (auto hook = order_body_hook())
        hook(*this, context);
}

void toppable_t::execute(execute_context_t& context)
{
    if (auto hook = order_body_hook())
        hook(*this, context);
    // Cleared after the body has run, so the body still sees the old value, and cleared even
    // without a hook.
    first_run = false;
}

suborder_body_t& suborder_body_hook()
{
    static suborder_body_t hook = nullptr;
    return hook;
}

void suborder_t::execute(Interface::interface_t& facade, Interface::timeline_t& line, const timing_t& timing)
{
    if (auto hook = suborder_body_hook())
        hook(*this, facade, line, timing);
}

} // namespace tovel::battle::act
