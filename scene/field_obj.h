// brasca::CFieldObj: the scene object that owns the field of a scene: the field model loaded
// through a field map, further static models placed on it, the field's environment text read into
// the scene objects' shared settings (scene_setting.h), and the frame's render entry that sets up
// the device from those settings, runs the field renderer's passes and draws the scene objects
// (the scene object list) and the effects inside them. brasca::CEffFieldObj is the effect test's
// variant. The render entry installs the object's pass hook as the field renderer's pass callback;
// the destructor clears that callback when it is still its own. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "scene/object.h"
#include "scene/scene_setting.h"

class CFieldMap;
struct D3DTexture;

namespace brasca {

class CFieldObj : public CObject {
public:
    CFieldObj();
    ~CFieldObj() override;

    void Release() override { maps.clear(); }
    // A wide path of the field's X file (relative: in the mesh folder).
    bool Load(const void* what) override;
    void Update(double step) override;
    // The object's own hook at each stage of a scene pass; false skips the stage's drawing.
    virtual bool OnScenePass(int stage, std::uint32_t passFlags, CFieldMap* map) { return true; }
    // Renders the field and the scene into the rectangle (null: the whole target) of the target
    // (null: the back buffer).
    virtual void Render(const RECT* rect, D3DTexture* target);

    // Reads the field's "<name>_env.txt" into the shared settings; false (and defaults) when it
    // cannot be read.
    bool LoadEnvironment(const wchar_t* fieldPath);
    // A static model placed with a world matrix; empty on failure.
    std::weak_ptr<CFieldMap> AddModel(const wchar_t* path, const D3DXMATRIX& world);

    // The pass hook as the field renderer calls it (the object is the callback's user data).
    static int ScenePass(int stage, std::uint32_t passFlags, CFieldMap* map);

    std::vector<std::shared_ptr<CFieldMap>> maps;
    SFieldSetting own;
    float shake = 0;
};

class CEffFieldObj : public CFieldObj {
public:
    bool OnScenePass(int stage, std::uint32_t passFlags, CFieldMap* map) override;
};

// The environment text of a field path: the same folder and name with "_env" and ".txt".
std::wstring FieldEnvironmentPath(const wchar_t* fieldPath);

} // namespace brasca
