// The floor hook's bag items: for each growth passive (kind 110: the source item id in `param`,
// the result id in `param2`, the growth a floor adds in `value`, the cap in `value2`), every bag
// item of the source id first transforms with the chance of its growth in percent (known items
// announce it, the first with the sound "ef098"; unknown ones transform silently), then grows
// by the passive's rate to at least 1.0 and at most the cap. Equipment counts as growth 0 and
// does not grow. True when an item transformed.
#pragma once

#include <functional>
#include <vector>

#include "battle/logic/random.h"
#include "battle/system/system.h"
#include "data/item.h"

namespace tovel::info {
struct passiveinf_t;
}

namespace tovel::battle {

bool mature_items(const std::vector<const info::passiveinf_t*>& growths, std::vector<data::item_t>& bag,
                  logic::xorshift64_t& generator, const std::function<void(system_t::fill_command_t)>& push);

} // namespace tovel::battle
