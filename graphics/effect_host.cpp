// The effect host table.
#include "graphics/effect_host.h"

namespace {
EffectHostOps g_ops;
bool g_installed = false;
} // namespace

void SetEffectHostOps(const EffectHostOps* ops)
{
    g_installed = ops != nullptr;
    g_ops = ops ? *ops : EffectHostOps{};
}

// The pointer is to the one static copy, so a later install changes the table seen through it.
const EffectHostOps* GetEffectHostOps() { return g_installed ? &g_ops : nullptr; }
