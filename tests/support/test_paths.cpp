#include "tests/support/test_paths.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>

namespace marovel::test {
namespace {

std::wstring from_env(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        throw std::runtime_error(std::string(name) + " is not set; run the tests through ctest");
    std::wstring path = L"Z:";
    for (const char* p = value; *p; ++p)
        path += (*p == '/') ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return path;
}

std::wstring join(std::wstring base, const std::wstring& relative)
{
    for (wchar_t c : relative) {
        if (base.empty() || base.back() != L'\\' || c != L'/')
            base += (c == L'/') ? L'\\' : c;
    }
    return base;
}

} // namespace

std::wstring source_path(const std::wstring& relative)
{
    return join(from_env("MAROVEL_SOURCE_DIR") + L"\\", relative);
}

std::string read_file_bytes(const std::wstring& path)
{
    std::string bytes;
    if (FILE* in = _wfopen(path.c_str(), L"rb")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, in)) > 0;)
            bytes.append(buffer, n);
        fclose(in);
    }
    return bytes;
}

std::wstring build_path(const std::wstring& relative)
{
    return join(from_env("MAROVEL_BUILD_DIR") + L"\\", relative);
}

std::wstring game_program_path()
{
    const char* exe = std::getenv("MAROVEL_GAME_EXE");
    return exe && *exe ? from_env("MAROVEL_GAME_EXE") : build_path(L"app/marovel_4.exe");
}

std::wstring game_data_path(const std::wstring& data)
{
    const char* folder = std::getenv("MAROVEL_GAME_DATA");
    return folder && *folder ? from_env("MAROVEL_GAME_DATA") : build_path(data);
}

HMODULE program_resources()
{
    static HMODULE module = LoadLibraryExW(build_path(L"app/marovel_4.exe").c_str(), nullptr,
                                           LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    return module;
}

// The test program's own name: programs that ctest runs side by side must not share a scratch
// folder (two of them once rewrote each other's tables there).
static std::wstring program_stem()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return L"program";
    return std::filesystem::path(path).stem().wstring();
}

// A program that ctest runs as several parts side by side (GoogleTest's shards) gives each part
// its own folders: the cases of one fixture share a folder name and may land in different parts.
static std::wstring shard_suffix()
{
    const char* index = std::getenv("GTEST_SHARD_INDEX");
    const char* total = std::getenv("GTEST_TOTAL_SHARDS");
    if (!index || !*index || !total || !*total)
        return L"";
    std::wstring suffix = L"-part";
    for (const char* c = index; *c; ++c)
        suffix += wchar_t(*c);
    return suffix;
}

// The root of the scratch folders: MAROVEL_TEST_SCRATCH when set (a run of the game end to end
// keeps its scratch in its own output folder, so two runs at once do not share one), else
// "test-scratch" in the build folder.
static std::wstring scratch_root()
{
    const char* own = std::getenv("MAROVEL_TEST_SCRATCH");
    return own && *own ? from_env("MAROVEL_TEST_SCRATCH") : from_env("MAROVEL_BUILD_DIR") + L"\\test-scratch";
}

// The program's own folder below a scratch root, claimed for this run. Two runs of one program at
// once (a test run by hand beside the whole suite in the same build) must not share it either:
// each empties the other's folders as its cases start, and a case then reads a table the other
// run is rewriting (the HUD's cases failed and crashed so). A run holds a lock on its folder's
// lock file until it ends; a run beside it takes the next free folder ("NAME-run2", ...). When
// every one is taken the run shares the first, as before.
static std::wstring run_folder(const std::wstring& root)
{
    static std::mutex guard;
    static std::map<std::wstring, std::wstring> claimed;
    const std::lock_guard<std::mutex> hold(guard);
    if (auto it = claimed.find(root); it != claimed.end())
        return it->second;
    const std::wstring own = program_stem() + shard_suffix();
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    std::wstring folder = root + L"\\" + own;
    for (int run = 1; run <= 16; ++run) {
        const std::wstring name = run == 1 ? own : own + L"-run" + std::to_wstring(run);
        const HANDLE lock = CreateFileW((root + L"\\" + name + L".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (lock == INVALID_HANDLE_VALUE)
            continue;
        OVERLAPPED at{};
        if (LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
            // The handle stays open: the lock goes with the run.
            folder = root + L"\\" + name;
            break;
        }
        CloseHandle(lock);
    }
    return claimed[root] = folder;
}

std::wstring scratch_folder(const std::wstring& name)
{
    std::filesystem::path folder = join(run_folder(scratch_root()) + L"\\", name);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    return folder.wstring();
}

} // namespace marovel::test
