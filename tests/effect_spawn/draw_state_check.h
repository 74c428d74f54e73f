// Checks of the effects that draw pictures of their own: the device states and the world
// transform such a draw touches are as it found them afterwards.
#pragma once

#include <cstring>
#include <map>

#include "effect_engine/effect.h"
#include "tests/effect_spawn/effect_test_support.h"

namespace effect_test {

// Sets a few states and an odd world transform, draws the effect, and expects them unchanged;
// the journal holds the draw's calls afterwards. Returns the number of draws made.
inline std::size_t ExpectDrawLeavesStatesAsFound(effect_device_t& device, CEffect& effect)
{
    device.render[D3DRS_LIGHTING] = TRUE;
    device.render[D3DRS_ZENABLE] = D3DZB_TRUE;
    device.render[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
    device.render[D3DRS_DESTBLEND] = D3DBLEND_ONE;
    D3DMATRIX world{};
    world._11 = world._22 = world._33 = 2.0f;
    world._41 = 5.0f;
    world._44 = 1.0f;
    device.transforms[0] = world;
    const std::map<DWORD, DWORD> before = device.render;
    device.draws.clear();
    device.journal.clear();
    EXPECT_TRUE(effect.Draw());
    EXPECT_EQ(device.render, before);
    EXPECT_EQ(std::memcmp(&device.transforms[0], &world, sizeof world), 0);
    return device.draws.size();
}

} // namespace effect_test
