// Names and bits per pixel of the Direct3D 9 formats, for the device and mode reports.
#pragma once
#include <windows.h>
#include <d3d9types.h>

// The D3DFORMAT enumerator's name without "D3DFMT_", or "Unknown" (0 bits) for any other value.
// bits_per_pixel is written when not null.
const char* D3DFormatName(D3DFORMAT format, int* bits_per_pixel);
