/*
 * Fills the menus' view of the special skill: the range request first, then a refusal if the
 * player's state gives one.
 */
#include "battle/logic/player_skill_state.h"

#include <utility>

#include "battle/logic/permissions.h"
#include "battle/unit/player.h"
#include "data/info_records.h"

namespace tovel::battle::logic {

void special_skill_state(special_skill_state_t& out, const unit::player_unit_t& player,
                         const info::skillinf_t* record)
{
    unit::unit_t::attack_summary_t attack = player.attack_summary();
    out.skill_id = attack.skill_id;
    out.area_boosts = std::move(attack.area_boosts);
    out.mark = attack.mark;
    out.usable = 1;
    out.refusal_text = special_refusal_none;
    // No record, or another skill's, leaves the request filled and usable at 1.
    if (!record || !record->is_special() || player.attack_record().skill_id != record->id)
        return;
    // Inaction outranks seals: reason 3 gives text 3 even if passive 56 refuses too.
    if (const int reason = unit_inaction_reason(player))
        out.refusal_text = reason;
    else if (!unit_passive56_allows(player))
        out.refusal_text = special_refusal_sealed;
    else
        return;
    out.usable = 0;
}

} // namespace tovel::battle::logic
