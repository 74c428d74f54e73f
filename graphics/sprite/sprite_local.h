// Pieces that screen and 3D sprite drawing share. Only graphics/sprite/*.cpp include this.
#pragma once

#include <windows.h>
#include <d3dx9.h>

#include "graphics/sprite/sprite_file.h"

struct D3DTexture;

// A pre-transformed textured vertex (XYZRHW | DIFFUSE | TEX1).
struct SpriteScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(SpriteScreenVertex) == 28, "pre-transformed vertex layout");

// The blend mode a part is drawn with: its texture's kind when the sprite defers to it (mode 5)
// or the kind is additive or subtractive, else the sprite's own mode.
int SpriteEffectiveBlend(int sprite_mode, int texture_kind);
// A texture coordinate of a source pixel position, allowing for textures loaded at a reduced size.
float SpriteTextureCoord(const D3DTexture* texture, float pixels, bool horizontal);
// The part's own turn about the screen point (cx, cy), its axes' signs following the mirroring.
D3DXMATRIX SpritePartTurn(const SpritePart& part, bool mirror_x, bool mirror_y, float cx, float cy);
