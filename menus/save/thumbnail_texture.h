// Thumbnails and textures (the device side of menus/save/thumbnails.h).
//
// Main thread only; a device must exist for LoadThumbnail to give a texture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct D3DTexture;

// Writes the slot's thumbnail from a captured texture: 0 written, 2 failed (no texture, the BMP
// could not be made or written; the file is then deleted).
int SaveThumbnail(int slot, D3DTexture* texture, bool mosaic, const std::wstring& caption);
// Reads the slot's thumbnail: 0 with a texture (the caller releases it), the plain caption and
// the mosaic mark; 1 when missing or not valid (caption emptied, no texture).
int LoadThumbnail(int slot, D3DTexture** texture, bool* mosaic, unsigned code_page, std::wstring* caption);
// LoadThumbnail keeping what it made: while the slot's file keeps its size and last write time
// and the game has written, copied or deleted nothing in the save folder since, a later call
// hands out the same texture (a new reference the caller releases) with the same caption and
// mark, without reading the file or making a texture again. The save and load menus read their
// cards' thumbnails this way, so a later opening does not make its ten textures again.
int LoadKeptThumbnail(int slot, D3DTexture** texture, bool* mosaic, unsigned code_page, std::wstring* caption);
// A plain BMP (8-bit with a palette, 24 or 32 bits, uncompressed, either row order) copied into
// a lockable texture of its size; null for any other BMP or when no such texture can be made
// (D3DX decodes those).
D3DTexture* ThumbnailTextureFromPlainBmp(const std::vector<uint8_t>& bmp);
// Clamps a texture's drawn size to 16:9 (a 4:3 picture of 320 x 240 is drawn 320 x 180).
void ClampThumbnailSize(D3DTexture* texture);
