// A texture loaded lazily from a data file, shared with the graphics layer's texture cache.
// Loads are serialised by a lock of their own because textures may be loaded from other threads;
// the loader's process-wide mip-level setting is changed for the load and restored under it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct D3DTexture;

namespace tovel {
namespace smart_ptr {
// Deleter that hands the holder's reference back through the object's own Release.
struct releaser_t {
    template <class T> void operator()(T* object) const
    {
        if (object)
            object->Release();
    }
};
} // namespace smart_ptr

namespace graphic {

using texture_holder_t = std::shared_ptr<D3DTexture>;
// A holder that owns one reference of the texture.
texture_holder_t make_texture_holder(D3DTexture* texture);

class texture_t {
public:
    virtual ~texture_t() = default;
    virtual void load() = 0;
};

class file_texture_t : public texture_t {
public:
    file_texture_t(std::wstring path, std::int32_t mip_levels) : path(std::move(path)), mip_levels(mip_levels) {}
    // Loads the texture; a failed load keeps the previous one.
    void load() override;

    std::wstring path;
    texture_holder_t texture;
    std::int32_t mip_levels;
};

} // namespace graphic
} // namespace tovel
