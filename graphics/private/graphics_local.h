// What the units of the graphics layer share among themselves: log helpers, the registry
// hashers, and the per-registry steps that the device reset and the application release run.
#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/files/file_load.h"
#include "foundation/files/safe_save.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/clock.h"
#include "foundation/platform/error_text.h"
#include "foundation/platform/modules.h"
#include "foundation/platform/startup_values.h"
#include "locale/language/localize_info.h"
#include "foundation/transcode/grapheme.h"

namespace gfx {

using GraphemeSegment = GRAPHEME::SSEGMENT;

// Fields of the current language record that text drawing reads.
inline LANGID localize_langid() { return localize_info_instance().langid; }
inline UINT localize_codepage() { return localize_info_instance().codepage; }
inline float localize_glyph_offset_factor() { return localize_info_instance().space; }

// "%s: %s" with an operation's own name and the code's text.
void log_hr(const char* operation, HRESULT hr);
// The resource line: an empty first field, the code's text and the name in double quotes.
// An empty name is written as `missing` ("(NILL)" or "no name").
void log_resource(HRESULT hr, const std::wstring& name, const wchar_t* missing);
void log_resource(HRESULT hr, const wchar_t* name, const wchar_t* missing);

// FNV-1a over bytes.
inline uint32_t fnv1a(const void* data, size_t size, uint32_t hash = 2166136261u)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 16777619u;
    return hash;
}

// Registries keyed by address hash the pointer's four low bytes, least significant first.
struct AddressHash {
    size_t operator()(const void* p) const
    {
        uint32_t v = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
        unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                  static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        return fnv1a(bytes, 4);
    }
};

// Wide keys hash their UTF-16 bytes.
struct WideKeyHash {
    size_t operator()(const std::wstring& s) const
    {
        uint32_t hash = 2166136261u;
        for (wchar_t c : s) {
            unsigned char bytes[2] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8)};
            hash = fnv1a(bytes, 2, hash);
        }
        return hash;
    }
};

// The file-name part of a path.
std::wstring file_name_part(const std::wstring& path);

// A path as the registries keyed by path hold it: upper case, so that spellings of one file
// meet ("" for none).
inline std::wstring path_key(const wchar_t* path)
{
    std::wstring key = path ? path : L"";
    if (!key.empty()) CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
    return key;
}

// The format the device takes for a texture or surface, walking the fallback chain
// A8R8G8B8 -> A4R4G4B4, X8R8G8B8 -> R5G6B5 -> failure, others -> X8R8G8B8.
HRESULT choose_device_format(D3DRESOURCETYPE type, D3DFORMAT& format);

// Device reset and release steps, each run with graphics_lock held.
void effects_lost_device();
void effects_reset_device();
void effects_release_all();
void planes_release_default_surfaces();
HRESULT planes_restore_surfaces();
void planes_release_all();
void textures_backup_and_release();
HRESULT textures_restore();
void textures_release_all();
void texture_cache_clear();
void wic_release_factory();

} // namespace gfx
