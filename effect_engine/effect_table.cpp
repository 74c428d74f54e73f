// The effect base object and the slot table operations.
#include "effect_engine/effect.h"

#include "effect_engine/effect_local.h"
#include "effect_engine/kept_effect.h"
#include "effect_engine/effect_probe.h"
#include "foundation/log/debug_log.h"

#include <algorithm>
#include <cstring>
#include <memory>

// Keeps the registered effects in one packed array of pointers, where an effect that leaves turns
// its entry into a null hole and the hole's index goes onto a free list. The CEffect constructor
// registers through take_slot, which reuses a hole, shifts the table to insert at the front, or
// appends; the destructor takes the effect out again. Each registered effect stores its own index,
// so whatever moves entries must also update m_slot, the free list and the cursor of a running
// pass. A KeptEffect and its effect point at each other, so whichever goes first clears the
// other's pointer.
EffectSlotTable g_effectSlots;
std::vector<int> g_freeEffectSlots;
std::int32_t g_effectGroupCount[kEffectGroupCount] = {};
double g_effectTimeStep = 0;
std::uint32_t g_effectUpdateMask = kEffectMaskAll;
std::int32_t g_effectDrawGroup = kEffectUpdateOnlyGroup;
std::int32_t g_effectDrawMask = -1;
std::int32_t g_effectVolume = 100;
bool g_effectMask2Spawn = false;

namespace effect_internal {

EffectPassCursor* g_passCursor = nullptr;
bool g_releasing = false;
const CEffect* g_effectInUpdate = nullptr;
std::vector<CEffect*> g_madeDuringRelease;

} // namespace effect_internal

using namespace effect_internal;

// Returns the new entry's index, which is the old count. The array is reallocated on each call, so
// a pointer to `entries` held across an append dangles.
std::uint32_t EffectSlotTable::Append(CEffect* effect)
{
    // Exactly one more entry every time: the table never keeps spare room.
    auto grown = std::make_unique<CEffect*[]>(count + 1);
    if (count)
        std::memcpy(grown.get(), entries, sizeof(CEffect*) * count);
    delete[] entries;
    entries = grown.release();
    entries[count] = effect;
    return count++;
}

// Frees the array, not the effects in it, and leaves g_effectGroupCount alone. An effect still
// flagged registered would find its slot out of range in Unregister and only lower its group's
// count.
void ResetEffectSlotTable()
{
    delete[] g_effectSlots.entries;
    g_effectSlots.entries = nullptr;
    g_effectSlots.count = 0;
    g_freeEffectSlots.clear();
}

// A negative `elapsed` is a delay: CSoundEffect passes -delay, so 0.3 s starts at -0.3. The volume
// is copied from g_effectVolume here, so later changes to the global do not reach m_volume.
CEffect::CEffect(int group, std::uint32_t updateMask, std::int32_t drawMask, double elapsed, int registerKind)
    : m_group(group), m_drawMask(drawMask), m_volume(g_effectVolume), m_elapsed(elapsed)
{
    m_updateMask = updateMask;
    if (g_effectMask2Spawn && updateMask != kEffectMaskAll)
        m_updateMask = kEffectMaskActor;
    if (registerKind != 0)
        Register(registerKind);
}

CEffect::~CEffect()
{
    ForgetWatchedEffect(this);
    // Empties the KeptEffect that holds this effect, so its destructor does not delete the effect
    // a second time.
    if (m_holder)
        *m_holder = nullptr;
    Unregister();
    if (g_releasing)
        std::erase(g_madeDuringRelease, this);
}

void CEffect::SetPosition(const float*) {}
void CEffect::SetScale(float) {}
void CEffect::SetColor(std::uint32_t) {}
void CEffect::SetAlpha(int) {}
void CEffect::SetFlag(std::uint32_t, std::uint32_t) {}
void CEffect::SetExtra(std::uint32_t, std::uint32_t) {}
bool CEffect::Draw() { return true; }
int CEffect::Check(std::uint32_t) { return 1; }
bool CEffect::WorldPoint(float*) const { return false; }
void CEffect::AddScreenRects(std::vector<EffectScreenRect>*) {}

void CEffect::Register(int kind)
{
    if (m_flags & EFFECT_REGISTERED)
        return;
    // Kinds 4 and 5 ask for the front or the end only for groups 1 and 2. Kind 4 puts a group 2
    // effect at index 0, while a group 5 effect takes any free slot.
    const bool front_groups = m_group == 1 || m_group == 2;
    switch (kind) {
    case 1: AllocSlot(); break;
    case 2: InsertSlotFront(); break;
    case 3: AppendSlot(); break;
    case 4: front_groups ? InsertSlotFront() : AllocSlot(); break;
    case 5: front_groups ? AppendSlot() : AllocSlot(); break;
    default: break;
    }
}

void CEffect::Unregister()
{
    if (!(m_flags & EFFECT_REGISTERED))
        return;
    m_flags &= ~EFFECT_REGISTERED;
    // The entry becomes a hole instead of being closed up, so the indices of all other effects
    // stay valid.
    if (m_slot >= 0 && static_cast<std::uint32_t>(m_slot) < g_effectSlots.count &&
        g_effectSlots.entries[m_slot] == this) {
        g_effectSlots.entries[m_slot] = nullptr;
        g_freeEffectSlots.push_back(m_slot);
    }
    --g_effectGroupCount[m_group];
}

int CEffect::take_slot(int kind)
{
    if (m_flags & EFFECT_REGISTERED)
        return m_slot;
    // Checked before anything is stored, because m_group indexes g_effectGroupCount below.
    if (m_group < 0 || m_group >= kEffectGroupCount) {
        debug_printf("CEffect: group %d is outside 0..16; the effect stays unregistered\n", m_group);
        return -1;
    }
    if (g_releasing) {
        // A destructor started this one while the scene ends: the release deletes it at its end.
        if (std::find(g_madeDuringRelease.begin(), g_madeDuringRelease.end(), this) == g_madeDuringRelease.end())
            g_madeDuringRelease.push_back(this);
        return -1;
    }
    int index = -1;
    if (kind == 1 && !g_freeEffectSlots.empty()) {
        // The hole freed last is reused first: with 3 and then 7 freed, the next effect gets 7.
        index = g_freeEffectSlots.back();
        g_freeEffectSlots.pop_back();
        g_effectSlots.entries[index] = this;
    } else if (kind == 2) {
        // Append only makes room at the end; the loop then shifts from the top down so no entry is
        // overwritten before it is copied. [A, null, B] with free list {1} becomes [this, A, null,
        // B] with free list {2}, A at 1 and B at 3.
        const std::uint32_t last = g_effectSlots.Append(this);
        // Everything moves up one place; the moved effects learn their new index so the
        // destructor and Unregister free the right entry.
        for (std::uint32_t i = last; i >= 1; --i) {
            CEffect* moved = g_effectSlots.entries[i - 1];
            g_effectSlots.entries[i] = moved;
            if (moved)
                moved->m_slot = static_cast<std::int32_t>(i);
        }
        g_effectSlots.entries[0] = this;
        for (int& free_index : g_freeEffectSlots)
            ++free_index;
        // A pass in progress keeps walking the same effects: none is updated or drawn twice.
        if (g_passCursor) {
            ++g_passCursor->index;
            ++g_passCursor->count;
        }
        index = 0;
    } else {
        index = static_cast<int>(g_effectSlots.Append(this));
    }
    m_flags |= EFFECT_REGISTERED;
    m_slot = index;
    ++g_effectGroupCount[m_group];
    return index;
}

int CEffect::AllocSlot() { return take_slot(1); }
int CEffect::InsertSlotFront() { return take_slot(2); }
int CEffect::AppendSlot() { return take_slot(3); }

std::uint32_t LiveEffectCount()
{
    // Holds because each null entry has its index on the free list once: 10 entries with 3 free
    // are 7 effects.
    return g_effectSlots.count - static_cast<std::uint32_t>(g_freeEffectSlots.size());
}

bool EffectsReleasing() { return g_releasing; }

KeptEffect::KeptEffect(CEffect* effect) : effect_(effect)
{
    if (effect_ == nullptr)
        return;
    effect_->m_flags |= EFFECT_KEEP;
    // The effect stores the address of effect_, so this object must stay where it is, which is why
    // copying is deleted. There is room for one holder per effect.
    effect_->m_holder = &effect_;
}

KeptEffect::~KeptEffect()
{
    if (effect_ == nullptr)
        return;
    effect_->m_holder = nullptr;
    delete effect_;
}
