/*
 * Turns a screen position into a floor position by cutting the line between its depth-0 and
 * depth-1 points with the plane y = 0, using the running application's viewport and
 * view-projection.
 */
#include "graphics/ground_pick.h"

#include "graphics/d3d_app.h"

namespace tovel::graphics {

bool ground_point_under(float x, float y, float out[3])
{
    const D3DApplication* app = D3D_GetApplication();
    if (!app || !D3D_GetDevice())
        return false;
    const D3DXVECTOR3 screen[2] = {{x, y, 0.0f}, {x, y, 1.0f}};
    D3DXVECTOR3 world[2];
    // The view-projection given as the world matrix: view and projection stay identity.
    D3DXVec3UnprojectArray(world, sizeof(D3DXVECTOR3), screen, sizeof(D3DXVECTOR3), &app->viewport, nullptr, nullptr,
                           &app->view_proj, 2);
    D3DXPLANE ground;
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f), normal(0.0f, 1.0f, 0.0f);
    D3DXPlaneFromPointNormal(&ground, &origin, &normal);
    D3DXVECTOR3 hit;
    // The line counts as endless in both directions, so the hit can lie outside the two depths.
    if (D3DXPlaneIntersectLine(&hit, &ground, &world[0], &world[1]) == nullptr)
        hit = world[1];
    out[0] = hit.x;
    out[1] = hit.y;
    out[2] = hit.z;
    return true;
}

} // namespace tovel::graphics
