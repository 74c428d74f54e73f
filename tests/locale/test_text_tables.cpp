/*
 * Checks the lookup of localized texts by number and by key name, where values from a language
 * file take precedence over built-in English tables. The TextTables fixture writes a full English
 * document with some members replaced, makes its folder the current language folder, and reads the
 * error log from that same folder. Since the language state is shared by the whole process, it is
 * restored after each fixture case. The last two tests call the key parser, the value decoder and
 * the key hash directly, without any language file.
 */
#include "locale/language/localized_texts.h"
#include "locale/language/text_tables.h"

#include "tests/locale/language_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

using nlohmann::json;
using namespace marovel::test;

namespace {

class TextTables : public testing::Test {
protected:
    void use(const json& extra)
    {
        folder_ = scratch_folder(L"text_tables");
        json document = english_document();
        // A member of extra replaces the whole member of the same name, so a "system" given here
        // leaves none of the document's own system texts behind.
        for (const auto& [key, value] : extra.items())
            document[key] = value;
        write_document(folder_, L"lang_en-US.bin", document);
        // The file has to be in place before the switch, since this is the folder the texts are
        // then loaded from.
        use_language_folder(folder_);
    }
    void TearDown() override { restore_language_state(); }
    std::string log() { return read_log(folder_); }

    std::wstring folder_;
};

const wchar_t* system_text(std::uint32_t index)
{
    return get_localized_text(LocalizedTextSystem, index);
}

} // namespace

TEST(BuiltinTexts, EveryTableFallsBackToEnglish)
{
    // Drops whatever language an earlier test selected, so that the built-in tables answer.
    restore_language_state();
    EXPECT_EQ(system_text(0), nullptr);
    EXPECT_STREQ(system_text(5), L"Yes");
    // An index skipped inside the table gives an empty text, while an index without any entry
    // gives null; callers have to tell the two apart.
    EXPECT_STREQ(system_text(45), L"");  // skipped index: empty
    EXPECT_STREQ(system_text(148), L"");
    EXPECT_STREQ(system_text(245), L"Please restart the game to change the language.");
    EXPECT_STREQ(system_text(250), L"");
    EXPECT_EQ(system_text(260), nullptr);
    EXPECT_EQ(system_text(261), nullptr);
    EXPECT_EQ(system_text(100000), nullptr);
    EXPECT_STREQ(get_localized_text(LocalizedTextApp, 1), L"Append");
    EXPECT_EQ(get_localized_text(LocalizedTextApp, 25), nullptr);
    EXPECT_STREQ(get_localized_text(LocalizedTextSaveload, 61), L"+\"%s\"\r\n+Save data not found.");
    EXPECT_STREQ(get_localized_text(LocalizedTextSaveload, 62), L"Damaged data");
    EXPECT_EQ(get_localized_text(LocalizedTextSaveload, 63), nullptr);
    EXPECT_STREQ(get_localized_text(LocalizedTextPadDinput, 19), L"20");
    EXPECT_EQ(get_localized_text(LocalizedTextPadDinput, 20), nullptr);
    EXPECT_STREQ(get_localized_text(LocalizedTextPadXinput, 0), L"[67ff00]A[]");
    EXPECT_EQ(get_localized_text(LocalizedTextPadXinput, 10), nullptr);
    // The count takes in a last index that has no text: system counts 261, yet index 260 already
    // gives null, as do 25 of 26 and 63 of 64 in the next two.
    EXPECT_EQ(LocalizedTextSystem.builtin->count, 261u);
    EXPECT_EQ(LocalizedTextApp.builtin->count, 26u);
    EXPECT_EQ(LocalizedTextSaveload.builtin->count, 64u);
}

TEST_F(TextTables, MapFormKeysAndTheirErrors)
{
    // Keys are trimmed before they are parsed, so " 2\t" fills index 2. "x" and "-1" are logged
    // and dropped, while keys that are empty or all blanks are dropped without a message.
    use(json{{"system", {{"0", "A"}, {" 2\t", "C"}, {"x", "bad"}, {"", "blank"}, {"  ", "blanks"}, {"-1", "neg"},
                         {"5", nullptr}, {"6", 12}, {"7", true}, {"8", {{"a", "b"}}}}}});
    IndexedTextTable& table = *LocalizedTextSystem.table;
    LoadLocalizedTextTable(table);
    ASSERT_EQ(table.state.load(), 1);
    bool failed = false;
    EXPECT_STREQ(FindLocalizedText(table, 0, failed), L"A");
    EXPECT_FALSE(failed);
    EXPECT_EQ(FindLocalizedText(table, 1, failed), nullptr);
    EXPECT_EQ(FindLocalizedText(table, 3, failed), nullptr);
    EXPECT_STREQ(FindLocalizedText(table, 2, failed), L"C");
    // The highest key that was accepted is 8, so 9 lies past the end of the table. The flag was
    // seen clear after a hit and must be set by now.
    EXPECT_EQ(FindLocalizedText(table, 9, failed), nullptr);
    EXPECT_TRUE(failed);

    EXPECT_STREQ(system_text(0), L"A");
    EXPECT_STREQ(system_text(5), L"Yes");  // null: the English text
    // Values that are not strings are printed: 12 as "12", true as "1" and an object in braces
    // without quotes.
    EXPECT_STREQ(system_text(6), L"12");
    EXPECT_STREQ(system_text(7), L"1");
    EXPECT_STREQ(system_text(8), L"{a:b}");
    // Index 1 has no key in the map, so the English text shows through.
    EXPECT_STREQ(system_text(1), L"Play the game using the entire screen.");

    std::string text = log();
    EXPECT_NE(text.find("Error: 'lang_en-US.bin': system: x: Unknown key."), std::string::npos) << text;
    EXPECT_NE(text.find("Error: 'lang_en-US.bin': system: -1: The key was a negative number."), std::string::npos);
    // One search covers both blank keys, because "blank" is also the start of the value "blanks".
    EXPECT_EQ(text.find("blank"), std::string::npos);
}

TEST_F(TextTables, ArrayFormDecodesOnLookup)
{
    // In array form the position is the index. An element that is itself an array gives its first
    // member, so ["B", 1] reads as "B", and an empty one cannot be decoded.
    use(json{{"system", json::array({"zero", json::array({"B", 1}), json::array(), nullptr, 3.5})},
             {"saveload", json::array({"s0"})}});
    IndexedTextTable& table = *LocalizedTextSystem.table;
    LoadLocalizedTextTable(table);
    bool failed = false;
    EXPECT_STREQ(FindLocalizedText(table, 1, failed), L"B");
    EXPECT_STREQ(FindLocalizedText(table, 2, failed), L"");
    EXPECT_TRUE(failed);
    EXPECT_STREQ(system_text(2), L"");  // a failed decode shows empty, not the English text
    // A null element counts as absent and falls back to English, just as index 5 does, which lies
    // past the end of the five elements.
    EXPECT_STREQ(system_text(3), L"Start the game.");
    EXPECT_STREQ(system_text(4), L"3.5");
    EXPECT_STREQ(system_text(5), L"Yes");
    EXPECT_STREQ(get_localized_text(LocalizedTextSaveload, 0), L"s0");
    EXPECT_STREQ(get_localized_text(LocalizedTextApp, 1), L"Append");  // no "app" member
    EXPECT_NE(log().find("Error: 'lang_en-US.bin': system: 2: Decode error. (0x8000000b)"), std::string::npos)
        << log();
}

TEST_F(TextTables, KeyedTableWithCacheAndBuiltinFallback)
{
    // Both spellings of _Vk13 become the same name once trimmed, so they compete for one entry.
    use(json{{"keyboard", {{"_Vk13", "Halt"}, {" _Vk13", "Other"}, {"Space", "Spacebar"}, {"Nul", nullptr},
                           {"Arr", json::array()}}}});
    // " _Vk13" comes first in key order, so it stays.
    EXPECT_STREQ(get_key_name_text("_Vk13"), L"Other");
    EXPECT_STREQ(get_key_name_text("Space"), L"Spacebar");
    EXPECT_STREQ(get_key_name_text("_Vk60"), L"Num 0");
    // The same name is asked for again, so that a repeated lookup has to give the same text as the
    // first.
    EXPECT_STREQ(get_key_name_text("_Vk60"), L"Num 0");
    EXPECT_STREQ(get_key_name_text("Yen"), L"\u00A5");
    EXPECT_EQ(get_key_name_text("Nothing"), nullptr);
    // A null value leaves the name to the built-in list, which has no entry for it either, so the
    // result is null. The empty array below shows as an empty text instead.
    EXPECT_EQ(get_key_name_text("Nul"), nullptr);
    EXPECT_STREQ(get_key_name_text("Arr"), L"");
    EXPECT_NE(log().find("Error: 'lang_en-US.bin': keyboard: _Vk13: key_t is duplicated. (before: _Vk13)"),
              std::string::npos)
        << log();
}

TEST_F(TextTables, NoKeyboardMemberUsesTheBuiltinList)
{
    use(json::object());
    EXPECT_STREQ(get_key_name_text("_Vk13"), L"Pause");
    EXPECT_STREQ(get_key_name_text("_Vk6E"), L"Num .");
    EXPECT_EQ(get_key_name_text("_Vk14"), nullptr);
}

TEST(TableKeys, Parsing)
{
    // A case without a value expects not_a_number. Overflow ends there too: 2147483647 is the
    // largest key taken and 2147483648 is refused. A leading minus is valid to the parser, and it
    // is the table load that rejects negative keys; a plus sign or a blank after the minus is not
    // valid.
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {{"0", 0},        {" 12\t", 12},           {"-2147483648", INT_MIN}, {"2147483647", INT_MAX},
                 {"2147483648", {}}, {"+1", {}},           {"1a", {}},               {"-", {}},
                 {"- 1", {}}};
    for (const Case& c : cases) {
        auto parsed = ParseTableKey(c.text, std::strlen(c.text));
        if (c.value) {
            // The alternative is asserted first because std::get throws when the variant holds the
            // other one.
            ASSERT_TRUE(std::holds_alternative<std::int32_t>(parsed)) << c.text;
            EXPECT_EQ(std::get<std::int32_t>(parsed), *c.value) << c.text;
        } else {
            ASSERT_TRUE(std::holds_alternative<TableKeyFailure>(parsed)) << c.text;
            EXPECT_EQ(std::get<TableKeyFailure>(parsed), TableKeyFailure::not_a_number) << c.text;
        }
    }
    // Blank is a failure of its own, which lets it be treated differently from a malformed key.
    auto blank = ParseTableKey(" \t", 2);
    EXPECT_EQ(std::get<TableKeyFailure>(blank), TableKeyFailure::blank);
}

TEST(TextDecoding, ValuesAndPrints)
{
    std::wstring text;
    // S_FALSE marks a null value. It passes the SUCCEEDED macro, so a caller has to compare the
    // result itself to notice that there is no text.
    EXPECT_EQ(DecodeTextValue(json(nullptr), text), S_FALSE);
    EXPECT_EQ(DecodeTextValue(json::array({1, "x", false}), text), S_OK);
    EXPECT_EQ(text, L"[1,x,0]");
    // This is the code that the log shows for the empty element in ArrayFormDecodesOnLookup.
    EXPECT_EQ(DecodeTextElement(json::array(), text), long(0x8000000B));
    EXPECT_EQ(DecodeTextValue(json(1e20), text), S_OK);
    EXPECT_EQ(text, L"1e+20");
    // The hash is 32-bit FNV-1a: it starts at 0x811C9DC5 and, for each byte, first xors and then
    // multiplies by 0x01000193.
    EXPECT_EQ(key_hash(""), 0x811C9DC5u);
    EXPECT_EQ(key_hash("a"), 0xE40C292Cu);
}
