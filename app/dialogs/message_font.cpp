// The message font choice: its registry value per language, loading it into the current message
// font, and the trimmed Windows font chooser of the message page.
#include "app/dialogs/message_font.h"

#include "app/dialogs/dialog_services_local.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/program_facts.h"
#include "locale/fonts/font_desc.h"
#include "foundation/settings/registry_settings.h"
#include "locale/language/localize_info.h"

#include <commdlg.h>

#include <cstring>
#include <cwchar>
#include <regex>
#include <set>

namespace {

// The structure is stored byte for byte, so its size is the record format: five 4-byte numbers,
// eight single bytes and 32 two-byte characters make 20 + 8 + 64 = 92.
constexpr std::uint32_t kLogFontBytes = 92;
static_assert(sizeof(LOGFONTW) == kLogFontBytes);
// The chooser's own controls: face, style, size and script boxes.
constexpr int kFaceBox = 1136;
constexpr int kStyleBox = 1137;
constexpr int kSizeBox = 1138;
constexpr int kScriptBox = 1140;
// Posted to the chooser to filter its style list; lParam 0 tells it from the chooser's own
// WM_CHOOSEFONT_GETLOGFONT, which shares the number and always carries a buffer.
constexpr UINT kFilterStyles = WM_USER + 1;
constexpr wchar_t kUprightPattern[] = L"italic|Italic|ITALIC|oblique|Oblique|OBLIQUE";

// Meaningful only once g_loaded is set. CurrentMessageFont fills it with the language default on
// first use, so the code here goes through that function before reading it.
D3DFontDesc g_current{};
bool g_loaded = false;
void (*g_listener)() = nullptr;

const D3DFontDesc& language_default() { return MessageFontDescOrDefault(); }

bool is_monostep_face(const wchar_t* face) { return face && MonostepFaceSet().count(face) != 0; }

void notify_listener()
{
    if (g_listener)
        g_listener();
}

// The remembered style of the style list, selected again after the filtering, also when the
// filtering is left early.
struct ReselectStyle {
    HWND combo;
    std::wstring remembered;
    bool has = false;
    // Deletions shift the indexes, so the style is looked up by its text, first as a whole and
    // then as a prefix. If neither search finds it, as can happen when the selected style was
    // itself an italic one, no selection is made here.
    ~ReselectStyle()
    {
        if (!has)
            return;
        LRESULT found = SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(remembered.c_str()));
        if (found == CB_ERR)
            found = SendMessageW(combo, CB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(remembered.c_str()));
        if (found != CB_ERR) {
            SendMessageW(combo, CB_SETCURSEL, WPARAM(-1), 0);
            SendMessageW(combo, CB_SETCURSEL, WPARAM(found), 0);
        }
    }
};

// Compiled once, on first use, from text 214; later calls reuse the same pattern even if the
// language has changed since.
const std::wregex& upright_filter()
{
    static const std::wregex pattern = [] {
        const wchar_t* text = dialogs_local::text(214, kUprightPattern);
        try {
            return std::wregex(text, std::regex::ECMAScript);
        } catch (const std::regex_error&) {
            // A damaged pattern in the language data must not leave italic faces in the list.
            debug_printf("MessageFontHookProc: the style filter \"%ls\" is not a valid pattern", text);
            return std::wregex(kUprightPattern, std::regex::ECMAScript);
        }
    }();
    return pattern;
}

} // namespace

std::wstring MessageFontValueName()
{
    const std::string& tag = localize_info_instance().tag;
    std::wstring wide;
    if (!tag.empty()) {
        // This call only measures. The length passed leaves out the terminator, so n does too and
        // no stray null ends up in the name. An empty tag or a failed conversion gives plain
        // "MessageFont_".
        int n = MultiByteToWideChar(CP_UTF8, 0, tag.data(), int(tag.size()), nullptr, 0);
        if (n > 0) {
            wide.resize(size_t(n));
            MultiByteToWideChar(CP_UTF8, 0, tag.data(), int(tag.size()), wide.data(), n);
        }
    }
    return L"MessageFont_" + wide;
}

const D3DFontDesc& CurrentMessageFont()
{
    if (!g_loaded) {
        g_current = language_default();
        g_loaded = true;
    }
    return g_current;
}

void LoadMessageFont()
{
    // Called for its effect: it sets g_loaded, so that a later CurrentMessageFont doesn't replace
    // the loaded choice with the default, and it gives the members not assigned below a starting
    // value.
    CurrentMessageFont();
    LOGFONTW stored{};
    std::uint32_t size = 0;
    const std::wstring name = MessageFontValueName();
    if (!RegReadSetting(L"main", name.c_str(), &stored, kLogFontBytes, &size) || size != kLogFontBytes) {
        g_current = language_default();
    } else {
        const D3DFontDesc& def = language_default();
        // The bytes come from the registry and may fill the whole array without a null, which the
        // face lookup below needs.
        stored.lfFaceName[LF_FACESIZE - 1] = L'\0';
        g_current.logfont = stored;
        // The script engine sizes the message font itself.
        g_current.logfont.lfHeight = 0;
        g_current.logfont.lfWidth = 0;
        // A weight other than the default's decides first: 700 against a default of 400 gives 2
        // whatever the face. With equal weights a monostep face gets 4, or 2 if the default has
        // that bit, and other faces get 0.
        if (stored.lfWeight != def.logfont.lfWeight)
            g_current.flags = 2;
        else if (is_monostep_face(stored.lfFaceName))
            g_current.flags = (def.flags & 2) ? 2 : 4;
        else
            g_current.flags = 0;
    }
    notify_listener();
}

void SetMessageFontListener(void (*listener)()) { g_listener = listener; }

void StoreMessageFontChoice(const LOGFONTW& chosen)
{
    LOGFONTW record = chosen;
    record.lfItalic = 0;
    record.lfUnderline = 0;
    record.lfStrikeOut = 0;
    // Fixed, so that the record doesn't depend on the chooser's size; LoadMessageFont clears the
    // height again after reading.
    record.lfHeight = 22;
    record.lfFaceName[LF_FACESIZE - 1] = L'\0';
    const D3DFontDesc& def = language_default();
    const std::wstring name = MessageFontValueName();
    // Only face and weight are compared. With the value deleted, LoadMessageFont falls back to the
    // default of the language, so a default choice needs no record.
    if (record.lfWeight == def.logfont.lfWeight && std::wcscmp(record.lfFaceName, def.logfont.lfFaceName) == 0)
        RegDeleteSetting(L"main", name.c_str());
    else
        RegWriteSetting(L"main", name.c_str(), REG_BINARY, &record, kLogFontBytes);
}

bool ChooseMessageFont(HWND owner)
{
    // The language default supplies the remaining members, such as the character set; face and
    // weight then come from the current font. The height has to be set again because a loaded font
    // carries 0.
    LOGFONTW font = language_default().logfont;
    const D3DFontDesc& current = CurrentMessageFont();
    // wcsncpy adds no terminator when the name fills the 31 characters copied, hence the explicit
    // null after it.
    std::wcsncpy(font.lfFaceName, current.logfont.lfFaceName, LF_FACESIZE - 1);
    font.lfFaceName[LF_FACESIZE - 1] = L'\0';
    font.lfWeight = current.logfont.lfWeight;
    font.lfHeight = 22;
    CHOOSEFONTW choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = owner;
    choose.lpLogFont = &font;
    choose.Flags = CF_SCREENFONTS | CF_ENABLEHOOK | CF_INITTOLOGFONTSTRUCT | CF_FORCEFONTEXIST | CF_SCALABLEONLY |
                   CF_TTONLY | CF_SELECTSCRIPT | CF_NOVERTFONTS;
    choose.lpfnHook = MessageFontHookProc;
    if (!ChooseFontW(&choose))
        return false;
    // The choice reaches g_current by way of the registry, so storing must come first. Should the
    // write fail, the load brings back what is stored there, or the default.
    StoreMessageFontChoice(font);
    LoadMessageFont();
    return true;
}

void FilterFontStyleList(HWND combo)
{
    ReselectStyle reselect{combo, {}, false};
    LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (selected != CB_ERR) {
        LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(selected), 0);
        if (length >= 0 && length < 1024) {
            // CB_GETLBTEXT also writes a terminating null that the reported length leaves out; the
            // extra character makes room for it and the resize drops it again.
            std::wstring text(size_t(length) + 1, L'\0');
            SendMessageW(combo, CB_GETLBTEXT, WPARAM(selected), reinterpret_cast<LPARAM>(text.data()));
            text.resize(size_t(length));
            reselect.remembered = text;
            reselect.has = true;
        }
    }
    const std::wregex& pattern = upright_filter();
    // Runs from the last entry down because a deletion moves the later ones up: removing entry 1
    // of 3 turns entry 2 into 1, and that one has already been checked.
    for (LRESULT i = SendMessageW(combo, CB_GETCOUNT, 0, 0) - 1; i >= 0; --i) {
        LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(i), 0);
        if (length < 0)
            continue;
        std::wstring text(size_t(length) + 1, L'\0');
        SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(size_t(length));
        if (std::regex_search(text, pattern))
            SendMessageW(combo, CB_DELETESTRING, WPARAM(i), 0);
    }
}

UINT_PTR CALLBACK MessageFontHookProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The pattern code and the strings can throw, and an exception must not travel through the
    // system's dialog code that calls this hook.
    try {
        switch (message) {
        case WM_INITDIALOG:
            EnableWindow(GetDlgItem(window, kScriptBox), FALSE);
            EnableWindow(GetDlgItem(window, kSizeBox), FALSE);
            PostMessageW(window, kFilterStyles, 0, 0);
            return 1;
        case WM_COMMAND:
            // The chooser refills the style list for a new face.
            if (LOWORD(wparam) == kFaceBox && HIWORD(wparam) == CBN_SELCHANGE)
                PostMessageW(window, kFilterStyles, 0, 0);
            // Zero lets the chooser handle the command after the hook. That is when it refills the
            // list, so the filter is posted and not run directly: run here, it would work on the
            // old face's styles.
            return 0;
        case kFilterStyles:
            if (lparam != 0)
                return 0;
            FilterFontStyleList(GetDlgItem(window, kStyleBox));
            return 1;
        default:
            return 0;
        }
    } catch (const std::exception& e) {
        debug_printf("MessageFontHookProc: %s", e.what());
        return 0;
    }
}

// Unlike LoadMessageFont this doesn't call the listener. Setting g_loaded marks the default as the
// current value.
void ResetMessageFont()
{
    g_current = language_default();
    g_loaded = true;
}
