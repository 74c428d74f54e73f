// The background skinning pool: skinned meshes are skinned in software into their drawn meshes,
// either at once on the calling thread or, while a batch is open (the field renderer updating
// all of its models), by a small pool of worker threads while the main thread prepares the rest
// of the frame. Every operation that touches mesh data flushes the queue first.
//
// Threads and locks: the queue lock guards the pending map, the in-progress set and the worker
// handles; it is never held while skinning nor while waiting for a worker's event, so a worker
// can always take it to report idle. Queued work holds a reference of its owner, so an owner
// cannot go while a worker uses it, and one container is never skinned by two workers at once.
// The pool is made by the first queueing inside a batch and ends at D3D_StopSkinningWorkers; a
// later queueing makes it again.
#pragma once

#include <windows.h>
#include <d3dx9.h>

#include <vector>

using SkinningMatrices = std::vector<D3DXMATRIX>;

// What owns the containers that are queued: a mesh object.
class SkinningOwner {
public:
    virtual void SkinningAddRef() = 0;
    virtual void SkinningRelease() = 0;
    // Skins one container of this owner with a bone-matrix buffer the caller keeps between calls.
    virtual HRESULT Skin(void* container, SkinningMatrices* buffer) = 0;

protected:
    ~SkinningOwner() = default;
};

// Workers for a machine of that many processors: max(2, min(8, processors - 1)).
int SkinningWorkerCount(unsigned processors);

// Inside a batch: queue the container for a worker (replacing an older queueing of it).
// Outside: skin it at once (D3D_SkinNow). Returns 0.
int D3D_QueueSkinning(SkinningOwner* owner, void* container);
// Flushes, then skins under the synchronous lock with the shared buffer.
HRESULT D3D_SkinNow(SkinningOwner* owner, void* container);
// The field renderer opens a batch while it updates every model; closing the last one flushes.
void D3D_BeginSkinningBatch();
void D3D_EndSkinningBatch();
// Runs every pending queueing to completion.
void D3D_FlushBackgroundLoads();
// True while work may be queued (read without the lock by callers that must flush first).
bool D3D_SkinningPending();
// Takes and drops the queue lock, so that a queueing in progress elsewhere has finished.
void D3D_SyncSkinningQueue();
// Ends every worker and frees its events; safe when the pool never existed or already stopped.
void D3D_StopSkinningWorkers();
// Workers alive (tests and reports).
int D3D_SkinningWorkersAlive();
