// The centre of the floor objects' points (the object-centre range) against the bounding sphere
// of the Direct3D utility library, bit for bit, on point sets like the floor gives and harder ones.
#include <gtest/gtest.h>

#include <d3dx9.h>

#include <cstring>
#include <vector>

#include "battle/logic/targeting.h"

namespace {

TEST(BoundingSphere, CentreMatchesTheUtilityLibrary)
{
    const std::vector<std::vector<float>> sets = {
        {1.5f, 0.0f, 1.5f},
        {1.5f, 0.0f, 1.5f, 5.5f, 0.0f, 2.5f},
        {0.5f, 0.0f, 0.5f, 100.5f, 0.0f, 3.5f, 7.5f, 0.0f, 60.5f},
        {0.1f, 0.2f, 0.3f, 1e7f, -3.25f, 7.125f, -0.7f, 1.0f / 3.0f, 2.0f / 7.0f, 5.5f, 0.0f, 9.5f,
         13.5f, 0.0f, 1.5f, 255.5f, 0.0f, 1023.5f, 31.5f, 0.0f, 77.5f},
    };
    for (size_t k = 0; k < sets.size(); ++k) {
        const std::vector<float>& points = sets[k];
        float ours[3];
        ASSERT_TRUE(tovel::battle::logic::bounding_sphere_centre(points, ours));
        D3DXVECTOR3 centre;
        float radius = 0.0f;
        ASSERT_EQ(D3DXComputeBoundingSphere(reinterpret_cast<const D3DXVECTOR3*>(points.data()),
                                            DWORD(points.size() / 3), 12, &centre, &radius),
                  D3D_OK);
        const float theirs[3] = {centre.x, centre.y, centre.z};
        EXPECT_EQ(std::memcmp(ours, theirs, sizeof ours), 0)
            << "set " << k << ": " << ours[0] << "," << ours[1] << "," << ours[2] << " against " << theirs[0] << ","
            << theirs[1] << "," << theirs[2];
    }
}

} // namespace
