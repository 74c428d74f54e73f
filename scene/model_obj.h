// brasca::CModelObj: an animated X-file model in the scene, loaded through its own field map (with
// its material text) and drawn by the field renderer's passes. Every update turns the object's
// transform into the model's world matrix (with an extra half turn of yaw), its colour alpha into
// the mesh's vertex alpha, and a new animation name into an animation change with a 0.2 s
// cross-fade (none for the first). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "scene/object.h"

class CFieldMap;

namespace brasca {

class CModelObj : public CObject {
public:
    CModelObj();
    ~CModelObj() override;

    void Release() override { model.reset(); }
    // A wide path of the X file (relative: in the mesh folder).
    bool Load(const void* what) override;
    void ClearAnimation() override { currentName.clear(); }
    void SetAnimation(const char* name, bool loop, double start) override;
    double GetAnimationLength(const char* name) override;
    bool HasAnimation(const char* name) override;
    void Update(double step) override;

    // The world matrix of the object's transform.
    D3DXMATRIX WorldMatrix();

    std::shared_ptr<CFieldMap> model;
    std::string currentName;
    std::string requestedName;
};

} // namespace brasca
