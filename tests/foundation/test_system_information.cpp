#include "foundation/platform/system_information.h"

#include "foundation/log/debug_log.h"
#include "foundation/platform/modules.h"
#include "foundation/platform/program_facts.h"
#include "foundation/platform/system_information_local.h"
#include "tests/support/test_paths.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

TEST(SystemReport, BrandStringIsTrimmedToSingleSpaces)
{
    EXPECT_EQ(clean_cpu_brand("   Intel(R)  Core(TM)    i7 CPU   "), "Intel(R) Core(TM) i7 CPU");
    EXPECT_EQ(clean_cpu_brand(""), "");
    EXPECT_EQ(clean_cpu_brand("    "), "");
}

TEST(SystemReport, FeatureLineNamesTheBestOfEachFamily)
{
    constexpr int kIntel = 0, kAmd = 1;
    CpuidLeaves sse4a{};
    sse4a.leaf1_edx = (1u << 25) | (1u << 26);
    sse4a.leaf1_ecx = 1u << 0;
    sse4a.ext1_ecx = 1u << 6;
    EXPECT_EQ(cpu_feature_line(kAmd, sse4a), "CPU Feature:     SSE4A ");
    EXPECT_EQ(cpu_feature_line(kIntel, sse4a), "CPU Feature:     SSE3 ");

    CpuidLeaves modern{};
    modern.leaf1_edx = (1u << 0) | (1u << 4) | (1u << 23) | (1u << 25) | (1u << 26);
    modern.leaf1_ecx = (1u << 0) | (1u << 9) | (1u << 12) | (1u << 19) | (1u << 20) | (1u << 28);
    modern.leaf7_ebx = (1u << 3) | (1u << 5) | (1u << 8);
    modern.ext1_edx = 1u << 29;
    EXPECT_EQ(cpu_feature_line(kIntel, modern), "CPU Feature:     FPU TimeStamp MMX SSE4.2 AVX2 BMI2 FMA Intel64 ");
    modern.ext1_edx |= (1u << 22) | (1u << 31);
    modern.ext1_ecx = (1u << 8) | (1u << 16);
    EXPECT_EQ(cpu_feature_line(kAmd, modern),
              "CPU Feature:     FPU TimeStamp MMX(AMD) SSE4.2 AVX2 BMI2 FMA FMA4 3DNow! 3DNowPrefetch AMD64 ");
    EXPECT_EQ(cpu_feature_line(4, modern).substr(cpu_feature_line(4, modern).size() - 7), "x86-64 ");
}

TEST(SystemReport, NamesFromTheModelAndBrandTables)
{
    EXPECT_EQ(cpu_vendor_index("GenuineIntel"), 0);
    EXPECT_EQ(cpu_vendor_index("VIA VIA VIA "), 10);
    EXPECT_EQ(cpu_vendor_index("SomethingNew"), 11);
    EXPECT_EQ(cpu_name_from_tables(0, 0, 5, 2, 0), "Intel Pentium Processor");
    EXPECT_EQ(cpu_name_from_tables(0, 1, 6, 9, 0), "Intel PentiumIII Xeon OverDrive Processor");
    EXPECT_EQ(cpu_name_from_tables(0, 0, 6, 9, 2), "Intel PentiumIII Processor");
    EXPECT_EQ(cpu_name_from_tables(0, 0, 6, 9, 5), "Intel  Unknown Processor (Type:00 Family:6, Model:9)");
    EXPECT_EQ(cpu_name_from_tables(11, 0, 0, 0, 0), "Unknown Unknown Processor");
}

TEST(SystemReport, WindowsVersionFlags)
{
    EXPECT_EQ(windows_version_flags(10, 0, 22000), 0x3Fu);
    EXPECT_EQ(windows_version_flags(10, 0, 19045), 0x1Fu);
    EXPECT_EQ(windows_version_flags(6, 3, 9600), 0x0Fu);
    EXPECT_EQ(windows_version_flags(6, 1, 7601), 0x03u);
    EXPECT_EQ(windows_version_flags(6, 0, 6002), 0x01u);
    EXPECT_EQ(windows_version_flags(5, 1, 2600), 0u);
}

TEST(SystemReport, LogicalProcessorsFromTheAffinityMask)
{
    EXPECT_EQ(count_logical_processors(0x1), 1u);
    EXPECT_EQ(count_logical_processors(0xF), 4u);
    EXPECT_EQ(count_logical_processors(0xB), 2u);
    EXPECT_EQ(count_logical_processors(~0ull), 32u);
}

TEST(SystemReport, DriveLines)
{
    DriveInfo fixed(40);  // no such drive: fill the facts by hand
    fixed.type = DRIVE_FIXED;
    fixed.file_system_name = "NTFS";
    fixed.volume_name = "System";
    fixed.total_bytes = 1610612736;
    fixed.total_free_bytes = 1048576;
    EXPECT_EQ(drive_report_line("", 'C', fixed, kDriveHoldsWindows | kDriveHoldsTemp | kDriveHoldsPageFile),
              " C: HDD NTFS [System] 1.50GB(free: 1.00MB), system, temporary, pagefile");
    DriveInfo other(40);
    other.type = DRIVE_CDROM;
    EXPECT_EQ(drive_report_line("                ", 'D', other, 0), "                 D: ODD");
    other.type = DRIVE_REMOVABLE;
    EXPECT_EQ(drive_report_line("", 'A', other, 0), " A: FDD");
    EXPECT_EQ(drive_report_line("", 'E', other, 0), " E: Removable");
    other.type = DRIVE_REMOTE;
    EXPECT_EQ(drive_report_line("", 'N', other, 0), " N: Remote Drive");
}

std::string read_bytes(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The report as ASCII: every second byte of the UTF-16 log, BOM dropped.
std::string log_as_ascii(const std::string& bytes)
{
    std::string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(bytes[i]);
    return text;
}

TEST(SystemReport, FirstCallWritesTheReportOnceAndFillsTheRecord)
{
    std::wstring path = marovel::test::scratch_folder(L"system_report") + L"\\report.log";
    ResetDebugLog(path.c_str());
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const SystemInformation* info = GetSystemInformation();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->size, sizeof(SystemInformation));
    EXPECT_GE(info->logical_processors, 1u);
    EXPECT_GE(info->physical_cores, 1u);
    EXPECT_GT(info->memory.ullTotalPhys, 0u);
    EXPECT_NE(info->os_name[0], L'\0');
    EXPECT_NE(info->cpu_name[0], '\0');
    EXPECT_TRUE(info->windows_version_flags & kWindowsVista);
    EXPECT_TRUE(info->drives[25] & kDriveExists);  // Wine's Z:

    std::string report = log_as_ascii(read_bytes(path));
    EXPECT_EQ(report.rfind("\r\n[Information]\r\n", 0), 0u) << report;
    for (const char* label : {"CPU Vendor:      ", "CPU Feature:     ", "CPU Detected:    ", "OS:              ",
                              "User Language:   ", "Memory:          ", "Drive List:      "}) {
        EXPECT_NE(report.find(label), std::string::npos) << label << "\n" << report;
    }
    std::size_t size = report.size();
    EXPECT_EQ(GetSystemInformation(), info);
    EXPECT_EQ(log_as_ascii(read_bytes(path)).size(), size);
    CoUninitialize();
    ResetDebugLog();
}

} // namespace
