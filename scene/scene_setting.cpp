// The scene objects' shared settings and the load helpers they share.
#include "scene/scene_setting.h"

#include <shlwapi.h>

#include <cmath>

#include "foundation/files/folders.h"
#include "graphics/texture.h"

namespace brasca {

SFieldSetting& SceneFieldSetting()
{
    static SFieldSetting record;
    return record;
}

SceneOptions& scene_options()
{
    static SceneOptions options;
    return options;
}

// An exponent of 2 gives divisor 4. A negative one truncates to 0 and falls back to 1, as does 16
// or more (65536 is out of range).
TextureReduction::TextureReduction(int exponent)
{
    const double divisor = std::trunc(std::pow(2.0, double(exponent)));
    D3D_SetTextureDivisor(divisor >= 1.0 && divisor < 65536.0 ? UINT(divisor) : 1u);
}

// Sets 1, not the divisor found at construction, so an inner scope also ends the reduction of an
// outer one.
TextureReduction::~TextureReduction()
{
    D3D_SetTextureDivisor(1);
}

std::wstring MeshFolderPath(const wchar_t* path)
{
    if (path == nullptr)
        return std::wstring();
    if (!PathIsRelativeW(path))
        return path;
    return CreateFileName(ReadFolderTable, kReadMesh, path);
}

} // namespace brasca

#include "graphics/field/field_map.h"

namespace brasca {

std::shared_ptr<CFieldMap> ShareFieldMap(CFieldMap* map)
{
    if (map == nullptr)
        return nullptr;
    // The deleter calls Release instead of delete. Share a map once per count held, since each
    // separate pointer releases it again.
    return std::shared_ptr<CFieldMap>(map, [](CFieldMap* m) { m->Release(); });
}

} // namespace brasca
