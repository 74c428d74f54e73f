// Knife and sword cuts: the blade-cut streak (three stretched glows that grow along the cut and
// thin out, 0.04 s apart), the slash, combo, flurry and petal-storm recipes around it, and the
// larger bursts (a sparkle, rings, hit streaks and 32 sparks under the cut). The streak draws
// nothing itself (group 16); a recipe may delay it. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CKnifeSkill : public CFrameEffect {
public:
    CKnifeSkill(float length, const float* position, std::uint32_t colour, float angle, float thickness);
    bool Update(double dt) override;

    float m_position[3];
    float m_length;
    std::uint32_t m_colour;
    float m_angle;
    float m_thickness;
    std::int32_t m_count = 0;
};

} // namespace efEffect

// The most slashes a combo or flurry counted from a request makes.
constexpr int kKnifeCountCap = 64;

void SpawnKnifeSlash(const float* position, std::uint32_t colour, float scale);
void SpawnKnifeSlashDefault(const float* position, float scale);
// count <= 0: 2; interval <= 0 (or not finite): 0.2 s. Cuts alternate between the diagonals.
void SpawnKnifeCombo(const float* position, int count, float scale, double interval);
// count slashes at random points around the position, interval apart; nothing for count <= 0.
void SpawnKnifeFlurry(bool withStreaks, std::uint32_t colour, double interval, const float* position, int count,
                      float scale);
// 24 slashes in four colours, each with a fall of petals.
void SpawnSakuraFlurry(const float* position);
// The flurry presets: 16 slashes 0.03 s apart; n (6 when n <= 0) 0.06 s apart (t when above 0);
// n (16 when n <= 0) 0.03 s apart (t when above 0). Streaks off, colour 0xA06464C8.
void SpawnKnifeFlurry16(const float* position, float scale);
void SpawnKnifeFlurryShort(const float* position, int count, float scale, double interval);
void SpawnKnifeFlurryLong(const float* position, int count, float scale, double interval);

void SpawnKnifeSlashBurst(const float* position, std::uint32_t colour, float scale, float length, float angle);
void SpawnKnifeSparkBurst(const float* position, float scale, double delay);
void SpawnKnifeRingSlash(const float* position, std::uint32_t colour, float scale, float angle);
// The angle in degrees (negative: plus 360), mirrored (360 - it) when facing < 0.
void SpawnKnifeSlashAtAngle(const float* position, float scale, float degrees, float facing);
void SpawnKnifeSlashAtAngleRed(const float* position, float scale, float degrees, float facing);
void SpawnDoubleKnifeSlash(const float* position, float scale);
void SpawnRingScatterBurst(const float* position, float scale);
// The rings and four sounds that open a ring slash, all after the delay.
void SpawnKnifeRingOpening(const float* position, float scale, double delay);
// The rings that open a double slash: `pairs` pairs of "circle_11" and "circle_02" ringSize wide
// and `flashes` "circle_04" rings flashSize wide.
void SpawnDoubleSlashRings(const float* position, int pairs, float ringSize, int flashes, float flashSize);
