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
        std::int32_t table[kCustomKeyCount] = {};
        if (!RegReadSetting(L"custom", L"KeyCustom", table, sizeof table, nullptr)) {
            g_custom_keys_missing_this_frame = g_custom_key_frames > 0;
            return 0;
        }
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
}
