// The effect engine's operations for the hosts that sit below it (a core's 3D layer, the script
// process): they advance and draw the effects of their scene through this table, which the
// program fills at start-up with the engine's own functions. Without it the hosts show no
// effects. Main thread only.
#pragma once

#include <cstdint>

struct EffectHostOps {
    // Gathers the frame's camera, fog and screen mapping for effect drawing.
    void (*begin)() = nullptr;
    // Ends the frame's effect work (clears the draw context's active flag).
    void (*end)() = nullptr;
    // One update pass of dt seconds under an update mask; the mask-2 spawn flag as given for the
    // pass. Both are put back afterwards.
    void (*update)(double dt, std::uint32_t update_mask, bool mask2_spawn) = nullptr;
    // One update pass of dt seconds with the update mask and the spawn flag as they are.
    void (*update_as_is)(double dt) = nullptr;
    // One draw pass of a group with a draw mask.
    void (*draw)(int group, std::int32_t draw_mask) = nullptr;
    // Ends every effect of the scene and releases the effect resources.
    void (*release_all)() = nullptr;
    // Effects in the slot table now (for reports and the test build's questions).
    std::uint32_t (*live_count)() = nullptr;
};

// Installs the table (a copy is kept); null removes it.
void SetEffectHostOps(const EffectHostOps* ops);
// The installed table, or null.
const EffectHostOps* GetEffectHostOps();
