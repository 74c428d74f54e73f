// The engine's link to the graphics application object: the device every drawer uses, the
// cached world, view and projection matrices that other code reads back, the back-buffer size
// and the configured present interval. Main thread only.
#pragma once

#include <d3d9.h>

namespace tovel::graphic {

// The device, or null before it exists (then every guard stays disarmed).
IDirect3DDevice9* current_device();
// Installs a device of its own in place of the graphics application's (tests); null goes back
// to the application's device.
void set_current_device(IDirect3DDevice9* device);
// Copies a world, view or projection matrix into the application's cache.
void cache_transform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX& matrix);
const D3DMATRIX& cached_transform(D3DTRANSFORMSTATETYPE state);
// Whether the application object exists, and its back-buffer size when it does.
bool back_buffer_size(int& width, int& height);
// True when the "Sync" setting asks for immediate presentation.
bool present_immediate();

} // namespace tovel::graphic
