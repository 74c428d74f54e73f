// What the machine is, found out once: processor, Windows version, user language, memory,
// drives and DirectX. The first call fills the record and writes the "[Information]" report to
// the debug log (so every log starts with it); later calls return the same record at once.
// The program entry makes the first call on the main thread before other threads read it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Bits of SystemInformation::windows_version_flags: this version or later.
enum : std::uint32_t {
    kWindowsVista = 1u << 0,
    kWindows7 = 1u << 1,
    kWindows8 = 1u << 2,
    kWindows81 = 1u << 3,
    kWindows10 = 1u << 4,
    kWindows11 = 1u << 5,
};

// Bits of SystemInformation::drives[letter].
enum : std::uint32_t {
    kDriveFixed = 1u << 0,          // fixed or RAM drive
    kDriveHoldsWindows = 1u << 1,
    kDriveHoldsTemp = 1u << 2,
    kDriveHoldsPageFile = 1u << 3,
    kDriveExists = 1u << 16,
};

struct SystemInformation {
    std::uint32_t size;
    std::uint32_t cpuid1_edx;
    std::uint32_t cpuid1_ecx;
    std::uint32_t cpuid7_ebx;
    std::uint32_t cpuid_ext1_edx;
    std::uint32_t cpuid_ext1_ecx;
    std::uint32_t cpu_frequency;  // hundredths of a MHz, 0 when not measured
    std::uint32_t brand_index;
    char vendor_id[16];
    char cpu_name[64];
    std::uint32_t logical_processors;
    std::uint32_t physical_cores;
    std::uint32_t processors;
    std::uint32_t windows_version_flags;
    wchar_t os_name[256];
    wchar_t user_language[64];
    MEMORYSTATUSEX memory;
    std::uint32_t drives[26];
};

const SystemInformation* GetSystemInformation();

// Reads the listed properties of every object a WMI query ("SELECT * FROM ...") returns, as
// texts; a property that cannot be read as text is left out. The calling thread must have
// initialised COM.
HRESULT QueryWmiProperties(std::map<std::wstring, std::wstring>& out, const std::vector<std::wstring>& properties,
                           const wchar_t* query);
