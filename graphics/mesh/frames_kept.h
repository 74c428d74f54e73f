// A placer's record of the combined matrices its placement gave a mesh's frames
// (D3DObject::PlaceRoot takes it).
#pragma once

#include <d3dx9.h>

#include <cstdint>
#include <vector>

// What one placer of a mesh keeps of the combined matrices its placement gave the mesh's frames.
// A mesh that several models place in turn (each with its own placement) takes them back for a
// model whose placement is the same to the bit while the frames stand as they were combined,
// instead of combining every frame again (the same products of the same inputs).
struct D3DFramesKept {
    std::uint64_t frames = 0;  // the frames' state the matrices were made from (D3DObject::frames_state); 0 none
    D3DXMATRIX placement;
    std::vector<D3DXMATRIX> combined;  // every frame's, in the order the combine walks the tree
};
