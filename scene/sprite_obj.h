// brasca::CSpriteObj: a sprite animation placed in the 3D scene as a billboard. Every update it
// picks the animation that matches the angle between the object's facing and the camera: a name
// ending in "%d" gets a direction frame index (by the creation record's direction mode, with a
// one-degree hysteresis so an object near a boundary does not flicker) and the picture is
// mirrored for the other side. The sprite is advanced by the object, not by the program-wide
// sprite update. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scene/object.h"

class ISprite;

namespace brasca {

class CSpriteObj : public CObject {
public:
    CSpriteObj();
    ~CSpriteObj() override;

    void Release() override;
    // A sprite name (wide text) of the sprite folder, or a path.
    bool Load(const void* what) override;
    void ClearAnimation() override { currentName.clear(); }
    void SetAnimation(const char* name, bool loop, double start) override;
    double GetAnimationLength(const char* name) override;
    bool HasAnimation(const char* name) override;
    void Update(double step) override;
    void Draw(int pass, int group) override;

    // The name to play and the mirror flag for a relative view angle (radians), updating the
    // hysteresis memory. Returns the prefix trim (2 with a direction index, else 0).
    int ChooseName(float relative, std::string* name, bool* mirror);

    std::shared_ptr<ISprite> sprite;
    float viewAngle = 0;
    std::string currentName;
    std::string requestedName;
};

// The blend kinds a sprite draws in a pass of the field object's scene hook: its pass alone when
// opaque; when translucent none in pass 0, kinds 0 and 1 in pass 1, else the pass.
std::vector<int> SpriteDrawKinds(int pass, bool opaque);

} // namespace brasca
