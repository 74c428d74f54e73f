// Runs a test suite twice: with the MLANG converter, and as if mlang.dll were missing.
#pragma once
#include <gtest/gtest.h>

#include "foundation/transcode/trans_code.h"

class WithAndWithoutMLang : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { TRANS_CODE::SetMLangDisabledForTesting(!GetParam()); }
    void TearDown() override { TRANS_CODE::SetMLangDisabledForTesting(false); }
};

#define INSTANTIATE_WITH_AND_WITHOUT_MLANG(suite)                                                  \
    INSTANTIATE_TEST_SUITE_P(Converter, suite, testing::Values(true, false),                       \
                             [](const auto& info) { return info.param ? "MLang" : "Windows"; })
