// The material extension text: keyword table, entries, options and their messages.
#include "graphics/field/material_extend.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "graphics/field/extend_local.h"
#include "graphics/texture.h"

using field_extend::Got;
using field_extend::Values;
using field_extend::WideOfAnsi;

namespace {

// A word's position here is its identity: the readers below compare against plain index numbers,
// such as 20 for "true" and 26 for "cw". Inserting or moving a word shifts those numbers, so the
// readers and kBlendOfWord must change with it. The assert after the table checks only the count.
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
// Indexes 3 to 17 are 15 words, one slot each. A new blend word has to extend both this table and
// the range test in ReadBlend.
static_assert(sizeof kBlendOfWord / sizeof kBlendOfWord[0] == 15);

// Upper limit for the count in "@anime", which sets the length of the frame list directly from the
// text.
constexpr std::size_t kMaxAnimeFrames = 1024;

// Takes the reference that ReleaseTextures later gives back; empty frame slots are null and are
// skipped.
void AddTextureRef(D3DTexture* texture)
{
    if (texture != nullptr)
        texture->AddRef();
}

} // namespace

// Converts in two passes, first for the length and then for the text. The length counts the
// terminator: "abc" gives 4, four characters are written and the string is cut to 3. A failed
// conversion gives an empty string, the same as null or empty input. The result depends on the
// system's ANSI code page.
std::wstring field_extend::WideOfAnsi(const char* text)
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

void field_extend::FailLine(CTextLoader& loader, const wchar_t* message, const char* token)
{
    // The token is put in by plain text replacement, not by a printf call, so percent signs in the
    // parsed text are never read as format codes. Only the first %s is replaced, and a message
    // without one passes through unchanged.
    std::wstring text = message;
    const std::size_t at = text.find(L"%s");
    if (at != std::wstring::npos)
        text.replace(at, 2, token != nullptr ? WideOfAnsi(token) : std::wstring(L"null"));
    loader.Error(text.c_str());
}

bool field_extend::SameKeyword(const char* a, const char* b)
{
    // The same case-insensitive comparison that FindExtensionKeyword uses, so both ways of looking
    // up a word agree.
    return lstrcmpiA(a, b) == 0;
}

int FindExtensionKeyword(const char* token)
{
    // Null gives -1 like an unknown word, so the option readers can pass a missing value straight
    // in and fail on the range test.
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

// The copy constructor goes through here as well, so the texture pointers need valid initial
// values before the body runs. Members are copied by hand: a field added to the struct must be
// added here, or copies will keep their old value for it.
SCommonMaterialExtend& SCommonMaterialExtend::operator=(const SCommonMaterialExtend& other)
{
    if (this == &other)
        return *this;
    // The new references are taken before the old ones are released. If both objects share a
    // texture and this one released first, its last reference could go before the copy took its
    // own.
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
    // Copies bare pointers; the references they stand for were taken at the top. ReleaseTextures
    // has already given back the old ones, so overwriting the list loses nothing.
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

// Frame slots are set to null but the list keeps its length, so the frame count survives a
// release. Calling it twice is harmless, which the destructor relies on after an explicit release.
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

// Clearing the pointer lets the destructor run after an explicit release without releasing twice.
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
    field_extend::FailLine(*this, message, token);
}

// Each round reads one block: its opening word, its name, then options up to the next opening word
// or the end of the text. For "@texture a.bmp @blend add @material m", the first round makes a
// kind 1 entry with blend 13, and ParseOptions hands "@material" back for the second. A null first
// token is accepted as an empty text. On failure the entries read so far stay in the list.
bool CXFileExtend::OnParse(char* token)
{
    while (token != nullptr) {
        const int index = FindExtensionKeyword(token);
        if (index != 0 && index != 1) {
            Fail(L"拡張データの記述が間違ってます。%s", token);
            return false;
        }
        // Kind 1 is a texture entry and kind 2 a material entry; MatchMaterial searches by the
        // same numbers.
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
    // The entry is added before its name is read, so a block without a name leaves a nameless
    // entry behind when the parse fails.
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

namespace {

void SetFlag(SXFileMaterialEntry& entry, std::uint32_t bit, bool on)
{
    if (on)
        entry.flags |= bit;
    else
        entry.flags &= ~bit;
}

// The depth modes' words ("true", "false" and the third word) to 1, 0 and 2; -1 for any other.
int DepthMode(const char* token, int third_word)
{
    const int word = FindExtensionKeyword(token);
    // 20 is "true" and 21 is "false"; the third word is 22 ("usew") for depth test and 24 ("only")
    // for depth write. A missing token looks up as -1, which matches none of them.
    return word == 20 ? 1 : word == 21 ? 0 : word == third_word ? 2 : -1;
}

// ---- One function an option; false when its values are wrong ----

// @blend none|copy|alpha|...
bool ReadBlend(Values& in, SXFileMaterialEntry& entry)
{
    const int word = FindExtensionKeyword(in.Next());
    // Also catches -1 for a missing or unknown word, which must not reach the array index below.
    if (word < 3 || word > 17)
        return false;
    // "add" is keyword 6, so it takes slot 3, which holds 13.
    entry.blend = kBlendOfWord[word - 3];
    return true;
}

// @layer i: 0 to 15.
bool ReadLayer(Values& in, SXFileMaterialEntry& entry)
{
    // The unsigned cast tests both ends at once: -1 becomes a huge number and fails like 16 does.
    // The short circuit keeps LastInt from being used when no integer was read.
    if (!in.Required(true) || static_cast<unsigned>(in.LastInt()) > 15u)
        return false;
    entry.layer = in.LastInt();
    return true;
}

// @zenable true|false|usew
bool ReadDepthTest(Values& in, SXFileMaterialEntry& entry)
{
    const int mode = DepthMode(in.Next(), 22);
    if (mode < 0)
        return false;
    entry.common.zEnable = mode;
    return true;
}

// @zwrite true|false|only
bool ReadDepthWrite(Values& in, SXFileMaterialEntry& entry)
{
    const int mode = DepthMode(in.Next(), 24);
    if (mode < 0)
        return false;
    entry.common.zWrite = mode;
    return true;
}

// @cull none|cw|ccw|cw_ccw|ccw_cw
bool ReadCull(Values& in, SXFileMaterialEntry& entry)
{
    int mode = -1;
    // The first three results equal D3DCULL_NONE, D3DCULL_CW and D3DCULL_CCW. The two-word modes
    // give 12 and 13, which are not D3DCULL values, so code that sets the device's cull mode has
    // to handle them separately.
    switch (FindExtensionKeyword(in.Next())) {
    case 3: mode = 1; break;
    case 26: mode = 2; break;
    case 27: mode = 3; break;
    case 28: mode = 12; break;
    case 29: mode = 13; break;
    default: return false;
    }
    entry.common.cullMode = mode;
    return true;
}

// @poket, @clip: kinds of see-through that are not translucency.
bool ReadPoket(Values&, SXFileMaterialEntry& entry)
{
    // Drops the opaque bit as it sets its own, as @clip and @trans do. The three don't clear each
    // other, so a material naming two of them carries both bits.
    entry.flags = (entry.flags & ~MATERIAL_OPAQUE) | MATERIAL_POKET;
    return true;
}

bool ReadClip(Values&, SXFileMaterialEntry& entry)
{
    entry.flags = (entry.flags & ~MATERIAL_OPAQUE) | MATERIAL_CLIP;
    return true;
}

// @trans [f [i [i]]]
bool ReadTrans(Values& in, SXFileMaterialEntry& entry)
{
    SCommonMaterialExtend& common = entry.common;
    entry.flags = (entry.flags & ~MATERIAL_OPAQUE) | MATERIAL_TRANS;
    Got got = in.Optional(false);
    // Anything but a value ends the option here: a bad one fails it, while a missing one succeeds
    // and leaves the later fields as they were. The other readers with optional values follow the
    // same pattern.
    if (got != Got::value)
        return got != Got::bad;
    common.transValue1 = in.LastFloat();
    got = in.Optional(true);
    if (got != Got::value)
        return got != Got::bad;
    // The text gives this value on a 0 to 255 scale: 128 is stored as about 0.502. It is not
    // clamped, so 510 would be stored as 2.0.
    common.transValue2 = static_cast<float>(in.LastInt()) / 255.0f;
    got = in.Optional(true);
    if (got == Got::value)
        common.transValue3 = in.LastInt();
    return got != Got::bad;
}

// @water [f [f]]: a second value of 0 stills the waves.
bool ReadWater(Values& in, SXFileMaterialEntry& entry)
{
    SCommonMaterialExtend& common = entry.common;
    // Waves are switched on before any value is read, because a missing value returns early. Only
    // an explicit second value of 0 turns them off: "@water 0.1 0" keeps the water bit and clears
    // the waves bit.
    entry.flags |= MATERIAL_WATER | MATERIAL_WATER_WAVES;
    // Defaults are written on every @water, so a repeated option does not inherit the values of an
    // earlier one.
    common.waterValue1 = 0.06f;
    common.waterValue2 = 0.02f;
    Got got = in.Optional(false);
    if (got != Got::value)
        return got != Got::bad;
    common.waterValue1 = in.LastFloat();
    got = in.Optional(false);
    if (got == Got::value) {
        common.waterValue2 = in.LastFloat();
        SetFlag(entry, MATERIAL_WATER_WAVES, common.waterValue2 != 0.0f);
    }
    return got != Got::bad;
}

// @reflect
bool ReadReflect(Values&, SXFileMaterialEntry& entry)
{
    entry.flags |= MATERIAL_REFLECT;
    return true;
}

// @reflect_caster i
bool ReadReflectCaster(Values& in, SXFileMaterialEntry& entry)
{
    if (!in.Required(true))
        return false;
    // On and off have a bit each, so an entry without this option can be told apart from one that
    // says 0.
    entry.flags |= in.LastInt() != 0 ? MATERIAL_REFLECT_CASTER_ON : MATERIAL_REFLECT_CASTER_OFF;
    return true;
}

// @bump / @bumpmap n [i]
bool ReadBump(Values& in, SXFileMaterialEntry& entry)
{
    entry.flags |= MATERIAL_BUMP;
    if (!in.Name())
        return false;
    entry.common.bumpMapName = WideOfAnsi(in.last());
    const Got got = in.Optional(true);
    // Without a number bumpValue keeps its earlier value; only a malformed one fails the option.
    if (got == Got::value)
        entry.common.bumpValue = in.LastInt();
    return got != Got::bad;
}

// @cubemap n
bool ReadCubeMap(Values& in, SXFileMaterialEntry& entry)
{
    entry.flags |= MATERIAL_CUBEMAP;
    if (!in.Name())
        return false;
    entry.common.cubeMapName = WideOfAnsi(in.last());
    return true;
}

// @normalmap n [f]
bool ReadNormalMap(Values& in, SXFileMaterialEntry& entry)
{
    entry.flags |= MATERIAL_NORMALMAP;
    if (!in.Name())
        return false;
    entry.common.normalMapName = WideOfAnsi(in.last());
    const Got got = in.Optional(false);
    if (got == Got::value)
        entry.common.normalMapValue = in.LastFloat();
    return got != Got::bad;
}

// @multi n [f [f]]: a second texture layer.
bool ReadMultiLayer(Values& in, SXFileMaterialEntry& entry)
{
    SCommonMaterialExtend& common = entry.common;
    entry.flags |= MATERIAL_MULTI;
    if (!in.Name())
        return false;
    common.multiLayerName = WideOfAnsi(in.last());
    Got got = in.Optional(false);
    if (got != Got::value)
        return got != Got::bad;
    common.multiLayerValue1 = in.LastFloat();
    got = in.Optional(false);
    if (got == Got::value)
        common.multiLayerValue2 = in.LastFloat();
    return got != Got::bad;
}

// @scroll i [f [f [f]]]: the count is 0 to 2.
bool ReadScroll(Values& in, SXFileMaterialEntry& entry)
{
    SCommonMaterialExtend& common = entry.common;
    if (!in.Required(true) || static_cast<unsigned>(in.LastInt()) > 2u)
        return false;
    common.scrollCount = in.LastInt();
    // The values fill the slots in order and stop at the first one missing: "@scroll 2 0.1 0.2"
    // sets scrollValue1 and scrollValue2 and leaves scrollValue3 alone. How many are read does not
    // depend on the count.
    float* slots[] = {&common.scrollValue1, &common.scrollValue2, &common.scrollValue3};
    for (float* slot : slots) {
        const Got got = in.Optional(false);
        if (got != Got::value)
            return got != Got::bad;
        *slot = in.LastFloat();
    }
    return true;
}

// @anime i f: the frame count and the frame time.
bool ReadAnime(Values& in, SXFileMaterialEntry& entry)
{
    SCommonMaterialExtend& common = entry.common;
    // A count outside 0-1024 would size the frame list from hostile data.
    if (!in.Required(true) || static_cast<unsigned>(in.LastInt()) > kMaxAnimeFrames)
        return false;
    // The count is kept aside before the frame time is read. Nothing in the entry changes until
    // both values are good. A count of 0 is accepted and gives an empty list.
    const int count = in.LastInt();
    if (!in.Required(false))
        return false;
    // Must come before assign, which overwrites the frame pointers; their references would
    // otherwise be lost when @anime is repeated. It releases the cube texture as well.
    common.ReleaseTextures();
    common.animeFrames.assign(static_cast<std::size_t>(count), nullptr);
    common.animeValue = in.LastFloat();
    return true;
}

// @caster i
bool ReadCaster(Values& in, SXFileMaterialEntry& entry)
{
    if (!in.Required(true))
        return false;
    SetFlag(entry, MATERIAL_CASTER, in.LastInt() != 0);
    return true;
}

// @receiver i
bool ReadReceiver(Values& in, SXFileMaterialEntry& entry)
{
    if (!in.Required(true))
        return false;
    SetFlag(entry, MATERIAL_RECEIVER, in.LastInt() != 0);
    return true;
}

// @zbias f: 0 to 16 (not a number reads 0).
bool ReadDepthBias(Values& in, SXFileMaterialEntry& entry)
{
    if (!in.Required(false))
        return false;
    const float bias = in.LastFloat();
    // NaN is the only value unequal to itself, and clamp would let it through because its
    // comparisons are false. Of ordinary values, -3 becomes 0 and 20 becomes 16.
    entry.common.zBias = bias != bias ? 0.0f : std::clamp(bias, 0.0f, 16.0f);
    return true;
}

// @trace i i i
bool ReadTrace(Values& in, SXFileMaterialEntry& entry)
{
    const std::uint32_t bits[] = {MATERIAL_TRACE1, MATERIAL_TRACE2, MATERIAL_TRACE3};
    // All three numbers are required, and each sets or clears its own bit. Bits are written as
    // they are read, so a missing third number fails after the first two have taken effect.
    for (std::uint32_t bit : bits) {
        if (!in.Required(true))
            return false;
        SetFlag(entry, bit, in.LastInt() != 0);
    }
    return true;
}

// @effect_only, @normal_light, @fog_disable, @light_disable: switches without values.
bool ReadEffectOnly(Values&, SXFileMaterialEntry& entry)
{
    // Like the three switches below, this only turns its bit on; no option in the table turns it
    // off again.
    entry.flags |= MATERIAL_EFFECT_ONLY;
    return true;
}

bool ReadNormalLight(Values&, SXFileMaterialEntry& entry)
{
    entry.flags |= MATERIAL_NORMAL_LIGHT;
    return true;
}

bool ReadFogDisable(Values&, SXFileMaterialEntry& entry)
{
    entry.flags |= MATERIAL_FOG_DISABLE;
    return true;
}

bool ReadLightDisable(Values&, SXFileMaterialEntry& entry)
{
    entry.flags |= MATERIAL_LIGHT_DISABLE;
    return true;
}

// The options, with the error line when an option's values are wrong.
using Option = field_extend::Statement<SXFileMaterialEntry>;

// Each row pairs a word with its reader and the message for bad values. The message is null
// exactly where the reader cannot fail, so a reader that gains a way to fail needs a message too.
// "@bump" and "@bumpmap" share one reader.
const Option kOptions[] = {
    {"@blend", ReadBlend, L"ブレンドの指定が間違ってます。%s"},
    {"@layer", ReadLayer, L"レイヤーの指定が間違ってます。%s"},
    {"@zenable", ReadDepthTest, L"Ｚバッファチェックの指定が間違ってます。%s"},
    {"@zwrite", ReadDepthWrite, L"Ｚバッファ書き込みの指定が間違ってます。%s"},
    {"@cull", ReadCull, L"カリングの指定が間違ってます。%s"},
    {"@poket", ReadPoket, nullptr},
    {"@clip", ReadClip, nullptr},
    {"@trans", ReadTrans, L"トランスの指定が間違ってます。%s"},
    {"@water", ReadWater, L"水面の指定が間違ってます。%s"},
    {"@reflect", ReadReflect, nullptr},
    {"@reflect_caster", ReadReflectCaster, L"特殊な映り込み対象物の指定が間違ってます。%s"},
    {"@bump", ReadBump, L"バンプの指定が間違ってます。%s"},
    {"@bumpmap", ReadBump, L"バンプの指定が間違ってます。%s"},
    {"@cubemap", ReadCubeMap, L"キューブマップの指定が間違ってます。%s"},
    {"@normalmap", ReadNormalMap, L"法線マップの指定が間違ってます。%s"},
    {"@multi", ReadMultiLayer, L"マルチレイヤ－の指定が間違ってます。%s"},
    {"@scroll", ReadScroll, L"スクロールの指定が間違ってます。%s"},
    {"@anime", ReadAnime, L"アニメーションの指定が間違ってます。%s"},
    {"@caster", ReadCaster, L"キャスターの指定が間違ってます。%s"},
    {"@receiver", ReadReceiver, L"レシーバーの指定が間違ってます。%s"},
    {"@zbias", ReadDepthBias, L"Ｚバイアスの指定が間違ってます。%s"},
    {"@trace", ReadTrace, L"トレースの指定が間違ってます。%s"},
    {"@effect_only", ReadEffectOnly, nullptr},
    {"@normal_light", ReadNormalLight, nullptr},
    {"@fog_disable", ReadFogDisable, nullptr},
    {"@light_disable", ReadLightDisable, nullptr},
};
// Every material keyword of the shared table but "@texture" and "@material", which open blocks.
static_assert(sizeof kOptions / sizeof kOptions[0] == 26);

} // namespace

bool CXFileExtend::ParseOptions(char* token)
{
    // The reference stays good for the whole loop because only AddEntry grows the list, and it is
    // not called from here.
    SXFileMaterialEntry& entry = entries.back();
    Values in(*this);
    while (token != nullptr) {
        const int index = FindExtensionKeyword(token);
        // Tested before the option lookup because the option table has no row for the block words;
        // without this the second block of a text would be reported as an error.
        if (index == 0 || index == 1) {
            // The next block: left for OnParse.
            PushBack();
            return true;
        }
        const Option* option = field_extend::FindStatement(kOptions, token);
        if (option == nullptr) {
            // Value words, field keywords and anything that is not a keyword.
            Fail(L"拡張データの記述が間違ってます。%s", token);
            return false;
        }
        if (!field_extend::ReadStatement(*this, *option, in, entry))
            return false;
        token = NextToken();
    }
    return true;
}

const SXFileMaterialEntry* CXFileExtend::FindEntry(int kind, const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // The first match in text order wins, so a later block with the same kind and name has no
    // effect. Case is ignored. The pointer leads into the entry list and should not be kept past a
    // change to it.
    for (const SXFileMaterialEntry& entry : entries)
        if (entry.kind == kind && lstrcmpiA(entry.name.c_str(), name) == 0)
            return &entry;
    return nullptr;
}

// An entry for the material's name wins over one for its texture. The texture is compared by file
// name alone: "tex\Wall.bmp" finds "@texture wall.bmp", but an entry whose name includes a folder
// never matches.
const SXFileMaterialEntry* CXFileExtend::MatchMaterial(const char* material_name, const wchar_t* texture_path) const
{
    if (material_name != nullptr && material_name[0] != '\0')
        if (const SXFileMaterialEntry* entry = FindEntry(2, material_name))
            return entry;
    if (texture_path != nullptr && texture_path[0] != L'\0') {
        const wchar_t* file = PathFindFileNameW(texture_path);
        // Entry names are kept as the narrow bytes of the text, so the wide file name is brought
        // to the ANSI code page before comparing. A failed conversion gives 0 and ends in no
        // match.
        const int n = WideCharToMultiByte(CP_ACP, 0, file, -1, nullptr, 0, nullptr, nullptr);
        if (n > 0) {
            std::string narrow(static_cast<std::size_t>(n), '\0');
            WideCharToMultiByte(CP_ACP, 0, file, -1, narrow.data(), n, nullptr, nullptr);
            // The converted length includes the terminator, which has to go so that the string's
            // size is that of the name.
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
    // The colon counts as a separator, so "c:wall.bmp" splits into "c:" and "wall.bmp". FileOf
    // uses the same set, so the two parts always join back into the whole path.
    const std::size_t slash = path.find_last_of(L"\\/:");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring FileOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/:");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

} // namespace

// Joins the folder of base with the file name of name, whose own folder is dropped:
// "field\a\map.x" and "tex\w.bmp" give "field\a\w.bmp". A null argument counts as empty.
bool MakeSiblingPath(wchar_t* out, std::size_t capacity, const wchar_t* base, const wchar_t* name)
{
    if (out == nullptr || capacity == 0)
        return false;
    // Emptied first, so a path that does not fit returns false with an empty string instead of a
    // cut one. It also means out must not be the same buffer as base or name, since both are read
    // after this.
    out[0] = L'\0';
    const std::wstring joined = FolderOf(base != nullptr ? base : L"") + FileOf(name != nullptr ? name : L"");
    // The extra one is for the terminator: a path of 259 characters just fits a capacity of 260.
    if (joined.size() + 1 > capacity)
        return false;
    std::wmemcpy(out, joined.c_str(), joined.size() + 1);
    return true;
}

// Counts k on from the number that ends the file's stem: "tex\fire08.bmp" with k = 3 splits into
// "fire", "08" and ".bmp", and gives "tex\fire11.bmp".
std::wstring AnimeFrameName(const std::wstring& texture_path, int k)
{
    const std::wstring folder = FolderOf(texture_path);
    const std::wstring file = FileOf(texture_path);
    // Searched in the file name only, so a dot in a folder name is not taken for an extension. The
    // extension keeps its dot, ready for joining.
    const std::size_t dot = file.find_last_of(L'.');
    const std::wstring stem_digits = dot == std::wstring::npos ? file : file.substr(0, dot);
    const std::wstring extension = dot == std::wstring::npos ? std::wstring() : file.substr(dot);
    std::size_t digits = 0;
    // Counts digits from the end of the stem, at most nine, which keeps the number well inside its
    // type. In a longer run the leading digits stay part of the stem.
    while (digits < stem_digits.size() && digits < 9 &&
           iswdigit(stem_digits[stem_digits.size() - 1 - digits]))
        ++digits;
    const std::wstring stem = stem_digits.substr(0, stem_digits.size() - digits);
    long long first = 0;
    if (digits > 0)
        first = std::wcstoll(stem_digits.c_str() + stem.size(), nullptr, 10);
    // The number is written by us, never through a format taken from data.
    wchar_t number[32];
    // The digit count is the minimum width, so leading zeros survive while a carry may lengthen
    // the name: "a9" with k = 1 gives "a10". Without digits the width and first number are 0, so
    // "fire.bmp" with k = 2 gives "fire2.bmp".
    std::swprintf(number, 32, L"%0*lld", static_cast<int>(digits), first + k);
    return folder + stem + number + extension;
}
