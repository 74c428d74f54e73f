// A scratch program folder with language documents, and the language state of the run rebuilt
// from it.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/log/debug_log.h"
#include "foundation/platform/current_language.h"
#include "locale/language/localization_document.h"
#include "locale/language/localize_info.h"
#include "locale/language/localized_texts.h"
#include "tests/support/test_paths.h"

namespace marovel::test {

inline void write_bytes(const std::wstring& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string read_bytes(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_document(const std::wstring& folder, const std::wstring& name, const nlohmann::json& document)
{
    std::vector<std::uint8_t> cbor = nlohmann::json::to_cbor(document);
    write_bytes(folder + L"\\" + name, std::string(cbor.begin(), cbor.end()));
}

// A minimal English document whose other members the test adds.
inline nlohmann::json english_document()
{
    return nlohmann::json{{"settings", {{"1033", {{"caption", "English"}, {"tag", "en-US"}, {"langid", 1033}}}}}};
}

// Rebuilds the language state of the run from folder (setting: the "Language" value, if any),
// with the log going to folder\test.log.
inline void use_language_folder(const std::wstring& folder, std::optional<std::uint32_t> setting = std::nullopt,
                                std::uint16_t user_default = 0x409)
{
    ResetDebugLog((folder + L"\\test.log").c_str());
    LanguageSources sources;
    sources.program_folder = folder + L"\\";
    sources.language_setting = setting;
    sources.user_default_langid = user_default;
    ResetLocalizeInfo(&sources);
    ResetLocalizationDocument();
    ResetLocalizedTextTables();
}

// The log as narrow text (the log is UTF-16LE; non-ASCII shows as '?').
inline std::string read_log(const std::wstring& folder)
{
    std::string bytes = read_bytes(folder + L"\\test.log");
    std::string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        unsigned c = unsigned(std::uint8_t(bytes[i])) | (unsigned(std::uint8_t(bytes[i + 1])) << 8);
        text.push_back(c < 0x80 ? char(c) : '?');
    }
    return text;
}

// Puts the program's real language state back.
inline void restore_language_state()
{
    ResetDebugLog();
    LanguageSources sources;
    sources.program_folder = scratch_folder(L"no_language") + L"\\";
    ResetLocalizeInfo(&sources);
    ResetLocalizationDocument();
    ResetLocalizedTextTables();
    reset_current_language();
}

} // namespace marovel::test
