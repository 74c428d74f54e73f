// What every effect class of the second visual-effect family shares: how an object is built and
// registered, how its update is timed, how it makes the billboards, primitives and sounds its
// picture is made of, and its random draws.
//
// An effect class derives from CFrameEffect. Its constructor has taken a slot (kind 1) before
// the class's own body runs, with update mask 1 (2 while an actor effect is updating), draw
// mask 1 and elapsed 0. It then drives itself through Update until it returns false, after
// which the engine deletes it; a class never deletes itself. Children (billboards and the like)
// are registered objects of their own, owned by the engine: a class that keeps a pointer to one
// uses it only while the child lives. Everything runs on the game thread.
#pragma once

#include <cstdint>

#include "effect_engine/billboard.h"
#include "effect_engine/effect.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/effect_sound.h"
#include "effect_engine/time_idioms.h"

namespace efEffect {

class CFrameEffect : public CEffect {
public:
    // Group 16 for classes that only make children; a render group for classes that draw.
    explicit CFrameEffect(int group) : CEffect(group, kEffectMaskPlain, 1, 0.0, 1) {}
    // A class its creator registers (register kind 0), or that takes another placement.
    CFrameEffect(int group, int registerKind) : CEffect(group, kEffectMaskPlain, 1, 0.0, registerKind) {}

protected:
    // The idioms on this effect's clock, for the step dt the engine just added.
    bool OnceAt(double time, double dt) const { return ::OnceAt(time, m_elapsed, dt); }
    std::uint64_t Every(double period, double dt) const { return ::EveryCount(period, m_elapsed, dt); }
};

// u: a draw over [0, 1]; u': over [0, 0.99999994] (fractions of a turn); b: the lowest bit of
// the next raw output.
inline float DrawUnit() { return rand_range_float(g_effectUnitRange); }
inline float DrawTurn() { return rand_range_float(g_effectTurnRange); }
inline bool DrawBit() { return (xorshift128_next() & 1u) != 0; }

// The parameter record of a child: pivot (0, 0), angle 0, texture rectangle (0, 0, 1, 1).
BillboardParams ChildParams(const float position[3], float width, float height, std::uint32_t colour);

// Makes a billboard child of kind `kind`, hands it to the engine and gives it its texture (by
// effect name; null = none). Null when the engine refused it; the caller then skips it.
CBillboard* SpawnChildBillboard(int kind, const BillboardParams& params, double lifetime,
                                const wchar_t* texture);
// The same for a child made by the caller (a primitive, a sprite): registered, then textured.
CBillboard* AdoptChild(CBillboard* child, const wchar_t* texture);

} // namespace efEffect
