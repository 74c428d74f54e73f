// The code-page layer: code-page resolution, MLANG loading, checked system calls and the core
// conversions into a caller's buffer.
#include "foundation/transcode/trans_code.h"

#include <windows.h>

#include <strsafe.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <new>

#include "foundation/platform/error_mapping.h"
#include "foundation/platform/modules.h"
#include "foundation/platform/thread_slot.h"
#include "foundation/transcode/transcode_local.h"

namespace TRANS_CODE {
namespace {

thread_local uint32_t t_threadCodePage = 0;

std::atomic<bool> g_mlangAvailable{false};
std::atomic<bool> g_mlangDisabledForTesting{false};

uint32_t InfoCodePage(uint32_t codePage, uint32_t otherwise)
{
    CPINFOEXW info{};
    return GetCPInfoExW(codePage, 0, &info) ? info.CodePage : otherwise;
}

struct MLangInstance {
    std::unique_ptr<MLANG> mlang;

    MLangInstance()
    {
        HMODULE module = LoadLibraryFromSystem(L"mlang.dll");
        if (!module) return;
        auto record = std::make_unique<MLANG>();
        record->module = std::shared_ptr<void>(module, [](void* handle) {
            g_mlangAvailable = false;
            FreeLibrary(static_cast<HMODULE>(handle));
        });
        record->toUnicode = reinterpret_cast<ConvertINetMultiByteToUnicodeFn>(
            reinterpret_cast<void*>(GetProcAddress(module, "ConvertINetMultiByteToUnicode")));
        record->fromUnicode = reinterpret_cast<ConvertINetUnicodeToMultiByteFn>(
            reinterpret_cast<void*>(GetProcAddress(module, "ConvertINetUnicodeToMultiByte")));
        record->recode = reinterpret_cast<ConvertINetStringFn>(
            reinterpret_cast<void*>(GetProcAddress(module, "ConvertINetString")));
        if (record->toUnicode && record->fromUnicode && record->recode) {
            g_mlangAvailable = true;
            mlang = std::move(record);
        }
        // An incomplete module is freed with the record here and stays unavailable.
    }
};

bool BufferMismatch(const void* buffer, int capacity)
{
    return capacity < 0 || (buffer == nullptr) != (capacity == 0);
}

template <class T>
void TerminateAt(T* buffer, int capacity, int length)
{
    if (buffer && length >= 0 && length < capacity) buffer[length] = 0;
}

// The checked-count rules shared by the system calls.
template <class T>
Result CheckedCount(int count, DWORD error, T* buffer, int capacity)
{
    if (count <= 0 && error != 0) return {0, HRESULT_FROM_WIN32(error)};
    if (count < 0) return {0, E_FAIL};
    if (buffer && count >= capacity) return {0, STRSAFE_E_INSUFFICIENT_BUFFER};
    int length = std::max(count, 0);
    if (buffer) {
        length = std::min(length, capacity - 1);
        buffer[length] = 0;
    }
    return {length, S_OK};
}

// The rules for an MLANG call's result.
template <class T>
Result MLangCount(HRESULT hr, int count, T* buffer, int capacity)
{
    if (hr == S_FALSE) return {0, E_INVALIDARG};
    if (FAILED(hr)) return {0, hr};
    if (count < 0) return {0, E_FAIL};
    if (buffer && count >= capacity) return {0, STRSAFE_E_INSUFFICIENT_BUFFER};
    int length = count;
    if (buffer) {
        length = std::min(length, capacity - 1);
        buffer[length] = 0;
    }
    return {length, hr};
}

// Buffer and source checks that every conversion makes first; true when they settle the result.
template <class T, class U>
bool SettledBeforeConverting(T* buffer, int capacity, const U* text, int length, Result& result)
{
    if (BufferMismatch(buffer, capacity) || length < 0 || (!text && length > 0)) {
        result = {0, E_INVALIDARG};
        return true;
    }
    if (length == 0) {
        TerminateAt(buffer, capacity, 0);
        result = {0, S_OK};
        return true;
    }
    return false;
}

// The MLANG-first rule: MLANG when it is there, the system call when MLANG fails or is missing;
// after a failure of both, MLANG's failure is the result.
template <class T, class U, class MLangCall, class SystemCall>
Result MLangFirst(const MLANG* mlang, T* buffer, int capacity, const U* text, int length,
                  MLangCall mlangCall, SystemCall systemCall)
{
    Result result;
    if (SettledBeforeConverting(buffer, capacity, text, length, result)) return result;
    result = mlang ? mlangCall(*mlang) : systemCall();
    if (SUCCEEDED(result.hr)) return result;
    if (mlang) {
        Result system = systemCall();
        if (SUCCEEDED(system.hr)) return system;
    }
    TerminateAt(buffer, capacity, result.length);
    return {0, result.hr};
}

Result MultiByteToWideCore(uint32_t codePage, uint32_t mode, const char* text, int length,
                           wchar_t* buffer, int capacity)
{
    codePage = ResolveCodePage(codePage);
    return MLangFirst(
        GetMLang(), buffer, capacity, text, length,
        [&](const MLANG& mlang) {
            return MLangToWide(mlang, &mode, codePage, text, length, buffer, capacity);
        },
        [&] { return MultiByteToWideCharChecked(codePage, text, length, buffer, capacity); });
}

} // namespace

uint32_t ResolveCodePage(uint32_t codePage)
{
    switch (codePage) {
    case CP_ACP:
        return GetACP();
    case CP_OEMCP:
        return GetOEMCP();
    case CP_MACCP:
    case CP_SYMBOL:
        return InfoCodePage(codePage, codePage);
    case CP_THREAD_ACP:
        if (t_threadCodePage == 0) t_threadCodePage = InfoCodePage(CP_THREAD_ACP, GetACP());
        return t_threadCodePage;
    default:
        return codePage;
    }
}

const MLANG* GetMLang()
{
    static MLangInstance instance;
    if (g_mlangDisabledForTesting.load() || !g_mlangAvailable.load()) return nullptr;
    return instance.mlang.get();
}

void SetMLangDisabledForTesting(bool disabled)
{
    g_mlangDisabledForTesting = disabled;
}

Result MultiByteToWideCharChecked(uint32_t codePage, const char* text, int length, wchar_t* buffer,
                                  int capacity)
{
    SetLastError(0);
    int count = MultiByteToWideChar(codePage, 0, text, length, buffer, capacity);
    return CheckedCount(count, count <= 0 ? GetLastError() : 0, buffer, capacity);
}

Result WideCharToMultiByteChecked(uint32_t codePage, const wchar_t* text, int length, char* buffer,
                                  int capacity)
{
    SetLastError(0);
    int count = WideCharToMultiByte(codePage, 0, text, length, buffer, capacity, nullptr, nullptr);
    return CheckedCount(count, count <= 0 ? GetLastError() : 0, buffer, capacity);
}

Result MLangToWide(const MLANG& mlang, uint32_t* mode, uint32_t codePage, const char* text,
                   int length, wchar_t* buffer, int capacity)
{
    DWORD state = mode ? *mode : 0;
    INT sourceLength = length;
    INT count = capacity;
    HRESULT hr = mlang.toUnicode(&state, codePage, text, &sourceLength, buffer, &count);
    if (mode) *mode = state;
    return MLangCount(hr, count, buffer, capacity);
}

Result MLangResult(HRESULT hr, int count, char* buffer, int capacity)
{
    return MLangCount(hr, count, buffer, capacity);
}

Result ToWide(const MultiByteText& source, wchar_t* buffer, int capacity)
{
    return MultiByteToWideCore(source.codePage, source.mode, source.text, source.length, buffer,
                               capacity);
}

Result Utf8ToWide(const Utf8Text& source, wchar_t* buffer, int capacity)
{
    return MultiByteToWideCore(CP_UTF8, source.mode, reinterpret_cast<const char*>(source.text),
                               source.length, buffer, capacity);
}

Result WideToMultiByteCore(uint32_t* mode, char* buffer, int capacity, uint32_t codePage,
                           const wchar_t* text, int length)
{
    codePage = ResolveCodePage(codePage);
    return MLangFirst(
        GetMLang(), buffer, capacity, text, length,
        [&](const MLANG& mlang) {
            DWORD state = mode ? *mode : 0;
            INT sourceLength = length;
            INT count = capacity;
            HRESULT hr = mlang.fromUnicode(&state, codePage, text, &sourceLength, buffer, &count);
            if (mode) *mode = state;
            return MLangCount(hr, count, buffer, capacity);
        },
        [&] { return WideCharToMultiByteChecked(codePage, text, length, buffer, capacity); });
}

Result MultiByteToMultiByteCore(const MLANG* mlang, uint32_t* mode, char* buffer, int capacity,
                                uint32_t targetCodePage, const char* text, int length,
                                uint32_t sourceCodePage)
{
    targetCodePage = ResolveCodePage(targetCodePage);
    sourceCodePage = ResolveCodePage(sourceCodePage);
    if (targetCodePage == sourceCodePage) {
        Result result;
        if (SettledBeforeConverting(buffer, capacity, text, length, result)) return result;
        if (!buffer) return {length, S_OK};
        if (length >= capacity) return {0, STRSAFE_E_INSUFFICIENT_BUFFER};
        std::memcpy(buffer, text, size_t(length));
        buffer[length] = 0;
        return {length, S_OK};
    }
    return MLangFirst(
        mlang, buffer, capacity, text, length,
        [&](const MLANG& m) {
            DWORD state = mode ? *mode : 0;
            INT sourceLength = length;
            INT count = capacity;
            HRESULT hr = m.recode(&state, sourceCodePage, targetCodePage, text, &sourceLength,
                                  buffer, &count);
            if (mode) *mode = state;
            return MLangCount(hr, count, buffer, capacity);
        },
        [&] {
            return MultiByteViaWide(buffer, capacity, targetCodePage, text, length, sourceCodePage);
        });
}

std::wstring& GetWideScratch()
{
    static thread_slot<std::wstring>* slot = new thread_slot<std::wstring>;  // used until the process ends
    std::wstring& scratch = slot->get();
    if (scratch.empty()) {
        scratch.reserve(1031);
        scratch.assign(1024, L' ');
    }
    return scratch;
}

Result MultiByteViaWide(char* buffer, int capacity, uint32_t targetCodePage, const char* text,
                        int length, uint32_t sourceCodePage)
{
    Result settled;
    if (SettledBeforeConverting(buffer, capacity, text, length, settled)) return settled;
    try {
        std::wstring& scratch = GetWideScratch();
        uint64_t need = 4 * uint64_t(length) + 10;
        if (scratch.size() < need) {
            uint64_t grown = 4 * uint64_t(length) + 138;
            if (grown > scratch.max_size()) throw std::bad_alloc();
            scratch.assign(size_t(grown), L'\0');
        }
        int room = int(std::min<size_t>(scratch.size(), 0x7FFFFFFF));
        Result wide = MultiByteToWideCharChecked(ResolveCodePage(sourceCodePage), text, length,
                                                 scratch.data(), room);
        if (FAILED(wide.hr)) return wide;
        return WideCharToMultiByteChecked(ResolveCodePage(targetCodePage), scratch.data(),
                                          wide.length, buffer, capacity);
    } catch (const std::exception&) {
        return {0, ExceptionToHResult()};
    } catch (...) {
        return {0, E_FAIL};
    }
}

} // namespace TRANS_CODE
