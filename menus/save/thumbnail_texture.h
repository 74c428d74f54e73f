// Thumbnails and textures (the device side of menus/save/thumbnails.h).
//
// Main thread only; a device must exist for LoadThumbnail to give a texture.
#pragma once

#include <string>

struct D3DTexture;

// Writes the slot's thumbnail from a captured texture: 0 written, 2 failed (no texture, the BMP
// could not be made or written; the file is then deleted).
int SaveThumbnail(int slot, D3DTexture* texture, bool mosaic, const std::wstring& caption);
// Reads the slot's thumbnail: 0 with a texture (the caller releases it), the plain caption and
// the mosaic mark; 1 when missing or not valid (caption emptied, no texture).
int LoadThumbnail(int slot, D3DTexture** texture, bool* mosaic, unsigned code_page, std::wstring* caption);
// Clamps a texture's drawn size to 16:9 (a 4:3 picture of 320 x 240 is drawn 320 x 180).
void ClampThumbnailSize(D3DTexture* texture);
