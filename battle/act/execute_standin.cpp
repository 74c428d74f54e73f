// The least body of order execution until the presentation plays orders: executing queues
// nothing. The battle simulator and the rules' tests read orders by printing them.
#include "battle/act/order.h"

namespace tovel::battle::act {

void order_t::execute(execute_context_t&) {}

void toppable_t::execute(execute_context_t&)
{
    first_run = false;
}

void suborder_t::execute() {}

} // namespace tovel::battle::act
