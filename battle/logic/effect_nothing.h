// Small effect classes without rules of their own: nothing_t (kind 91) succeeds on every target
// and changes nothing; mutant_t (kind 24) and usage_rate_t (kind 65) keep the base's operations
// (they act on no target) and exist so their records take a serial and join the hit walk like
// every other record. The AI reads the kind-65 record's parameter entry on its own.
#pragma once

#include "battle/logic/effect.h"

namespace tovel::battle::logic {

class nothing_t : public action_t {
public:
    using action_t::action_t;
    bool apply(act::subject_t& subject, unit_snapshot_t& target) override;
};

class mutant_t : public action_t {
public:
    using action_t::action_t;
};

class usage_rate_t : public action_t {
public:
    using action_t::action_t;
};

} // namespace tovel::battle::logic
