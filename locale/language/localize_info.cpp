/*
 * Gathers the settings of the lang_*.bin documents in the program folder, picks one language
 * record and turns it into a LocalizeInfoEx with names, code page, layout values and font lists.
 * BuildLocalizeInfo drives this: ListLanguageDocuments reads the files, a LanguageSettingsMap
 * joins their records by key, FindLanguageSettings picks one and ParseLanguageRecord fills the
 * fields, with ApplyLanguageDefaults as the English fallback. The result is built under a mutex at
 * the first call of localize_info_instance, published through an atomic pointer and kept after a
 * reset. LanguageProgramFolder gives the folder that the build used.
 */
#include "locale/language/localize_info.h"

#include <windows.h>
#include <objbase.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "foundation/platform/current_language.h"
#include "foundation/platform/program_facts.h"
#include "foundation/settings/registry_settings.h"
#include "foundation/strings/string_cast.h"
#include "locale/language/json_access.h"
#include "locale/language/language_data.h"

using INTERNATIONAL::FontFaceEntry;
using INTERNATIONAL::FontFaceList;
using INTERNATIONAL::FontRole;
using INTERNATIONAL::LocalizeInfoEx;

// ParseLanguageRecord uses one index for this table and for info.fonts, so the order decides which
// list a document's faces end up in.
const char* const INTERNATIONAL::kFontRoleKeys[INTERNATIONAL::kFontRoleCount] = {
    "proportional", "dialogbox", "condensed", "traditional",
    "monospace", "monospace_wo_anti", "console", "monostep",
};

namespace {

using Key16 = std::array<std::uint8_t, 16>;

Key16 invalid_key()
{
    Key16 key;
    key.fill(0xFF);
    return key;
}

// The text is a GUID in braces, and the result is the CLSID as it lies in memory, with its first
// three fields little-endian: a text that starts {00112233-4455-6677 gives the bytes 33 22 11 00
// 55 44 77 66. The key file is compared in this order.
Key16 parse_document_key(const json& value)
{
    if (!value.is_string())
        return invalid_key();
    std::wstring text = Utf8ToWideString(value.get<std::string>());
    CLSID clsid{};
    if (FAILED(CLSIDFromString(text.c_str(), &clsid)))
        return invalid_key();
    Key16 key;
    std::memcpy(key.data(), &clsid, 16);
    return key;
}

std::string narrow_ascii(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

void add_document_warning(LocalizeInfoEx& info, const std::wstring& file_name, const std::string& text)
{
    info.warnings.push_back(narrow_ascii(file_name) + ":" + text);
}

bool is_directory(const std::wstring& path)
{
    // The failure value has all bits set, the directory bit among them, so it must be ruled out
    // before the bit is tested.
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_file(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring join(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == L'\\' || folder.back() == L'/')
        return folder + name;
    return folder + L"\\" + name;
}

// Keeps the low 16 bits: 66569 gives 1033, and -1 gives 0xFFFF, which BuildLocalizeInfo reads as
// no language id.
std::optional<std::uint16_t> number_to_u16(const json& value)
{
    std::optional<std::int64_t> n = json_number_to_int(value);
    if (!n)
        return std::nullopt;
    return std::uint16_t(std::uint64_t(*n));
}

// The "clocale" text in the thread's code page: none when it is missing, not a text, or holds a
// character the code page has no place for (the conversion would put '?' there and name another
// locale, or none).
std::optional<std::string> clocale_text(const json& record)
{
    std::optional<std::string> narrow = json_member_string(record, "clocale");
    const json* member = json_member(record, "clocale");
    if (!narrow || !member || !member->is_string())
        return std::nullopt;
    const int length = int(narrow->size());
    // The narrow text is taken back through wide to UTF-8 and compared with the document's own
    // bytes; a replaced character makes them differ. An empty text skips the calls, which fail on
    // length 0, and passes as equal.
    const int wide_length = length ? MultiByteToWideChar(CP_THREAD_ACP, 0, narrow->data(), length, nullptr, 0) : 0;
    std::wstring wide(size_t(std::max(wide_length, 0)), L'\0');
    if (wide_length > 0)
        MultiByteToWideChar(CP_THREAD_ACP, 0, narrow->data(), length, wide.data(), wide_length);
    const int back_length =
        wide_length > 0 ? WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr) : 0;
    std::string back(size_t(std::max(back_length, 0)), '\0');
    if (back_length > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, back.data(), back_length, nullptr, nullptr);
    if (back != member->get_ref<const std::string&>())
        return std::nullopt;
    return narrow;
}

void format_locale_names(LocalizeInfoEx& info, const std::string& clocale)
{
    char name[260];
    char utf8_name[260];
    // snprintf returns the length it wanted, so a result of 260 or more shows a cut name.
    // "ENU_USA" gives ENU_USA.65001 and ENU_USA.UTF8; the longest clocale that fits has 253
    // characters, as .65001 and the terminator take 7.
    int a = std::snprintf(name, sizeof name, "%s.%d", clocale.c_str(), 65001);
    int b = std::snprintf(utf8_name, sizeof utf8_name, "%s.UTF8", clocale.c_str());
    // A name that does not fit the run time's locale-name buffer would be cut into another
    // locale's name: keep the English locale instead.
    if (a < 0 || b < 0 || size_t(a) >= sizeof name || size_t(b) >= sizeof utf8_name) {
        info.clocale_name = "ENU_USA.65001";
        info.clocale_utf8_name = "ENU_USA.UTF8";
        return;
    }
    info.clocale_name = name;
    info.clocale_utf8_name = utf8_name;
}

FontFaceEntry seed_entry(const char* face)
{
    return FontFaceEntry{face, 400, 1.0f};
}

void install_current_language(const LocalizeInfoEx& info)
{
    CurrentLanguage language;
    language.tag = info.tag;
    language.folder = info.folder;
    language.langid = info.langid;
    language.lcid = info.lcid;
    language.codepage = info.codepage;
    language.clocale_name = info.clocale_name;
    language.clocale_utf8_name = info.clocale_utf8_name;
    for (const FontFaceEntry& entry : info.monostep()) {
        std::wstring face = Utf8ToWideString(entry.face);
        if (!face.empty())
            language.monostep_faces.push_back(face);
    }
    set_current_language(language);
}

struct InstanceState {
    std::mutex mutex;
    std::atomic<const LocalizeInfoEx*> current{nullptr};
    // Replaced instances are kept: references handed out earlier stay valid for the run.
    std::vector<std::unique_ptr<LocalizeInfoEx>> all;
    std::wstring folder;
};

InstanceState& instance_state()
{
    static InstanceState* state = new InstanceState;
    return *state;
}

// Call with the mutex held. Nothing run from here may call localize_info_instance during the first
// build: current is still null, so that call would lock the mutex again on the same thread.
const LocalizeInfoEx& build_instance(const LanguageSources& sources)
{
    InstanceState& state = instance_state();
    auto info = std::make_unique<LocalizeInfoEx>();
    BuildLocalizeInfo(*info, sources);
    install_current_language(*info);
    state.folder = sources.program_folder;
    const LocalizeInfoEx* built = info.get();
    state.all.push_back(std::move(info));
    // Published last, because a reader that finds the pointer takes no lock and must meet a
    // finished record.
    state.current.store(built);
    return *built;
}

} // namespace

// The first value of a key stays and a later one is refused. The index holds positions in
// entries_, which remain right while it grows, and the order of adding is kept.
bool LanguageSettingsMap::add(const std::string& key, const nlohmann::json& value)
{
    if (index_.count(key))
        return false;
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, value);
    return true;
}

const LanguageSettingsMap::Entry* LanguageSettingsMap::find(const std::string& key) const
{
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

LanguageSources CurrentLanguageSources()
{
    LanguageSources sources;
    sources.program_folder = GetProgramFolder();
    std::uint32_t value = 0;
    if (RegReadDword(L"main", L"Language", &value))
        sources.language_setting = value;
    sources.user_default_langid = GetUserDefaultLangID();
    return sources;
}

// A failed entry always carries a text: an empty error becomes that of E_FAIL.
LanguageDocumentEntry KeyedLanguageResult(const wchar_t* key, std::string error)
{
    LanguageDocumentEntry entry;
    entry.file_name = key ? key : L"";
    entry.error = error.empty() ? GetSystemMessageText(E_FAIL) : std::move(error);
    return entry;
}

LanguageDocumentEntry KeyedLanguageResult(const wchar_t* key, std::vector<nlohmann::json>&& values)
{
    if (values.empty())
        return KeyedLanguageResult(key, std::string());
    LanguageDocumentEntry entry;
    entry.file_name = key ? key : L"";
    entry.settings = nlohmann::json(std::move(values));
    return entry;
}

LanguageDocumentEntry KeyedLanguageResult(const wchar_t* key, const std::optional<nlohmann::json>& value)
{
    if (!value || value->is_null())
        return KeyedLanguageResult(key, std::string());
    LanguageDocumentEntry entry;
    entry.file_name = key ? key : L"";
    entry.settings = *value;
    return entry;
}

// Gives one entry for each matching file, holding either its settings object or an error text.
// When the search itself fails, the single entry bears the pattern as its name, so the caller can
// report it like a file's error.
std::vector<LanguageDocumentEntry> ListLanguageDocuments(const std::wstring& program_folder)
{
    std::vector<LanguageDocumentEntry> list;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(join(program_folder, L"lang_*.bin").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        list.push_back(KeyedLanguageResult(L"lang_*.bin", error ? GetSystemMessageText(HRESULT_FROM_WIN32(error))
                                                                 : std::string()));
        return list;
    }
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const std::wstring file_name = found.cFileName;
        DocumentResult document = LoadLanguageDocument(join(program_folder, file_name).c_str());
        if (!document.value) {
            list.push_back(KeyedLanguageResult(file_name.c_str(), document.error));
            // Only a file that could not be read or decoded is marked; a key mismatch or missing
            // settings leave the flag alone. BuildLocalizeInfo chooses its fallback by this
            // difference.
            list.back().damaged = true;
            continue;
        }
        const json& root = *document.value;
        const json* product = json_member(root, "product");
        if (product && product->is_object()) {
            // A product key is compared with a key file: lang_en-US.bin needs
            // doc\lang_en-US\languageKey.dat. A key file that cannot be read counts as a mismatch,
            // and a document without a key skips the comparison.
            if (const json* key_value = json_member(*product, "key")) {
                Key16 document_key = parse_document_key(*key_value);
                wchar_t stem[MAX_PATH];
                lstrcpynW(stem, file_name.c_str(), MAX_PATH);
                PathRemoveExtensionW(stem);
                std::wstring key_path = join(join(join(program_folder, L"doc"), stem), L"languageKey.dat");
                ReadResult key_file = ReadWholeFile(key_path.c_str());
                bool matches = false;
                if (key_file.bytes) {
                    Key16 file_key = invalid_key();
                    if (key_file.bytes->size() == 16)
                        std::memcpy(file_key.data(), key_file.bytes->data(), 16);
                    matches = file_key == document_key;
                }
                if (!matches) {
                    // The std::string is spelled out because a bare literal could also convert to
                    // the optional JSON overload, which would make the call ambiguous.
                    list.push_back(KeyedLanguageResult(file_name.c_str(), std::string("Language key mismatch.")));
                    continue;
                }
            }
        }
        const json* settings = json_member(root, "settings");
        if (!settings)
            list.push_back(KeyedLanguageResult(file_name.c_str(), std::string("Language settings not found.")));
        else if (!settings->is_object())
            list.push_back(KeyedLanguageResult(file_name.c_str(), std::string("Language setting is not object.")));
        else
            list.push_back(KeyedLanguageResult(file_name.c_str(), std::optional<json>(*settings)));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return list;
}

// Keys are decimal texts, so 0x409 is looked up as "1033".
const LanguageSettingsMap::Entry* FindSettingsByLangId(const LanguageSettingsMap& map, std::uint32_t langid)
{
    return map.find(std::to_string(langid));
}

// A value may be an alias: a text names another key, a number another language id. With "2057" set
// to 1033, asking for 2057 gives the entry of 1033. One step is followed, so an alias to an alias
// comes back as it is, and the caller must check for an object.
const LanguageSettingsMap::Entry* FindLanguageSettings(const LanguageSettingsMap& map, std::uint32_t langid)
{
    const LanguageSettingsMap::Entry* entry = FindSettingsByLangId(map, langid);
    if (!entry)
        return nullptr;
    if (entry->second.is_string())
        return map.find(entry->second.get<std::string>());
    if (std::optional<std::uint16_t> n = number_to_u16(entry->second))
        return FindSettingsByLangId(map, *n);
    return entry;
}

// Problems with single documents become warnings and the build goes on; only an empty map or an
// exception gives errors. The values come from a record or, failing that, from the English
// defaults.
void BuildLocalizeInfo(LocalizeInfoEx& info, const LanguageSources& sources)
{
    info = LocalizeInfoEx{};
    try {
        std::vector<LanguageDocumentEntry> documents = ListLanguageDocuments(sources.program_folder);
        LanguageSettingsMap map;
        for (const LanguageDocumentEntry& document : documents) {
            if (!document.settings) {
                add_document_warning(info, document.file_name, document.error);
                if (document.damaged)
                    info.damaged_documents.push_back(document.file_name);
                continue;
            }
            for (const auto& [key, value] : document.settings->items()) {
                // Duplicate keys keep the value found first, so the order in which Windows lists
                // the files decides.
                if (!map.add(key, value))
                    add_document_warning(info, document.file_name, "Language IDs must be unique.");
            }
        }
        if (map.empty()) {
            // With no settings at all, the warnings are the reason and are raised to errors. The
            // clear is needed because a moved-from vector has no promised content.
            if (!info.warnings.empty()) {
                info.errors = std::move(info.warnings);
                info.warnings.clear();
            } else {
                info.errors.push_back(GetSystemMessageText(E_FAIL));
            }
            ApplyLanguageDefaults(info);
            return;
        }

        for (const LanguageSettingsMap::Entry& entry : map.entries()) {
            // Aliases are not objects and are passed over, so a language is not listed again under
            // each alias.
            if (!entry.second.is_object())
                continue;
            std::uint16_t langid = 0xFFFF;
            if (const json* member = json_member(entry.second, "langid"))
                langid = number_to_u16(*member).value_or(0xFFFF);
            std::wstring caption = json_member_wstring(entry.second, "caption").value_or(L"");
            std::wstring tag = json_member_wstring(entry.second, "tag").value_or(L"");
            if (langid == 0xFFFF || caption.empty() || tag.empty())
                continue;
            // A language is offered only when its data is present: for the tag de-DE, the folder
            // lang_de-DE or the file game_de-DE.pak.
            if (!is_directory(join(sources.program_folder, L"lang_" + tag)) &&
                !is_file(join(sources.program_folder, L"game_" + tag + L".pak")))
                continue;
            info.languages.push_back({caption, langid, tag});
        }
        std::stable_sort(info.languages.begin(), info.languages.end(),
                         [](const INTERNATIONAL::LanguageListEntry& a, const INTERNATIONAL::LanguageListEntry& b) {
                             return a.caption < b.caption;
                         });

        const LanguageSettingsMap::Entry* chosen = nullptr;
        // The setting goes first, then the user's Windows language, then English (0x409). A
        // setting outside 1 to 65535 is skipped.
        if (sources.language_setting && *sources.language_setting >= 1 && *sources.language_setting <= 65535)
            chosen = FindLanguageSettings(map, *sources.language_setting);
        if (!chosen)
            chosen = FindLanguageSettings(map, sources.user_default_langid);
        if (!chosen)
            chosen = FindLanguageSettings(map, 0x409);
        // The language asked for may be the damaged one: the compiled-in English texts stand in
        // for it, never another language whose letters the machine may not draw.
        if (!chosen && !info.damaged_documents.empty()) {
            auto languages = std::move(info.languages);
            ApplyLanguageDefaults(info);
            info.languages = std::move(languages);
            return;
        }
        // With no damaged document to explain the gap, Japanese (0x411) is tried next and then the
        // first entry found.
        if (!chosen)
            chosen = FindLanguageSettings(map, 0x411);
        if (!chosen)
            chosen = &map.entries().front();
        // An alias that leads to another alias ends here; the handler below turns the throw into
        // an error text and the English defaults.
        if (!chosen->second.is_object())
            throw Failure::from_message("Localaize data is not object.");
        ParseLanguageRecord(info, chosen->second);
    } catch (...) {
        std::string text;
        try {
            throw;
        } catch (const Failure& failure) {
            text = FailureText(failure);
        } catch (...) {
            text = FailureText(Failure::current());
        }
        info.errors.push_back(text.empty() ? GetSystemMessageText(E_FAIL) : text);
        // Overwrites what a half-finished ParseLanguageRecord may have set.
        ApplyLanguageDefaults(info);
    }
}

// Missing members take the same values that ApplyLanguageDefaults sets, so the two must be changed
// together.
void ParseLanguageRecord(LocalizeInfoEx& info, const json& record)
{
    info.caption = json_member_wstring(record, "caption").value_or(L"English");
    const json* tag = json_member(record, "tag");
    info.tag = tag && tag->is_string() ? tag->get<std::string>() : std::string("en-US");
    info.folder = L"lang_";
    for (unsigned char c : info.tag)
        info.folder.push_back(c < 0x80 ? wchar_t(c) : L'?');
    info.codepage = std::uint16_t(json_member_uint_or(record, "codepage", 1252));
    info.langid = std::uint16_t(json_member_uint_or(record, "langid", 0x409));
    // A locale id with the default sort order has the same number as its language id.
    info.lcid = info.langid;

    info.wrap = {1, 1};
    // One boolean sets both values, a list gives its first two if they are booleans, and anything
    // else keeps the pair set above. A list of true and false gives 1 and 0.
    if (const json* wrap = json_member(record, "wrap")) {
        if (wrap->is_boolean()) {
            std::uint8_t on = wrap->get<bool>() ? 1 : 0;
            info.wrap = {on, on};
        } else if (wrap->is_array() && wrap->size() >= 2 && (*wrap)[0].is_boolean() && (*wrap)[1].is_boolean()) {
            info.wrap = {std::uint8_t((*wrap)[0].get<bool>()), std::uint8_t((*wrap)[1].get<bool>())};
        }
    }
    info.worddivider = json_member_bool(record, "worddivider").value_or(true) ? 1 : 0;
    info.halfwidth = json_member_bool(record, "halfwidth").value_or(false) ? 1 : 0;
    info.density = json_member_int_or(record, "density", 50);
    info.space = json_member_float_or(record, "space", 1.0f / 6.0f);
    // The document counts in hundredths: 15 gives 0.15.
    info.menu_y = float(json_member_int_or(record, "menu_y", 15)) * 0.01f;
    format_locale_names(info, clocale_text(record).value_or("ENU_USA"));

    // Without a font member this is a shared null, so the readers below fall back to their
    // defaults and the lists start empty.
    const json& font = json_member_or_null(record, "font");
    info.monomessage = json_member_bool(font, "monomessage").value_or(false) ? 1 : 0;
    info.monointerfacem = json_member_bool(font, "monointerfacem").value_or(false) ? 1 : 0;
    info.condensedinterfacep = json_member_bool(font, "condensedinterfacep").value_or(true) ? 1 : 0;
    info.charset = std::uint8_t(json_member_uint_or(font, "charset", 0));
    info.consolesize = json_member_float_or(font, "consolesize", 8.5f);
    for (int role = 0; role < INTERNATIONAL::kFontRoleCount; ++role)
        info.fonts[role] = ParseFontFaceList(json_member_or_null(font, INTERNATIONAL::kFontRoleKeys[role]));
    CompleteFontLists(info);
}

// Leaves languages, warnings, errors and damaged_documents as they are, since BuildLocalizeInfo
// calls it after filling them.
void ApplyLanguageDefaults(LocalizeInfoEx& info)
{
    info.caption = L"English";
    info.tag = "en-US";
    info.folder = L"lang_en-US";
    info.codepage = 1252;
    info.langid = 0x409;
    info.lcid = 0x409;
    info.wrap = {1, 1};
    info.worddivider = 1;
    info.halfwidth = 0;
    info.density = 50;
    info.space = 1.0f / 6.0f;
    info.menu_y = 15.0f * 0.01f;
    format_locale_names(info, "ENU_USA");
    info.monomessage = 0;
    info.monointerfacem = 0;
    info.condensedinterfacep = 1;
    info.charset = 0;
    info.consolesize = 8.5f;
    for (FontFaceList& list : info.fonts)
        list.clear();
    info.font_list(FontRole::condensed).push_back(seed_entry("Segoe UI"));
    info.font_list(FontRole::dialogbox).push_back(seed_entry("Segoe UI"));
    info.font_list(FontRole::proportional).push_back(seed_entry("Verdana"));
    info.font_list(FontRole::traditional).push_back(seed_entry("Georgia"));
    info.font_list(FontRole::monospace).push_back(seed_entry("Lucida Console"));
    info.font_list(FontRole::console).push_back(seed_entry("Lucida Console"));
    CompleteFontLists(info);
}

// A bare text is a face with weight 400 and scale 1; an object needs a text face and may set both.
// Other elements are skipped, and the document's order is kept.
FontFaceList ParseFontFaceList(const json& value)
{
    FontFaceList list;
    if (!value.is_array())
        return list;
    for (const json& element : value) {
        if (element.is_string()) {
            list.push_back({element.get<std::string>(), 400, 1.0f});
        } else if (element.is_object()) {
            const json* face = json_member(element, "face");
            if (!face || !face->is_string())
                continue;
            list.push_back({face->get<std::string>(), json_member_int_or(element, "weight", 400),
                            json_member_float_or(element, "scale", 1.0f)});
        }
    }
    return list;
}

void CompleteFontLists(LocalizeInfoEx& info)
{
    auto list = [&](FontRole role) -> FontFaceList& { return info.font_list(role); };
    // With charset 0 the five lists seeded here are no longer empty, so the borrowing below can
    // change only the console list. With another charset no face is made up, and lists borrow from
    // those that the document gave.
    if (info.charset == 0) {
        auto seed = [&](FontRole role, const char* face) {
            if (list(role).empty())
                list(role).push_back(seed_entry(face));
        };
        seed(FontRole::dialogbox, "Segoe UI");
        seed(FontRole::condensed, "Segoe UI");
        seed(FontRole::proportional, "Verdana");
        seed(FontRole::traditional, "Georgia");
        seed(FontRole::monospace, "Lucida Console");
    }
    auto fill = [&](FontRole target, FontRole source) {
        if (list(target).empty())
            list(target) = list(source);
    };
    // The order matters. If only monospace has faces, the first two lines find nothing to copy,
    // the next two give its faces to proportional and condensed, and traditional and dialogbox
    // then copy from those. Run earlier, they would copy empty lists.
    fill(FontRole::proportional, FontRole::condensed);
    fill(FontRole::condensed, FontRole::proportional);
    fill(FontRole::proportional, FontRole::monospace);
    fill(FontRole::condensed, FontRole::monospace);
    fill(FontRole::traditional, FontRole::proportional);
    fill(FontRole::dialogbox, FontRole::condensed);
    // The console prefers monospace_wo_anti to monospace. monospace_wo_anti and monostep are not
    // filled here and may stay empty.
    if (list(FontRole::console).empty())
        list(FontRole::console) = list(FontRole::monospace_wo_anti).empty() ? list(FontRole::monospace)
                                                                            : list(FontRole::monospace_wo_anti);
}

const LocalizeInfoEx& localize_info_instance()
{
    InstanceState& state = instance_state();
    if (const LocalizeInfoEx* current = state.current.load())
        return *current;
    std::lock_guard<std::mutex> lock(state.mutex);
    // Checked again under the lock, because another thread may have built the record while this
    // one waited.
    if (const LocalizeInfoEx* current = state.current.load())
        return *current;
    return build_instance(CurrentLanguageSources());
}

// Builds a new record even when one exists; null sources mean the registry and Windows settings.
// Earlier records stay in the list, so references to them remain valid.
void ResetLocalizeInfo(const LanguageSources* sources)
{
    InstanceState& state = instance_state();
    std::lock_guard<std::mutex> lock(state.mutex);
    build_instance(sources ? *sources : CurrentLanguageSources());
}

const std::wstring& LanguageProgramFolder()
{
    // Called for its effect: the first call builds the record, which also sets the folder.
    localize_info_instance();
    return instance_state().folder;
}
