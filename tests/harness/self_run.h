// The harness's tests start their own program once more, on one of its cases and with a few
// environment variables set, and read what it wrote and how it ended.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace harness_test {

struct self_run_t {
    bool started = false;
    bool ended = false;  // within the wait
    DWORD code = 1;      // the exit code once it ended
    std::string output;  // its standard output and error
};

inline self_run_t run_self(const std::wstring& filter, const std::vector<std::pair<std::wstring, std::wstring>>& env,
                           DWORD wait_ms)
{
    self_run_t run;
    wchar_t exe[MAX_PATH] = {};
    if (GetModuleFileNameW(nullptr, exe, MAX_PATH) == 0)
        return run;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0))
        return run;
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    for (const auto& [name, value] : env)
        SetEnvironmentVariableW(name.c_str(), value.c_str());
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=" + filter;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = write_end;
    si.hStdError = write_end;
    PROCESS_INFORMATION pi{};
    run.started = CreateProcessW(exe, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi) != FALSE;
    for (const auto& [name, value] : env)
        SetEnvironmentVariableW(name.c_str(), nullptr);
    CloseHandle(write_end);
    if (!run.started) {
        CloseHandle(read_end);
        return run;
    }
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0)
        run.output.append(buffer, got);
    CloseHandle(read_end);
    // The pipe closes when the program ends; a loaded machine gets a wide margin.
    run.ended = WaitForSingleObject(pi.hProcess, wait_ms) == WAIT_OBJECT_0;
    GetExitCodeProcess(pi.hProcess, &run.code);
    if (!run.ended)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return run;
}

} // namespace harness_test
