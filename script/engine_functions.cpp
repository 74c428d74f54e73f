// The engine's own Lua functions and the registration list of the layers above.
#include "script/engine_functions.h"

#include <lua.hpp>

#include <windows.h>

#include <cmath>
#include <cstring>
#include <cwctype>
#include <map>
#include <regex>
#include <vector>

#include "data/file_loading.h"
#include "foundation/files/folders.h"
#include "foundation/transcode/grapheme.h"
#include "graphics/font.h"
#include "locale/fonts/font_desc.h"
#include "script/LuaScript.h"
#include "script/host/host_services_local.h"
#include "script/script_local.h"

namespace {

// A function-local static is built at the first call, so a registrar added during static
// initialisation finds a ready list.
std::vector<void (*)(lua_State*)>& registrars()
{
    static std::vector<void (*)(lua_State*)> list;
    return list;
}

// Any hook may be empty; each use tests it first and has its own fallback.
EngineFunctionHooks g_hooks;
// The request handed from _input_text to _inputed_text. It is shared with the hook that made it,
// so the answer can be written into it meanwhile.
std::shared_ptr<INPUTTEXTINFO> g_input_request;
// Measuring fonts by mode and height, made on first use and kept (a font a call is slow).
// The fonts of _GetPixelLength by mode and height, each with the description it was made from: a
// new font choice or language gives another description, and the old face goes.
struct PixelFont {
    // Compared byte for byte in pixel_font to decide whether the font still fits.
    D3DFontDesc description{};
    D3DFont* font = nullptr;
};
// Holds one reference to each font, given back when an entry is replaced or by
// ReleasePixelLengthFonts.
std::map<std::pair<int, int>, PixelFont> g_pixel_fonts;

// Takes strings and numbers, zero bytes included; any other type or a missing argument gives an
// empty string. lua_tolstring turns a number on the stack into a string in place.
std::string text_arg(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER
                           ? lua_tolstring(L, index, &length)
                           : nullptr;
    return text ? std::string(text, length) : std::string();
}

// Truncates toward zero and clamps to the int range: -3.9 gives -3 and 1e10 gives 2147483647.
// Numeric strings count; non-numbers, NaN and infinities give 0.
int integer_arg(lua_State* L, int index)
{
    if (!lua_isnumber(L, index))
        return 0;
    const lua_Number v = lua_tonumber(L, index);
    return std::isfinite(v) ? int(std::fmax(-2147483648.0, std::fmin(2147483647.0, std::trunc(v)))) : 0;
}

// Counts nil arguments too, so two nils give 2.
int l_argc(lua_State* L)
{
    lua_pushinteger(L, lua_gettop(L));
    return 1;
}

// The first argument is the index, the rest are the values to choose from. With the values a, b,
// c, index 1 gives a and -1 gives c; 0 or an index out of range gives nil.
int l_argv(lua_State* L)
{
    const int t = lua_gettop(L);
    if (t == 0) {
        lua_pushnil(L);
        return 1;
    }
    int i = integer_arg(L, 1);
    // t also counts the index argument: with three values t is 4, so -1 becomes 3, and the value
    // sits at stack slot i + 1 = 4.
    if (i < 0)
        i += t;
    if (i <= 0 || i >= t) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushvalue(L, i + 1);
    return 1;
}

// Drops values from the list after the count: 2 with a, b, c returns c, and -1 returns a, b. A
// count larger than the list returns nothing.
int l_reduce(lua_State* L)
{
    if (lua_gettop(L) == 0) {
        lua_pushstring(L, "There is nothing in the arguments.");
        return lua_error(L);
    }
    int n = integer_arg(L, 1);
    // With the count gone, the stack holds just the values, and what remains there is the result.
    lua_remove(L, 1);
    const int m = lua_gettop(L);
    if (n < 0) {
        const int keep = std::max(0, m + n);
        lua_settop(L, keep);
        return keep;
    }
    // Limited to the values present, since lua_remove needs a valid index.
    int remove = std::min(n, m);
    for (int k = 0; k < remove; ++k)
        lua_remove(L, 1);
    return lua_gettop(L);
}

// Answers the first argument that is not nil; false qualifies. With none it raises an error.
int l_nil_coalescing(lua_State* L)
{
    const int t = lua_gettop(L);
    for (int i = 1; i <= t; ++i) {
        if (!lua_isnil(L, i)) {
            lua_pushvalue(L, i);
            return 1;
        }
    }
    lua_pushstring(L, "There is no non-nil arguments.");
    return lua_error(L);
}

// False for a missing or non-numeric first argument, so all three tests below answer false for it:
// a plain word is neither finite, infinite nor NaN. Numeric strings are converted.
bool number_of(lua_State* L, double& v)
{
    if (lua_gettop(L) < 1 || !lua_isnumber(L, 1))
        return false;
    v = lua_tonumber(L, 1);
    return true;
}

int l_is_finite(lua_State* L)
{
    double v = 0;
    lua_pushboolean(L, number_of(L, v) && std::isfinite(v));
    return 1;
}

int l_is_infinite(lua_State* L)
{
    double v = 0;
    lua_pushboolean(L, number_of(L, v) && std::isinf(v));
    return 1;
}

int l_is_nan(lua_State* L)
{
    double v = 0;
    lua_pushboolean(L, number_of(L, v) && std::isnan(v));
    return 1;
}

// Splits into single bytes, so a UTF-8 character of two bytes takes two entries. Entries count
// from 1, as Lua arrays do.
int l_to_character_array(lua_State* L)
{
    const std::string text = text_arg(L, 1);
    lua_newtable(L);
    for (size_t i = 0; i < text.size(); ++i) {
        lua_pushlstring(L, text.data() + i, 1);
        lua_rawseti(L, -2, int(i + 1));
    }
    return 1;
}

int l_to_grapheme_array(lua_State* L)
{
    const std::string text = text_arg(L, 1);
    lua_newtable(L);
    if (text.empty())
        return 1;
    int index = 0;
    ForEachGraphemeUtf8(text.data(), text.data() + text.size(), [&](const GRAPHEME::SSEGMENT& s) {
        // Segments outside the text are passed over without raising index, so the array has no
        // holes.
        if (s.begin >= 0 && s.end > s.begin && size_t(s.end) <= text.size()) {
            lua_pushlstring(L, text.data() + s.begin, size_t(s.end - s.begin));
            lua_rawseti(L, -2, ++index);
        }
        return true;
    });
    return 1;
}

int l_remove_no_print_char(lua_State* L)
{
    const std::wstring text = script_host::utf8_to_wide(text_arg(L, 1));
    const bool flag = lua_gettop(L) >= 2 && lua_toboolean(L, 2);
    const std::string out = script_host::wide_to_utf8(RemoveNoPrintChars(text, flag));
    // The text was copied out of the stack before this, so emptying it loses nothing still needed.
    lua_settop(L, 0);
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

// Returns a font owned by g_pixel_fonts, or null; the caller must not release it. The low four
// bits of mode choose the description, and the height comes from the message text size, 25 without
// a hook.
D3DFont* pixel_font(int mode)
{
    const int h = g_hooks.message_text_size ? g_hooks.message_text_size() : 25;
    const D3DFontDesc* base = nullptr;
    D3DFontDesc style = MessageFontDescOrDefault();
    int height = h;
    switch (mode & 15) {
    case 1:
        if (g_hooks.message_window_font)
            g_hooks.message_window_font(style);
        base = &style;
        // Message styles are measured a tenth larger, cut to an integer: 25 gives 27.
        height = int(h * 1.1);
        break;
    case 2:
        base = GetDefaultMenuFontDesc();
        break;
    case 3:
        base = BuildLanguageFontDesc();
        break;
    default:
        base = GetMessageFontDesc();
        height = int(h * 1.1);
        break;
    }
    if (!base)
        return nullptr;
    // A copy, so setting the height leaves the shared description as it was. It must be set before
    // the comparison with the cached one.
    D3DFontDesc description = *base;
    description.logfont.lfHeight = height;
    PixelFont& cached = g_pixel_fonts[std::make_pair(mode & 15, height)];
    if (cached.font && std::memcmp(&cached.description, &description, sizeof description) == 0)
        return cached.font;
    if (cached.font)
        cached.font->Release();
    // Emptied before the new font is made: should creation fail, the entry must not keep a pointer
    // to the released font.
    cached = PixelFont{};
    D3DFont* font = nullptr;
    if (FAILED(D3D_CreateFont(&font, description, 0)) || !font)
        return nullptr;
    cached.description = description;
    cached.font = font;
    return font;
}

int l_get_pixel_length(lua_State* L)
{
    const std::wstring text = script_host::utf8_to_wide(text_arg(L, 1));
    const int mode = lua_gettop(L) >= 2 ? integer_arg(L, 2) : 0;
    int width = 0;
    // Bit 0x10 asks for the choice font first. If the hook is empty or answers false, the font
    // chosen by the low bits measures instead; without a font, or for an empty text, the width is
    // 0.
    if (!((mode & 0x10) && g_hooks.measure_with_choice_font && g_hooks.measure_with_choice_font(text, width))) {
        D3DFont* font = pixel_font(mode);
        if (font && !text.empty())
            width = int(font->MeasureText(text.c_str(), int(text.size())).cx);
    }
    lua_settop(L, 0);
    lua_pushinteger(L, width);
    return 1;
}

int l_input_text(lua_State* L)
{
    const std::wstring prompt = script_host::utf8_to_wide(text_arg(L, 1));
    const std::wstring text = script_host::utf8_to_wide(text_arg(L, 2));
    lua_settop(L, 0);
    MSG message;
    // Removes the key messages already waiting in this thread's queue, so earlier key presses do
    // not end up in the input.
    while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    std::shared_ptr<INPUTTEXTINFO> request = g_hooks.request_input_text ? g_hooks.request_input_text(prompt, text)
                                                                        : nullptr;
    // Without a hook, or when it gives no request, a local one carries the proposed text, so
    // _inputed_text still finds something to answer.
    if (!request) {
        request = std::make_shared<INPUTTEXTINFO>();
        request->prompt = prompt;
        request->text = text;
    }
    // A request nobody has collected is replaced here.
    g_input_request = std::move(request);
    return 0;
}

int l_inputed_text(lua_State* L)
{
    lua_settop(L, 0);
    // Takes the request out, so a second call without a new _input_text answers -2. That case
    // returns one value; otherwise a 1 or 0 for accepted and the text are returned.
    std::shared_ptr<INPUTTEXTINFO> request = std::move(g_input_request);
    g_input_request.reset();
    if (!request) {
        lua_pushinteger(L, -2);
        return 1;
    }
    lua_pushinteger(L, request->accepted ? 1 : 0);
    const std::string text = script_host::wide_to_utf8(request->text);
    lua_pushlstring(L, text.data(), text.size());
    return 2;
}

// Answers an array of names, files or folders as asked; a failed search gives an empty table, not
// nil. The pattern is the last argument, and without arguments it is "*".
int find_entries(lua_State* L, bool folders)
{
    std::wstring pattern = L"*";
    const int t = lua_gettop(L);
    if (t > 0) {
        // Raises a Lua error for anything but a string or number, before a search handle is open.
        luaL_checkstring(L, t);
        pattern = script_host::utf8_to_wide(text_arg(L, t));
    }
    // The script's pattern only fills the program folder's "%s".
    const wchar_t* path = CreateFileName(ReadFolderTable, kReadRaw, pattern.c_str());
    const std::wstring full = path ? path : L"";
    lua_settop(L, 0);
    lua_newtable(L);
    if (full.empty())
        return 1;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(full.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 1;
    int index = 0;
    do {
        // In a do-while, continue goes on to the loop condition, so a skipped entry still moves
        // the search forward.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)
            continue;
        const bool is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (is_folder != folders)
            continue;
        const wchar_t* name = data.cFileName[0] ? data.cFileName : data.cAlternateFileName;
        // Windows lists the folder itself and its parent among the matches.
        if (folders && (wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0))
            continue;
        const std::string utf8 = script_host::wide_to_utf8(name);
        lua_pushlstring(L, utf8.data(), utf8.size());
        lua_rawseti(L, -2, ++index);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return 1;
}

int l_find_file(lua_State* L) { return find_entries(L, false); }
int l_find_dir(lua_State* L) { return find_entries(L, true); }

// A catalogue file of fixed records; empty when missing.
std::vector<uint8_t> catalogue(const wchar_t* name)
{
    const wchar_t* path = CreateFileName(ReadFolderTable, kReadData, name);
    std::vector<uint8_t> bytes;
    if (!path)
        return bytes;
    size_t size = 0;
    void* block = tovel::data::load_localized_file(path, size);
    if (!block)
        return bytes;
    // Copied into the vector so the loader's block can be freed at once and callers have nothing
    // to release.
    bytes.assign(static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + size);
    tovel::data::free_loaded_file(block);
    return bytes;
}

// A zero-terminated text inside its field: never read past the field.
void push_field_text(lua_State* L, const uint8_t* field, size_t size)
{
    size_t n = 0;
    // The length is tested before the byte is read. A field filled to its end has no zero and is
    // taken whole.
    while (n < size && field[n])
        ++n;
    lua_pushlstring(L, reinterpret_cast<const char*>(field), n);
}

// Reads four bytes, lowest first: 10 27 00 00 in hexadecimal is 10000. Each byte is widened to
// unsigned before shifting, as a high top byte would overflow an int.
int32_t le32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

// Leaves a new table on the stack: {first, second}, or just {first} when second is 0.
void push_pair(lua_State* L, int first, int second)
{
    lua_newtable(L);
    lua_pushinteger(L, first);
    lua_rawseti(L, -2, 1);
    if (second != 0) {
        lua_pushinteger(L, second);
        lua_rawseti(L, -2, 2);
    }
}

int l_products(lua_State* L)
{
    lua_settop(L, 0);
    const std::vector<uint8_t> file = catalogue(L"mainProduct");
    lua_newtable(L);
    // Records are 80 bytes; an incomplete one at the end of the file is ignored.
    for (size_t i = 0; i + 80 <= file.size(); i += 80) {
        const uint8_t* r = file.data() + i;
        lua_newtable(L);
        push_field_text(L, r, 16);
        lua_rawseti(L, -2, 1);
        push_field_text(L, r + 16, 58);
        lua_rawseti(L, -2, 2);
        // The entries do not follow the record's order: entry 3 comes from bytes 78 and 79, entry
        // 4 from 74 and 75, entry 5 from 76 and 77. Scripts read them by these positions.
        push_pair(L, r[78], r[79]);
        lua_rawseti(L, -2, 3);
        // A 16-bit number, low byte first: 0x39, 0x30 gives 12345.
        lua_pushinteger(L, int(r[74] | r[75] << 8));
        lua_rawseti(L, -2, 4);
        push_pair(L, r[76], r[77]);
        lua_rawseti(L, -2, 5);
        // The finished row lies on top and the outer table below it; offset 80 becomes index 2.
        lua_rawseti(L, -2, int(i / 80 + 1));
    }
    return 1;
}

int l_series(lua_State* L)
{
    lua_settop(L, 0);
    const std::vector<uint8_t> file = catalogue(L"mainSeries");
    lua_newtable(L);
    // Each 32-byte record is one text, so the result is a flat array of strings.
    for (size_t i = 0; i + 32 <= file.size(); i += 32) {
        push_field_text(L, file.data() + i, 32);
        lua_rawseti(L, -2, int(i / 32 + 1));
    }
    return 1;
}

int l_editions(lua_State* L)
{
    lua_settop(L, 0);
    const std::vector<uint8_t> file = catalogue(L"mainEdition");
    lua_newtable(L);
    // A record has texts at 0, 32 and 64 and 32-bit numbers at 60 and 92, which adds up to 96
    // bytes. Entry 3 is the number at 92, entry 5 the one at 60.
    for (size_t i = 0; i + 96 <= file.size(); i += 96) {
        const uint8_t* r = file.data() + i;
        lua_newtable(L);
        push_field_text(L, r, 32);
        lua_rawseti(L, -2, 1);
        push_field_text(L, r + 32, 28);
        lua_rawseti(L, -2, 2);
        lua_pushinteger(L, le32(r + 92));
        lua_rawseti(L, -2, 3);
        push_field_text(L, r + 64, 28);
        lua_rawseti(L, -2, 4);
        lua_pushinteger(L, le32(r + 60));
        lua_rawseti(L, -2, 5);
        lua_rawseti(L, -2, int(i / 96 + 1));
    }
    return 1;
}

// True needs bit 0 of the third argument and a path that is empty or for which the hook answers 0.
// Without the hook a non-empty path gives false.
int l_test_editions(lua_State* L)
{
    const int flags = lua_gettop(L) >= 3 ? integer_arg(L, 3) : 0;
    if (!(flags & 1)) {
        lua_pushboolean(L, 0);
        return 1;
    }
    std::wstring path = script_host::utf8_to_wide(text_arg(L, 1));
    // Appended for real strings only; a number in this place is ignored.
    if (lua_type(L, 2) == LUA_TSTRING)
        path += script_host::utf8_to_wide(text_arg(L, 2));
    bool admitted = false;
    // An over-long path is no installation.
    if (path.size() <= 255)
        admitted = path.empty() || (g_hooks.check_transfer_languages && g_hooks.check_transfer_languages(path) == 0);
    lua_pushboolean(L, admitted);
    return 1;
}

// The wrapped function is a template argument, so each instance is a plain function that Lua can
// register, with no state to carry.
template <lua_CFunction F>
int guarded(lua_State* L)
{
    return RunGuarded(L, [L] { return F(L); });
}

struct EngineFunction {
    const char* name;
    lua_CFunction function;
};
// Each name becomes a Lua global. There is no terminating entry because the registration loop runs
// over the array itself.
const EngineFunction kEngineFunctions[] = {
    {"_find_file", guarded<l_find_file>},
    {"_find_dir", guarded<l_find_dir>},
    {"_input_text", guarded<l_input_text>},
    {"_inputed_text", guarded<l_inputed_text>},
    {"_argc", l_argc},
    {"_argv", l_argv},
    {"_reduce", l_reduce},
    {"_nil_coalescing", l_nil_coalescing},
    {"_remove_no_print_char", guarded<l_remove_no_print_char>},
    {"IsFinite", l_is_finite},
    {"IsInfinite", l_is_infinite},
    {"IsNaN", l_is_nan},
    {"ToCharacterArray", l_to_character_array},
    {"ToGraphemeArray", guarded<l_to_grapheme_array>},
    {"_GetPixelLength", guarded<l_get_pixel_length>},
    {"GetProductsInfoForTransfer", guarded<l_products>},
    {"GetSeriesInfoForTransfer", guarded<l_series>},
    {"GetEditionsInfoForTransfer", guarded<l_editions>},
    {"TestEditionsInfoForTransfer", guarded<l_test_editions>},
};
// The web-site list (_GetWebSiteInfomations) is the shell's, registered with its bindings.
static_assert(sizeof(kEngineFunctions) / sizeof(kEngineFunctions[0]) == 19, "the engine's own Lua functions");

} // namespace

// Works per grapheme and judges it by its first code point: printable ones stay whole, other white
// space becomes one space, the rest is dropped. Bracketed codes are removed afterwards, with or
// without strip_marks.
std::wstring RemoveNoPrintChars(const std::wstring& text, bool strip_marks)
{
    std::wstring out;
    if (!text.empty()) {
        ForEachGrapheme(text.c_str(), int(text.size()), [&](const GRAPHEME::SSEGMENT& s) {
            if (s.begin < 0 || s.end <= s.begin || size_t(s.end) > text.size())
                return true;
            wchar_t first = text[size_t(s.begin)];
            uint32_t code = first;
            if (first >= 0xD800 && first <= 0xDBFF) {
                // A high surrogate without its low half, or a low one standing first, is no
                // character; the segment is dropped.
                if (s.end - s.begin < 2)
                    return true;
                const wchar_t low = text[size_t(s.begin) + 1];
                if (low < 0xDC00 || low > 0xDFFF)
                    return true;
                // Joins the surrogate pair: D83D DE00 gives 0x1F600. Such codes skip the iswprint
                // test, as wint_t has 16 bits on Windows.
                code = 0x10000 + ((uint32_t(first) - 0xD800) << 10) + (uint32_t(low) - 0xDC00);
            } else if (first >= 0xDC00 && first <= 0xDFFF) {
                return true;
            }
            // The C library calls a tab printable; a control character never is.
            if (code >= 0xFFFF || (std::iswprint(wint_t(code)) && !std::iswcntrl(wint_t(code))))
                out.append(text, size_t(s.begin), size_t(s.end - s.begin));
            else if (code < 0xFFFF && std::iswspace(wint_t(code)))
                out.push_back(L' ');
            return true;
        });
    }
    // A leading run of the marks *, @, + and !, or & with an optional sign and one more character:
    // "*@&3Hello" leaves "Hello".
    static const std::wregex marks(L"^([*@+!]|&[\\+\\-]?.)+");
    // Letters and digits in square or curly brackets, or empty ones: "[b]Go{12}" leaves "Go",
    // while "[a b]" stays because of the space.
    static const std::wregex codes(L"\\[[0-9a-zA-Z]*\\]|\\{[0-9a-zA-Z]*\\}");
    // Runs before the codes are removed, so marks that follow a bracketed code are not at the
    // start and stay.
    if (strip_marks)
        out = std::regex_replace(out, marks, L"", std::regex_constants::format_first_only);
    return std::regex_replace(out, codes, L"");
}

// May be called repeatedly; the next measurement makes its font anew.
void ReleasePixelLengthFonts()
{
    for (auto& [key, cached] : g_pixel_fonts)
        if (cached.font)
            cached.font->Release();
    g_pixel_fonts.clear();
}

// Replaces the whole set, so a hook left empty here is switched off even if it was installed
// before.
void InstallEngineFunctionHooks(const EngineFunctionHooks& hooks) { g_hooks = hooks; }

// Adding the same function again changes nothing. A state that was registered earlier does not
// receive a later addition.
void AddScriptFunctionRegistrar(void (*registrar)(lua_State*))
{
    for (auto r : registrars())
        if (r == registrar)
            return;
    registrars().push_back(registrar);
}

void RegisterScriptFunctions(lua_State* state)
{
    if (!state)
        return;
    for (const EngineFunction& f : kEngineFunctions) {
        lua_pushcfunction(state, f.function);
        lua_setglobal(state, f.name);
    }
    // Run after the engine's own functions and in the order they were added, so a registrar can
    // replace a global set above. A registrar must not add another during this loop, as growing
    // the vector would invalidate the iteration.
    for (auto r : registrars())
        r(state);
}
