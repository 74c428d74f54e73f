// The effect engine's matrix product, against D3DX's.
#include <gtest/gtest.h>

#include <d3dx9.h>

#include <cstring>

#include "effect_engine/effect_math.h"

namespace {

D3DXMATRIX turn(const D3DXVECTOR3& axis, float angle)
{
    D3DXMATRIX m;
    D3DXMatrixRotationAxis(&m, &axis, angle);
    return m;
}

D3DXMATRIX rows(const float (&values)[16])
{
    D3DXMATRIX m;
    std::memcpy(&m, values, sizeof values);
    return m;
}

} // namespace

// A streak that faces the camera is drawn through the product of its two turns, which used to be
// D3DX's: the engine's product sums each entry in D3DX's order, so every streak's quad comes out
// the same to the bit. Entries of far apart sizes show the order: summed another way they round
// otherwise.
TEST(EffectMath, ProductSumsEachEntryAsD3DXDoes)
{
    struct pair_t {
        const char* name;
        D3DXMATRIX a, b;
    };
    const float far_apart[16] = {1e8f, 1.0f, -1e8f, 0.5f, 3.0f, -2e7f, 0.25f, 2e7f,
                                 -1e-3f, 7e6f, 1.0f, -7e6f, 1e8f, 1e-8f, 1.0f, -1e8f};
    const float mixed[16] = {0.1f, 1e7f, 3.0f, -1e7f, -5e7f, 0.3f, 5e7f, 1.0f,
                             1.0f, -1.0f, 1e-7f, 1.0f, 2.0f, 3e7f, -3e7f, 0.7f};
    const pair_t pairs[] = {
        {"aslant turns", turn({0.3f, 0.9f, 0.1f}, 0.7f), turn({-0.6f, 0.2f, 0.77f}, 2.3f)},
        {"near half turns", turn({1, 2, 3}, 3.1415f), turn({0, 0, 1}, -3.1f)},
        {"tiny turns", turn({0.5f, -0.5f, 0.7f}, 1e-4f), turn({0.9f, 0.1f, -0.4f}, 3e-5f)},
        {"quarter turns about the axes", turn({1, 0, 0}, 1.5707964f), turn({0, 1, 0}, -1.5707964f)},
        {"entries of far apart sizes", rows(far_apart), rows(mixed)},
        {"the same, the other way round", rows(mixed), rows(far_apart)},
    };
    for (const pair_t& pair : pairs) {
        SCOPED_TRACE(pair.name);
        D3DXMATRIX expected;
        D3DXMatrixMultiply(&expected, &pair.a, &pair.b);
        const D3DMATRIX product = effect_math::Multiply(pair.a, pair.b);
        EXPECT_EQ(std::memcmp(&product, &expected, sizeof product), 0);
    }
}
