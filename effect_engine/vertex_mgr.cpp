// The billboard managers and the shared batch.
#include "effect_engine/vertex_mgr.h"

#include "effect_engine/billboard.h"
#include "effect_engine/draw_context.h"
#include "effect_engine/effect_local.h"
#include "effect_engine/effect_probe.h"
#include "effect_engine/resources.h"
#include "engine/graphic/shared_values.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/texture.h"

CVertexMgr* g_vertexMgrs[kBillboardKindCount] = {};

namespace {

// One buffer for every manager: 1024 vertices of the widest format.
alignas(16) unsigned char g_batchVertices[kBatchVertexCapacity * sizeof(BillboardVertex)];
std::uint32_t g_batchVertexCount = 0;
// Two triangles a quad in strip order: (0, 1, 2) and (2, 1, 3). The first entry is 0xFFFF
// until the list is built.
std::uint16_t g_quadIndices[kBatchVertexCapacity / 4 * 6] = {0xFFFF};
// What the batches of the draw under way have set on the device. Batches follow one another
// with nothing else drawn between them, so a batch sets only what differs from the one before
// it; the first batch of a draw sets all three.
struct batch_device_state_t {
    bool known = false;
    std::uint32_t fvf = 0;
    IDirect3DBaseTexture9* texture = nullptr;
    bool z_enable = false;
};
batch_device_state_t g_batchDevice;

// The emptied lists of the last manager of each kind, for the kind's next one: a spell's pieces
// of a kind end together, so their manager ends, and the next cast's would grow its lists again
// entry by entry (some two thousand streaks at the star of pillars' peak).
struct kept_lists_t {
    std::vector<int> free_indices;
    std::vector<CBillboard*> billboards;
};
kept_lists_t g_keptLists[kBillboardKindCount];

void build_quad_indices()
{
    if (g_quadIndices[0] != 0xFFFF)
        return;
    for (std::uint16_t quad = 0; quad < kBatchVertexCapacity / 4; ++quad) {
        const std::uint16_t base = static_cast<std::uint16_t>(quad * 4);
        std::uint16_t* out = g_quadIndices + quad * 6;
        out[0] = base;
        out[1] = static_cast<std::uint16_t>(base + 1);
        out[2] = static_cast<std::uint16_t>(base + 2);
        out[3] = static_cast<std::uint16_t>(base + 2);
        out[4] = static_cast<std::uint16_t>(base + 1);
        out[5] = static_cast<std::uint16_t>(base + 3);
    }
}

} // namespace

CVertexMgr::CVertexMgr(int kind) : CEffect(kind, kEffectMaskAll, -1, 0.0, 0), m_kind(kind)
{
    if (kind >= 0 && kind < kBillboardKindCount) {
        m_freeIndices.swap(g_keptLists[kind].free_indices);
        m_billboards.swap(g_keptLists[kind].billboards);
    }
    if (kind == 1 || kind == 2)
        AppendSlot();
    else
        AllocSlot();
}

CVertexMgr::~CVertexMgr()
{
    std::vector<CBillboard*> billboards;
    billboards.swap(m_billboards);
    m_freeIndices.clear();
    for (CBillboard* billboard : billboards) {
        if (!billboard)
            continue;
        // Kept billboards are their owners' from now on.
        billboard->m_flags &= ~EFFECT_REGISTERED;
        if (!(billboard->m_flags & EFFECT_KEEP))
            delete billboard;
    }
    if (m_kind < 0 || m_kind >= kBillboardKindCount)
        return;
    if (g_vertexMgrs[m_kind] == this)
        g_vertexMgrs[m_kind] = nullptr;
    // The larger lists are kept (a manager made while this one ended may have left its own).
    kept_lists_t& kept = g_keptLists[m_kind];
    billboards.clear();
    if (billboards.capacity() > kept.billboards.capacity())
        kept.billboards.swap(billboards);
    m_freeIndices.clear();
    if (m_freeIndices.capacity() > kept.free_indices.capacity())
        kept.free_indices.swap(m_freeIndices);
}

bool CVertexMgr::HasLive() const { return m_billboards.size() > m_freeIndices.size(); }

std::uint32_t CVertexMgr::LiveCount() const
{
    return static_cast<std::uint32_t>(m_billboards.size() - m_freeIndices.size());
}

void CVertexMgr::Drop(std::uint32_t index)
{
    CBillboard* billboard = m_billboards[index];
    billboard->m_flags &= ~EFFECT_REGISTERED;
    m_billboards[index] = nullptr;
    m_freeIndices.push_back(static_cast<int>(index));
    if (billboard->m_flags & EFFECT_KEEP)
        billboard->m_flags |= EFFECT_UPDATED;
    else
        delete billboard;
}

bool CVertexMgr::Update(double dt)
{
    // Billboards registered during the pass beyond the count read here wait for the next pass;
    // one placed in a free entry further on takes its first, zero-length step now.
    const std::size_t count = m_billboards.size();
    for (std::size_t i = 0; i < count && i < m_billboards.size(); ++i) {
        CBillboard* billboard = m_billboards[i];
        if (!billboard)
            continue;
        double step = dt * billboard->m_timeScale;
        if (billboard->m_elapsed < 0) {
            billboard->m_elapsed += step;
            if (billboard->m_elapsed < 0)
                continue;
        }
        if (!(billboard->m_flags & EFFECT_UPDATED) || !(billboard->m_updateMask & g_effectUpdateMask))
            step = 0;
        billboard->m_elapsed += step;
        if (billboard->Update(step))
            billboard->m_flags |= EFFECT_UPDATED;
        else if (m_billboards[i] == billboard)
            Drop(static_cast<std::uint32_t>(i));
    }
    return HasLive();
}

void CVertexMgr::TakeBatchState(const CBillboard& billboard)
{
    m_batchTexture = billboard.m_texture;
    m_batchZEnable = billboard.m_zEnable;
    m_batchFVF = billboard.GetFVF();
    m_batchStride = billboard.GetStride();
}

bool CVertexMgr::Draw()
{
    if (!HasLive())
        return false;
    SamplerStateGuard address_u(D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    SamplerStateGuard address_v(D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    RenderStateGuard z_enable(D3DRS_ZENABLE, 0);
    RenderStateGuard lighting(D3DRS_LIGHTING, 0);
    tovel::graphic::apply_world_transform(*tovel::graphic::identity_matrix());
    g_batchVertexCount = 0;
    g_batchDevice.known = false;

    std::size_t first = 0;
    while (first < m_billboards.size() &&
           !(m_billboards[first] && (m_billboards[first]->m_drawMask & static_cast<std::uint32_t>(g_effectDrawMask))))
        ++first;
    if (first < m_billboards.size())
        TakeBatchState(*m_billboards[first]);

    for (std::size_t i = first; i < m_billboards.size(); ++i) {
        CBillboard* billboard = m_billboards[i];
        if (!billboard || billboard->m_elapsed < 0 ||
            !(billboard->m_drawMask & static_cast<std::uint32_t>(g_effectDrawMask)))
            continue;
        if (!(billboard->m_flags & EFFECT_UPDATED) && !billboard->Update(0)) {
            if (m_billboards[i] == billboard)
                Drop(static_cast<std::uint32_t>(i));
            continue;
        }
        if (billboard->m_texture != m_batchTexture || billboard->m_zEnable != m_batchZEnable ||
            billboard->GetFVF() != m_batchFVF || g_batchVertexCount == kBatchVertexCapacity) {
            if (g_batchVertexCount)
                Flush();
            TakeBatchState(*billboard);
        }
        const int written = billboard->BuildVertices(g_batchVertices + m_batchStride * g_batchVertexCount);
        g_batchVertexCount += static_cast<std::uint32_t>(written);
        if (written > 0)
            NoteBillboardDrawn(billboard);
    }
    if (g_batchVertexCount)
        Flush();
    // The guards put states back as this draw ends, and others draw before the next.
    g_batchDevice.known = false;
    return HasLive();
}

void CVertexMgr::Flush()
{
    const std::uint32_t count = g_batchVertexCount;
    g_batchVertexCount = 0;
    IDirect3DDevice9* device = EffectDevice();
    if (!device || count == 0)
        return;
    IDirect3DBaseTexture9* texture = m_batchTexture ? m_batchTexture->texture.get() : nullptr;
    const batch_device_state_t before = g_batchDevice;
    g_batchDevice = {true, m_batchFVF, texture, m_batchZEnable};
    if (!before.known || before.fvf != m_batchFVF)
        device->SetFVF(m_batchFVF);
    if (!before.known || before.texture != texture) {
        const HRESULT hr = device->SetTexture(0, texture);
        if (FAILED(hr)) {
            debug_printf("%s: %s\n", "D3D_SetTexture", GetHResultText(hr));
            g_batchDevice.known = false;
        }
    }
    if (!before.known || before.z_enable != m_batchZEnable)
        device->SetRenderState(D3DRS_ZENABLE, m_batchZEnable ? 1 : 0);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, count, count / 2, g_quadIndices, D3DFMT_INDEX16,
                                   g_batchVertices, m_batchStride);
}

CBillboard* register_effect(CBillboard* billboard)
{
    if (!billboard)
        return nullptr;
    const int kind = billboard->m_kind;
    if (kind < 0 || kind >= kBillboardKindCount || effect_internal::g_releasing) {
        if (!(billboard->m_flags & EFFECT_REGISTERED))
            delete billboard;
        return nullptr;
    }
    CVertexMgr* manager = g_vertexMgrs[kind];
    if (!manager) {
        build_quad_indices();
        manager = new CVertexMgr(kind);
        if (!(manager->m_flags & EFFECT_REGISTERED)) {
            delete manager;
            if (!(billboard->m_flags & EFFECT_REGISTERED))
                delete billboard;
            return nullptr;
        }
        g_vertexMgrs[kind] = manager;
    }
    if (!(billboard->m_flags & EFFECT_REGISTERED)) {
        int index;
        if (!manager->m_freeIndices.empty()) {
            index = manager->m_freeIndices.back();
            manager->m_freeIndices.pop_back();
            manager->m_billboards[static_cast<std::size_t>(index)] = billboard;
        } else {
            index = static_cast<int>(manager->m_billboards.size());
            manager->m_billboards.push_back(billboard);
        }
        billboard->m_flags |= EFFECT_REGISTERED;
        billboard->m_slot = index;
        if (const CEffect* maker = effect_internal::g_effectInUpdate; maker && !billboard->m_makerClass) {
            float point[3];
            billboard->m_makerClass = &typeid(*maker);
            billboard->m_makerPlaced = maker->WorldPoint(point);
        }
    }
    return billboard;
}

CBillboard* register_effect_with_texture(const wchar_t* textureName, CBillboard* billboard)
{
    CBillboard* taken = register_effect(billboard);
    if (taken)
        taken->SetTexture(textureName);
    return taken;
}

void LeaveVertexMgr(CBillboard* billboard)
{
    billboard->m_flags &= ~EFFECT_REGISTERED;
    const int kind = billboard->m_kind;
    if (kind < 0 || kind >= kBillboardKindCount || !g_vertexMgrs[kind])
        return;
    CVertexMgr* manager = g_vertexMgrs[kind];
    const int index = billboard->m_slot;
    if (index >= 0 && static_cast<std::size_t>(index) < manager->m_billboards.size() &&
        manager->m_billboards[static_cast<std::size_t>(index)] == billboard) {
        manager->m_billboards[static_cast<std::size_t>(index)] = nullptr;
        manager->m_freeIndices.push_back(index);
    }
}


namespace effect_internal {

void ReleaseKeptManagerLists()
{
    for (kept_lists_t& kept : g_keptLists)
        kept = kept_lists_t();
}

void ResetBatching()
{
    for (CVertexMgr*& manager : g_vertexMgrs)
        manager = nullptr;
    g_batchVertexCount = 0;
    g_batchDevice = {};
}

} // namespace effect_internal
