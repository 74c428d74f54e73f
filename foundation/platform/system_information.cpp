#include "foundation/platform/system_information.h"

#include "foundation/log/debug_log.h"
#include "foundation/platform/modules.h"
#include "foundation/platform/program_facts.h"
#include "foundation/platform/system_information_local.h"

#include <wbemidl.h>
#include <winver.h>
#include <x86intrin.h>
#include <cpuid.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <regex>

namespace {

struct VendorRow {
    const char* id;
    const char* prefix;
};
constexpr VendorRow kCpuVendorTable[] = {
    {"GenuineIntel", "Intel "},       {"AuthenticAMD", "AMD "},    {"CyrixInstead", "Cyrix "},
    {"CentaurHauls", "IDT/Centaur "}, {"RiseRiseRise", "Rise "},   {"NexGenDriven", "NexGen "},
    {"GenuineTMx86", "Transmeta "},   {"UMC UMC UMC ", "UMC "},    {"SiS SiS SiS ", "SiS "},
    {"Geode by NSC", "National Semiconductor "}, {"VIA VIA VIA ", "VIA Technologies "},
};
static_assert(sizeof kCpuVendorTable / sizeof kCpuVendorTable[0] == 11);
constexpr int kUnknownVendor = 11;

constexpr const char* kProcessorTypeNames[] = {"", " OverDrive", " Dual", " ???"};
static_assert(sizeof kProcessorTypeNames / sizeof kProcessorTypeNames[0] == 4);

struct ModelRow {
    int vendor;
    unsigned family;
    unsigned highest_model;
    const char* name;
};
constexpr ModelRow kCpuModelTable[] = {
    {0, 4, 1, "Intel486(tm) DX"}, {0, 4, 2, "Intel486 SX"}, {0, 4, 3, "IntelDX2"}, {0, 4, 4, "Intel486SL"},
    {0, 4, 5, "IntelSX2"}, {0, 4, 7, "Write-Back Enhanced IntelDX2"}, {0, 4, 8, "IntelDX4"},
    {0, 5, 3, "Pentium"}, {0, 5, 4, "Pentium with MMX technology"},
    {0, 6, 1, "Pentium Pro"}, {0, 6, 3, "PentiumII"}, {0, 6, 5, "PentiumII or Celeron or Xeon"},
    {0, 6, 6, "Celeron w/128KB L2"}, {0, 6, 7, "PentiumIII or Xeon"}, {0, 6, 8, "PentiumIII or Xeon or Celeron"},
    {0, 6, 10, "PentiumIII Xeon"}, {0, 6, 11, "PentiumIII"}, {0, 15, 2, "Pentium4"},
    {1, 4, 0, "Am486 or Am5x86"}, {1, 5, 3, "K5"}, {1, 5, 7, "K6"}, {1, 5, 8, "K6-2"}, {1, 5, 9, "K6-III"},
    {1, 6, 0, "K7 ES"}, {1, 6, 2, "Athlon"}, {1, 6, 3, "Dulon"}, {1, 6, 6, "Athlon"}, {1, 6, 7, "Dulon"},
    {2, 4, 4, "MediaGX"}, {2, 5, 2, "6x86"}, {2, 5, 4, "GXm"}, {2, 6, 0, "6x86MX or MII"}, {2, 6, 6, "III"},
    {3, 5, 4, "WinChip C6"}, {3, 5, 8, "WinChip 2"}, {3, 5, 9, "WinChip 3"},
    {4, 5, 2, "mP6"}, {4, 5, 9, "mP6-II"},
    {5, 5, 0, "Nx586"},
    {6, 5, 4, "Crusoe"}, {6, 15, 2, "Efficeon"}, {6, 15, 3, "Efficeon"},
    {11, 0, 0, "Unknown"},
};
static_assert(sizeof kCpuModelTable / sizeof kCpuModelTable[0] == 43);

// By brand index 0-15; null where the index has no name.
constexpr const char* kCpuBrandTable[] = {
    nullptr,      "Celeron",        "PentiumIII",        "PentiumIII Xeon or Celeron",
    "PentiumIII", nullptr,          "PentiumIII mobile", "Celeron mobile",
    "Pentium4",   "Pentium4",       "Pentium4",          "Pentium4 Xeon",
    nullptr,      nullptr,          "Pentium4 Xeon",     nullptr,
};
static_assert(sizeof kCpuBrandTable / sizeof kCpuBrandTable[0] == 16);

bool bit(std::uint32_t value, int n)
{
    return (value >> n) & 1u;
}

std::wstring trim_wide(const std::wstring& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && std::iswspace(text[first])) ++first;
    while (last > first && std::iswspace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

void copy_narrow(char* out, std::size_t capacity, const std::string& text)
{
    std::snprintf(out, capacity, "%s", text.c_str());
}

void copy_wide(wchar_t* out, std::size_t capacity, const std::wstring& text)
{
    std::size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::wmemcpy(out, text.data(), n);
    out[n] = L'\0';
}

} // namespace

std::string clean_cpu_brand(const std::string& brand)
{
    try {
        static const std::regex pattern("(^\\s+)|(\\s+$)|(\\s+(?=\\s))", std::regex::ECMAScript);
        return std::regex_replace(brand, pattern, "");
    } catch (...) {
        std::size_t first = brand.find_first_not_of(" \t\r\n\f\v");
        return first == std::string::npos ? std::string() : brand.substr(first);
    }
}

int cpu_vendor_index(const char* vendor_id)
{
    for (int i = 0; i < kUnknownVendor; ++i) {
        if (std::strcmp(kCpuVendorTable[i].id, vendor_id) == 0) return i;
    }
    return kUnknownVendor;
}

const char* cpu_vendor_prefix(int vendor_index)
{
    return vendor_index >= 0 && vendor_index < kUnknownVendor ? kCpuVendorTable[vendor_index].prefix : "Unknown ";
}

std::string cpu_feature_line(int vendor, const CpuidLeaves& l)
{
    std::string line = "CPU Feature:     ";
    if (bit(l.leaf1_edx, 0)) line += "FPU ";
    if (bit(l.leaf1_edx, 4)) line += "TimeStamp ";
    if (vendor == 1 && bit(l.ext1_edx, 22)) {
        line += "MMX(AMD) ";
    } else if (bit(l.leaf1_edx, 23)) {
        line += "MMX ";
    }
    if (bit(l.leaf1_ecx, 20)) line += "SSE4.2 ";
    else if (bit(l.leaf1_ecx, 19)) line += "SSE4.1 ";
    else if (vendor == 1 && bit(l.ext1_ecx, 6)) line += "SSE4A ";
    else if (bit(l.leaf1_ecx, 9)) line += "SSSE3 ";
    else if (bit(l.leaf1_ecx, 0)) line += "SSE3 ";
    else if (bit(l.leaf1_edx, 26)) line += "SSE2 ";
    else if (bit(l.leaf1_edx, 25)) line += "SSE ";
    if (bit(l.leaf7_ebx, 16)) line += "AVX-512 ";
    else if (bit(l.leaf7_ebx, 5)) line += "AVX2 ";
    else if (bit(l.leaf1_ecx, 28)) line += "AVX ";
    if (bit(l.leaf7_ebx, 8)) line += "BMI2 ";
    else if (bit(l.leaf7_ebx, 3)) line += "BMI1 ";
    if (bit(l.leaf1_ecx, 12)) line += "FMA ";
    if (vendor == 1 && bit(l.ext1_ecx, 16)) line += "FMA4 ";
    if (vendor == 0) {
        if (bit(l.ext1_edx, 29)) line += "Intel64 ";
    } else if (vendor == 1) {
        if (bit(l.ext1_edx, 30)) line += "3DNow!(Ex) ";
        else if (bit(l.ext1_edx, 31)) line += "3DNow! ";
        if (bit(l.ext1_ecx, 8)) line += "3DNowPrefetch ";
        if (bit(l.ext1_edx, 29)) line += "AMD64 ";
    } else if (bit(l.ext1_edx, 29)) {
        line += "x86-64 ";
    }
    return line;
}

std::string cpu_name_from_tables(int vendor, unsigned type, unsigned family, unsigned model, unsigned brand_index)
{
    const char* name = nullptr;
    for (const ModelRow& row : kCpuModelTable) {
        if (row.vendor == vendor && row.family == family && row.highest_model >= model) {
            name = row.name;
            break;
        }
    }
    if (brand_index >= 1 && brand_index <= 15) name = kCpuBrandTable[brand_index];
    char text[64];
    if (name) {
        std::snprintf(text, sizeof text, "%s%s%s Processor", cpu_vendor_prefix(vendor), name,
                      kProcessorTypeNames[type & 3]);
    } else {
        std::snprintf(text, sizeof text, "%s Unknown Processor (Type:%02d Family:%d, Model:%d)",
                      cpu_vendor_prefix(vendor), static_cast<int>(type), static_cast<int>(family),
                      static_cast<int>(model));
    }
    return text;
}

std::uint32_t windows_version_flags(unsigned major, unsigned minor, unsigned build)
{
    std::uint32_t flags = 0;
    if (major > 10 || (major == 10 && minor > 0) || (major == 10 && minor == 0 && build >= 22000)) flags |= kWindows11;
    if (major >= 10) flags |= kWindows10 | kWindows81 | kWindows8 | kWindows7 | kWindowsVista;
    if (major > 6 || (major == 6 && minor >= 3)) flags |= kWindows81;
    if (major > 6 || (major == 6 && minor >= 2)) flags |= kWindows8;
    if (major > 6 || (major == 6 && minor >= 1)) flags |= kWindows7;
    if (major >= 6) flags |= kWindowsVista;
    return flags;
}

std::uint32_t count_logical_processors(std::uint64_t system_mask)
{
    std::uint32_t count = 1;
    for (int b = 1; b < 32 && ((system_mask >> b) & 1u); ++b) ++count;
    return count;
}

std::string drive_report_line(const char* prefix, char letter, const DriveInfo& drive, std::uint32_t marks)
{
    std::string suffix;
    if (marks & kDriveHoldsWindows) suffix += ", system";
    if (marks & kDriveHoldsTemp) suffix += ", temporary";
    if (marks & kDriveHoldsPageFile) suffix += ", pagefile";
    if (suffix.size() > 255) suffix.resize(255);
    char line[1024 * 3];
    switch (drive.type) {
    case DRIVE_REMOVABLE:
        std::snprintf(line, sizeof line, "%s %c: %s%s", prefix, letter, letter <= 'C' ? "FDD" : "Removable",
                      suffix.c_str());
        break;
    case DRIVE_FIXED:
    case DRIVE_RAMDISK: {
        std::string total = FormatByteSizeU(drive.total_bytes);
        std::string free = FormatByteSizeU(drive.total_free_bytes);
        std::snprintf(line, sizeof line, "%s %c: %s %s [%s] %s(free: %s)%s", prefix, letter,
                      drive.type == DRIVE_FIXED ? "HDD" : "RAM Drive", drive.file_system_name.c_str(),
                      drive.volume_name.c_str(), total.c_str(), free.c_str(), suffix.c_str());
        break;
    }
    case DRIVE_CDROM:
        std::snprintf(line, sizeof line, "%s %c: ODD%s", prefix, letter, suffix.c_str());
        break;
    case DRIVE_REMOTE:
        std::snprintf(line, sizeof line, "%s %c: Remote Drive%s", prefix, letter, suffix.c_str());
        break;
    default:
        std::snprintf(line, sizeof line, "%s %c: Unknown Drive%s", prefix, letter, suffix.c_str());
        break;
    }
    return line;
}

namespace {

template <class T>
struct ComHolder {
    T* p = nullptr;
    ~ComHolder()
    {
        if (p) p->Release();
    }
    ComHolder() = default;
    ComHolder(const ComHolder&) = delete;
    ComHolder& operator=(const ComHolder&) = delete;
};

struct BstrHolder {
    BSTR text;
    explicit BstrHolder(const wchar_t* s) : text(SysAllocString(s)) {}
    ~BstrHolder() { SysFreeString(text); }
    BstrHolder(const BstrHolder&) = delete;
    BstrHolder& operator=(const BstrHolder&) = delete;
};

HRESULT ExecWmiQuery(const wchar_t* query, ComHolder<IWbemLocator>& locator, ComHolder<IWbemServices>& services,
                     ComHolder<IEnumWbemClassObject>& enumerator)
{
    HRESULT hr = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                      RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    // Security set earlier in the process (RPC_E_TOO_LATE) serves the query as well.
    if (FAILED(hr) && hr != RPC_E_TOO_LATE) return hr;
    static const CLSID kWbemLocator = {0x4590F811, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
    hr = CoCreateInstance(kWbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                          reinterpret_cast<void**>(&locator.p));
    if (FAILED(hr)) return hr;
    BstrHolder resource(L"\\\\.\\ROOT\\CIMV2");
    hr = locator.p->ConnectServer(resource.text, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services.p);
    if (FAILED(hr)) return hr;
    hr = CoSetProxyBlanket(services.p, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                           RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    if (FAILED(hr)) return hr;
    BstrHolder language(L"WQL");
    BstrHolder text(query);
    return services.p->ExecQuery(language.text, text.text, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                 nullptr, &enumerator.p);
}

} // namespace

HRESULT QueryWmiProperties(std::map<std::wstring, std::wstring>& out, const std::vector<std::wstring>& properties,
                           const wchar_t* query)
{
    try {
        ComHolder<IWbemLocator> locator;
        ComHolder<IWbemServices> services;
        ComHolder<IEnumWbemClassObject> enumerator;
        HRESULT hr = ExecWmiQuery(query, locator, services, enumerator);
        if (FAILED(hr)) return hr;
        for (;;) {
            ComHolder<IWbemClassObject> object;
            ULONG returned = 0;
            hr = enumerator.p->Next(static_cast<long>(WBEM_INFINITE), 1, &object.p, &returned);
            if (FAILED(hr) || returned == 0) break;
            for (const std::wstring& name : properties) {
                VARIANT value;
                VariantInit(&value);
                if (SUCCEEDED(object.p->Get(name.c_str(), 0, &value, nullptr, nullptr))) {
                    if (value.vt != VT_EMPTY && value.vt != VT_NULL &&
                        SUCCEEDED(VariantChangeType(&value, &value, 0, VT_BSTR)) && value.bstrVal) {
                        out[name] = std::wstring(value.bstrVal, SysStringLen(value.bstrVal));
                    }
                }
                VariantClear(&value);
            }
        }
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

namespace {

struct OsVersion {
    DWORD platform = 0;
    DWORD major = 0, minor = 0, build = 0;
    std::wstring service_pack;
};

OsVersion read_os_version()
{
    OsVersion version;
    // RtlGetVersion tells the true version; GetVersionEx answers what the manifest allows.
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto rtl_get_version =
        ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
              : nullptr;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if ((rtl_get_version && rtl_get_version(&info) == 0) || GetVersionExW(&info)) {
        version.platform = info.dwPlatformId;
        version.major = info.dwMajorVersion;
        version.minor = info.dwMinorVersion;
        version.build = info.dwBuildNumber;
        version.service_pack = info.szCSDVersion;
    }
    return version;
}

std::wstring wmi_os_name()
{
    struct Part {
        const wchar_t* property;
        const wchar_t* prefix;
        const wchar_t* suffix;
    };
    static const Part kParts[] = {
        {L"Caption", L"", L""}, {L"OSArchitecture", L"(", L")"}, {L"Version", L"", L""}, {L"CSDVersion", L"", L""}};
    std::vector<std::wstring> names;
    for (const Part& part : kParts) names.push_back(part.property);
    std::map<std::wstring, std::wstring> values;
    if (FAILED(QueryWmiProperties(values, names, L"SELECT * FROM Win32_OperatingSystem"))) return {};
    std::wstring joined;
    for (const Part& part : kParts) {
        auto found = values.find(part.property);
        if (found == values.end()) continue;
        std::wstring text = trim_wide(found->second);
        if (text.empty()) continue;
        if (!joined.empty()) joined += L' ';
        joined += part.prefix + text + part.suffix;
    }
    return joined;
}

std::wstring os_name_from_version(const OsVersion& v, WORD architecture, std::uint32_t flags)
{
    const wchar_t* label = L"NT";
    if (v.major == 5) {
        label = v.minor == 0 ? L"2000" : (v.minor <= 2 ? L"XP" : L"NT");
    } else if (v.major == 6) {
        label = (flags & kWindows81) ? L"8.1" : (flags & kWindows8) ? L"8" : (flags & kWindows7) ? L"7"
              : (flags & kWindowsVista) ? L"Vista" : L"NT";
    } else if (v.major == 10) {
        label = (flags & kWindows11) ? L"11" : (flags & kWindows10) ? L"10" : L"NT";
    }
    const wchar_t* suffix = L"";
    switch (architecture) {
    case 5: suffix = L" (ARM32)"; break;
    case 6: suffix = L" (IA64)"; break;
    case 9: suffix = L" (x64)"; break;
    case 10: suffix = L" (I32OW64)"; break;
    case 12: suffix = L" (ARM64)"; break;
    case 13: suffix = L" (A32OW64)"; break;
    default: break;
    }
    wchar_t name[256];
    _snwprintf(name, 256, L"Microsoft Windows %ls%ls %d.%d.%d %ls", label, suffix, static_cast<int>(v.major),
               static_cast<int>(v.minor), static_cast<int>(v.build), v.service_pack.c_str());
    name[255] = L'\0';
    return name;
}

std::uint32_t measure_cpu_frequency(bool have_affinity, DWORD_PTR process_mask)
{
    HANDLE thread = GetCurrentThread();
    DWORD_PTR old_affinity = 0;
    if (have_affinity && process_mask) {
        DWORD_PTR lowest = process_mask & (~process_mask + 1);
        old_affinity = SetThreadAffinityMask(thread, lowest);
        Sleep(0);
    }
    int old_priority = GetThreadPriority(thread);
    SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
    LARGE_INTEGER frequency{}, start{}, now{};
    QueryPerformanceFrequency(&frequency);
    unsigned a, b, c, d;
    QueryPerformanceCounter(&start);
    __cpuid(0, a, b, c, d);
    std::uint32_t tsc_start = static_cast<std::uint32_t>(__rdtsc());
    std::uint32_t tsc_now = tsc_start;
    const LONGLONG wait = frequency.QuadPart > 0 ? frequency.QuadPart * 500 / 1000000 : 0;
    do {
        QueryPerformanceCounter(&now);
        __cpuid(0, a, b, c, d);
        tsc_now = static_cast<std::uint32_t>(__rdtsc());
    } while (now.QuadPart - start.QuadPart < wait);
    SetThreadPriority(thread, old_priority);
    if (old_affinity) SetThreadAffinityMask(thread, old_affinity);
    std::uint32_t difference = tsc_now - tsc_start;
    return static_cast<std::uint32_t>(difference * 100u) / 500u;
}

void report_cpu(SystemInformation& info, bool have_affinity, DWORD_PTR process_mask, WORD& architecture)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    unsigned max_leaf = __get_cpuid_max(0, nullptr);
    if (max_leaf == 0) return;  // no CPUID: no processor lines
    __cpuid(0, a, b, c, d);
    char vendor[16] = {};
    std::memcpy(vendor + 0, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    unsigned signature = 0;
    if (max_leaf >= 1) {
        __cpuid(1, signature, b, c, d);
        info.brand_index = b & 0xFF;
        info.cpuid1_edx = d;
        info.cpuid1_ecx = c;
    }
    if (max_leaf >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        info.cpuid7_ebx = b;
    }
    unsigned max_ext = __get_cpuid_max(0x80000000u, nullptr);
    if (max_ext >= 0x80000001u) {
        __cpuid(0x80000001u, a, b, c, d);
        info.cpuid_ext1_edx = d;
        info.cpuid_ext1_ecx = c;
    }
    std::string brand;
    if (max_ext >= 0x80000004u) {
        char text[49] = {};
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            unsigned regs[4];
            __cpuid(0x80000002u + leaf, regs[0], regs[1], regs[2], regs[3]);
            std::memcpy(text + leaf * 16, regs, 16);
        }
        brand = text;
    }
    copy_narrow(info.cpu_name, sizeof info.cpu_name, clean_cpu_brand(brand));

    int vendor_index = cpu_vendor_index(vendor);
    std::memcpy(info.vendor_id, vendor, sizeof info.vendor_id);
    debug_printf("CPU Vendor:      %s", info.vendor_id);
    CpuidLeaves leaves{info.cpuid1_edx, info.cpuid1_ecx, info.cpuid7_ebx, info.cpuid_ext1_edx, info.cpuid_ext1_ecx};
    debug_trace_line(cpu_feature_line(vendor_index, leaves).c_str());

    unsigned type = (signature >> 12) & 3;
    unsigned family = (signature >> 8) & 15;
    unsigned model = (signature >> 4) & 15;
    unsigned stepping = signature & 15;
    debug_printf("CPU ID:          Type:%02x Family:%02x Model:%02x Stepping:%02x", type, family, model, stepping);
    if (info.cpu_name[0] == '\0') {
        copy_narrow(info.cpu_name, sizeof info.cpu_name,
                    cpu_name_from_tables(vendor_index, type, family, model, info.brand_index));
    }
    debug_printf("CPU Detected:    %s", info.cpu_name);

    HMODULE kernel32 = GetKernel32();
    info.physical_cores = 1;
    using GlpiFn = BOOL(WINAPI*)(SYSTEM_LOGICAL_PROCESSOR_INFORMATION*, DWORD*);
    auto glpi = kernel32 ? reinterpret_cast<GlpiFn>(
                               reinterpret_cast<void*>(GetProcAddress(kernel32, "GetLogicalProcessorInformation")))
                         : nullptr;
    if (glpi) {
        constexpr DWORD kEntry = sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION);
        DWORD size = 0;
        glpi(nullptr, &size);
        if (size >= kEntry && size <= 2048 * kEntry) {
            std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> entries(size / kEntry);
            size = static_cast<DWORD>(entries.size()) * kEntry;
            if (glpi(entries.data(), &size)) {
                std::uint32_t cores = 0;
                for (DWORD i = 0; i < size / kEntry; ++i) {
                    if (entries[i].Relationship == RelationProcessorCore) ++cores;
                }
                info.physical_cores = cores ? cores : 1;
            }
        }
    }

    using NativeInfoFn = void(WINAPI*)(SYSTEM_INFO*);
    auto native = kernel32 ? reinterpret_cast<NativeInfoFn>(
                                 reinterpret_cast<void*>(GetProcAddress(kernel32, "GetNativeSystemInfo")))
                           : nullptr;
    SYSTEM_INFO system{};
    if (native) native(&system);
    else GetSystemInfo(&system);
    info.processors = system.dwNumberOfProcessors;
    architecture = system.wProcessorArchitecture;

    if (bit(info.cpuid1_edx, 4)) {
        std::uint32_t f = measure_cpu_frequency(have_affinity, process_mask);
        if (f < 100000) {
            debug_printf("CPU Frequency:   %d.%02dMHz", static_cast<int>(f / 100), static_cast<int>(f % 100));
        } else {
            debug_printf("CPU Frequency:   %d.%02dGHz", static_cast<int>(f / 100000),
                         static_cast<int>((f / 1000) % 100));
        }
        info.cpu_frequency = f;
    }
    if (info.logical_processors > 1 || info.physical_cores > 1 || info.processors > 1) {
        debug_trace("CPU Number of    ");
        const char* prefix = "";
        const char* const indent = "                 ";
        if (info.physical_cores > 1) {
            debug_printf("%sPhysical cores:     %d", prefix, static_cast<int>(info.physical_cores));
            prefix = indent;
        }
        if (info.processors > 1) {
            debug_printf("%sLogical threads:    %d", prefix, static_cast<int>(info.processors));
            prefix = indent;
        }
        if (info.logical_processors > 1) {
            debug_printf("%sLogical processors: %d", prefix, static_cast<int>(info.logical_processors));
            prefix = indent;
        }
        if (prefix[0] == '\0') debug_trace_line(nullptr);
    }
}

void report_os(SystemInformation& info, WORD architecture)
{
    OsVersion v = read_os_version();
    std::wstring name;
    if (v.platform == VER_PLATFORM_WIN32s) {
        wchar_t text[256];
        _snwprintf(text, 256, L"Microsoft Windows %d.%d with Win32s", static_cast<int>(v.major),
                   static_cast<int>(v.minor));
        text[255] = L'\0';
        name = text;
    } else if (v.platform == VER_PLATFORM_WIN32_WINDOWS) {
        const wchar_t* label = v.minor < 10 ? L"95" : (v.build & 0xFFFF) < 2222 ? L"98" : v.minor < 90 ? L"98SE" : L"Me";
        wchar_t text[256];
        _snwprintf(text, 256, L"Microsoft Windows%ls %d.%d.%d %ls", label, static_cast<int>(v.major),
                   static_cast<int>(v.minor), static_cast<int>(v.build & 0xFFFF), v.service_pack.c_str());
        text[255] = L'\0';
        name = text;
    } else if (v.platform == VER_PLATFORM_WIN32_NT) {
        info.windows_version_flags = windows_version_flags(v.major, v.minor, v.build);
        name = wmi_os_name();
        if (name.empty()) name = os_name_from_version(v, architecture, info.windows_version_flags);
    }
    if (name.empty()) {
        wchar_t text[256];
        _snwprintf(text, 256, L"Unknown OS Version %d.%d.%d %ls", static_cast<int>(v.major), static_cast<int>(v.minor),
                   static_cast<int>(v.build), v.service_pack.c_str());
        text[255] = L'\0';
        name = text;
    }
    copy_wide(info.os_name, 256, name);
    debug_wprintf(L"OS:              %ls", info.os_name);

    VerLanguageNameW(GetUserDefaultLangID(), info.user_language, 64);
    info.user_language[63] = L'\0';
    debug_wprintf(L"User Language:   %ls", info.user_language);
}

void report_memory(SystemInformation& info)
{
    info.memory.dwLength = sizeof info.memory;
    if (!GlobalMemoryStatusEx(&info.memory)) {
        MEMORYSTATUS old{};
        old.dwLength = sizeof old;
        GlobalMemoryStatus(&old);
        info.memory.dwMemoryLoad = old.dwMemoryLoad;
        info.memory.ullTotalPhys = old.dwTotalPhys;
        info.memory.ullAvailPhys = old.dwAvailPhys;
        info.memory.ullTotalPageFile = old.dwTotalPageFile;
        info.memory.ullAvailPageFile = old.dwAvailPageFile;
        info.memory.ullTotalVirtual = old.dwTotalVirtual;
        info.memory.ullAvailVirtual = old.dwAvailVirtual;
        info.memory.ullAvailExtendedVirtual = 0;
    }
    debug_printf("Memory:          %s", FormatByteSizeU(info.memory.ullTotalPhys));
}

void report_drives(SystemInformation& info)
{
    char windows_folder[MAX_PATH + 1] = {};
    char temp_folder[MAX_PATH + 1] = {};
    GetSystemWindowsDirectoryA(windows_folder, MAX_PATH);
    GetTempPathA(MAX_PATH, temp_folder);
    char windows_letter = static_cast<char>(std::toupper(static_cast<unsigned char>(windows_folder[0])));
    char temp_letter = static_cast<char>(std::toupper(static_cast<unsigned char>(temp_folder[0])));
    debug_trace("Drive List:     ");
    DWORD present = GetLogicalDrives();
    bool listed = false;
    for (int n = 0; n < 26; ++n) {
        if (!((present >> n) & 1u)) continue;
        char letter = static_cast<char>('A' + n);
        DriveInfo drive(n);
        std::uint32_t marks = kDriveExists;
        if (letter == windows_letter) marks |= kDriveHoldsWindows;
        if (letter == temp_letter) marks |= kDriveHoldsTemp;
        if (drive.type == DRIVE_FIXED || drive.type == DRIVE_RAMDISK) {
            marks |= kDriveFixed;
            char page_file[32];
            std::snprintf(page_file, sizeof page_file, "%c:\\pagefile.sys", static_cast<char>('a' + n));
            WIN32_FIND_DATAA found;
            HANDLE search = FindFirstFileA(page_file, &found);
            if (search != INVALID_HANDLE_VALUE) {
                marks |= kDriveHoldsPageFile;
                FindClose(search);
            }
        }
        info.drives[n] = marks;
        debug_trace_line(drive_report_line(listed ? "                " : "", letter, drive, marks).c_str());
        listed = true;
    }
    if (!listed) debug_trace_line(nullptr);
}

void report_directx()
{
    HMODULE dsetup = LoadLibraryFromSystem(L"dsetup.dll");
    if (!dsetup) return;
    using GetVersionFn = INT(WINAPI*)(DWORD*, DWORD*);
    auto get_version =
        reinterpret_cast<GetVersionFn>(reinterpret_cast<void*>(GetProcAddress(dsetup, "DirectXSetupGetVersion")));
    DWORD version = 0, revision = 0;
    if (get_version && get_version(&version, &revision)) {
        debug_printf("DirectX:         %d.%d.%d.%d", static_cast<int>(HIWORD(version)), static_cast<int>(LOWORD(version)),
                     static_cast<int>(HIWORD(revision)), static_cast<int>(LOWORD(revision)));
    }
    FreeLibrary(dsetup);
}

SystemInformation* build_system_information()
{
    SetDllDirectorySafe("");
    GetKernel32();
    auto* info = new SystemInformation;
    std::memset(info, 0, sizeof *info);
    info->size = sizeof *info;
    info->logical_processors = 1;
    DWORD_PTR process_mask = 0, system_mask = 0;
    bool have_affinity = GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) != 0;
    if (have_affinity) info->logical_processors = count_logical_processors(system_mask);
    debug_trace_line("\r\n[Information]");
    WORD architecture = 0;
    report_cpu(*info, have_affinity, process_mask, architecture);
    report_os(*info, architecture);
    report_memory(*info);
    report_drives(*info);
    report_directx();
    return info;
}

} // namespace

const SystemInformation* GetSystemInformation()
{
    static const SystemInformation* info = [] {
        try {
            return build_system_information();
        } catch (...) {
            // A report that could not be built leaves an empty record, never a failed start.
            static SystemInformation empty{};
            empty.size = sizeof empty;
            empty.logical_processors = empty.physical_cores = 1;
            return static_cast<SystemInformation*>(&empty);
        }
    }();
    return info;
}
