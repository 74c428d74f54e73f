// The pure parts of the system report, so that tests can feed them any machine.
#pragma once

#include <cstdint>
#include <string>

struct DriveInfo;

// Trims both ends and keeps one white-space character of every inner run.
std::string clean_cpu_brand(const std::string& brand);
// The position of a CPUID vendor id in the vendor table; 11 for unknown vendors.
int cpu_vendor_index(const char* vendor_id);
const char* cpu_vendor_prefix(int vendor_index);

struct CpuidLeaves {
    std::uint32_t leaf1_edx, leaf1_ecx, leaf7_ebx, ext1_edx, ext1_ecx;
};
// "CPU Feature:     " followed by every feature name with its trailing space.
std::string cpu_feature_line(int vendor_index, const CpuidLeaves& leaves);
// The CPU name from the model and brand tables, when CPUID gives no brand string.
std::string cpu_name_from_tables(int vendor_index, unsigned type, unsigned family, unsigned model,
                                 unsigned brand_index);

std::uint32_t windows_version_flags(unsigned major, unsigned minor, unsigned build);
// 1 + the number of consecutive set bits of the system affinity mask from bit 1 (at most 32).
std::uint32_t count_logical_processors(std::uint64_t system_mask);

// One line of the drive list ("HDD", "ODD", ...), without the leading label or indent.
std::string drive_report_line(const char* prefix, char letter, const DriveInfo& drive, std::uint32_t marks);
