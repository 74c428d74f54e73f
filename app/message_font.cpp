/*
 * Keeps the message window's font description in one global, which LoadMessageFont fills and
 * CurrentMessageFont hands out by reference. The registry value name carries the language tag, so
 * after a language change LoadMessageFont has to run again. Without a stored LOGFONTW of exactly
 * the right size, the language default is copied whole.
 */
#include "app/message_font.h"

#include "locale/fonts/font_desc.h"

#include "foundation/settings/registry_settings.h"
#include "locale/language/json_access.h"
#include "locale/language/localize_info.h"

#include <set>

namespace {

D3DFontDesc g_message_font{};
int g_message_font_size = 25;

bool is_monostep_face(const wchar_t* face)
{
    static const std::set<std::wstring> faces = [] {
        std::set<std::wstring> set;
        if (const wchar_t* const* names = GetMonostepFaceNames())
            for (; *names; ++names)
                set.insert(*names);
        return set;
    }();
    return faces.count(face) != 0;
}

} // namespace

std::wstring MessageFontValueName()
{
    return L"MessageFont_" + Utf8ToWideString(localize_info_instance().tag);
}

D3DFontDesc& CurrentMessageFont() { return g_message_font; }

// The weight is compared first, so it outranks the monostep test. With a default weight of 400, a
// chosen 700 gives 2 for any face; a chosen 400 in a monostep face gives 2 if the default has bit
// 2 set, else 4.
std::uint32_t MessageFontFlags(const LOGFONTW& chosen, const D3DFontDesc& language_default, bool monostep_face)
{
    if (chosen.lfWeight != language_default.logfont.lfWeight)
        return 2;
    if (monostep_face)
        return (language_default.flags & 2) ? 2 : 4;
    return 0;
}

void LoadMessageFont()
{
    const D3DFontDesc* fallback = GetMessageFontDesc();
    LOGFONTW stored{};
    std::uint32_t got = 0;
    std::wstring name = MessageFontValueName();
    if (!fallback) {
        g_message_font = D3DFontDesc{};
        return;
    }
    if (!RegReadSetting(L"main", name.c_str(), &stored, sizeof stored, &got) || got != sizeof stored) {
        g_message_font = *fallback;
        return;
    }
    // The message window sizes the font itself; the face name must end inside its field.
    stored.lfHeight = 0;
    stored.lfWidth = 0;
    stored.lfFaceName[LF_FACESIZE - 1] = 0;
    float scale = g_message_font.scale;
    g_message_font.logfont = stored;
    g_message_font.flags = MessageFontFlags(stored, *fallback, is_monostep_face(stored.lfFaceName));
    g_message_font.scale = scale;
}

int MessageFontSize() { return g_message_font_size; }
void SetMessageFontSize(int size) { g_message_font_size = size; }
