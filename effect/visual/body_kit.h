// Undrawn billboards that effect classes own and advance themselves: heads whose position tween
// carries an effect's motion and bodies whose only use is the screen rectangle they report.
// Neither is registered with billboard batching nor textured. Also the spinning tube that skill
// auras and the railgun throw, and a run of sounds. Private to effect/visual.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "effect_engine/billboard.h"
#include "effect_engine/effect.h"
#include "effect_engine/tween.h"

struct D3DTexture;

class CEffectModel;

namespace efEffect::kit {

// An unregistered billboard of kind 5 with the given record and life.
CBillboard* MakeBody(const BillboardParams& params, double lifetime);

// Adds the step to the billboard's time and runs its update; false once it is over (the
// billboard is left to the caller).
bool StepBody(CBillboard& body, double dt);

// Steps every body of the list; an ended one is deleted and leaves a null entry.
void StepBodies(std::vector<CBillboard*>& bodies, double dt);
void DeleteBodies(std::vector<CBillboard*>& bodies);

// The billboard's rectangle, unchanged or with every side moved inward by 20 % of its extent.
void AppendRect(const CBillboard& body, std::vector<EffectScreenRect>* rects);
void AppendShrunkRect(const CBillboard& body, std::vector<EffectScreenRect>* rects);
// The rectangle grown outward: widthFactor and heightFactor times the size (1: unchanged).
void AppendScaledRect(const CBillboard& body, float widthFactor, float heightFactor,
                      std::vector<EffectScreenRect>* rects);

// A registered "effect09" tube (12 segments, radii top and bottom) of width x height x width at
// the point, turned by the angle, that flattens to flatWidth while it turns a little further and
// fades in from transparent at its top edge; null when its mesh cannot be built.
CEffectModel* SpawnFlatteningTube(const float* position, float width, float height, float flatWidth,
                                  std::uint32_t colour, float top, float bottom, float angle, double lifetime);

// The same tube in full: scaled from `from` to `to` (under scaleEase), `segments` around, the texture repeated uMax
// times around it, in a group of its own. A tube whose mesh cannot be built is deleted (null)
// unless keepBare, which leaves it registered without texture and tweens.
struct FlatteningTube {
    const float* position;
    float from[3], to[3];
    std::uint32_t colour;
    int segments = 12;
    float top, bottom;
    float uMax = 3.0f;
    int group = 5;
    float angle;
    double lifetime;
    bool keepBare = false;
    EaseFn scaleEase = EaseLinear;
    EaseFn alphaEase = EaseSquare;
    // "effect09" as the maker holds it, shared with the tube; null: looked up by name.
    D3DTexture* texture = nullptr;
};
CEffectModel* SpawnFlatteningTube(const FlatteningTube& tube);

// Each name at volume 100 after the delay.
void PlaySounds(std::initializer_list<const wchar_t*> names, double delay = 0.0);

} // namespace efEffect::kit
