// Billboard batching: billboards of one kind are owned, advanced and drawn by one CVertexMgr, an
// effect of the slot table whose group is that kind. Each draw packs the vertices of its
// billboards into one shared buffer and flushes it as indexed triangle lists whenever the
// texture, depth flag or vertex format changes or the buffer is full (256 quads). A flush sets
// on the device only those of the three that differ from the batch before it in the same draw.
// register_effect is the one entry through which effect code hands over a billboard.
//
// A manager lives from the first billboard of its kind until the first update pass in which it
// holds none. No allocation happens while drawing. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect_engine/effect.h"

class CBillboard;
struct D3DTexture;

constexpr int kBillboardKindCount = 16;
constexpr std::uint32_t kBatchVertexCapacity = 1024;  // 256 quads of four vertices

class CVertexMgr : public CEffect {
public:
    explicit CVertexMgr(int kind);
    ~CVertexMgr() override;
    bool Update(double dt) override;
    bool Draw() override;
    // Draws the filled part of the shared buffer.
    void Flush();

    // Live billboards (for reports and tests).
    std::uint32_t LiveCount() const;
    std::uint32_t ArraySize() const { return static_cast<std::uint32_t>(m_billboards.size()); }

    std::vector<int> m_freeIndices;
    std::vector<CBillboard*> m_billboards;
    std::int32_t m_kind;
    std::uint32_t m_batchFVF = 0;
    std::uint32_t m_batchStride = 0;
    bool m_batchZEnable = false;
    D3DTexture* m_batchTexture = nullptr;

private:
    // Takes a billboard out of the array: unregistered, then kept or destroyed.
    void Drop(std::uint32_t index);
    bool HasLive() const;
    void TakeBatchState(const CBillboard& billboard);
};

// The manager of each kind, null before its first billboard.
extern CVertexMgr* g_vertexMgrs[kBillboardKindCount];

// Hands a billboard to the manager of its kind (made on first use). Returns the billboard, or
// null when given null or when it is refused (kind outside 0..15, no slot for a new manager,
// the release running): a refused billboard is deleted.
CBillboard* register_effect(CBillboard* billboard);
// register_effect, then the texture by effect name when the billboard was taken.
CBillboard* register_effect_with_texture(const wchar_t* textureName, CBillboard* billboard);

// Takes a registered billboard out of its manager's array (its destructor calls this).
void LeaveVertexMgr(CBillboard* billboard);

