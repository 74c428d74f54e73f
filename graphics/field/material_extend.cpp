// The material extension text: keyword table, entries, options and their messages.
#include "graphics/field/material_extend.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "graphics/field/extend_local.h"
#include "graphics/texture.h"

using field_extend::ReadFloat;
using field_extend::ReadInt;

namespace {

const char* const kKeywords[] = {
    "@texture", "@material", "@blend", "none", "copy", "alpha", "add", "sub", "anti", "alpha2", "alpha3", "mask",
    "copym", "copya", "multi", "step", "alpha0", "add0", "@layer", "@zenable", "true", "false", "usew", "@zwrite",
    "only", "@cull", "cw", "ccw", "cw_ccw", "ccw_cw", "@poket", "@clip", "@trans", "@water", "@reflect",
    "@reflect_caster", "@bump", "@bumpmap", "@cubemap", "@normalmap", "@multi", "@scroll", "@anime", "@caster",
    "@receiver", "@zbias", "@trace", "@effect_only", "@normal_light", "@fog_disable", "@light_disable",
    // The field text's keywords.
    "@title", "@bg_image", "@bg_color", "@bg_form", "flat", "pipe", "sphere", "landscape", "@sky", "@camera",
    "@camera_pos", "@camera_axis", "@camera_angle", "@camera_zoom", "@camera_speed", "@camera_offset",
    "@perspective", "@light", "@light_diffuse", "@light_specular", "@light_ambient", "@light_dir", "@ambient",
    "@specular", "@fog", "@shadow", "@shadowmap", "@glare"};
static_assert(sizeof kKeywords / sizeof kKeywords[0] == EXTENSION_KEYWORD_COUNT);

// "@blend" words (indexes 3-17) to blend kinds.
const int kBlendOfWord[] = {0, 1, 9, 13, 14, 7, 10, 11, 4, 3, 2, 6, 5, 8, 12};
static_assert(sizeof kBlendOfWord / sizeof kBlendOfWord[0] == 15);

constexpr std::size_t kMaxAnimeFrames = 1024;

std::wstring WideOfAnsi(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 1)
        return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

void AddTextureRef(D3DTexture* texture)
{
    if (texture != nullptr)
        texture->AddRef();
}

} // namespace

int FindExtensionKeyword(const char* token)
{
    if (token == nullptr)
        return -1;
    for (int i = 0; i < EXTENSION_KEYWORD_COUNT; ++i)
        if (lstrcmpiA(token, kKeywords[i]) == 0)
            return i;
    return -1;
}

// ---- SCommonMaterialExtend ----

SCommonMaterialExtend::SCommonMaterialExtend(const SCommonMaterialExtend& other)
{
    *this = other;
}

SCommonMaterialExtend& SCommonMaterialExtend::operator=(const SCommonMaterialExtend& other)
{
    if (this == &other)
        return *this;
    for (D3DTexture* frame : other.animeFrames)
        AddTextureRef(frame);
    AddTextureRef(other.cubeTexture);
    ReleaseTextures();
    zEnable = other.zEnable;
    zWrite = other.zWrite;
    cullMode = other.cullMode;
    zBias = other.zBias;
    bumpMapName = other.bumpMapName;
    bumpValue = other.bumpValue;
    normalMapName = other.normalMapName;
    normalMapValue = other.normalMapValue;
    multiLayerName = other.multiLayerName;
    multiLayerValue1 = other.multiLayerValue1;
    multiLayerValue2 = other.multiLayerValue2;
    scrollCount = other.scrollCount;
    scrollValue1 = other.scrollValue1;
    scrollValue2 = other.scrollValue2;
    scrollValue3 = other.scrollValue3;
    transValue3 = other.transValue3;
    transValue1 = other.transValue1;
    transValue2 = other.transValue2;
    animeFrames = other.animeFrames;
    animeValue = other.animeValue;
    waterValue1 = other.waterValue1;
    waterValue2 = other.waterValue2;
    cubeMapName = other.cubeMapName;
    cubeTexture = other.cubeTexture;
    return *this;
}

SCommonMaterialExtend::~SCommonMaterialExtend()
{
    ReleaseTextures();
}

void SCommonMaterialExtend::ReleaseTextures()
{
    for (D3DTexture*& frame : animeFrames)
        if (frame != nullptr) {
            frame->Release();
            frame = nullptr;
        }
    if (cubeTexture != nullptr) {
        cubeTexture->Release();
        cubeTexture = nullptr;
    }
}

// ---- SFieldMaterialExtend ----

SFieldMaterialExtend::~SFieldMaterialExtend()
{
    ReleaseNormalTexture();
}

void SFieldMaterialExtend::ReleaseNormalTexture()
{
    if (normalTexture != nullptr) {
        normalTexture->Release();
        normalTexture = nullptr;
    }
}

// ---- CXFileExtend ----

CXFileExtend::CXFileExtend() : CTextLoader("CXFileExtend") {}

CXFileExtend::~CXFileExtend() = default;

void CXFileExtend::Fail(const wchar_t* message, const char* token)
{
    std::wstring text = message;
    const std::size_t at = text.find(L"%s");
    if (at != std::wstring::npos)
        text.replace(at, 2, token != nullptr ? WideOfAnsi(token) : std::wstring(L"null"));
    Error(text.c_str());
}

bool CXFileExtend::OnParse(char* token)
{
    while (token != nullptr) {
        const int index = FindExtensionKeyword(token);
        if (index != 0 && index != 1) {
            Fail(L"拡張データの記述が間違ってます。%s", token);
            return false;
        }
        if (!AddEntry(index == 0 ? 1 : 2))
            return false;
        if (!ParseOptions(NextToken()))
            return false;
        token = NextToken();
    }
    return true;
}

bool CXFileExtend::AddEntry(int kind)
{
    entries.emplace_back();
    entries.back().kind = kind;
    const char* name = NextToken();
    if (name == nullptr) {
        Fail(L"名前の指定がありません。", nullptr);
        return false;
    }
    entries.back().name = name;
    return true;
}

bool CXFileExtend::ParseOptions(char* token)
{
    SXFileMaterialEntry& entry = entries.back();
    SCommonMaterialExtend& common = entry.common;

    // Value readers: a required value fails on the end of the text or a token of the wrong kind;
    // an optional one stops at the end or at a keyword, which is left for the outer loop.
    enum class Got { value, absent, bad };
    char* value = nullptr;
    auto optional = [&](bool integer) {
        value = NextToken();
        if (value == nullptr)
            return Got::absent;
        if (IsKeyword(value)) {
            pushedBack_ = 1;
            return Got::absent;
        }
        return (integer ? IsInteger(value) : IsNumber(value)) ? Got::value : Got::bad;
    };
    auto required = [&](bool integer) {
        value = NextToken();
        return value != nullptr && (integer ? IsInteger(value) : IsNumber(value));
    };
    auto required_name = [&]() {
        value = NextToken();
        return value != nullptr && !IsKeyword(value);
    };
    auto fail = [&](const wchar_t* message) {
        Fail(message, value);
        return false;
    };

    while (token != nullptr) {
        const int index = FindExtensionKeyword(token);
        switch (index) {
        case 0:
        case 1:
            pushedBack_ = 1;
            return true;
        case 2: { // @blend
            value = NextToken();
            const int word = FindExtensionKeyword(value);
            if (word < 3 || word > 17)
                return fail(L"ブレンドの指定が間違ってます。%s");
            entry.blend = kBlendOfWord[word - 3];
            break;
        }
        case 18: // @layer
            if (!required(true) || static_cast<unsigned>(ReadInt(value)) > 15u)
                return fail(L"レイヤーの指定が間違ってます。%s");
            entry.layer = ReadInt(value);
            break;
        case 19: { // @zenable
            value = NextToken();
            const int word = FindExtensionKeyword(value);
            if (word != 20 && word != 21 && word != 22)
                return fail(L"Ｚバッファチェックの指定が間違ってます。%s");
            common.zEnable = word == 20 ? 1 : word == 21 ? 0 : 2;
            break;
        }
        case 23: { // @zwrite
            value = NextToken();
            const int word = FindExtensionKeyword(value);
            if (word != 20 && word != 21 && word != 24)
                return fail(L"Ｚバッファ書き込みの指定が間違ってます。%s");
            common.zWrite = word == 20 ? 1 : word == 21 ? 0 : 2;
            break;
        }
        case 25: { // @cull
            value = NextToken();
            const int word = FindExtensionKeyword(value);
            int mode = -1;
            switch (word) {
            case 3: mode = 1; break;
            case 26: mode = 2; break;
            case 27: mode = 3; break;
            case 28: mode = 12; break;
            case 29: mode = 13; break;
            default: break;
            }
            if (mode < 0)
                return fail(L"カリングの指定が間違ってます。%s");
            common.cullMode = mode;
            break;
        }
        case 30: // @poket
            entry.flags = (entry.flags & ~MATERIAL_OPAQUE) | MATERIAL_POKET;
            break;
        case 31: // @clip
            entry.flags = (entry.flags & ~MATERIAL_OPAQUE) | MATERIAL_CLIP;
            break;
        case 32: { // @trans [f [i [i]]]
            entry.flags = (entry.flags & ~MATERIAL_OPAQUE) | MATERIAL_TRANS;
            Got got = optional(false);
            if (got == Got::bad)
                return fail(L"トランスの指定が間違ってます。%s");
            if (got == Got::absent)
                break;
            common.transValue1 = ReadFloat(value);
            got = optional(true);
            if (got == Got::bad)
                return fail(L"トランスの指定が間違ってます。%s");
            if (got == Got::absent)
                break;
            common.transValue2 = static_cast<float>(ReadInt(value)) / 255.0f;
            got = optional(true);
            if (got == Got::bad)
                return fail(L"トランスの指定が間違ってます。%s");
            if (got == Got::value)
                common.transValue3 = ReadInt(value);
            break;
        }
        case 33: { // @water [f [f]]
            entry.flags |= MATERIAL_WATER | MATERIAL_WATER_WAVES;
            common.waterValue1 = 0.06f;
            common.waterValue2 = 0.02f;
            Got got = optional(false);
            if (got == Got::bad)
                return fail(L"水面の指定が間違ってます。%s");
            if (got == Got::absent)
                break;
            common.waterValue1 = ReadFloat(value);
            got = optional(false);
            if (got == Got::bad)
                return fail(L"水面の指定が間違ってます。%s");
            if (got == Got::value) {
                common.waterValue2 = ReadFloat(value);
                if (common.waterValue2 == 0.0f)
                    entry.flags &= ~MATERIAL_WATER_WAVES;
                else
                    entry.flags |= MATERIAL_WATER_WAVES;
            }
            break;
        }
        case 34: // @reflect
            entry.flags |= MATERIAL_REFLECT;
            break;
        case 35: // @reflect_caster i
            if (!required(true))
                return fail(L"特殊な映り込み対象物の指定が間違ってます。%s");
            entry.flags |= ReadInt(value) != 0 ? MATERIAL_REFLECT_CASTER_ON : MATERIAL_REFLECT_CASTER_OFF;
            break;
        case 36:
        case 37: { // @bump n [i]
            entry.flags |= MATERIAL_BUMP;
            if (!required_name())
                return fail(L"バンプの指定が間違ってます。%s");
            common.bumpMapName = WideOfAnsi(value);
            const Got got = optional(true);
            if (got == Got::bad)
                return fail(L"バンプの指定が間違ってます。%s");
            if (got == Got::value)
                common.bumpValue = ReadInt(value);
            break;
        }
        case 38: // @cubemap n
            entry.flags |= MATERIAL_CUBEMAP;
            if (!required_name())
                return fail(L"キューブマップの指定が間違ってます。%s");
            common.cubeMapName = WideOfAnsi(value);
            break;
        case 39: { // @normalmap n [f]
            entry.flags |= MATERIAL_NORMALMAP;
            if (!required_name())
                return fail(L"法線マップの指定が間違ってます。%s");
            common.normalMapName = WideOfAnsi(value);
            const Got got = optional(false);
            if (got == Got::bad)
                return fail(L"法線マップの指定が間違ってます。%s");
            if (got == Got::value)
                common.normalMapValue = ReadFloat(value);
            break;
        }
        case 40: { // @multi n [f [f]]
            entry.flags |= MATERIAL_MULTI;
            if (!required_name())
                return fail(L"マルチレイヤ－の指定が間違ってます。%s");
            common.multiLayerName = WideOfAnsi(value);
            Got got = optional(false);
            if (got == Got::bad)
                return fail(L"マルチレイヤ－の指定が間違ってます。%s");
            if (got == Got::absent)
                break;
            common.multiLayerValue1 = ReadFloat(value);
            got = optional(false);
            if (got == Got::bad)
                return fail(L"マルチレイヤ－の指定が間違ってます。%s");
            if (got == Got::value)
                common.multiLayerValue2 = ReadFloat(value);
            break;
        }
        case 41: { // @scroll i [f [f [f]]]
            if (!required(true) || static_cast<unsigned>(ReadInt(value)) > 2u)
                return fail(L"スクロールの指定が間違ってます。%s");
            common.scrollCount = ReadInt(value);
            float* slots[] = {&common.scrollValue1, &common.scrollValue2, &common.scrollValue3};
            for (float* slot : slots) {
                const Got got = optional(false);
                if (got == Got::bad)
                    return fail(L"スクロールの指定が間違ってます。%s");
                if (got == Got::absent)
                    break;
                *slot = ReadFloat(value);
            }
            break;
        }
        case 42: { // @anime i f
            // A count outside 0-1024 would size the frame list from hostile data.
            if (!required(true) || static_cast<unsigned>(ReadInt(value)) > kMaxAnimeFrames)
                return fail(L"アニメーションの指定が間違ってます。%s");
            const int count = ReadInt(value);
            if (!required(false))
                return fail(L"アニメーションの指定が間違ってます。%s");
            common.ReleaseTextures();
            common.animeFrames.assign(static_cast<std::size_t>(count), nullptr);
            common.animeValue = ReadFloat(value);
            break;
        }
        case 43: // @caster i
            if (!required(true))
                return fail(L"キャスターの指定が間違ってます。%s");
            if (ReadInt(value) != 0)
                entry.flags |= MATERIAL_CASTER;
            else
                entry.flags &= ~MATERIAL_CASTER;
            break;
        case 44: // @receiver i
            if (!required(true))
                return fail(L"レシーバーの指定が間違ってます。%s");
            if (ReadInt(value) != 0)
                entry.flags |= MATERIAL_RECEIVER;
            else
                entry.flags &= ~MATERIAL_RECEIVER;
            break;
        case 45: { // @zbias f
            if (!required(false))
                return fail(L"Ｚバイアスの指定が間違ってます。%s");
            const float bias = ReadFloat(value);
            common.zBias = bias != bias ? 0.0f : std::clamp(bias, 0.0f, 16.0f);
            break;
        }
        case 46: { // @trace i i i
            const std::uint32_t bits[] = {MATERIAL_TRACE1, MATERIAL_TRACE2, MATERIAL_TRACE3};
            for (std::uint32_t bit : bits) {
                if (!required(true))
                    return fail(L"トレースの指定が間違ってます。%s");
                if (ReadInt(value) != 0)
                    entry.flags |= bit;
                else
                    entry.flags &= ~bit;
            }
            break;
        }
        case 47: entry.flags |= MATERIAL_EFFECT_ONLY; break;
        case 48: entry.flags |= MATERIAL_NORMAL_LIGHT; break;
        case 49: entry.flags |= MATERIAL_FOG_DISABLE; break;
        case 50: entry.flags |= MATERIAL_LIGHT_DISABLE; break;
        default:
            // Value words, field keywords and anything that is not a keyword.
            Fail(L"拡張データの記述が間違ってます。%s", token);
            return false;
        }
        token = NextToken();
    }
    return true;
}

const SXFileMaterialEntry* CXFileExtend::FindEntry(int kind, const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (const SXFileMaterialEntry& entry : entries)
        if (entry.kind == kind && lstrcmpiA(entry.name.c_str(), name) == 0)
            return &entry;
    return nullptr;
}

const SXFileMaterialEntry* CXFileExtend::MatchMaterial(const char* material_name, const wchar_t* texture_path) const
{
    if (material_name != nullptr && material_name[0] != '\0')
        if (const SXFileMaterialEntry* entry = FindEntry(2, material_name))
            return entry;
    if (texture_path != nullptr && texture_path[0] != L'\0') {
        const wchar_t* file = PathFindFileNameW(texture_path);
        const int n = WideCharToMultiByte(CP_ACP, 0, file, -1, nullptr, 0, nullptr, nullptr);
        if (n > 0) {
            std::string narrow(static_cast<std::size_t>(n), '\0');
            WideCharToMultiByte(CP_ACP, 0, file, -1, narrow.data(), n, nullptr, nullptr);
            narrow.resize(static_cast<std::size_t>(n - 1));
            return FindEntry(1, narrow.c_str());
        }
    }
    return nullptr;
}

namespace {

// Splits a path into its folder part (drive included, ending at the last separator) and the rest.
std::wstring FolderOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/:");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring FileOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/:");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

} // namespace

bool MakeSiblingPath(wchar_t* out, std::size_t capacity, const wchar_t* base, const wchar_t* name)
{
    if (out == nullptr || capacity == 0)
        return false;
    out[0] = L'\0';
    const std::wstring joined = FolderOf(base != nullptr ? base : L"") + FileOf(name != nullptr ? name : L"");
    if (joined.size() + 1 > capacity)
        return false;
    std::wmemcpy(out, joined.c_str(), joined.size() + 1);
    return true;
}

std::wstring AnimeFrameName(const std::wstring& texture_path, int k)
{
    const std::wstring folder = FolderOf(texture_path);
    const std::wstring file = FileOf(texture_path);
    const std::size_t dot = file.find_last_of(L'.');
    const std::wstring stem_digits = dot == std::wstring::npos ? file : file.substr(0, dot);
    const std::wstring extension = dot == std::wstring::npos ? std::wstring() : file.substr(dot);
    std::size_t digits = 0;
    while (digits < stem_digits.size() && digits < 9 &&
           iswdigit(stem_digits[stem_digits.size() - 1 - digits]))
        ++digits;
    const std::wstring stem = stem_digits.substr(0, stem_digits.size() - digits);
    long long first = 0;
    if (digits > 0)
        first = std::wcstoll(stem_digits.c_str() + stem.size(), nullptr, 10);
    // The number is written by us, never through a format taken from data.
    wchar_t number[32];
    std::swprintf(number, 32, L"%0*lld", static_cast<int>(digits), first + k);
    return folder + stem + number + extension;
}
