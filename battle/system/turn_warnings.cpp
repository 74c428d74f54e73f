// Long stays on a floor: after configured numbers of ex-turns the battle announces a warning
// level (a log line and the HUD's miasma overlay); the level raises the scaled amounts
// (`rate_index`) and the last one sets `aux_flag`, which the turn flow reads.
#include <algorithm>
#include <climits>

#include "battle/system/floor_rows.h"
#include "battle/system/system.h"
#include "data/battle_message.h"
#include "data/tuning.h"

namespace tovel::battle {

void system_t::check_turn_warnings(bool quiet)
{
    warning_seen_turns = ex_turns;
    if (floor_row_type(floor_info.number_and_type) == 2)
        return;
    const int32_t n = tuning::warning_level_count();
    const int32_t elapsed = ex_turns - tw_turns;
    if (warning_threshold == 0) {
        warning_threshold = INT_MAX;
        warning_level = -1;
        for (int32_t i = n - 1; i >= 0; --i) {
            const int32_t threshold = std::max(0, tuning::warning_turns(i));
            if (threshold <= warning_announced)
                break;
            if (elapsed < threshold) {
                warning_threshold = threshold;
                warning_level = i;
                continue;
            }
            announce_turn_warning(i, quiet);
            if (!quiet)
                break;
        }
        return;
    }
    if (warning_threshold <= elapsed && warning_threshold < INT_MAX)
        announce_turn_warning(warning_level, quiet);
}

void system_t::announce_turn_warning(int32_t level, bool quiet)
{
    warning_threshold = 0;
    warning_announced = ex_turns - tw_turns;
    if (!quiet && warning_hooks.log)
        warning_hooks.log(data::expand_text_tags(uint32_t(184 + level), 0).text);
    if (warning_hooks.miasma)
        warning_hooks.miasma(level, quiet);
    const int32_t n = tuning::warning_level_count();
    aux_flag = n != 0 && level + 1 >= n;
    rate_index = level;
}

} // namespace tovel::battle
