#include "app/resource_figures.h"

#include "effect/engine/effect.h"
#include "foundation/log/debug_log.h"
#include "graphics/texture.h"

#include <windows.h>
#include <psapi.h>

int LogResourceFigures()
{
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    unsigned long long private_bytes = 0;
    if (K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory))
        private_bytes = memory.PrivateUsage;
    DWORD handles = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handles);
    debug_printf("Resource figures: private bytes %llu; handles %lu; textures %zu; effects %u", private_bytes,
                 static_cast<unsigned long>(handles), D3D_LiveTextureCount(), unsigned(LiveEffectCount()));
    return 1;
}
