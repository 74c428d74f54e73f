// Effect objects and the one slot table that holds every live effect of the game.
//
// Whoever makes an effect (a spawner case, a visual effect, a sound with a delay, a billboard
// manager) hands it to the slot table; once a frame the host advances every effect with
// UpdateEffects and draws them group by group with DrawEffects between its own passes; at the
// end of a scene ReleaseAllEffects destroys them all. The table's order is the order of update
// and drawing. An effect ends itself: when its Update returns false the engine deletes it, or,
// for an effect that carries EFFECT_KEEP, only takes it out of the table for its owner.
//
// Invariants: a registered effect's m_slot is the index of the entry that holds it; each
// g_effectGroupCount entry counts the registered effects of that group; the free-index list
// holds exactly the indices of null entries that a destroyed or unregistered effect left.
//
// Lifetime: registered effects belong to the engine; unregistered ones (never registered, or
// kept when they ended) belong to whoever made them. An owner that keeps a registered effect
// holds it through m_holder, which the effect's destructor clears. Effects made while ReleaseAllEffects runs
// (fades started by destructors) are not registered; the release deletes them itself, so the
// table is empty afterwards.
//
// Threads: game thread only, inside the frame step; no lock.
//
// Blocks: every effect object comes from the small-block pool (engine/node/block_pool.h) and goes
// back to it when it is deleted, so a spell's thousands of pieces, made and ended a few a frame,
// take no block of the heap once the pool holds as many as were ever alive at once.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/node/block_pool.h"

constexpr std::uint32_t EFFECT_REGISTERED = 1;
constexpr std::uint32_t EFFECT_UPDATED = 2;
constexpr std::uint32_t EFFECT_KEEP = 4;

// Draw groups 0..16; 16 only updates, 8 holds screen overlays.
constexpr int kEffectGroupCount = 17;
constexpr int kEffectUpdateOnlyGroup = 16;

// Update masks in use: all bits (the default), 2 for effects of field actors and puppets, 1 for
// the plain effects of the spawner, the top bit for the scenario script's passes.
constexpr std::uint32_t kEffectMaskAll = 0xFFFFFFFFu;
constexpr std::uint32_t kEffectMaskActor = 2;
constexpr std::uint32_t kEffectMaskPlain = 1;
constexpr std::uint32_t kEffectMaskScript = 0x80000000u;

// A screen rectangle collected from effects (pixels).
struct EffectScreenRect {
    float left, top, right, bottom;
};

class CEffect : public tovel::block_pool::pooled_t {
public:
    // Register kind 0 leaves the effect unregistered; 1..5 place it (Register).
    CEffect(int group, std::uint32_t updateMask, std::int32_t drawMask, double elapsed, int registerKind);
    CEffect(const CEffect&) = delete;
    CEffect& operator=(const CEffect&) = delete;
    virtual ~CEffect();

    // Setters through which owners steer an effect after making it; the base ignores them.
    virtual void SetPosition(const float* position);
    virtual void SetScale(float scale);
    virtual void SetColor(std::uint32_t argb);
    virtual void SetAlpha(int alpha);
    virtual void SetFlag(std::uint32_t on, std::uint32_t unused);
    virtual void SetExtra(std::uint32_t a, std::uint32_t b);
    // One step of dt seconds (the engine has already added dt to m_elapsed); false ends it.
    virtual bool Update(double dt) = 0;
    virtual bool Draw();
    // The slot walk's draw: what the run of the walk's draws holds is put back first, then Draw
    // (a tube holds its states on for the tube after it instead; draw_context.h).
    virtual bool DrawInWalk();
    virtual int Check(std::uint32_t word);
    virtual void AddScreenRects(std::vector<EffectScreenRect>* rects);
    // The place in the world the effect shows at, for reports; false when it has none.
    virtual bool WorldPoint(float* out) const;

    // Kinds: 1 AllocSlot, 2 InsertSlotFront, 3 AppendSlot, 4 front for groups 1 and 2 else
    // AllocSlot, 5 append for groups 1 and 2 else AllocSlot; others leave it unregistered.
    void Register(int kind);
    void Unregister();
    // Table placements; each returns the effect's index (its own when already registered) or -1
    // when the effect cannot be registered (group outside 0..16, or the release is running).
    int AllocSlot();
    int AppendSlot();
    int InsertSlotFront();

    std::int32_t m_slot = -1;
    std::int32_t m_group = 0;
    std::uint32_t m_flags = 0;
    std::uint32_t m_updateMask = kEffectMaskAll;
    std::int32_t m_drawMask = -1;
    std::int32_t m_volume = 100;
    double m_elapsed = 0;
    float m_origin[3] = {0, 0, 0};
    // The pointer an outside owner holds a kept effect by. Whoever deletes the effect (the owner,
    // or the release of every registered effect at a scene's end) leaves it null, so an owner
    // never deletes what the engine already deleted.
    CEffect** m_holder = nullptr;

private:
    // The common tail of the three placements: flag, index and group count.
    int take_slot(int kind);
};

// The slot table: a plain pointer array that grows by exactly one entry per append and never
// shrinks during a scene; null entries are free.
struct EffectSlotTable {
    CEffect** entries = nullptr;
    std::uint32_t count = 0;

    // Appends at the end (reallocating to count + 1); returns the new index.
    std::uint32_t Append(CEffect* effect);
};

extern EffectSlotTable g_effectSlots;
extern std::vector<int> g_freeEffectSlots;  // pushed and taken at the back
extern std::int32_t g_effectGroupCount[kEffectGroupCount];
extern double g_effectTimeStep;
extern std::uint32_t g_effectUpdateMask;
extern std::int32_t g_effectDrawGroup;
extern std::int32_t g_effectDrawMask;
extern std::int32_t g_effectVolume;
extern bool g_effectMask2Spawn;

// Frees the array and empties the free list (effects are not touched).
void ResetEffectSlotTable();

// One effect's step within a pass; false when it ended (or is null).
bool UpdateEffect(CEffect* effect);
// The update pass; returns true.
bool UpdateEffects(double dt);
// One effect's draw within a pass, and all slots in index order.
void DrawEffect(CEffect* effect);
void DrawEffectSlots();
// One draw pass of a group with a draw mask; returns true.
bool DrawEffects(int group, std::int32_t drawMask);
// Destroys every registered effect and resets the engine.
void ReleaseAllEffects();
// True while ReleaseAllEffects runs (registrations are refused meanwhile).
bool EffectsReleasing();

// Effects registered now (for reports and tests).
std::uint32_t LiveEffectCount();

// Everything a test or tool needs for a clean start: releases all effects, empties the blocks
// and caches, and puts every engine global back to its start value.
void ResetEffectEngine();
