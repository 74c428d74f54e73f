// The least body of the return of set-aside units: until the reserve operations are built, a
// set-aside unit stays where it was put.
#include "battle/logic/reserve_walks.h"

namespace tovel::battle::logic {

void restore_reserved_unit(const data::reserve_t<0>&, act::action_t&) {}

void restore_reserved_unit(const data::reserve_t<0>&, act::order_list_t&, system_t&, unit::unit_t*,
                           const std::weak_ptr<unit::unit_t>&)
{
}

} // namespace tovel::battle::logic
