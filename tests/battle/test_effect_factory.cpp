// The records the action run builds its own effects over (the inflicted, bad and hug conditions
// and the automatic capture).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "battle/logic/effect_factory.h"
#include "data/info_records.h"

using tovel::battle::logic::synthetic_effect_record;

// Only the kind and the aim at foes are set: the four integer parameters are unset, the four
// values NaN, the fifth word and the target filter zero; each kind keeps one record.
TEST(EffectFactory, ASyntheticRecordLeavesItsParametersUnset)
{
    for (const int32_t kind : {28, 60, 64, 74}) {
        SCOPED_TRACE(kind);
        const tovel::info::skillinf_t& r = synthetic_effect_record(kind);
        EXPECT_EQ(&r, &synthetic_effect_record(kind));
        EXPECT_EQ(r.effect_kind, kind);
        for (const int32_t param : {r.effect_param, r.effect_param2, r.effect_param3, r.effect_param4})
            EXPECT_EQ(param, INT_MIN);
        EXPECT_EQ(r.effect_param5, 0);
        for (const float value : {r.effect_value, r.effect_value2, r.effect_value3, r.effect_value4})
            EXPECT_TRUE(std::isnan(value));
        EXPECT_TRUE(r.aims_at_foes());
        EXPECT_EQ(r.target_filter, 0);
        EXPECT_EQ(r.id, 0);
    }
}
