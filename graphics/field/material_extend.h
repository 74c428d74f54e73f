// The material extension text: the companion "txt" beside an X file that gives each of its
// materials the options the field renderer needs (blend kind, draw layer, depth and culling modes,
// translucency, water, reflection, bump and normal maps, a second texture layer, scrolling and
// animated textures, shadow casting and receiving, fog and lighting switches).
//
// A text is a list of blocks: "@texture NAME" (matched against a material's texture file name) or
// "@material NAME" (matched against its MeshMaterialName), each followed by options. CXFileExtend
// reads it into entries in file order; the first matching entry wins. Errors go to the debug log
// only; what was read before an error stays.
//
// The keyword table is shared with the field's environment text (field_extend.h).
//
// Threads: main thread only (the tokenizer is program-wide).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/field/text_loader.h"

struct D3DTexture;

// Material switches (an entry's flags; also the low field feature bits).
enum : std::uint32_t {
    MATERIAL_OPAQUE = 0x1,
    MATERIAL_POKET = 0x2,
    MATERIAL_CLIP = 0x4,
    MATERIAL_TRANS = 0x8,
    MATERIAL_WATER = 0x10,
    MATERIAL_REFLECT = 0x20,
    MATERIAL_MULTI = 0x40,
    MATERIAL_BUMP = 0x80,
    MATERIAL_NORMALMAP = 0x100,
    MATERIAL_REFLECT_CASTER_ON = 0x200,
    MATERIAL_REFLECT_CASTER_OFF = 0x400,
    MATERIAL_CUBEMAP = 0x800,
    MATERIAL_CASTER = 0x1000,
    MATERIAL_RECEIVER = 0x2000,
    MATERIAL_EFFECT_ONLY = 0x4000,
    MATERIAL_NORMAL_LIGHT = 0x8000,
    MATERIAL_FOG_DISABLE = 0x10000,
    MATERIAL_TRACE1 = 0x20000,
    MATERIAL_TRACE2 = 0x40000,
    MATERIAL_TRACE3 = 0x80000,
    MATERIAL_LIGHT_DISABLE = 0x100000,
    MATERIAL_WATER_WAVES = 0x4000000,
};

// Blend kinds ("@blend" values), the first selector of the scene pass.
enum : int {
    FIELD_BLEND_NONE = 0,
    FIELD_BLEND_COPY = 1,
    FIELD_BLEND_COPYA = 2,
    FIELD_BLEND_COPYM = 3,
    FIELD_BLEND_MASK = 4,
    FIELD_BLEND_STEP = 5,
    FIELD_BLEND_MULTI = 6,
    FIELD_BLEND_ANTI = 7,
    FIELD_BLEND_ALPHA0 = 8,
    FIELD_BLEND_ALPHA = 9,
    FIELD_BLEND_ALPHA2 = 10,
    FIELD_BLEND_ALPHA3 = 11,
    FIELD_BLEND_ADD0 = 12,
    FIELD_BLEND_ADD = 13,
    FIELD_BLEND_SUB = 14,
};

// "Not given" for the depth and culling modes.
constexpr int MATERIAL_UNSET = 0x7FFFFFFF;

// The part of a material's options the renderer copies into its per-material object. Copies add
// references to the textures; destruction drops them.
struct SCommonMaterialExtend {
    int zEnable = MATERIAL_UNSET;
    int zWrite = MATERIAL_UNSET;
    int cullMode = MATERIAL_UNSET;
    float zBias = 0.0f;
    std::wstring bumpMapName;
    int bumpValue = 255;
    std::wstring normalMapName;
    float normalMapValue = 0.0f;
    std::wstring multiLayerName;
    float multiLayerValue1 = 1.0f;
    float multiLayerValue2 = 1.0f;
    int scrollCount = 0;
    float scrollValue1 = 0.0f, scrollValue2 = 0.0f, scrollValue3 = 0.0f;
    int transValue3 = 0;
    float transValue1 = 4.0f;
    float transValue2 = 0.4f;
    std::vector<D3DTexture*> animeFrames;
    float animeValue = 0.0f;
    float waterValue1 = 0.06f;
    float waterValue2 = 0.02f;
    std::wstring cubeMapName;
    D3DTexture* cubeTexture = nullptr;

    SCommonMaterialExtend() = default;
    SCommonMaterialExtend(const SCommonMaterialExtend& other);
    SCommonMaterialExtend& operator=(const SCommonMaterialExtend& other);
    ~SCommonMaterialExtend();
    // Drops the texture references.
    void ReleaseTextures();
};

// One "@texture" / "@material" block (kind 1 / 2); kind 0 is the defaults entry.
struct SXFileMaterialEntry {
    SCommonMaterialExtend common;
    int kind = 0;
    std::string name;
    int blend = FIELD_BLEND_COPY;
    int layer = 0;
    std::uint32_t flags = MATERIAL_OPAQUE | MATERIAL_CASTER | MATERIAL_RECEIVER;
};

// The renderer's per-material object.
struct _SMaterialExtend {
    virtual ~_SMaterialExtend() = default;
};
struct SFieldMaterialExtend : _SMaterialExtend, SCommonMaterialExtend {
    int blend = FIELD_BLEND_COPY;
    // "@trans": the subset's bounds (model space), the material's own diffuse alpha and the
    // current fade (1 = opaque).
    float boundsMin[3] = {0, 0, 0};
    float boundsMax[3] = {0, 0, 0};
    float diffuseAlpha = 1.0f;
    float fadeAlpha = 1.0f;
    // Owned by the renderer: the mesh material's diffuse alpha, the subset's bounds and a copy of
    // the vertex colours.
    std::vector<std::uint8_t> buffer;
    // "@normalmap": the picture's path (beside the material's texture) and the picture itself,
    // loaded at the first colour draw that wants it and dropped while bumps are off (one
    // reference). It has a slot of its own so that a "@multi" layer of the material stays.
    std::wstring normalMapPath;
    D3DTexture* normalTexture = nullptr;
    // The field technique of the last colour draw outside the image passes; -1: the fixed stages.
    int technique = -1;
    // "@normal_light": the direction last written into the subset's normals.
    float normalLight[3] = {0, 0, 0};
    bool normalLightSet = false;

    SFieldMaterialExtend() = default;
    SFieldMaterialExtend(const SFieldMaterialExtend&) = delete;
    SFieldMaterialExtend& operator=(const SFieldMaterialExtend&) = delete;
    ~SFieldMaterialExtend() override;
    // Drops the normal map picture.
    void ReleaseNormalTexture();
};

// Index of a token in the keyword table (matched whole, ignoring case; the first match counts),
// or -1. Indexes 0-50 are material keywords and their value words, 51-78 the field keywords.
int FindExtensionKeyword(const char* token);
constexpr int EXTENSION_KEYWORD_COUNT = 79;

class CXFileExtend : public CTextLoader {
public:
    CXFileExtend();
    ~CXFileExtend() override;

    bool OnParse(char* token) override;

    // The first entry of the kind whose name equals name ignoring case; null when none.
    const SXFileMaterialEntry* FindEntry(int kind, const char* name) const;
    // The entry for a mesh material: by its name among "@material" entries, else by the file name
    // of its texture among "@texture" entries; null means the defaults.
    const SXFileMaterialEntry* MatchMaterial(const char* material_name, const wchar_t* texture_path) const;

    std::vector<SXFileMaterialEntry> entries;

    // One error line with the message, its "%s" replaced by the token (or "null").
    void Fail(const wchar_t* message, const char* token);

private:
    bool AddEntry(int kind);
    bool ParseOptions(char* token);
};

// Drive and folder of base joined with the file name and extension of name (any folder part of
// name is dropped). False when the result does not fit.
bool MakeSiblingPath(wchar_t* out, std::size_t capacity, const wchar_t* base, const wchar_t* name);

// The file name of animation frame k of a material texture: when the name (without extension)
// ends in digits, the frames count on from that number with the same zero-padded width; otherwise
// they count from 0 without padding. The folder is kept.
std::wstring AnimeFrameName(const std::wstring& texture_path, int k);
