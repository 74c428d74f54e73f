// The rising pillar: for 0.3 s a column of spinning "effect09" tubes that widen as they sink onto
// the point while sixty "ball_02" streaks shoot up and out from a ring around it; and the recipes
// that place one, a few or a whole star of them.
//
// A pillar draws nothing itself (group 16); it registers when made and nobody keeps it, except
// that a creator may store a start delay (a negative elapsed time) on it at once. The camp makes
// them directly at a world point, without a request. A black pillar (RGB 0) of kind 5 takes its
// colours from a seven-colour palette whose two indices (tubes, streaks) are shared by every
// pillar of the program. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

struct D3DTexture;

namespace efEffect {

class CUpper : public CFrameEffect {
public:
    // kind: the billboard kind of the streaks and the render group of the tubes (5 or 2). A height
    // factor of 0 is stored as 1. With the sound flag it plays "ef064", "ef109" and "ef802".
    CUpper(const float* position, float radius, std::uint32_t colour, float heightFactor, bool sound, int kind);
    ~CUpper() override;
    void SetPosition(const float* position) override;
    bool Update(double dt) override;

    float m_position[3];
    float m_radius;
    std::uint32_t m_colour;
    std::int32_t m_streaks = 0;
    float m_heightFactor;
    std::int32_t m_kind;
    // The streaks' "ball_02", looked up by name for the first streak and shared with the later
    // ones (a streak makes it every 0.005 s); a lookup that failed is made again by the next.
    D3DTexture* m_streakTexture = nullptr;
    // The tubes' "effect09", the same way (a tube every 0.05 s).
    D3DTexture* m_tubeTexture = nullptr;

private:
    void Tube();
    void Streak();
};

} // namespace efEffect

// The shared palette indices of black pillars (0..6); the test reset clears them.
extern int g_upperTubePaletteIndex;
extern int g_upperStreakPaletteIndex;

// One pillar of radius s with its sounds, kind 5: orange 0xC8C85032, red 0xC8C83232, white
// 0xC8FFFFFF.
void SpawnUpperOrange(const float* position, float scale);
void SpawnUpperRed(const float* position, float scale);
void SpawnUpperWhite(const float* position, float scale);
// Three pairs of silent kind-2 pillars 0.3 s apart (black, then orange) and "ef026", "ef098".
void SpawnUpperTriple(const float* position, float scale);
// The same, low (height 0.3) in black and red, with "sb022" and "sb023" besides.
void SpawnUpperTripleLow(const float* position, float scale);
// A magic circle 16 s across turning from red to green, a five-pointed star of 55 pillars and a
// ring of 102 around it, all rising within two seconds.
void SpawnUpperPentagram(const float* position, float scale);
