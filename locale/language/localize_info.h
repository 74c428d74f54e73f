// The language information of the run: the languages the program can show, the current language
// and its record (names, code page, locale names, layout switches, font lists by role). It is
// built once, on first use, from the language documents "lang_*.bin" in the program folder and
// the "Language" setting, and is read-only afterwards (any thread, no lock). A changed language
// setting takes effect at the next start.
//
// Language data never stops the program: a broken document costs a warning, a total failure
// leaves the English defaults with `errors` filled.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace INTERNATIONAL {

struct FontFaceEntry {
    std::string face;  // UTF-8
    std::int32_t weight = 400;
    float scale = 1.0f;
};
using FontFaceList = std::vector<FontFaceEntry>;

// The font roles, in the order of the record's lists.
enum class FontRole {
    proportional,
    dialogbox,
    condensed,
    traditional,
    monospace,
    monospace_wo_anti,
    console,
    monostep,
};
constexpr int kFontRoleCount = 8;
// The list keys of the record's "font" map, by role.
extern const char* const kFontRoleKeys[kFontRoleCount];

class LocalizeInfo {
public:
    virtual ~LocalizeInfo() = default;
    virtual const FontFaceList& proportional() const = 0;
    virtual const FontFaceList& dialogbox() const = 0;
    virtual const FontFaceList& condensed() const = 0;
    virtual const FontFaceList& traditional() const = 0;
    virtual const FontFaceList& monospace() const = 0;
    virtual const FontFaceList& monospace_wo_anti() const = 0;
    virtual const FontFaceList& console() const = 0;
    virtual const FontFaceList& monostep() const = 0;
};

struct LanguageListEntry {
    std::wstring caption;
    std::uint16_t langid = 0;
    std::wstring tag;
};

class LocalizeInfoEx : public LocalizeInfo {
public:
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<LanguageListEntry> languages;
    // The language documents that could not be read (cut short, altered): the player is told,
    // and the game does not take another language in the place of the one it was asked for.
    std::vector<std::wstring> damaged_documents;

    // The current language record.
    std::wstring caption;
    std::string tag;  // UTF-8
    std::uint16_t langid = 0x409;
    std::uint32_t lcid = 0x409;
    std::uint16_t codepage = 1252;
    std::string clocale_name;
    std::string clocale_utf8_name;
    std::array<std::uint8_t, 2> wrap{1, 1};
    std::wstring folder;
    std::uint8_t worddivider = 1;
    std::uint8_t halfwidth = 0;
    std::uint8_t monomessage = 0;
    std::uint8_t monointerfacem = 0;
    std::uint8_t condensedinterfacep = 1;
    std::int32_t density = 50;
    std::uint8_t charset = 0;
    float consolesize = 8.5f;
    float space = 1.0f / 6.0f;
    float menu_y = 0.15f;
    std::array<FontFaceList, kFontRoleCount> fonts;

    FontFaceList& font_list(FontRole role) { return fonts[size_t(role)]; }
    const FontFaceList& font_list(FontRole role) const { return fonts[size_t(role)]; }

    const FontFaceList& proportional() const override { return font_list(FontRole::proportional); }
    const FontFaceList& dialogbox() const override { return font_list(FontRole::dialogbox); }
    const FontFaceList& condensed() const override { return font_list(FontRole::condensed); }
    const FontFaceList& traditional() const override { return font_list(FontRole::traditional); }
    const FontFaceList& monospace() const override { return font_list(FontRole::monospace); }
    const FontFaceList& monospace_wo_anti() const override { return font_list(FontRole::monospace_wo_anti); }
    const FontFaceList& console() const override { return font_list(FontRole::console); }
    const FontFaceList& monostep() const override { return font_list(FontRole::monostep); }
};

} // namespace INTERNATIONAL

// One "lang_*.bin" of the program folder: its "settings" value, or the error text.
struct LanguageDocumentEntry {
    std::wstring file_name;
    std::optional<nlohmann::json> settings;
    std::string error;
    bool damaged = false; // the document itself could not be read
};
// Keyed results of the language list, keyed by the file name (a null key gives an empty name):
// an error text, a list of values taken over from the caller (kept as an array), or a settings
// value. An empty value (an empty text or list, a null value) carries the text of E_FAIL instead,
// so no entry is ever without a value or a reason.
LanguageDocumentEntry KeyedLanguageResult(const wchar_t* key, std::string error);
LanguageDocumentEntry KeyedLanguageResult(const wchar_t* key, std::vector<nlohmann::json>&& values);
LanguageDocumentEntry KeyedLanguageResult(const wchar_t* key, const std::optional<nlohmann::json>& value);

// Where the language information comes from: the real program at run time, a scratch folder in
// tests.
struct LanguageSources {
    std::wstring program_folder;  // with a trailing backslash
    std::optional<std::uint32_t> language_setting;  // "Language" of section "main", when readable
    std::uint16_t user_default_langid = 0x409;
};
// The program folder, the registry setting and the user's default language.
LanguageSources CurrentLanguageSources();

// Settings keys to values, in the order keys were first added.
class LanguageSettingsMap {
public:
    using Entry = std::pair<std::string, nlohmann::json>;
    // False (nothing replaced) when the key is already present.
    bool add(const std::string& key, const nlohmann::json& value);
    const Entry* find(const std::string& key) const;
    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> index_;
};

std::vector<LanguageDocumentEntry> ListLanguageDocuments(const std::wstring& program_folder);
const LanguageSettingsMap::Entry* FindSettingsByLangId(const LanguageSettingsMap& map, std::uint32_t langid);
// Follows one alias step (a text naming a key, or a number naming a langid).
const LanguageSettingsMap::Entry* FindLanguageSettings(const LanguageSettingsMap& map, std::uint32_t langid);
void BuildLocalizeInfo(INTERNATIONAL::LocalizeInfoEx& info, const LanguageSources& sources);

// The record of one language; the defaults; the font lists' seeding and copying.
void ParseLanguageRecord(INTERNATIONAL::LocalizeInfoEx& info, const nlohmann::json& record);
void ApplyLanguageDefaults(INTERNATIONAL::LocalizeInfoEx& info);
INTERNATIONAL::FontFaceList ParseFontFaceList(const nlohmann::json& value);
void CompleteFontLists(INTERNATIONAL::LocalizeInfoEx& info);

// The language information of the run, built on the first call (thread-safe). Building it also
// makes it the current language of the foundation layer (current_language()).
const INTERNATIONAL::LocalizeInfoEx& localize_info_instance();
// Rebuilds the language information from the given sources (the real ones when null) and
// installs it as the current language. Earlier references stay valid. For tests and tools.
void ResetLocalizeInfo(const LanguageSources* sources = nullptr);
// The folder of the language documents of the run (the program folder unless reset).
const std::wstring& LanguageProgramFolder();
