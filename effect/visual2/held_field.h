// Effects that stay on the field until their holder dismisses them:
//   CSetTrap     a laid spider-web trap; it owns its picture (three flat pieces it updates and
//                draws itself, group 5) and, once dismissed with SetAlpha(0), fades out over
//                0.5 s and ends;
//   CGroundFire  a patch of fire sending up smoke puffs every 0.06 s until it is dismissed
//                (alpha 0, or a colour with alpha 0); made unregistered for its holder to
//                register, usually pre-run so that it shows up already burning.
// Also the trap going off and the fire's puff. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/visual2/effect_frame.h"

class CBillboard;
class CPrimitive;

namespace efEffect {

class CSetTrap : public CFrameEffect {
public:
    CSetTrap(const float* position, float size);
    ~CSetTrap() override;
    // 0 starts (or restarts) the fade; other values do nothing.
    void SetAlpha(int alpha) override;
    bool Update(double dt) override;
    bool Draw() override;

    static constexpr double kFadeTime = 0.5;

    std::vector<CPrimitive*> m_parts;  // owned, never registered
    double m_fadeTime = 0.0;           // 0: not fading
    double m_fadeElapsed = 0.0;
    std::uint32_t m_ringColour = 0x64FFFFFFu;  // the parts of kind 6
    std::uint32_t m_webColour = 0xC86464C8u;   // the others
};

class CGroundFire final : public CFrameEffect {
public:
    CGroundFire(const float* position, std::uint32_t colour, bool small, float puffSize, float rise);
    // A colour whose alpha byte is 0 stops the fire.
    void SetColor(std::uint32_t argb) override;
    // 0 stops the fire.
    void SetAlpha(int alpha) override;
    bool Update(double dt) override;

    // The age new puffs start at while the fire is pre-run (kept in m_origin[1]).
    float PrewarmOffset() const { return m_origin[1]; }
    void SetPrewarmOffset(float offset) { m_origin[1] = offset; }
    // The lifetime and kind of its puffs.
    double PuffLifetime() const { return m_small ? 0.6 : 3.0; }

    float m_position[3];
    float m_puffSize;
    float m_rise;
    std::uint32_t m_colour;
    bool m_small;
    bool m_stopped = false;

private:
    // Sends up n puffs: apart from Update, most of whose steps send none.
    void Puffs(std::uint64_t n);
};

} // namespace efEffect

// The trap going off: a web flash and six webs that open one after another and fade.
void SpawnTrapSpring(const float* position, float size);
// One smoke puff of width (0.6 + 0.3 u) size near the point, rising by about `rise` over its
// lifetime while it grows; it starts `startElapsed` seconds into its life. Null when refused.
CBillboard* SpawnFirePuff(const float* position, std::uint32_t colour, float size, float rise, double lifetime,
                          double startElapsed, int kind);
// Runs the fire `steps` times by 1/60 s, each new puff as old as the time still to run ahead,
// so that it appears already burning; the offset is 0 again afterwards.
void PrerunGroundFire(efEffect::CGroundFire& fire, int steps);
