// The scene pass: every loaded field model drawn once for one pass of a frame, grouped by blend
// kind in a fixed order (each kind with its own render states) and by layer inside a kind, some
// kinds sorted far to near across models, with the stencil mark of "@clip" materials, the shadow
// rounds and the user's pass callback between the groups. Also the field layer table (per blend
// kind, the highest layer any loaded model uses) and the field clock.
//
// Threads: main thread only; pending background skinning is waited for before models draw.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdint>

class CFieldMap;

// Rebuilds the field layer table (and each loaded mesh's highest layers) unless it is frozen or
// nothing that can move it has changed since it was last built; returns the entries visited (0
// when it was current).
int UpdateFieldLayers();
// Says the table may no longer hold: a model joined or left the list, a model's mesh or field
// block was made or let go, or a subset's blend kind, layer or draw routine changed after its
// preparation (the table keeps, beside each model, whether the field's own routines draw it all).
void FieldLayersChanged();
// The table entry of a blend kind (-1: no model uses it).
int GetFieldLayerDepth(int kind);
// Every shown model draws (kind, layer or every layer, mask).
int DrawFieldLayer(int kind, int layer, std::uint32_t mask, void* context);
// The same, sorted far to near across models.
int DrawFieldLayerSorted(int kind, int layer, std::uint32_t mask, void* context);
void SetSamplerFilters(DWORD first, DWORD last, DWORD min_filter, DWORD mag_filter, DWORD mip_filter);
// One scene pass; 1 when it ran to its end, 0 when the pass callback stopped it.
int RenderFieldScene(CFieldMap* map);
// The shared field clock in seconds.
double FieldClock();
