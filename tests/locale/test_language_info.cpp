/*
 * Checks how CBOR language documents become a LocalizeInfoEx, from the bottom up: reading files,
 * turning failures into text, typed access to JSON members, single language records, then the
 * choice among several lang_*.bin documents. The parse helper feeds one JSON record to the record
 * parser without files, while build runs the list builder on a scratch folder that the test has
 * filled. Problems are gathered as texts in errors and warnings, which the tests compare. The
 * install test goes through the shared language state instead and restores it at the end.
 */
#include "locale/language/json_access.h"
#include "locale/language/language_data.h"
#include "locale/language/localize_info.h"

#include "tests/locale/language_test_support.h"

#include <windows.h>
#include <objbase.h>

#include <cstring>

#include <gtest/gtest.h>

using nlohmann::json;
using INTERNATIONAL::LocalizeInfoEx;
using INTERNATIONAL::FontRole;
using namespace marovel::test;

namespace {

// Fills a local info instead of the shared instance. A setting of nullopt stands for no stored
// choice, and the default user language 0x409 is 1033, US English.
LocalizeInfoEx build(const std::wstring& folder, std::optional<std::uint32_t> setting = std::nullopt,
                     std::uint16_t user_default = 0x409)
{
    LanguageSources sources;
    sources.program_folder = folder + L"\\";
    sources.language_setting = setting;
    sources.user_default_langid = user_default;
    LocalizeInfoEx info;
    BuildLocalizeInfo(info, sources);
    return info;
}

// Sets just these three members; a test that needs more, such as codepage or font, adds them to
// the returned object.
json record(const char* tag, int langid, const char* caption)
{
    return json{{"caption", caption}, {"tag", tag}, {"langid", langid}};
}

// Starts from a new info, so members absent from the record show the parser's defaults.
LocalizeInfoEx parse(const json& value)
{
    LocalizeInfoEx info;
    ParseLanguageRecord(info, value);
    return info;
}

} // namespace

TEST(LanguageData, ReadsWholeFilesAndReportsFailuresAsText)
{
    std::wstring folder = scratch_folder(L"language_data");
    write_bytes(folder + L"\\a.bin", std::string("\x01\x02\x03", 3));
    ReadResult read = ReadWholeFile((folder + L"\\a.bin").c_str());
    ASSERT_TRUE(read.bytes);
    EXPECT_EQ(read.bytes->size(), 3u);

    ReadResult missing = ReadWholeFile((folder + L"\\missing.bin").c_str());
    EXPECT_FALSE(missing.bytes);
    EXPECT_EQ(missing.error, GetSystemMessageText(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));
    // An empty or null path is reported as an invalid argument, not as a missing file.
    EXPECT_EQ(ReadWholeFile(L"").error, GetSystemMessageText(E_INVALIDARG));
    EXPECT_EQ(ReadWholeFile(nullptr).error, GetSystemMessageText(E_INVALIDARG));
}

TEST(LanguageData, DocumentsAreOneStrictCborItem)
{
    std::wstring folder = scratch_folder(L"language_documents");
    write_document(folder, L"good.bin", json{{"a", 1}});
    DocumentResult good = LoadLanguageDocument((folder + L"\\good.bin").c_str());
    ASSERT_TRUE(good.value);
    EXPECT_EQ((*good.value)["a"], 1);

    std::vector<std::uint8_t> cbor = json::to_cbor(json{{"a", 1}});
    // A complete item followed by one more byte. A lenient reader would return the object and
    // ignore the rest, so this shows that the input must end with the item.
    write_bytes(folder + L"\\trailing.bin", std::string(cbor.begin(), cbor.end()) + "x");
    DocumentResult trailing = LoadLanguageDocument((folder + L"\\trailing.bin").c_str());
    EXPECT_FALSE(trailing.value);
    EXPECT_NE(trailing.error.find("parse error"), std::string::npos) << trailing.error;

    // 0xC1 is a CBOR tag and 0x01 the integer it applies to. This is well-formed CBOR, but tagged
    // items are refused.
    write_bytes(folder + L"\\tagged.bin", std::string("\xC1\x01", 2));
    EXPECT_FALSE(LoadLanguageDocument((folder + L"\\tagged.bin").c_str()).value);
    write_bytes(folder + L"\\empty.bin", "");
    // An empty file holds no item, so it must come back with an error text.
    EXPECT_FALSE(LoadLanguageDocument((folder + L"\\empty.bin").c_str()).error.empty());
}

TEST(LanguageData, FailureTexts)
{
    EXPECT_EQ(FailureText(Failure::from_message("File size is too large.")), "File size is too large.");
    // A null message and a success code say nothing about a failure, so both fall back to the
    // E_FAIL text.
    EXPECT_EQ(FailureText(Failure::from_message(nullptr)), GetSystemMessageText(E_FAIL));
    EXPECT_EQ(FailureText(Failure::from_hresult(S_OK)), GetSystemMessageText(E_FAIL));
    EXPECT_EQ(FailureText(Failure::from_win32(ERROR_ACCESS_DENIED)),
              GetSystemMessageText(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)));
    try {
        throw std::runtime_error("broken");
    } catch (...) {
        // Failure::current describes the exception being handled, so it is called inside the
        // handler.
        EXPECT_EQ(FailureText(Failure::current()), "broken");
    }
    // A code for which the system has no message gives this fixed text, so callers still have
    // something to show.
    EXPECT_EQ(GetSystemMessageText(0x8FFF1234), "Error");
}

TEST(JsonAccess, TypedMembers)
{
    json value = {{"f", 2.9}, {"g", -2.9}, {"s", "text"}, {"one", 1}, {"b", true}, {"u", 7u}};
    // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2, where rounding down would give
    // -3.
    EXPECT_EQ(json_member_int(value, "f"), 2);
    EXPECT_EQ(json_member_int(value, "g"), -2);
    EXPECT_FALSE(json_member_int(value, "s"));
    // Booleans are strict, so the number 1 is not taken as true, while numbers convert freely
    // between integer and float.
    EXPECT_FALSE(json_member_bool(value, "one"));
    EXPECT_EQ(json_member_bool(value, "b"), true);
    EXPECT_EQ(json_member_uint_or(value, "missing", 77u), 77u);
    EXPECT_EQ(json_member_uint_or(value, "u", 0u), 7u);
    EXPECT_FLOAT_EQ(*json_member_float(value, "one"), 1.0f);
    EXPECT_EQ(*json_member_wstring(value, "s"), L"text");
    // Asking an array for a named member gives null here, where the JSON library's own at() would
    // throw.
    EXPECT_TRUE(json_member_or_null(json::array(), "x").is_null());
    // Items that are not numbers are dropped, so four items give three integers. A lone number
    // counts as a list of one.
    EXPECT_EQ(json_array_to_ints(json{1, 2.7, "x", -3}), (std::vector<std::int32_t>{1, 2, -3}));
    EXPECT_EQ(json_array_to_ints(json(5)), (std::vector<std::int32_t>{5}));
}

TEST(JsonAccess, Utf8Conversions)
{
    // Null gives an empty string, not a null pointer, so the result can be passed straight on.
    EXPECT_STREQ(Utf8ToWideTemp(nullptr), L"");
    EXPECT_STREQ(Utf8ToWideTemp("caf\xC3\xA9"), L"caf\u00E9");
    std::wstring out;
    EXPECT_EQ(Utf8ToWideChecked("abc", -1, out), S_OK);
    EXPECT_EQ(out, L"abc");
    // Null counts as success and clears the output, which still held "abc" from the call before.
    EXPECT_EQ(Utf8ToWideChecked(nullptr, -1, out), S_OK);
    EXPECT_EQ(out, L"");
    EXPECT_EQ(Utf8ToWideString("\xE6\x97\xA5"), L"\u65E5");
}

TEST(LanguageRecord, FieldsAndDefaults)
{
    LocalizeInfoEx ja = parse(json{{"tag", "ja-JP"}, {"langid", 1041.7}, {"menu_y", 12.9}, {"wrap", false}});
    // The record has no caption, and the default is the English one even under a ja-JP tag. The
    // folder is lang_ plus the tag.
    EXPECT_EQ(ja.caption, L"English");
    EXPECT_EQ(ja.folder, L"lang_ja-JP");
    EXPECT_EQ(ja.langid, 1041);
    EXPECT_EQ(ja.lcid, 1041u);
    // The value is cut to a whole number and read as hundredths: 12.9 becomes 12, then 0.12, not
    // 0.129.
    EXPECT_FLOAT_EQ(ja.menu_y, 0.12f);
    // A plain boolean sets both wrap values; an array can set them apart.
    EXPECT_EQ(ja.wrap[0], 0);
    EXPECT_EQ(ja.wrap[1], 0);
    // Both names are built from clocale, here the default ENU_USA, with .65001 or .UTF8 added.
    EXPECT_EQ(ja.clocale_name, "ENU_USA.65001");
    EXPECT_EQ(ja.clocale_utf8_name, "ENU_USA.UTF8");

    // The second wrap value follows the first when it is absent or not a boolean: [true] and
    // [true, 5] both give 1 and 1, while [false, true] gives 0 and 1.
    struct WrapCase {
        json wrap;
        int first, second;
    } wraps[] = {{json::array({true}), 1, 1}, {json::array({true, 5}), 1, 1}, {json::array({false, true}), 0, 1}};
    for (const WrapCase& c : wraps) {
        LocalizeInfoEx info = parse(json{{"wrap", c.wrap}});
        EXPECT_EQ(info.wrap[0], c.first) << c.wrap.dump();
        EXPECT_EQ(info.wrap[1], c.second) << c.wrap.dump();
    }
    EXPECT_FLOAT_EQ(parse(json{{"menu_y", 20}}).menu_y, 0.2f);
    EXPECT_EQ(parse(json{{"clocale", "JPN_JPN"}}).clocale_name, "JPN_JPN.65001");
    // A name the code page cannot hold, or one that is not a text, would name another locale:
    // the English one is kept.
    for (const json& odd : {json("JPN\xF0\x9F\x98\x80JPN"), json(12), json::array({"JPN_JPN"})}) {
        const LocalizeInfoEx info = parse(json{{"clocale", odd}});
        EXPECT_EQ(info.clocale_name, "ENU_USA.65001") << odd.dump();
        EXPECT_EQ(info.clocale_utf8_name, "ENU_USA.UTF8") << odd.dump();
    }

    LocalizeInfoEx defaults;
    ApplyLanguageDefaults(defaults);
    std::uint32_t bits;
    // Bits are compared because EXPECT_FLOAT_EQ accepts neighbouring values. The space must be the
    // float nearest 1/6, and menu_y must be 0x3E199999, one step below the float nearest 0.15.
    std::memcpy(&bits, &defaults.space, 4);
    EXPECT_EQ(bits, 0x3E2AAAABu);
    std::memcpy(&bits, &defaults.menu_y, 4);
    EXPECT_EQ(bits, 0x3E199999u);
    EXPECT_EQ(defaults.codepage, 1252);
    EXPECT_EQ(defaults.proportional().at(0).face, "Verdana");
    EXPECT_EQ(defaults.console().at(0).face, "Lucida Console");
}

TEST(LanguageRecord, FontListsSeededAndCopied)
{
    // A charset without any face list seeds nothing: 128 is the Shift-JIS charset, and the Latin
    // faces are not put in its place.
    LocalizeInfoEx none = parse(json{{"font", {{"charset", 128}}}});
    for (const auto& list : none.fonts)
        EXPECT_TRUE(list.empty());

    // Without a charset the Latin defaults fill the other roles, and the monospace list replaces
    // only the console faces.
    LocalizeInfoEx latin = parse(json{{"font", {{"monospace", {"Mono A"}}}}});
    EXPECT_EQ(latin.proportional().at(0).face, "Verdana");
    EXPECT_EQ(latin.condensed().at(0).face, "Segoe UI");
    EXPECT_EQ(latin.traditional().at(0).face, "Georgia");
    EXPECT_EQ(latin.dialogbox().at(0).face, "Segoe UI");
    EXPECT_EQ(latin.console().at(0).face, "Mono A");

    // With charset 128 the one list given is copied to the five roles checked here, so each has a
    // face from the document. Monostep is not filled this way and stays empty.
    LocalizeInfoEx cjk = parse(json{{"font", {{"charset", 128}, {"monospace", {"Mono A"}}}}});
    for (FontRole role : {FontRole::proportional, FontRole::condensed, FontRole::traditional, FontRole::dialogbox,
                          FontRole::console})
        EXPECT_EQ(cjk.font_list(role).at(0).face, "Mono A");
    EXPECT_TRUE(cjk.monostep().empty());

    // A bare string is a face with weight 400 and scale 1. The object whose face is a number and
    // the bare 3 are dropped, so four items leave two.
    auto list = ParseFontFaceList(json::array({"Plain", {{"face", 5}}, {{"face", "Bold"}, {"weight", 700}, {"scale", 1.5}}, 3}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].weight, 400);
    EXPECT_FLOAT_EQ(list[0].scale, 1.0f);
    EXPECT_EQ(list[1].face, "Bold");
    EXPECT_EQ(list[1].weight, 700);
    EXPECT_FLOAT_EQ(list[1].scale, 1.5f);
}

TEST(LanguageList, NoDocumentLeavesEnglishWithAnError)
{
    LocalizeInfoEx info = build(scratch_folder(L"language_none"));
    ASSERT_EQ(info.errors.size(), 1u);
    // The search pattern stands in for a file name here, since no file was found to name. This is
    // an error and not a warning, yet the info stays usable as English.
    EXPECT_EQ(info.errors[0], "lang_*.bin:" + GetSystemMessageText(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));
    EXPECT_TRUE(info.warnings.empty());
    EXPECT_EQ(info.tag, "en-US");
    EXPECT_EQ(info.folder, L"lang_en-US");
}

TEST(LanguageList, DuplicateIdsBrokenDocumentsAndTheList)
{
    std::wstring folder = scratch_folder(L"language_list");
    // Both lang_a.bin and lang_b.bin define 1041. The record from lang_a.bin is kept and the other
    // becomes a warning, so the tag below must be ja-JP and not xx-XX.
    write_document(folder, L"lang_a.bin", json{{"settings", {{"1041", record("ja-JP", 1041, "Japanese")},
                                                             {"1033", record("en-US", 1033, "English")}}}});
    write_document(folder, L"lang_b.bin", json{{"settings", {{"1041", record("xx-XX", 1041, "Other")}}}});
    write_document(folder, L"lang_c.bin", json{{"product", json::object()}});
    write_document(folder, L"lang_d.bin", json{{"settings", 5}});
    write_bytes(folder + L"\\lang_e.bin", "not cbor");
    // A language is listed when its folder or its archive exists: ja-JP gets a folder and en-US an
    // archive, so both ways are covered.
    std::filesystem::create_directories(std::filesystem::path(folder + L"\\lang_ja-JP"));
    write_bytes(folder + L"\\game_en-US.pak", "");

    LocalizeInfoEx info = build(folder, 1041);
    EXPECT_TRUE(info.errors.empty());
    EXPECT_EQ(info.tag, "ja-JP");
    auto has = [&](const std::string& text) {
        return std::find(info.warnings.begin(), info.warnings.end(), text) != info.warnings.end();
    };
    EXPECT_TRUE(has("lang_b.bin:Language IDs must be unique."));
    EXPECT_TRUE(has("lang_c.bin:Language settings not found."));
    EXPECT_TRUE(has("lang_d.bin:Language setting is not object."));
    // The fourth warning belongs to lang_e.bin, which is not CBOR; only its presence is counted,
    // not its wording.
    EXPECT_EQ(info.warnings.size(), 4u);
    ASSERT_EQ(info.languages.size(), 2u);
    EXPECT_EQ(info.languages[0].caption, L"English");
    EXPECT_EQ(info.languages[1].caption, L"Japanese");
    EXPECT_EQ(info.languages[1].langid, 1041);
}

TEST(LanguageList, ChoosingWithAliasesAndSettings)
{
    std::wstring folder = scratch_folder(L"language_alias");
    // A string or number in place of a record is an alias for another ID: 2000 and 2001 both lead
    // to 1033, while 2002 names 9999, which does not exist.
    write_document(folder, L"lang_a.bin",
                   json{{"settings", {{"1033", record("en-US", 1033, "English")},
                                      {"1041", record("ja-JP", 1041, "Japanese")},
                                      {"2000", "1033"},
                                      {"2001", 1033},
                                      {"2002", "9999"},
                                      {"3000", record("", 3000, "")}}}});
    EXPECT_EQ(build(folder, 2000).tag, "en-US");
    EXPECT_EQ(build(folder, 2001).tag, "en-US");
    EXPECT_EQ(build(folder, 2002, 0x411).tag, "ja-JP");  // dangling alias: the user's language
    // A setting of 0, or of 70000, which is above the 16-bit limit of 65535, leads to the user's
    // language: 0x411 is 1041, ja-JP.
    EXPECT_EQ(build(folder, 0, 0x411).tag, "ja-JP");
    EXPECT_EQ(build(folder, 70000, 0x411).tag, "ja-JP");
    // 0x40C is 1036, which the document does not hold, so the choice ends at English.
    EXPECT_EQ(build(folder, std::nullopt, 0x40C).tag, "en-US");
    // A record with an empty tag can still be chosen by its ID, so being chosen does not depend on
    // being listed.
    LocalizeInfoEx unlisted = build(folder, 3000);
    EXPECT_EQ(unlisted.langid, 3000);
    EXPECT_TRUE(unlisted.languages.empty());  // no language folder or archive exists here
}

TEST(LanguageList, LanguageKeyMustMatchItsKeyFile)
{
    std::wstring folder = scratch_folder(L"language_key");
    const char* guid = "{6A1F3C2E-9B4D-4E61-8C07-2D5E9F10A3B4}";
    CLSID clsid{};
    CLSIDFromString(L"{6A1F3C2E-9B4D-4E61-8C07-2D5E9F10A3B4}", &clsid);
    // The key file holds the GUID's 16 bytes as they lie in memory, with the first three fields in
    // little-endian order, not the text form used in the document.
    std::string key_bytes(reinterpret_cast<const char*>(&clsid), 16);

    json keyed = json{{"product", {{"key", guid}}}, {"settings", {{"1033", record("en-US", 1033, "English")}}}};
    json bad_key = json{{"product", {{"key", "not a guid"}}}, {"settings", {{"1041", record("ja-JP", 1041, "J")}}}};
    json other = json{{"product", {{"key", guid}}}, {"settings", {{"1042", record("ko-KR", 1042, "K")}}}};
    write_document(folder, L"lang_good.bin", keyed);
    // The key file sits under doc, in a folder named after the document without its .bin ending.
    write_bytes(folder + L"\\doc\\lang_good\\languageKey.dat", key_bytes);
    write_document(folder, L"lang_ff.bin", bad_key);
    write_bytes(folder + L"\\doc\\lang_ff\\languageKey.dat", "short");
    write_document(folder, L"lang_nokey.bin", other);

    // Only lang_nokey.bin holds 1042, and it is refused as a whole, so the choice falls to the
    // default user language 0x409, found in lang_good.bin.
    LocalizeInfoEx info = build(folder, 1042);
    EXPECT_EQ(info.tag, "en-US");  // the keyless copy of the document was refused
    EXPECT_NE(std::find(info.warnings.begin(), info.warnings.end(), "lang_nokey.bin:Language key mismatch."),
              info.warnings.end());
    EXPECT_EQ(build(folder, 1041).tag, "ja-JP");  // an invalid key and a wrong-size file match
}

TEST(LanguageList, BuildingInstallsTheCurrentLanguage)
{
    std::wstring folder = scratch_folder(L"language_install");
    json ja = record("ja-JP", 1041, "Japanese");
    ja["codepage"] = 932;
    ja["font"] = {{"monostep", {"Mono Step"}}};
    write_document(folder, L"lang_ja-JP.bin", json{{"settings", {{"1041", ja}}}});
    // Unlike build, this rebuilds the shared state that current_language reads, so it has to be
    // restored for the tests that follow.
    use_language_folder(folder, 1041);
    EXPECT_EQ(localize_info_instance().tag, "ja-JP");
    EXPECT_EQ(current_language()->folder, L"lang_ja-JP");
    EXPECT_EQ(current_language()->codepage, 932);
    ASSERT_EQ(current_language()->monostep_faces.size(), 1u);
    EXPECT_EQ(current_language()->monostep_faces[0], L"Mono Step");
    restore_language_state();
    EXPECT_EQ(current_language()->tag, "en-US");
}

TEST(LanguageList, KeyedResultsNeverLackAValueOrAReason)
{
    const std::string failed = GetSystemMessageText(E_FAIL);
    // The expected outcome of one call: either settings with an empty error, or no settings with a
    // reason. Empty input, be it a text, a vector or an optional, gets the E_FAIL text, and a null
    // file name becomes an empty key.
    struct Case {
        LanguageDocumentEntry entry;
        std::wstring key;
        bool has_value;
        std::string error;
    };
    const Case cases[] = {
        {KeyedLanguageResult(L"lang_en.bin", std::string()), L"lang_en.bin", false, failed},
        {KeyedLanguageResult(nullptr, std::string("Language key mismatch.")), L"", false, "Language key mismatch."},
        {KeyedLanguageResult(L"a", std::vector<json>{}), L"a", false, failed},
        {KeyedLanguageResult(L"a", std::vector<json>{json(1), json(2)}), L"a", true, ""},
        {KeyedLanguageResult(L"b", std::optional<json>()), L"b", false, failed},
        {KeyedLanguageResult(L"b", std::optional<json>(json::object({{"1033", 1}}))), L"b", true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.entry.file_name, c.key);
        EXPECT_EQ(c.entry.settings.has_value(), c.has_value);
        EXPECT_EQ(c.entry.error, c.error);
    }
    // Several settings values under one name are stored together as a single JSON array.
    EXPECT_EQ(KeyedLanguageResult(L"a", std::vector<json>{json(1), json(2)}).settings, json::array({1, 2}));
}
