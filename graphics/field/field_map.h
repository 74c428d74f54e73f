// CFieldMap: the handle a user holds for one loaded field model. The frame work (targets,
// reflection, under-water and main passes, background, glare, the pass callback) is done by the
// static RenderFrame over the shared field state (field_state.h), which every field map uses.
//
// Per frame a user sets the pass callback, calls Advance with the frame time and then RenderFrame.
// Lifetime: reference counted by hand; the first map of an empty list resets the shared state, the
// last one's destructor releases its targets, images, shadow map and effect.
// Threads: main thread only.
#pragma once

#include <windows.h>
#include <d3dx9.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/field/field_state.h"

class CModel;
class CXFileExtend;
struct D3DTexture;
struct SFieldSetting;

class CFieldMap {
public:
    CFieldMap();
    virtual ~CFieldMap();
    CFieldMap(const CFieldMap&) = delete;
    CFieldMap& operator=(const CFieldMap&) = delete;

    void AddRef() { ++refCount; }
    void Release();

    // The first map whose model's mesh was loaded from path (letter case ignored), or null.
    static CFieldMap* Find(const wchar_t* path);
    // Loads the model of path with the entries of extension (null: defaults for every material).
    // The first load of a path adds the material switches and the frame features and moves the
    // water plane. Returns the model (held by the map) or null.
    CModel* Load(const wchar_t* path, CXFileExtend* extension, const SFieldSetting* settings,
                 const D3DXMATRIX* world, int force_duplicate, DWORD load_flags);
    // Loads the model of path standing at every matrix of worlds as one model: each mesh of the
    // piece copied once per placement, so that its materials draw with one call for them all;
    // the materials `like` (the piece loaded once, CanMergePlacements) draws sorted keep a subset
    // a placement. Null when that cannot be done (the caller then loads a model a placement).
    CModel* LoadMerged(const CModel& like, const wchar_t* path, CXFileExtend* extension,
                       const SFieldSetting* settings, const std::vector<D3DXMATRIX>& worlds);
    // Advances the field clock and every animated model (map null: the first map).
    static int Advance(CFieldMap* map, double seconds);
    // Renders one frame into target (null: the back buffer) within rect (null: the whole target).
    static int RenderFrame(D3DTexture* target, const SFieldSetting* settings, const RECT* rect, CFieldMap* map);
    static void PrepareTargets(const SFieldSetting& settings);
    static int RenderScene(CFieldMap* map);

    // The pass callback every scene pass calls (both cleared by the shared state's reset).
    static void SetPassCallback(FieldPassCallback callback, void* data);

    int refCount = 1;
    CModel* model = nullptr;
    std::wstring name;
};

// Whether placements of this loaded model may be drawn as one merged model: it stands still, has
// no skin, and none of its materials depends on where its model stands or steps on its own.
bool CanMergePlacements(const CModel& model);

// The load record handed to the per-material preparation.
struct FieldLoadRecord {
    CXFileExtend* extension = nullptr;
    const SFieldSetting* settings = nullptr;
    std::uint32_t flags = 0;
    D3DXVECTOR3 waterA{0, 0, 0};
    D3DXVECTOR3 waterB{0, 0, 0};
    D3DXVECTOR3 waterNormal{0, 0, 0};
    int waterCount = 0;
};

// The renderer's preparation of one material subset while a model loads (field_prepare.cpp).
struct FieldSubset;
struct D3DFrame;
struct D3DMesh;
int PrepareFieldSubset(CModel* model, D3DFrame* frame, D3DMesh* container, FieldSubset* subset, void* record);
