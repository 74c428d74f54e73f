// Effects that keep emitting while they live and draw nothing themselves (group 16):
//   CBatStatus    a status cloud over a battler: coloured smoke for 0.7 s, then animated bubbles
//                 drifting upward until 1.2 s;
//   CMagicSquare  a flat magic circle: a spinning "s_ring0" ring every 0.1 s until its duration
//                 (or for as long as its owner keeps it with a non-zero SetAlpha);
//   CSkill        a skill aura: thin rising streaks while four widening tube rings sink to the
//                 ground, one every 0.1 / rate s; it ends with the fourth ring;
// with the builders that put status clouds together. What they make lives on by itself.
// Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/resources.h"
#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CBatStatus : public CFrameEffect {
public:
    CBatStatus(const float* position, std::uint32_t smokeColour, std::uint32_t bubbleColour, int bubbleKind);
    bool Update(double dt) override;

    EffectResources m_resources;
    float m_position[3];
    std::uint32_t m_smokeColour, m_bubbleColour;
    std::int32_t m_bubbleKind;
};

class CMagicSquare : public CFrameEffect {
public:
    CMagicSquare(const float* position, float size, std::uint32_t colour, float spin, std::uint32_t reserved,
                 double duration);
    void SetPosition(const float* position) override;
    // 0 lets it end at its duration; any other value keeps it alive.
    void SetAlpha(int alpha) override;
    bool Update(double dt) override;

    bool m_endsAtDuration = true;
    double m_duration;
    float m_position[3];
    float m_size;
    std::uint32_t m_colour;
    float m_spin;  // radians a second of its own time
};

class CSkill : public CFrameEffect {
public:
    CSkill(const float* position, float size, float height, std::uint32_t colour, std::uint32_t reserved, double rate);
    void SetPosition(const float* position) override;
    // 0 ends it at its next update.
    void SetAlpha(int alpha) override;
    bool Update(double dt) override;

    bool m_stopped = false;
    EffectResources m_resources;
    float m_position[3];
    float m_size, m_height;
    std::int32_t m_ringsMade = 0;
    std::uint32_t m_colour;
    double m_rate;  // every interval and lifetime is divided by it

private:
    void Streak();
    void Ring();
};

} // namespace efEffect

// A smoke column `rise` above the point (none for a rise of 0 or below) and the status cloud.
void SpawnStatusCloud(const float* position, std::uint32_t smokeColour, float rise, float size,
                      std::uint32_t bubbleColour, int bubbleKind);
// Three ball streams 0.3 s apart, then SpawnStatusCloud.
void SpawnStatusCloudStream(const float* position, std::uint32_t smokeColour, float rise, float size,
                            std::uint32_t bubbleColour, int bubbleKind);
void SpawnStatusCloudBlack(const float* position, float size);
void SpawnStatusCloudOlive(const float* position, float size);
// Six ball streams, then five coloured status clouds with their columns and a dark column.
void SpawnStatusCloudRainbow(const float* position, float size);
