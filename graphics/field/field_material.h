// The draw routines of field material subsets: ordinary materials (fog and light switches,
// animated and scrolling textures, normal-light, depth bias, depth and culling options, a second
// layer, the field effect "NormalMap" with its techniques when shaders are usable, the shadow
// effect in the shadow rounds), "@clip" stencil writers and fading "@trans" materials.
//
// Threads: main thread only.
#pragma once

#include <windows.h>
#include <d3dx9.h>

#include <cstdint>
#include <vector>

#include "graphics/field/field_model.h"

int DrawFieldMaterial(CModel* model, D3DFrame* frame, D3DMesh* container, FieldSubset* subset, void* context);
int DrawFieldClip(CModel* model, D3DFrame* frame, D3DMesh* container, FieldSubset* subset, void* context);
int DrawFieldTrans(CModel* model, D3DFrame* frame, D3DMesh* container, FieldSubset* subset, void* context);
int UpdateFieldTrans(CModel* model, D3DFrame* frame, D3DMesh* container, FieldSubset* subset, void* context,
                     double seconds);
// Whether a subset drawn by `routine` (null: drawn by default) is drawn by the field's own work,
// which leaves the fog as it found it: only the material draw touches it, and forgets a walk's
// record of it (field_state().fog) where an effect's pass may set it.
bool DrawRoutineKeepsFog(FieldDrawRoutine routine);

// Whether the ray from origin along direction (any length ahead) meets the triangle.
bool RayHitsTriangle(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& a,
                     const D3DXVECTOR3& b, const D3DXVECTOR3& c);
// One fade step of a "@trans" material: towards its minimum while hidden, back to 1 otherwise, at
// two units a second.
float StepTransFade(float alpha, float minimum, bool hit, double seconds);

// The texture transform of one scroll stage.
void BuildScrollMatrix(const D3DXVECTOR2& vector, bool has_frames, float t, D3DXMATRIX* out, int stage);
// The frame of n animation frames shown at a model time (cycle time: the whole loop).
int AnimeFrameIndex(int n, double model_time, float cycle_time);

// The field technique of a normal-mapped colour draw from the subset's switches and what it has:
// water surfaces take "WaterMap" (5), "UnderMap" (6) with an under-water image, "WaterUnderMap" (7)
// with both an under-water image and a reflection; other materials "ReflectMap" (4) with a
// reflection image or cube map, else "NormalMap" (2) for height 0 and "ParallaxMap" (3) otherwise.
int ChooseNormalMapTechnique(std::uint32_t flags, float normal_map_value, bool reflect, bool cube, bool under);
// Writes normal into the NORMAL element of every listed vertex of the container's mesh. The lock's
// result; E_FAIL without a mesh or a normal element.
HRESULT SetSubsetNormals(D3DMesh* container, const std::vector<std::uint32_t>& vertices, const D3DXVECTOR3& normal);
// The turn of a "@trace" subset towards the camera: about the vertical by the view's heading
// (the second "@trace" value), tilted about view x up by its pitch (the first), heading first.
void TraceRotation(std::uint32_t flags, const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up,
                   D3DXMATRIX* out);

// The technique names of the field effect by number (null past the last).
const char* FieldTechniqueName(int number);
// Every effect parameter name the renderer sets (the .fx files must declare them).
const char* const* FieldEffectParameterNames(int* count);
const char* const* ShadowEffectParameterNames(int* count);
