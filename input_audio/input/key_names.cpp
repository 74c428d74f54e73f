/*
 * Builds two tables between virtual keys and scan codes, and turns keys and pad buttons into text
 * for display. A lookup first makes sure the tables exist, building them from the system layout if
 * needed, and then reads them under one process-wide lock. A virtual key is named by finding its
 * scan code, packing that into the form of a key message's lParam, asking the system for a name
 * and passing the answer through the language table. Pad buttons bypass the tables: an atomic
 * switch picks which text table names them.
 */
#include "input_audio/input/key_names.h"

#include "locale/language/localized_texts.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <mutex>
#include <regex>
#include <string_view>
#include <unordered_map>

namespace {

struct scan_entry_t {
    std::uint16_t scan = 0;
    std::uint16_t flags = 0;
};

constexpr std::uint16_t kFlagE0 = 2;
// Lies inside the range skipped_code rejects, so a code the mapper itself reports as 195 cannot
// collide with it.
constexpr int kNumpadReturn = 195;

struct key_maps_t {
    HKL hkl = nullptr;
    std::unordered_map<std::int32_t, scan_entry_t> vk_to_scan;
    std::unordered_map<std::int32_t, std::int32_t> scan_to_vk;
    std::atomic<std::uint8_t> built{0};
};

// Allocated once and not freed, so a lookup that runs during static destruction still finds the
// tables.
key_maps_t& maps()
{
    static key_maps_t* m = new key_maps_t;
    return *m;
}

std::recursive_mutex& map_lock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

std::atomic<bool> g_direct_input_names{false};

// True for mapper answers that must not enter the tables; 0 means the layout has no key at that
// scan code.
bool skipped_code(int vk)
{
    if (vk == 0 || vk == 255)
        return true;
    // Mouse buttons; 3 (Cancel) is a key.
    if (vk == 1 || vk == 2 || vk == 4 || vk == 5 || vk == 6)
        return true;
    return vk >= 195 && vk <= 218;
}

// The caller holds map_lock. During a rebuild `built` may still be 1 from before; a lookup then
// passes ensure_maps but waits at the lock until both tables are full again.
void build_locked(const tovel::input::key_maps::scan_mapper_t& mapper, HKL hkl)
{
    key_maps_t& m = maps();
    m.hkl = hkl;
    m.vk_to_scan.clear();
    m.scan_to_vk.clear();
    for (std::uint32_t s = 0; s < 256; ++s) {
        for (std::uint16_t flags : {kFlagE0, std::uint16_t(0)}) {
            const std::uint32_t prefix = flags == kFlagE0 ? 0xE0u : 0u;
            // The prefix goes in bits 8-15: scan 0x1D with E0 is asked as 0xE01D.
            int vk = mapper(s | prefix << 8);
            if (skipped_code(vk))
                continue;
            // Must follow the skip test, which would reject 195. E0 1C thus becomes 195, while
            // plain 1C stays VK_RETURN.
            if (vk == VK_RETURN && flags == kFlagE0)
                vk = kNumpadReturn;
            // The first entry wins: the lowest scan code of a key, and the E0 form of a scan code.
            m.vk_to_scan.emplace(vk, scan_entry_t{std::uint16_t(s), flags});
            // The prefix flags sit above the scan code, so E0 1C is stored under 0x2001C and plain
            // 1C under 0x1C.
            m.scan_to_vk.emplace(std::int32_t(s | std::uint32_t(flags & 6) << 16), vk);
        }
    }
    m.built.store(1, std::memory_order_release);
}

void build_from_system()
{
    // The layout is read once and captured, so a switch halfway through cannot mix two layouts in
    // one table.
    HKL hkl = GetKeyboardLayout(0);
    build_locked([hkl](std::uint32_t code) { return int(MapVirtualKeyExW(code, MAPVK_VSC_TO_VK_EX, hkl)); }, hkl);
}

void ensure_maps()
{
    if (maps().built.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::recursive_mutex> guard(map_lock());
    // Tested again under the lock, since another thread may have built the tables while this one
    // waited.
    if (!maps().built.load(std::memory_order_relaxed))
        build_from_system();
}

std::string to_utf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    // The length is passed explicitly, so n counts no terminator and the string gets exactly n
    // bytes.
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return std::string();
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// The left and right Windows keys, and the sided Shift, Control and Alt codes.
bool is_side_named_key(int vk) { return vk == 91 || vk == 92 || (vk >= 160 && vk <= 165); }

} // namespace

namespace tovel::input::key_maps {

void build_from(const scan_mapper_t& mapper)
{
    std::lock_guard<std::recursive_mutex> guard(map_lock());
    build_locked(mapper, GetKeyboardLayout(0));
}

// On false, `scan` and `flags` keep the caller's values.
bool scan_of(int vk, std::uint16_t& scan, std::uint16_t& flags)
{
    ensure_maps();
    std::lock_guard<std::recursive_mutex> guard(map_lock());
    auto it = maps().vk_to_scan.find(vk);
    if (it == maps().vk_to_scan.end())
        return false;
    scan = it->second.scan;
    flags = it->second.flags;
    return true;
}

void reset()
{
    std::lock_guard<std::recursive_mutex> guard(map_lock());
    maps().vk_to_scan.clear();
    maps().scan_to_vk.clear();
    maps().built.store(0, std::memory_order_release);
}

// Tries the system name first, then a key text built from the codes. A sided key whose name
// matches the pattern returns before the language table is asked: "Left Shift" with code 160 gives
// "Shift". A name in another wording falls through to the table.
std::wstring compose_display_name(const wchar_t* system_name, std::uint32_t lparam, int vk)
{
    if (system_name && *system_name) {
        const std::wstring name = system_name;
        if (is_side_named_key(vk)) {
            // The configuration binds the left key and accepts its twin, so the side is not shown.
            static const std::wregex side(L"^\\s*(Left|Right)\\s+(.+)$", std::regex::icase);
            std::wsmatch match;
            if (std::regex_match(name, match, side))
                return match[2].str();
        }
        const std::string utf8 = to_utf8(name);
        const wchar_t* translated = TranslateKeyName(utf8.c_str(), int(utf8.size()));
        return translated && *translated ? std::wstring(translated) : name;
    }
    char key_text[32];
    if (vk != 0) {
        std::snprintf(key_text, sizeof key_text, "_Vk%02X", unsigned(vk));
    } else {
        const unsigned scan = (lparam >> 16) & 0xFF;
        if (scan == 0)
            return std::wstring();
        // An lParam of 0x01380000 gives "_Sc38.E0": scan 0x38 with the extended bit set.
        std::snprintf(key_text, sizeof key_text, "_Sc%02X.%02X", scan, (lparam & (1u << 24)) ? 0xE0u : 0u);
    }
    const wchar_t* translated = TranslateKeyName(key_text, -1);
    if (translated && *translated)
        return translated;
    std::wstring shown;
    // Starts after the underscore, which belongs to the table key and is not shown.
    for (const char* p = key_text + 1; *p; ++p)
        shown += wchar_t(*p);
    return shown;
}

} // namespace tovel::input::key_maps

void BuildKeyMaps()
{
    std::lock_guard<std::recursive_mutex> guard(map_lock());
    build_from_system();
}

int ScanCodeToVirtualKey(std::uint16_t make_code, std::uint16_t flags)
{
    ensure_maps();
    std::lock_guard<std::recursive_mutex> guard(map_lock());
    // Keeping the E1 bit in the key stops an E1 code from matching the plain key with the same
    // make code.
    auto it = maps().scan_to_vk.find(std::int32_t(make_code | std::uint32_t(flags & 6) << 16));
    return it == maps().scan_to_vk.end() ? 0 : it->second;
}

std::wstring GetVirtualKeyName(int vk)
{
    // The system mapper reports sided codes, so the generic ones have no scan code in the table.
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU)
        vk = vk == VK_SHIFT ? VK_LSHIFT : vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
    std::uint16_t scan = 0, flags = 0;
    std::uint32_t lparam = 0;
    // Scan 0x1C with E0 becomes 0x011C0000. This is how 195, which is no system code for Return,
    // still gets the system's name. Without a scan code lparam stays 0.
    if (tovel::input::key_maps::scan_of(vk, scan, flags))
        lparam = std::uint32_t(scan | ((flags & kFlagE0) ? 0x100u : 0u)) << 16;
    return GetKeyDisplayName(lparam, vk);
}

std::wstring GetKeyDisplayName(std::uint32_t lparam, int vk)
{
    if (vk == 0) {
        std::uint32_t scan = (lparam >> 16) & 0xFF;
        if (lparam & (1u << 24))
            scan |= 0xE000;
        // With the don't-care bit set, the mapping yields the generic code instead of the left or
        // right one.
        const UINT type = (lparam & (1u << 25)) ? MAPVK_VSC_TO_VK : MAPVK_VSC_TO_VK_EX;
        HKL hkl;
        {
            std::lock_guard<std::recursive_mutex> guard(map_lock());
            // Uses the layout the tables were built for, so names and lookups agree; before any
            // build, the calling thread's layout.
            hkl = maps().hkl ? maps().hkl : GetKeyboardLayout(0);
        }
        vk = int(MapVirtualKeyExW(scan, type, hkl));
    }
    wchar_t name[256] = {};
    int n = GetKeyNameTextW(LONG(lparam), name, 256);
    if (n <= 0)
        name[0] = 0;
    return tovel::input::key_maps::compose_display_name(name, lparam, vk);
}

const wchar_t* TranslateKeyName(const char* text, int length)
{
    if (!text)
        return nullptr;
    const size_t size = length < 0 ? std::strlen(text) : size_t(length);
    return get_key_name_text(std::string_view(text, size));
}

std::wstring GetPadButtonName(int index)
{
    if (index == -1)
        return std::wstring();
    const LocalizedTextTable& table =
        g_direct_input_names.load() ? LocalizedTextPadDinput : LocalizedTextPadXinput;
    // Other negative indexes skip the table, whose index is unsigned, and come out as their
    // number, as does a button with empty text.
    if (index >= 0) {
        if (const wchar_t* text = get_localized_text(table, std::uint32_t(index)); text && *text)
            return text;
    }
    return std::to_wstring(index);
}

void SelectPadButtonNames(bool direct_input) { g_direct_input_names.store(direct_input); }

// "Page Up" becomes "PageUp".
std::wstring key_name_text(int vk)
{
    std::wstring name = GetVirtualKeyName(vk);
    std::wstring out;
    for (wchar_t c : name)
        if (!std::iswspace(c))
            out += c;
    return out;
}
