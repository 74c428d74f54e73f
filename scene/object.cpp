// The scene object base: transform state, direction from and to yaw, the update step.
#include "scene/object.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

#include "foundation/log/debug_log.h"

namespace brasca {

void ResetObjectInfo(SObjectInfo& info, std::int32_t kind)
{
    std::memset(&info, 0, sizeof info);
    info.kind = kind;
    info.scale = 1.0f;
}

float WrapPeriod(float v, float period)
{
    if (v < 0)
        v += (1.0f - std::trunc(v / period)) * period;
    return std::fmod(v, period);
}

int DirectionOfYaw(float yaw)
{
    const float degrees = WrapPeriod(yaw * 57.295776f, 360.0f);
    return int(std::trunc((degrees + 22.5f) / 45.0f)) % 8;
}

int ColorLevel(float c)
{
    if (c >= 1.0f)
        return 255;
    if (c <= 0.0f)
        return 0;
    return int(c * 255.0f + 0.5f);
}

CObject::CObject()
{
    ResetObjectInfo(info, OBJECT_KIND_BASE);
}

CObject::~CObject() = default;

bool CObject::Load(const void*)
{
    debug_printf("%s Loading.", typeid(*this).name());
    return true;
}

void CObject::GetBoundSize(D3DXVECTOR3* out)
{
    *out = D3DXVECTOR3(info.scale * info.radius, info.scale * info.height + info.base, 0);
}

void CObject::SetYaw(float yaw)
{
    const D3DXVECTOR3 r = GetRotation();
    SetRotationYPR(yaw, r.x, r.z);
}

void CObject::SetDirection(int index)
{
    static const float table[8] = {0.0f,        0.78539819f, 1.5707964f, 2.3561945f,
                                   3.1415927f, 3.9269907f,  4.712389f,  5.4977875f};
    static_assert(sizeof table / sizeof table[0] == 8);
    // A negative index would fall outside the table: it wraps into 0..7 as well.
    const int reduced = ((index % 8) + 8) % 8;
    SetYaw(table[reduced]);
}

float CObject::GetYaw()
{
    return GetRotation().y;
}

int CObject::GetDirection()
{
    return DirectionOfYaw(GetYaw());
}

void CObject::Update(double step)
{
    if (!(flags & OBJECT_UPDATE))
        return;
    // The scaled step would go to the scene's timeline hook, which this game does not keep.
    (void)(step * GetSpeed());
}

} // namespace brasca
