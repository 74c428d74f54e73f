// The memoised applicability test of the deciders: whether an effect record would do something
// to a candidate unit when the acting unit uses it. A side-mask gate runs first and never stores;
// past it, the kind's test runs at most once per unit and record while the caller keeps the
// record's memo, whatever user, facing or option later calls bring. The caller owns the memos
// (one per record) and the facing set and decides how long they live. Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "data/info_records.h"

namespace tovel::battle::unit {
class unit_t;
}

namespace tovel::battle::logic {

enum applicability : int32_t {
    applies_marked = 0,    // applies; the candidate is to be marked
    applies_in_facing = 1, // applies in the user's current facing; the facing is to be recorded
    applies = 2,
    not_applicable = 3,
};

struct effect_candidate_t {
    std::shared_ptr<unit::unit_t> unit;
    uint8_t marked = 0;
};

// Unit serial -> stored code.
using effect_memo_t = std::map<int32_t, int32_t>;
// One record's memo per record.
using effect_memos_t = std::map<const info::skillinf_t*, effect_memo_t>;
// A kind's test: (user, candidate unit, record, option) -> applicability code.
using effect_test_fn = std::function<int32_t(unit::unit_t&, unit::unit_t&, const info::skillinf_t&, int32_t)>;

int32_t memo_effect_test(unit::unit_t& user, const effect_candidate_t& candidate, const info::skillinf_t& record,
                         effect_memo_t& memo, const effect_test_fn& test, int32_t option);
// Reads the code: 0 marks the candidate, 1 records the user's facing (when a set is given).
bool memo_effect_applies(unit::unit_t& user, effect_candidate_t& candidate, const info::skillinf_t& record,
                         effect_memo_t& memo, const effect_test_fn& test, std::set<int32_t>* facings);

} // namespace tovel::battle::logic
