// The textures' generation: it moves on each time an application release frees every texture
// that is left. A holder that keeps textures across frames notes it when it takes one and, once
// it has moved, forgets what it held without releasing it. Main thread only.
#pragma once

#include <cstdint>

uint32_t D3D_TextureGeneration();
