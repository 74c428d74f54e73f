// The vertex layout a field material needs: a colour element (vertex alpha for fading walls, bump
// colours), second texture coordinates for a multi-layer texture and a tangent frame for normal
// maps, added to a loaded mesh once, when its first subset that needs them is prepared.
#pragma once

#include <windows.h>
#include <d3dx9.h>

#include <cstdint>

struct D3DMesh;
struct FieldSubset;
struct SFieldMaterialExtend;

// Tangents along u and binormals along v of texture coordinates 0, per vertex the sum over its
// faces, made perpendicular to the vertex normal and normalised; written into the mesh's TANGENT
// and BINORMAL elements. E_FAIL without a position, normal, texture coordinate, tangent or
// binormal element, or for an empty mesh.
HRESULT ComputeFieldTangents(ID3DXMesh* mesh);

// Turns each vertex's tangent frame into the one the normal-map effect reads: the binormal slot
// gets the tangent turned about the normal by atan2(-n.z, n.x), the tangent slot gets tangent x
// normal. E_FAIL without a normal, tangent or binormal element.
HRESULT FixTangentFrame(ID3DXMesh* mesh);

// The layout for one prepared subset with its material switches (after the device pruning), for
// the materials that read more than a plain mesh holds ("@multi", "@normalmap", "@bump"); a plain
// material keeps the layout it was loaded with, since a colour element would stand in for its
// material colour wherever it is lit without the field effect.
// With pixel shaders: colour, "@multi" second coordinates and "@normalmap" normal, tangent and
// binormal elements join the declaration; without: the fixed-function format gains a diffuse
// colour (and a second coordinate set for "@multi"). An added colour starts white. A container
// with a skin gets the new layout in its source mesh and a fresh drawn copy of it. A clone that
// fails leaves the mesh as it was. Then "@bump" keeps the subset's vertex colours and "@multi"
// scales the second coordinates of the subset's vertices.
void PrepareFieldVertexLayout(D3DMesh* container, FieldSubset* subset, std::uint32_t flags,
                              SFieldMaterialExtend* material, bool shaders);
