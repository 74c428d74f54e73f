// Savetool's print of a save file, for the window tests that check what the game saved.
#pragma once

#include "tests/app/window/game_process.h"
#include "tests/support/test_paths.h"

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace marovel::test {

inline std::vector<uint8_t> file_bytes(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs savetool's print of a save file (item names from the demo data) and gives its output with
// the line ends of the repository; empty when it did not run.
inline std::string savetool_print(const std::wstring& save, const wchar_t* scratch = L"whole_game_print")
{
    const std::wstring out = scratch_folder(scratch) + L"\\print.json";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE file = CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    SetEnvironmentVariableW(L"STATETOOL_DATA", build_path(L"demo").c_str());
    const std::wstring tool = build_path(L"tools/savetool/savetool.exe");
    std::wstring command = L"\"" + tool + L"\" print \"" + save + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = file;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    const bool started =
        CreateProcessW(tool.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi) != FALSE;
    CloseHandle(file);
    if (!started)
        return {};
    WaitForSingleObject(pi.hProcess, 60000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    const std::vector<uint8_t> bytes = file_bytes(out);
    std::string text;
    for (uint8_t b : bytes)
        if (b != '\r')
            text += char(b);
    return text;
}

} // namespace marovel::test
