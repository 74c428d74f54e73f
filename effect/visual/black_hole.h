// A black hole, energy shells and strikes of lightning:
//   CBlackHole    a dark core that opens at 0.01 s with rings and a ball of lightning and lives
//                 as long as its body (group 5);
//   CThunder      a storm striking the 35 free cells of a 6 x 6 grid around a point once every
//                 0.01 s until every cell has been hit (group 16; the cell at row 3, column 3 is
//                 marked from the start);
//   CThunderVolt  one strike from the sky at a point, optionally announced by a charging glow
//                 (group 5);
// with one-shot particle shells, the thunder ring and the thunder ball at a point. The bolts,
// balls and billboards register themselves; each class keeps an undrawn body whose life decides
// its own and whose rectangle it reports. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CBlackHole : public CFrameEffect {
public:
    CBlackHole(const float* position, double startTime, float size, double lifetime);
    ~CBlackHole() override;
    bool Update(double dt) override;
    void AddScreenRects(std::vector<EffectScreenRect>* rects) override;

    CBillboard* m_body = nullptr;
    double m_lifetime;
    float m_position[3];
    float m_size;
};

class CThunder : public CFrameEffect {
public:
    static constexpr int kCells = 36;
    static constexpr int kMarkedCell = 21;

    CThunder(const float* centre, float boltHeight, float widthFactor, float ringFactor);
    bool Update(double dt) override;

    float m_centre[3];
    float m_widthFactor, m_ringFactor;
    std::int32_t m_cells[kCells] = {};
    std::int32_t m_hits = 0;
    float m_boltHeight;

private:
    // True when the storm has struck every cell.
    bool Strike();
};

class CThunderVolt : public CFrameEffect {
public:
    CThunderVolt(const float* position, std::uint8_t flag, double chargeTime, double startTime, float size);
    ~CThunderVolt() override;
    bool Update(double dt) override;
    void AddScreenRects(std::vector<EffectScreenRect>* rects) override;

    CBillboard* m_body = nullptr;
    float m_position[3];
    float m_size;
    std::uint8_t m_flag;
    double m_chargeTime;
};

} // namespace efEffect

// 180 balls building up a shell from the bottom over 0.4 s and three flickering rings; colour
// types 1..6 (others: white).
void SpawnEnergySphere(const float* position, int colourType, float scale);
// Sixty balls on a ring facing the camera and three flickering rings; colour types 1..7.
void SpawnEnergyRing(const float* position, int colourType, float scale);
bool SpawnThunderRing(const float* position, double lifetime, float size, std::uint32_t colour);
void SpawnThunderBallAt(const float* position, float scale);
