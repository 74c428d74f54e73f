// When a unit's HP counts as low: the footers, the warp and capture rules and the level-scaled
// values all read the one share.
#pragma once

namespace tovel::battle::unit {

// The share of its maximum at or below which a unit's HP is low: btConfig entry 26 (0.2 when the
// table has none).
double low_hp_fraction();

} // namespace tovel::battle::unit
