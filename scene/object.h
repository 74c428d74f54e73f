// brasca::CObject: the common base of the 3D scene objects of the effect test scene (sprites,
// models, the field, the camera). It keeps the transform every scene object shares (position,
// offset, scale, pivot, rotation, colour, speed), a small flag set, an id by which the scene finds
// it and the creation record it was built from; the subclasses answer draw and animation calls.
//
// Objects are always held by std::shared_ptr (the scene object list of object_list.h owns them);
// watchers hold std::weak_ptr. The getters return references to the stored vectors: a caller
// copies what it keeps. Main thread only.
#pragma once

#include <windows.h>
#include <d3dx9.h>

#include <cstdint>
#include <vector>

namespace brasca {

// Object kinds of the creation record.
enum : std::int32_t {
    OBJECT_KIND_BASE = 0,
    OBJECT_KIND_SPRITE = 2,
    OBJECT_KIND_MODEL = 3,
    OBJECT_KIND_FIELD = 5,
    OBJECT_KIND_CAMERA = 6,
};

// Flags.
enum : std::uint8_t {
    OBJECT_UPDATE = 0x1,  // Update does nothing while clear
    OBJECT_DRAWN = 0x2,   // the draw operations do nothing while clear
    OBJECT_REMOVE = 0x4,  // erased from the scene list at the end of the scene's frame
    OBJECT_SHADOW = 0x8,  // holds a reference on the shared ground-shadow texture (none exists)
};

// The creation record.
struct SObjectInfo {
    std::int32_t user[2];
    std::int32_t kind;
    wchar_t name[64];
    char tag[32];
    std::int32_t dirs;  // direction mode of a sprite
    float scale;
    float radius;
    float ground;
    float base;
    float height;
};

// Resets a record: the kind given, scale 1, everything else 0.
void ResetObjectInfo(SObjectInfo& info, std::int32_t kind);

// v wrapped into [0, period): a negative v is raised by whole periods first (single precision).
float WrapPeriod(float v, float period);

class CObject {
public:
    CObject();
    virtual ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    virtual void Release() {}
    // What to load, per subclass; the base logs "<class> Loading." and answers true.
    virtual bool Load(const void* what);
    virtual void GetBoundSize(D3DXVECTOR3* out);
    virtual void SetPosition(float x, float y, float z) { SetPosition(D3DXVECTOR3(x, y, z)); }
    virtual void SetPosition(const D3DXVECTOR3& v) { position = v; }
    virtual void SetOffset(float x, float y, float z) { SetOffset(D3DXVECTOR3(x, y, z)); }
    virtual void SetOffset(const D3DXVECTOR3& v) { offset = v; }
    virtual void SetScale(float x, float y, float z) { SetScale(D3DXVECTOR3(x, y, z)); }
    virtual void SetScale(const D3DXVECTOR3& v) { scaleXYZ = v; }
    // Pitch, yaw, roll.
    virtual void SetRotation(float x, float y, float z) { SetRotation(D3DXVECTOR3(x, y, z)); }
    virtual void SetPivot(const D3DXVECTOR3& v) { pivot = v; }
    virtual void SetRotationYPR(float yaw, float pitch, float roll) { SetRotation(D3DXVECTOR3(pitch, yaw, roll)); }
    virtual void SetRotation(const D3DXVECTOR3& v) { rotation = v; }
    virtual void SetColor(float r, float g, float b, float a) { color = D3DXVECTOR4(r, g, b, a); }
    virtual void SetColor(const D3DXVECTOR4& v) { color = v; }
    virtual const D3DXVECTOR3& GetPosition() { return position; }
    virtual const D3DXVECTOR3& GetOffset() { return offset; }
    virtual const D3DXVECTOR3& GetScale() { return scaleXYZ; }
    virtual const D3DXVECTOR3& GetPivot() { return pivot; }
    virtual const D3DXVECTOR3& GetRotation() { return rotation; }
    virtual const D3DXVECTOR4& GetColor() { return color; }
    // Only the yaw changes.
    virtual void SetYaw(float yaw);
    // Index 0..7 (reduced modulo 8; a negative index counts from 0 the same way) x pi/4.
    virtual void SetDirection(int index);
    virtual float GetYaw();
    virtual int GetDirection();
    virtual void ClearAnimation() {}
    virtual void SetAnimation(const char* name, bool loop, double start) {}
    virtual double GetAnimationLength(const char* name) { return 0.0; }
    virtual bool HasAnimation(const char* name) { return false; }
    virtual void SetSpeed(double value) { speed = value; }
    virtual double GetSpeed() { return speed; }
    virtual void Update(double step);
    // Pass and draw group.
    virtual void Draw(int pass, int group) {}
    // No ground-shadow texture exists in this game: nothing is drawn.
    virtual void DrawShadow() {}
    virtual void SaveState() {}
    virtual void RestoreState() {}

    SObjectInfo info;
    std::int32_t id = 0;
    std::vector<std::int32_t> params;
    std::uint8_t flags = OBJECT_UPDATE | OBJECT_DRAWN;
    D3DXVECTOR3 position{0, 0, 0};
    D3DXVECTOR3 offset{0, 0, 0};
    D3DXVECTOR3 scaleXYZ{1, 1, 1};
    D3DXVECTOR3 pivot{0, 0, 0};
    D3DXVECTOR3 rotation{0, 0, 0};
    D3DXVECTOR4 color{1, 1, 1, 1};
    double speed = 1.0;
};

// The direction 0..7 of a yaw (index 0 is yaw 0, each step 45 degrees).
int DirectionOfYaw(float yaw);
// A colour channel as a byte: 255 at 1 or more, 0 at 0 or less, else rounded.
int ColorLevel(float c);

} // namespace brasca
