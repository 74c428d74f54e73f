/*
 * Files or cancels one kind of reserve record, chosen by the template number, when the effect's
 * compute step runs. A turn count of zero or more files a record built from the acting unit, the
 * effect's ids and its turns; a negative one walks the battle record's reserves, undoes what each
 * matching record stands for and erases it. Kind 3 also parks the acting unit on filing and brings
 * the recorded unit back on cancelling. The target list is never read.
 */
#include "battle/logic/reserve_effects.h"

#include <algorithm>
#include <climits>

#include "battle/act/action.h"
#include "battle/act/order_makers.h"
#include "battle/logic/reserve_ops.h"
#include "battle/system/system.h"
#include "data/battle_record.h"

namespace tovel::battle::logic {

namespace {

std::unique_ptr<data::reserve_t<0>> make_record(int32_t kind)
{
    switch (kind) {
    case 1:
        return std::make_unique<data::reserve_t<1>>();
    case 2:
        return std::make_unique<data::reserve_t<2>>();
    default:
        return std::make_unique<data::reserve_t<3>>();
    }
}

// Erases the actors of the floor objects a cancelled kind-2 reserve named, and takes the objects
// off the floor with them so that nothing invisible stays behind.
void cancel_floor_objects(action_t& effect, const data::reserve_t<2>& record)
{
    if (!effect.system)
        return;
    removed_objects_t removed = remove_lower_objects_by_id(*effect.system, record.extra);
    if (!removed.serials.empty())
        act::push_erase_actor_ids(*effect.order, removed.serials);
}

} // namespace

template <int K>
bool reserve_t<K>::compute(snapshot_list_t&)
{
    unit::unit_t* acting = user->unit;
    const int32_t reserve_id = effect->reserve_id();
    const int32_t turns = effect->reserve_turns();
    data::battle_record_t& record = data::battle_record();
    if (turns >= 0) {
        std::unique_ptr<data::reserve_t<0>> r = make_record(K);
        r->values[0] = acting ? acting->serial : 0;
        r->values[1] = reserve_id != 0 ? reserve_id : int32_t(uint32_t(effect->id) & 0xFF7FFFFFu);
        // Three turns give 7. The product is formed in 64 bits and capped, so a huge turn count
        // cannot wrap to a negative one.
        r->values[2] = int32_t(std::min<int64_t>(int64_t(turns) * 2 + 1, INT32_MAX));
        if constexpr (K == 2)
            static_cast<data::reserve_t<2>&>(*r).extra = effect->reserve_extra();
        if constexpr (K == 3) {
            auto& parked = static_cast<data::reserve_t<3>&>(*r);
            // The cell must be read before take_user_off_floor below overwrites x and z with the
            // parked coordinate; the return works from this copy.
            parked.extra[0] = acting ? int32_t(acting->x) : -1;
            parked.extra[1] = acting ? int32_t(acting->z) : -1;
        }
        record.reserves.emplace(K, std::move(r));
        if constexpr (K == 3) {
            if (acting && system)
                take_user_off_floor(*order, *system, uint32_t(acting->serial));
        }
        return true;
    }
    for (auto it = record.reserves.begin(); it != record.reserves.end();) {
        data::reserve_t<0>* r = it->second.get();
        // An empty slot under this kind passes the test and is erased along with the matches.
        if (it->first != K || (r && r->values[1] != reserve_id)) {
            ++it;
            continue;
        }
        if (const auto* floor = dynamic_cast<const data::reserve_t<2>*>(r))
            cancel_floor_objects(*this, *floor);
        else if (dynamic_cast<const data::reserve_t<3>*>(r) && system)
            restore_reserved_unit(*r, *order, *system);
        it = record.reserves.erase(it);
    }
    return true;
}

template class reserve_t<1>;
template class reserve_t<2>;
template class reserve_t<3>;

} // namespace tovel::battle::logic
