// The facts of the current language that the foundation needs: the language folder of the file
// layer, the code page of the language's texts, the Windows language and run-time locale names
// that the start-up locale follows, and the monostep font faces. The first question chooses the
// language from the language documents (locale/language/localize_info.h), which installs it here
// with set_current_language; it stays fixed for the run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CurrentLanguage {
    std::string tag = "en-US";
    std::wstring folder = L"lang_en-US";
    std::uint16_t langid = 0x409;
    std::uint32_t lcid = 0x409;
    std::uint16_t codepage = 65001;
    std::string clocale_name = "ENU_USA.65001";
    std::string clocale_utf8_name = "ENU_USA.UTF8";
    // Face names of the language's "monostep" font list, in list order (none for en-US).
    std::vector<std::wstring> monostep_faces;
};

// Never null.
std::shared_ptr<const CurrentLanguage> current_language();
void set_current_language(const CurrentLanguage& language);
// Back to en-US and UTF-8 (tests).
void reset_current_language();
