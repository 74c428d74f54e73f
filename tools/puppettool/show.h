// puppettool show: a puppet on the demo floor in the game's 3D layer.
#pragma once

#include <string>
#include <vector>

namespace puppettool {

struct show_options_t {
    // The demo folder (its data, mesh, sprite and bmp folders).
    std::wstring demo_folder;
    char kind = 'M';
    std::wstring name;
    std::wstring motion;
    // A PNG for the frame after `frames` steps (empty: an interactive window).
    std::wstring shot;
    int frames = 30;
    float facing = 0.0f;      // radians
    float turn_to = 0.0f;     // the facing after the first frame (radians)
    int face = -1;            // a face request (-1: none)
    float at[3] = {0, 0, 0};  // from the camera target
    float look[2] = {0, 0};   // the camera target moved over the field (x, z)
    float scale = 1.0f;
    float distance = 0.0f;    // the camera's distance from its target (0: the field's own)
    float shadow = 4.0f;      // the round shadow's width (0: none)
    std::vector<std::wstring> accessories; // model names by slot
};

int show(const show_options_t& options);

} // namespace puppettool
