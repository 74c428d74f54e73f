// brasca::CCameraObj: an orbit camera in the scene objects' transform fields: the orbit target is
// the pivot, yaw and pitch are the rotation's y and x, the distance is the scale's z and the four
// follow lags (target, yaw, pitch, distance) are the colour. Setting its position sets the eye;
// reading it gives the eye of the orbit. Each update hands the camera, smoothed by the lags, to
// the scene objects' shared field settings (scene_setting.h). It also keeps the id of the object
// it follows (element 0 of params). Main thread only.
#pragma once

#include "scene/object.h"
#include "scene/scene_setting.h"

namespace brasca {

class CCameraObj : public CObject {
public:
    CCameraObj();

    void SetPosition(float x, float y, float z) override { SetEye(D3DXVECTOR3(x, y, z)); }
    void SetPosition(const D3DXVECTOR3& v) override { SetEye(v); }
    const D3DXVECTOR3& GetPosition() override { return GetEye(); }
    void Update(double step) override;
    void SaveState() override { SaveSharedCamera(); }
    void RestoreState() override { RestoreSavedCamera(); }

    virtual void SetFollowId(std::int32_t id);
    virtual std::int32_t GetFollowId();
    virtual void SetEye(float x, float y, float z) { SetEye(D3DXVECTOR3(x, y, z)); }
    virtual void SetEye(const D3DXVECTOR3& eye);
    virtual void SetTarget(float x, float y, float z) { SetTarget(D3DXVECTOR3(x, y, z)); }
    virtual void SetTarget(const D3DXVECTOR3& target) { SetPivot(target); }
    virtual void SetDistance(float d);
    virtual void SetFollowLags(float target, float yaw, float pitch, float distance)
    {
        SetFollowLags(D3DXVECTOR4(target, yaw, pitch, distance));
    }
    virtual void SetFollowLags(const D3DXVECTOR4& lags) { SetColor(lags); }
    // The eye of the orbit, in one program-wide vector the next call overwrites.
    virtual const D3DXVECTOR3& GetEye();
    virtual const D3DXVECTOR3& GetTarget() { return GetPivot(); }
    virtual const float& GetDistance() { return scaleXYZ.z; }
    virtual const D3DXVECTOR4& GetFollowLags() { return GetColor(); }
    virtual void SetTargetOffset(float x, float y, float z) { SetTargetOffset(D3DXVECTOR3(x, y, z)); }
    virtual void SetTargetOffset(const D3DXVECTOR3& v) { targetOffset = v; }
    virtual const D3DXVECTOR3& GetTargetOffset() { return targetOffset; }
    // Takes target, yaw, pitch, distance and lags from the shared settings.
    virtual void TakeSharedCamera();

    void SaveSharedCamera();
    void RestoreSavedCamera();

    SFieldCamera savedCamera{};
    float savedLags[6] = {};
    D3DXVECTOR3 targetOffset{0, 0, 0};

private:
    void Take(const float camera[6], const float lags[6]);
};

} // namespace brasca
