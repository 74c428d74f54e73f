/*
 * Turns the language's font lists into GDI descriptions. ChooseFontFace picks one entry of a list
 * by asking GDI which faces are installed, make_desc fills a description from it, and
 * BuildFontDescSet makes the four weight and quality variants. The role getters hold their results
 * in function-local statics and hand out pointers into them. Those that read the language info do
 * so at their first call, so it has to be loaded by then; a later change does not reach a role
 * already built.
 */
#include "locale/fonts/font_desc.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "locale/language/json_access.h"

using INTERNATIONAL::FontFaceList;
using INTERNATIONAL::LocalizeInfoEx;

namespace {

// Returning 0 ends the enumeration at the first match, as one hit is enough to prove the face is
// installed.
int CALLBACK note_family(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    ++*reinterpret_cast<int*>(found);
    return 0;
}

bool face_installed(HDC dc, const std::wstring& face)
{
    int found = 0;
    EnumFontFamiliesW(dc, face.c_str(), note_family, reinterpret_cast<LPARAM>(&found));
    return found > 0;
}

// lfHeight stays 0 here, which GDI takes as a default height; a user sets the height in its own
// copy, as MakeDialogFontDesc does.
D3DFontDesc make_desc(std::uint8_t charset, std::uint8_t pitch_and_family, std::uint32_t flags,
                      const FontFaceChoice& choice, std::int32_t weight, std::uint8_t quality)
{
    D3DFontDesc desc{};
    desc.logfont.lfWeight = weight;
    desc.logfont.lfCharSet = charset;
    desc.logfont.lfQuality = quality;
    desc.logfont.lfPitchAndFamily = pitch_and_family;
    // A face name longer than the field would name another face once cut: GDI then picks one
    // from the pitch, family and character set instead.
    if (choice.face.size() < LF_FACESIZE)
        std::wcscpy(desc.logfont.lfFaceName, choice.face.c_str());
    desc.flags = flags;
    desc.scale = choice.scale;
    return desc;
}

// Bold is 300 above the normal weight, held to 100..900: 400 becomes 700, while 700 would be 1000
// and becomes 900.
std::int32_t bold_weight(std::int32_t weight)
{
    return std::min(std::max(weight + 300, 100), 900);
}

const LocalizeInfoEx& info()
{
    return localize_info_instance();
}

} // namespace

FontFaceChoice ChooseFontFace(const FontFaceList& list)
{
    FontFaceChoice choice;
    if (list.empty())
        return choice;
    // The last entry is the fallback, used when no earlier face is installed or no screen DC is to
    // be had. A list of one entry therefore needs no DC at all.
    size_t pick = list.size() - 1;
    if (list.size() >= 2) {
        if (HDC dc = GetDC(nullptr)) {
            // Stops before the last entry, and the break keeps the earliest installed face, which
            // preserves the list's order of preference.
            for (size_t i = 0; i + 1 < list.size(); ++i) {
                if (face_installed(dc, Utf8ToWideString(list[i].face))) {
                    pick = i;
                    break;
                }
            }
            ReleaseDC(nullptr, dc);
        }
    }
    choice.face = Utf8ToWideString(list[pick].face);
    choice.weight = list[pick].weight;
    choice.scale = list[pick].scale;
    return choice;
}

D3DFontDescSet BuildFontDescSet(std::uint8_t charset, std::uint8_t pitch_and_family, std::uint32_t flags,
                                const FontFaceChoice& a, const FontFaceChoice& b)
{
    D3DFontDescSet set;
    // The order is fixed by the index formula of D3DFontDescSet: bold adds 1, no antialiasing adds
    // 2. Bold without antialiasing is thus variant 3.
    set.variants[0] = make_desc(charset, pitch_and_family, flags, a, a.weight, ANTIALIASED_QUALITY);
    set.variants[1] = make_desc(charset, pitch_and_family, flags, a, bold_weight(a.weight), ANTIALIASED_QUALITY);
    set.variants[2] = make_desc(charset, pitch_and_family, flags, b, b.weight, NONANTIALIASED_QUALITY);
    set.variants[3] = make_desc(charset, pitch_and_family, flags, b, bold_weight(b.weight), NONANTIALIASED_QUALITY);
    return set;
}

D3DFontDescSet BuildFontDescSetFromList(std::uint8_t charset, std::uint8_t pitch_and_family, std::uint32_t flags,
                                        const FontFaceList& list)
{
    FontFaceChoice choice = ChooseFontFace(list);
    return BuildFontDescSet(charset, pitch_and_family, flags, choice, choice);
}

const D3DFontDesc* GetArialFontDesc()
{
    static const D3DFontDescSet set = [] {
        FontFaceChoice arial{L"Arial", 400, 1.0f};
        return BuildFontDescSet(0, 0, 1, arial, arial);
    }();
    return set.variants;
}

const D3DFontDesc* BuildLanguageFontDesc()
{
    static const D3DFontDescSet set = [] {
        FontFaceChoice a = ChooseFontFace(info().monospace());
        // Without a separate list for text that is not antialiased, the same face serves all four
        // variants, and the installed-face test runs once.
        if (info().monospace_wo_anti().empty())
            return BuildFontDescSet(info().charset, 0x30, 0, a, a);
        return BuildFontDescSet(info().charset, 0x30, 0, a, ChooseFontFace(info().monospace_wo_anti()));
    }();
    return set.variants;
}

const D3DFontDesc* GetFixedFontDesc()
{
    static const D3DFontDescSet set = BuildFontDescSetFromList(info().charset, 0x31, 0, info().console());
    return set.variants;
}

const D3DFontDesc* GetDefaultMessageFontDesc()
{
    static const D3DFontDescSet set = BuildFontDescSetFromList(info().charset, 0x22, 2, info().proportional());
    return set.variants;
}

const D3DFontDesc* GetDefaultMenuFontDesc()
{
    static const D3DFontDescSet set = BuildFontDescSetFromList(info().charset, 0x22, 2, info().condensed());
    return set.variants;
}

// Unlike the other roles this is a single description, not a set of four, so the result must not
// be indexed.
const D3DFontDesc* GetDialogFontDesc()
{
    static const D3DFontDesc desc = [] {
        FontFaceChoice choice = ChooseFontFace(info().dialogbox());
        return make_desc(info().charset, 0x22, 2, choice, choice.weight, ANTIALIASED_QUALITY);
    }();
    return &desc;
}

const D3DFontDesc* GetMessageFontDesc()
{
    // The choice is kept as well as the sets, so the flag is read once. Both branches point to the
    // first of four variants, which lets callers index the result by bold and antialiasing.
    static const D3DFontDesc* chosen = info().monomessage ? BuildLanguageFontDesc() : GetDefaultMessageFontDesc();
    return chosen;
}

const D3DFontDesc& MessageFontDescOrDefault()
{
    static const D3DFontDesc fallback = [] {
        D3DFontDesc d{};
        // A positive height is the cell height in GDI, unlike the negative character height of
        // dialog fonts.
        d.logfont.lfHeight = 22;
        d.logfont.lfWeight = FW_NORMAL;
        d.logfont.lfCharSet = DEFAULT_CHARSET;
        d.scale = 1.0f;
        return d;
    }();
    const D3DFontDesc* desc = GetMessageFontDesc();
    return desc ? *desc : fallback;
}

const D3DFontDesc* GetMenuFontDesc()
{
    static const D3DFontDesc* chosen = info().monointerfacem ? BuildLanguageFontDesc() : GetDefaultMenuFontDesc();
    return chosen;
}

const D3DFontDesc* GetInterfaceFontDesc()
{
    // The flag picks between the condensed and the proportional set; the monospace set is not a
    // choice for this role.
    static const D3DFontDesc* chosen =
        info().condensedinterfacep ? GetDefaultMenuFontDesc() : GetDefaultMessageFontDesc();
    return chosen;
}

const wchar_t* const* GetMonostepFaceNames()
{
    struct Names {
        std::vector<std::wstring> faces;
        std::vector<const wchar_t*> pointers;
    };
    static const Names names = [] {
        Names built;
        for (const INTERNATIONAL::FontFaceEntry& entry : info().monostep()) {
            std::wstring face = Utf8ToWideString(entry.face);
            if (!face.empty())
                built.faces.push_back(face);
        }
        // Pointers are taken in a second pass, once faces has stopped growing: a reallocation
        // would move the strings and leave earlier pointers dangling. Returning the struct by move
        // keeps the vector's storage, so they stay valid.
        for (const std::wstring& face : built.faces)
            built.pointers.push_back(face.c_str());
        // The terminator is added even when no face was listed, so callers get an array they can
        // walk, not a null pointer.
        built.pointers.push_back(nullptr);
        return built;
    }();
    return names.pointers.data();
}
