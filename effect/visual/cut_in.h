// Cut-in pictures: one or two large pictures over the whole screen, the cut-in of a special
// attack. A still cut-in stands where it was put until its owner removes it; picture 10 sweeps
// in from the lower left, drifts across the centre and flies out upwards with a trail of nine
// fading copies and two scrolling light planes behind it, and ends by itself 1.8 s after its
// start. It draws its pictures itself (group 8, appended to the slot table). Game thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "effect_engine/tween.h"
#include "effect/visual2/effect_frame.h"

class C2DPlane;
struct D3DTexture;

namespace efEffect {

class CCutIn : public CFrameEffect {
public:
    // letter: 0 = 'a', ...; negative for none. picture2: 0 for none. startPosition: pixels from
    // the screen centre (x right, y down); startScale: the pictures' scale.
    CCutIn(std::int32_t picture, std::int32_t letter, std::int32_t picture2, float opacity, const float* startPosition,
           const float* startScale, bool mirrored, bool altSound);
    ~CCutIn() override;
    bool Update(double dt) override;
    bool Draw() override;
    // The keyframes of picture 10's sweep: in along one direction, out along the other.
    void BuildSweep(const float* directionIn, const float* directionOut);

    static constexpr int kTrail = 10;

    float m_screenScale;
    float m_pictureScale[2][2] = {{1, 1}, {1, 1}};
    float m_pictureOffset[2][2] = {{0, 0}, {0, 0}};
    float m_opacity;
    bool m_mirrored;
    std::vector<D3DTexture*> m_loaded;
    D3DTexture* m_picture1 = nullptr;
    D3DTexture* m_picture2 = nullptr;
    C2DPlane* m_planes[2] = {nullptr, nullptr};
    double m_trailInterval = 0.06666666766007741;
    std::int32_t m_trailLength = kTrail;
    float m_posA[kTrail][3] = {}, m_posB[kTrail][3] = {};
    float m_scaleA[kTrail][2] = {}, m_scaleB[kTrail][2] = {};
    float m_fade = 0.0f;
    float m_planeDepth = 5.0f;
    std::vector<double> m_phaseTimes;
    std::vector<EaseFn> m_phaseEasings;  // null: the last, holding phase
    std::vector<std::array<float, 3>> m_keysA, m_keysB;
    std::vector<float> m_keysFade;
    // The picture names asked for, as the file patterns made them (empty: none).
    std::string m_names[2];

private:
    D3DTexture* LoadPicture(const std::string& name);
    void DrawPicture(D3DTexture* picture, const float* position, const float* scale, int which, int k) const;
};

} // namespace efEffect

// The name of a cut-in picture: "effect\cutinNN<letter>" (two, three or four digits by the
// number) for a letter of 0 or more, else "effect\cutNNN" (three or four digits); "cutin" forces
// the first form. Empty when the buffer is too small.
std::string CutInPictureName(std::int32_t picture, std::int32_t letter, bool cutin);
// A cut-in at the screen centre at the scale, mirrored for a negative side; built with the actor
// mask set, which is cleared (not restored) afterwards.
efEffect::CCutIn* CreateCutIn(std::int32_t picture, std::int32_t letter, float scale, std::int32_t side,
                              bool altSound);
