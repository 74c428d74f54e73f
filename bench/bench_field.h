// The field camera of the field drawing benchmarks: the setting's camera, a perspective for the
// benchmark's window, and the setting's lights, ambient colour and fog.
#pragma once

#include <windows.h>

#include "graphics/d3d_app.h"
#include "graphics/field/field_setting.h"

namespace bench {

inline void apply_field_camera(const SFieldSetting& settings, UINT width, UINT height)
{
    ApplyFieldCamera(settings);
    D3D_SetPerspective(settings.perspective.fov, float(width) / float(height), settings.perspective.zNear,
                       settings.perspective.zFar);
    ApplyFieldLights(settings);
    ApplyFieldAmbient(settings);
    ApplyFieldFog(settings);
}

} // namespace bench
