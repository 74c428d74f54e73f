// What the effect engine's own files share and nobody else reads.
#pragma once

#include <vector>

class CEffect;

namespace effect_internal {

// The walk of an update or draw pass: the index being visited and the number of entries the
// pass visits. A placement at the front of the table moves both on by one.
struct EffectPassCursor {
    unsigned index = 0;
    unsigned count = 0;
};
extern EffectPassCursor* g_passCursor;

extern bool g_releasing;
// The effect whose Update runs now (null outside one): what it hands over is its making.
extern const CEffect* g_effectInUpdate;
extern std::vector<CEffect*> g_madeDuringRelease;

// Sound blocks (effect_sound.cpp).
void CountDownEffectSoundBlocks(double dt);
void ClearEffectSoundBlocks();
// Draw context texture (draw_context.cpp).
void ReleaseDrawContextTexture();
// Billboard batching (vertex_mgr.cpp): forget the shared batch and manager table.
void ResetBatching();
// Gives back the lists ended managers left for the next manager of their kind.
void ReleaseKeptManagerLists();

} // namespace effect_internal
