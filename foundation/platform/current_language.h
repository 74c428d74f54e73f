// The facts of the current language that the foundation needs: the language folder of the file
// layer, the code page of the language's texts, the Windows language and run-time locale names
// that the start-up locale follows, and the monostep font faces. The language layer registers its
// chooser at start-up (set_language_chooser); the first question after that runs it, and the
// chooser installs the chosen language here with set_current_language. Until a chooser is
// registered, and when it fails (logged), the answer is English. The language stays fixed for the
// run.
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
// Forgets the language: the next question asks the registered chooser again, or answers en-US
// and UTF-8 (tests).
void reset_current_language();

// Picks the language of the run and installs it with set_current_language. Called at most once
// per registration, on the thread that first asks; a question asked while it runs answers English.
// An exception it throws is logged and the answer stays English.
using LanguageChooser = void (*)();
void set_language_chooser(LanguageChooser chooser);
