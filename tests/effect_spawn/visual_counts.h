// Counting what the visual effect classes leave in the engine: live effects of a class in the
// slot table and live billboards of a batch kind.
#pragma once

#include <cstdint>
#include <vector>

#include "effect_engine/effect.h"
#include "effect_engine/vertex_mgr.h"

namespace effect_test {

template <class T> int count_effects()
{
    int n = 0;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        if (dynamic_cast<T*>(g_effectSlots.entries[i]))
            ++n;
    return n;
}

template <class T> T* first_effect()
{
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        if (auto* e = dynamic_cast<T*>(g_effectSlots.entries[i]))
            return e;
    return nullptr;
}

// Every live effect of a class, in slot order.
template <class T> std::vector<T*> all_effects_of()
{
    std::vector<T*> found;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        if (auto* e = dynamic_cast<T*>(g_effectSlots.entries[i]))
            found.push_back(e);
    return found;
}

// The live billboards of a batch kind, in the order of their entries.
inline std::vector<CBillboard*> live_billboard_list(int kind)
{
    std::vector<CBillboard*> out;
    if (g_vertexMgrs[kind])
        for (CBillboard* b : g_vertexMgrs[kind]->m_billboards)
            if (b)
                out.push_back(b);
    return out;
}
// The live billboards of every batch kind, in kind order.
inline std::vector<CBillboard*> live_billboard_list_all()
{
    std::vector<CBillboard*> out;
    for (int kind = 0; kind < kBillboardKindCount; ++kind)
        for (CBillboard* b : live_billboard_list(kind))
            out.push_back(b);
    return out;
}
inline std::uint32_t live_billboards(int kind) { return g_vertexMgrs[kind] ? g_vertexMgrs[kind]->LiveCount() : 0; }

// True while the effect is still in the slot table at its slot.
inline bool still_registered(const CEffect* effect, std::int32_t slot)
{
    return slot >= 0 && static_cast<std::uint32_t>(slot) < g_effectSlots.count && g_effectSlots.entries[slot] == effect;
}

} // namespace effect_test
