// The orbit camera object: eye and orbit, the shared camera and its smoothing.
#include "scene/camera_obj.h"

#include <cmath>

namespace brasca {

// Keeps an orbit in the object's transform fields and converts between it and an eye point. Update
// sends the orbit to the shared field settings; TakeSharedCamera reads it back from there, while
// RestoreSavedCamera reads the copy that SaveSharedCamera made. Both readers go through Take, so
// target, angles, distance and lags change together.
CCameraObj::CCameraObj()
{
    ResetObjectInfo(info, OBJECT_KIND_CAMERA);
}

void CCameraObj::SetFollowId(std::int32_t id)
{
    // Grows only an empty list, so an existing list keeps its other elements.
    if (params.empty())
        params.resize(1);
    params[0] = id;
}

std::int32_t CCameraObj::GetFollowId()
{
    return params.empty() ? 0 : params[0];
}

void CCameraObj::SetDistance(float d)
{
    const D3DXVECTOR3 s = GetScale();
    SetScale(s.x, s.y, d);
}

// Moves the eye while the target stays. With the target at the origin, eye (0, 3, -4) gives d =
// (0, -3, 4), distance 5, yaw 0 and pitch asin(3/5), about 0.64.
void CCameraObj::SetEye(const D3DXVECTOR3& eye)
{
    const D3DXVECTOR3 d = GetTarget() - eye;
    SetDistance(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    const float distance = GetDistance();
    // At the target itself the direction is unknown: yaw and pitch stay.
    if (distance == 0.0f) {
        const D3DXVECTOR3 r = GetRotation();
        SetRotationYPR(r.y, r.x, 0);
        return;
    }
    SetRotationYPR(std::atan2(d.x, d.z), std::asin(-d.y / distance), 0);
}

const D3DXVECTOR3& CCameraObj::GetEye()
{
    static D3DXVECTOR3 eye;
    D3DXMATRIX back, pitch, yaw, to, m;
    D3DXMatrixTranslation(&back, 0, 0, -GetDistance());
    D3DXMatrixRotationX(&pitch, GetRotation().x);
    D3DXMatrixRotationY(&yaw, GetRotation().y);
    const D3DXVECTOR3 target = GetTarget();
    D3DXMatrixTranslation(&to, target.x, target.y, target.z);
    // Row vectors apply the leftmost matrix first: back off along z, pitch, yaw, then move to the
    // target. Yawing before pitching would tilt the orbit about the world's x axis instead.
    m = back * pitch * yaw * to;
    const D3DXVECTOR3 origin(0, 0, 0);
    D3DXVec3TransformCoord(&eye, &origin, &m);
    return eye;
}

void CCameraObj::Take(const float camera[6], const float lags[6])
{
    SetTarget(camera[0], camera[1], camera[2]);
    SetRotationYPR(camera[3], camera[4], 0);
    SetDistance(camera[5]);
    // One lag serves the whole target, so lags[1] and lags[2] are dropped; Update writes lags[0]
    // to all three axes.
    SetFollowLags(lags[0], lags[3], lags[4], lags[5]);
}

void CCameraObj::TakeSharedCamera()
{
    const SFieldSetting& s = SceneFieldSetting();
    const float camera[6] = {s.camera.x, s.camera.y, s.camera.z, s.camera.yaw, s.camera.pitch, s.camera.distance};
    Take(camera, s.cameraSmoothing);
}

void CCameraObj::SaveSharedCamera()
{
    const SFieldSetting& s = SceneFieldSetting();
    savedCamera = s.camera;
    for (int i = 0; i < 6; ++i)
        savedLags[i] = s.cameraSmoothing[i];
}

void CCameraObj::RestoreSavedCamera()
{
    const float camera[6] = {savedCamera.x,   savedCamera.y,     savedCamera.z,
                             savedCamera.yaw, savedCamera.pitch, savedCamera.distance};
    Take(camera, savedLags);
}

void CCameraObj::Update(double step)
{
    if (!(flags & OBJECT_UPDATE))
        return;
    SFieldSetting& s = SceneFieldSetting();
    // The offset is added only here, so GetTarget and GetEye do not include it.
    const D3DXVECTOR3 target = GetTarget() + GetTargetOffset();
    const SFieldCamera desired{target.x, target.y, target.z, GetRotation().y, GetRotation().x, GetDistance()};
    const D3DXVECTOR4 lags = GetFollowLags();
    const float smoothing[6] = {lags.x, lags.x, lags.x, lags.y, lags.z, lags.w};
    for (int i = 0; i < 6; ++i)
        s.cameraSmoothing[i] = smoothing[i];
    SmoothFieldCamera(s, s.camera, step, 1.0 / 60.0, desired);
}

} // namespace brasca
