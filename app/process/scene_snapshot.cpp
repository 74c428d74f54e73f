// The save thumbnail: a small picture of the last quiet scene. Each frame of the script process
// decides whether the scene is quiet (no short motion, no activity a waiting command marked, no
// top-level menu); the shell then takes the snapshot after the frame is drawn. A save shows the
// snapshot as its slot's thumbnail; autosaves get theirs from the next quiet frame. The lines the
// message window showed since the last snapshot are the thumbnail's caption.
#include "app/process/scene.h"

#include "engine/host/host.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"
#include "menus/save/thumbnail_texture.h"
#include "menus/system_menus.h"
#include "script_scene/objects/script_objects.h"
#include "script_scene/system_flags.h"

#include <windows.h>

#include <algorithm>

namespace {

uint8_t g_snapshot_request = 0;
uint8_t g_last_permission = 1;
uint32_t g_activity = 0;
uint8_t g_snapshot_pending = 0;
std::vector<int32_t> g_queued_slots;
// The last snapshot shares the work texture the snapshots are drawn into (one reference each).
D3DTexture* g_snapshot = nullptr;
D3DTexture* g_work = nullptr;
uint8_t g_snapshot_mosaic = 0;
uint8_t g_mosaic_in_use = 0;
// The lines shown since the last snapshot, and those of the last snapshot.
std::wstring g_caption;
uint8_t g_caption_restart = 0;
std::wstring g_snapshot_caption;

void drop(D3DTexture*& texture)
{
    if (texture)
        texture->Release();
    texture = nullptr;
}

bool saves_allowed() { return g_last_permission || !SystemFlag(kDisableSavePoint); }

} // namespace

void RequestSaveSnapshot()
{
    if (saves_allowed())
        g_snapshot_request = 1;
    g_last_permission = !SystemFlag(kDisableSavePoint);
}

void MarkSceneActivity() { g_activity |= 0x10000; }

void AppendSnapshotCaption(const std::wstring& text)
{
    if (g_caption_restart || IsReplaying()) {
        g_caption.clear();
        g_caption_restart = 0;
    }
    g_caption += text;
}

void ClearSnapshotCaption() { g_snapshot_caption.clear(); }

const std::wstring& SnapshotCaption() { return g_snapshot_caption; }

void UpdateSnapshotState()
{
    bool moving = false;
    for (const ScriptObjectPtr& object : ScriptObjects()) {
        const MotionProgram* program = nullptr;
        if (object->layer && !object->layer->motion.empty())
            program = &object->layer->motion;
        else if (object->sprite)
            program = &object->sprite->motion;
        if (!program)
            continue;
        for (const MotionItem& item : *program)
            if (item.duration > 0 && item.duration <= 3)
                moving = true;
    }
    const uint32_t a = g_activity >> 16;
    g_activity = 0;
    if (a == 0) {
        g_snapshot_pending = !moving && ToplevelMenuCount() == 0;
        if (g_snapshot_pending && saves_allowed())
            g_snapshot_request = 1;
    } else {
        g_snapshot_pending = 0;
    }
}

bool IsSaveSnapshotRequested() { return g_snapshot_request != 0; }

bool TakeSnapshot()
{
    drop(g_snapshot);
    const uint8_t mosaic = SystemFlag(kThumbnailMosaic) ? 1 : 0;
    if (mosaic != g_mosaic_in_use) {
        drop(g_work);
        g_mosaic_in_use = mosaic;
    }
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!device)
        return false;
    if (!g_work) {
        const UINT w = mosaic ? 32 : 256;
        const UINT h = w * 720 / 1280;
        if (FAILED(D3D_CreateTexture(w, h, D3DUSAGE_RENDERTARGET, D3DFMT_X1R5G5B5, D3DPOOL_DEFAULT, &g_work)) &&
            FAILED(D3D_CreateTexture(w, h, D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, &g_work)))
            g_work = nullptr;
        if (!g_work)
            return false;
    }
    IDirect3DTexture9* texture = g_work->texture2d();
    ComRef<IDirect3DSurface9> target, back;
    if (!texture || FAILED(texture->GetSurfaceLevel(0, target.put())) ||
        FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.put())))
        return false;
    D3DSURFACE_DESC back_desc{}, target_desc{};
    if (FAILED(back->GetDesc(&back_desc)) || FAILED(target->GetDesc(&target_desc)))
        return false;
    const auto& area = tovel::host::record.game_area;
    const RECT source{std::max(0, area.left), std::max(0, area.top),
                      std::min<LONG>(area.right, LONG(back_desc.Width)), std::min<LONG>(area.bottom, LONG(back_desc.Height))};
    const RECT destination{0, 0, LONG(target_desc.Width),
                           std::min<LONG>(LONG(target_desc.Height), LONG(target_desc.Width * 720 / 1280))};
    if (source.right <= source.left || source.bottom <= source.top ||
        FAILED(device->StretchRect(back.get(), &source, target.get(), &destination, D3DTEXF_NONE)))
        return false;
    g_work->AddRef();
    g_snapshot = g_work;
    g_snapshot_mosaic = g_mosaic_in_use;
    return true;
}

const D3DTexture* SaveSnapshotTexture() { return g_snapshot; }

bool SaveSnapshotThumbnail(int32_t slot)
{
    return g_snapshot && SaveThumbnail(slot, g_snapshot, g_snapshot_mosaic != 0, g_snapshot_caption) == 0;
}

void QueueSnapshotThumbnail(int32_t slot)
{
    if (!IsReplaying())
        g_queued_slots.push_back(slot);
}

void SnapshotForSave()
{
    g_snapshot_request = 0;
    g_snapshot_caption = g_caption;
    g_caption_restart = 1;
    TakeSnapshot();
    if (!g_snapshot_pending)
        return;
    g_snapshot_pending = 0;
    while (!g_queued_slots.empty()) {
        const int32_t slot = g_queued_slots.back();
        g_queued_slots.pop_back();
        SaveSnapshotThumbnail(slot);
    }
}

void ResetSaveSnapshot()
{
    g_snapshot_request = 0;
    g_last_permission = 1;
    g_activity = 0;
    g_snapshot_pending = 0;
    g_queued_slots.clear();
    drop(g_snapshot);
    drop(g_work);
    g_snapshot_mosaic = 0;
    g_mosaic_in_use = 0;
    g_caption.clear();
    g_caption_restart = 0;
    g_snapshot_caption.clear();
}
