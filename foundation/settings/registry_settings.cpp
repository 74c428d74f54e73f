#include "foundation/settings/registry_settings.h"

#include "foundation/platform/error_mapping.h"
#include "foundation/platform/product.h"
#include "foundation/settings/registry_test_key.h"

#include <windows.h>

#include <atomic>
#include <cassert>
#include <string>
#include <vector>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kKeyPathCapacity = 32768;

std::atomic<const wchar_t*> g_test_product_key{nullptr};

// "Software\<maker>\<product>[\<section>]"; false when the path does not fit.
bool build_key_path(wchar_t* path, const wchar_t* section)
{
    const wchar_t* test_key = g_test_product_key.load();
    const wchar_t* product_key = test_key ? test_key : product::kProductKey;
    int n = (section && *section)
                ? _snwprintf(path, kKeyPathCapacity, L"Software\\%ls\\%ls\\%ls", product::kMakerKey,
                             product_key, section)
                : _snwprintf(path, kKeyPathCapacity, L"Software\\%ls\\%ls", product::kMakerKey,
                             product_key);
    return n > 0 && static_cast<std::size_t>(n) < kKeyPathCapacity;
}

class KeyPath {
public:
    explicit KeyPath(const wchar_t* section) : text_(new (std::nothrow) wchar_t[kKeyPathCapacity])
    {
        ok_ = text_ && build_key_path(text_.get(), section);
    }
    explicit operator bool() const { return ok_; }
    const wchar_t* c_str() const { return text_.get(); }

private:
    std::unique_ptr<wchar_t[]> text_;
    bool ok_ = false;
};

class OpenKey {
public:
    OpenKey(const wchar_t* section, REGSAM access)
    {
        KeyPath path(section);
        if (path && RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &key_) != ERROR_SUCCESS) {
            key_ = nullptr;
        }
    }
    ~OpenKey()
    {
        if (key_) RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

std::int32_t g_custom_keys[kCustomKeyCount];
bool g_custom_keys_read = false;
// The live CustomKeyFrame holds, and whether the innermost one's read found no table.
int g_custom_key_frames = 0;
bool g_custom_keys_missing_this_frame = false;
static_assert(sizeof g_custom_keys == 48);

// Something under the custom key table's key may have changed since the watch was armed: set by
// the system's thread pool when the registry's notice comes, and by the store's own writes.
std::atomic<bool> g_custom_keys_changed{false};

VOID CALLBACK note_custom_key_change(PVOID, BOOLEAN) noexcept
{
    g_custom_keys_changed.store(true, std::memory_order_release);
}

// While no table is stored, a read fails again until something under the table's key changes, so
// a read that failed arms a registry notice and the next one waits for it: the frame then reads a
// flag instead of asking the registry. The notice is on the parent of the nearest key of the
// table's path that exists, for the whole subtree, names and values: a notice on a key is not
// given when that key itself is deleted, but its parent's is, so a section deleted and made again
// with its table is seen as well. Game thread only; the thread pool's callback touches only the
// flag. Nothing is released at exit (a wait unregistered while the process ends could hang).
class CustomKeyWatch {
public:
    // Whether the last failed read is known to fail again: armed, and no change since.
    bool quiet() const { return armed_ && !g_custom_keys_changed.load(std::memory_order_acquire); }

    // Arms a fresh notice before a read. When a step fails the watch stays off for the run and
    // every ask reads, as without it (arming again at each ask would cost more than the read).
    void arm()
    {
        drop();
        if (unavailable_)
            return;
        g_custom_keys_changed.store(false, std::memory_order_relaxed);
        event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        key_ = open_watched_key();
        armed_ = event_ && key_ &&
                 RegNotifyChangeKeyValue(key_, TRUE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, event_,
                                         TRUE) == ERROR_SUCCESS &&
                 RegisterWaitForSingleObject(&wait_, event_, note_custom_key_change, nullptr, INFINITE,
                                             WT_EXECUTEONLYONCE);
        if (!armed_) {
            drop();
            unavailable_ = true;
        }
    }

    void drop()
    {
        // The callback has ended before its key and event go, so a notice of the old key (its
        // close signals it on Windows) never reaches the flag of the next.
        if (wait_)
            UnregisterWaitEx(wait_, INVALID_HANDLE_VALUE);
        if (key_)
            RegCloseKey(key_);
        if (event_)
            CloseHandle(event_);
        wait_ = nullptr;
        key_ = nullptr;
        event_ = nullptr;
        armed_ = false;
    }

private:
    static HKEY open_watched_key()
    {
        KeyPath section(L"custom");
        if (!section)
            return nullptr;
        std::wstring path = section.c_str();
        // The nearest existing key of the path, then its parent (HKEY_CURRENT_USER itself when
        // that key is a first-level one, or when nothing of the path exists).
        for (;;) {
            HKEY probe = nullptr;
            if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_NOTIFY, &probe) == ERROR_SUCCESS) {
                RegCloseKey(probe);
                break;
            }
            const std::size_t slash = path.rfind(L'\\');
            if (slash == std::wstring::npos) {
                path.clear();
                break;
            }
            path.resize(slash);
        }
        const std::size_t slash = path.rfind(L'\\');
        path.resize(slash == std::wstring::npos ? 0 : slash);
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_NOTIFY, &key) != ERROR_SUCCESS)
            return nullptr;
        return key;
    }

    bool armed_ = false;
    bool unavailable_ = false;
    HANDLE event_ = nullptr;
    HANDLE wait_ = nullptr;
    HKEY key_ = nullptr;
};

CustomKeyWatch g_custom_key_watch;

} // namespace

bool RegSettingExists(const wchar_t* section, const wchar_t* name)
{
    OpenKey key(section, KEY_READ);
    return key.get() && RegQueryValueExW(key.get(), name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool RegReadSetting(const wchar_t* section, const wchar_t* name, void* data, std::uint32_t capacity,
                    std::uint32_t* size_out)
{
    if (size_out) *size_out = 0;
    OpenKey key(section, KEY_READ);
    if (!key.get()) return false;
    DWORD stored = 0;
    if (RegQueryValueExW(key.get(), name, nullptr, nullptr, nullptr, &stored) != ERROR_SUCCESS) return false;
    // The registry fills at most capacity bytes and fails with ERROR_MORE_DATA for a larger
    // value, so a value never overruns the caller's variable.
    DWORD size = stored < capacity ? stored : capacity;
    if (size < stored) return false;
    if (RegQueryValueExW(key.get(), name, nullptr, nullptr, static_cast<BYTE*>(data), &size) != ERROR_SUCCESS) {
        return false;
    }
    if (size_out) *size_out = size;
    return true;
}

bool RegReadDword(const wchar_t* section, const wchar_t* name, std::uint32_t* value)
{
    return RegReadSetting(section, name, value, sizeof *value, nullptr);
}

bool RegWriteSetting(const wchar_t* section, const wchar_t* name, std::uint32_t type, const void* data,
                     std::uint32_t size)
{
    KeyPath path(section);
    if (!path) return false;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    bool ok = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
    RegCloseKey(key);
    // The game's own change is read at the next ask, without waiting for the registry's notice.
    g_custom_keys_changed.store(true, std::memory_order_release);
    return ok;
}

bool RegWriteSettingSized(const wchar_t* section, const wchar_t* name, std::uint32_t type, const void* data,
                          std::uint32_t size)
{
    if (size == 0) size = RegValueSizeW(type, data);
    return RegWriteSetting(section, name, type, data, size);
}

bool RegWriteDword(const wchar_t* section, const wchar_t* name, std::uint32_t value)
{
    return RegWriteSetting(section, name, REG_DWORD, &value, sizeof value);
}

int RegWriteDwordIfChanged(const wchar_t* section, const wchar_t* name, std::uint32_t value,
                           std::uint32_t default_value)
{
    if (value == default_value && !RegSettingExists(section, name)) return -1;
    return RegWriteDword(section, name, value) ? 1 : 0;
}

bool RegDeleteSetting(const wchar_t* section, const wchar_t* name)
{
    KeyPath path(section);
    if (!path) return false;
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (status == ERROR_FILE_NOT_FOUND) return true;
    if (status != ERROR_SUCCESS) return false;
    status = RegDeleteValueW(key, name);
    RegCloseKey(key);
    g_custom_keys_changed.store(true, std::memory_order_release);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

std::vector<std::wstring> RegListSettingNames(const wchar_t* section)
{
    std::vector<std::wstring> names;
    KeyPath path(section);
    if (!path) return names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return names;
    // Value names are at most 16,383 characters.
    std::wstring name(16384, L'\0');
    for (DWORD index = 0;; ++index) {
        DWORD length = DWORD(name.size());
        if (RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name.data(), length);
    }
    RegCloseKey(key);
    return names;
}

std::int32_t GetCustomKey(int index)
{
    assert(index >= 0 && index < kCustomKeyCount);
    if (index < 0 || index >= kCustomKeyCount) return 0;
    if (!g_custom_keys_read) {
        if (g_custom_keys_missing_this_frame) return 0;
        if (g_custom_key_watch.quiet()) {
            g_custom_keys_missing_this_frame = g_custom_key_frames > 0;
            return 0;
        }
        // Armed before the read, so a table stored after the read is noticed.
        g_custom_key_watch.arm();
        std::int32_t table[kCustomKeyCount] = {};
        if (!RegReadSetting(L"custom", L"KeyCustom", table, sizeof table, nullptr)) {
            g_custom_keys_missing_this_frame = g_custom_key_frames > 0;
            return 0;
        }
        g_custom_key_watch.drop();
        std::memcpy(g_custom_keys, table, sizeof table);
        g_custom_keys_read = true;
    }
    return g_custom_keys[index];
}

void ResetCustomKeyTable()
{
    std::memset(g_custom_keys, 0, sizeof g_custom_keys);
    g_custom_keys_read = false;
    g_custom_keys_missing_this_frame = false;
    g_custom_key_watch.drop();
}

CustomKeyFrame::CustomKeyFrame()
{
    ++g_custom_key_frames;
    g_custom_keys_missing_this_frame = false;
}

CustomKeyFrame::~CustomKeyFrame()
{
    --g_custom_key_frames;
    g_custom_keys_missing_this_frame = false;
}

void SetRegistryProductKeyForTests(const wchar_t* product_key)
{
    g_test_product_key.store(product_key && *product_key ? product_key : nullptr);
    // The table's key is another now.
    g_custom_keys_changed.store(true, std::memory_order_release);
}
