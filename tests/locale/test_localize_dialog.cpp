/*
 * Checks that texts and fonts from a language document reach dialogs, menus and font descriptions.
 * Dialog records are read straight from a JSON value, while the menu tests write lang_en-US.bin,
 * rebuild the shared language state from it and restore that state at the end. A dialog record
 * also supplies the height for its font; the last test builds descriptions from face choices
 * alone.
 */
#include "locale/dialogs/localize_dialog.h"
#include "locale/fonts/font_desc.h"
#include "locale/resource_ids.h"

#include "tests/locale/language_test_support.h"

#include <gtest/gtest.h>

using nlohmann::json;
using INTERNATIONAL::FontFaceList;
using namespace marovel::test;

TEST(DialogRecords, HeightCaptionAndTable)
{
    json document = {{"dialog",
                      {{"146", {{"height", 10.5}, {"caption", "Settings"}, {"table", {1001, "a", 1001, "b", "x", "y", 1002, 5}}}},
                       {"147", {{"height", 11}, {"table", {1001, "first", 1002}}}}}},
                     {"product", {{"voice_name", {1, "Aria", 2.9, "Bram"}}}}};
    LocalizedDialogRecord record;
    ReadLocalizedDialogRecordFrom(&document, record, "146", "dialog", false);
    EXPECT_FLOAT_EQ(*record.height, 10.5f);
    EXPECT_EQ(*record.caption, L"Settings");
    // The table is a flat list of ID and text pairs. A repeated ID keeps the later text, so 1001
    // ends as "b"; the pairs "x", "y" and 1002, 5 are dropped for a wrong type, which leaves one
    // entry.
    EXPECT_EQ(record.table.size(), 1u);
    EXPECT_EQ(record.table[1001], L"b");
    D3DFontDesc desc;
    MakeDialogFontDesc(desc, record);
    // The heights work out as points at 96 DPI: 10.5 * 96 / 72 is 14, and 11 gives 14.67, rounded
    // to 15 below. A negative lfHeight asks for character height instead of cell height.
    EXPECT_EQ(desc.logfont.lfHeight, -14);

    LocalizedDialogRecord odd;
    ReadLocalizedDialogRecordFrom(&document, odd, "147", "dialog", false);
    // The trailing 1002 has no text, but the complete pair before it is kept.
    EXPECT_EQ(odd.table[1001], L"first");
    MakeDialogFontDesc(desc, odd);
    EXPECT_EQ(desc.logfont.lfHeight, -15);

    LocalizedDialogRecord none;
    ReadLocalizedDialogRecordFrom(&document, none, "999", "dialog", false);
    MakeDialogFontDesc(desc, none);
    // A dialog without a record gets 12 pixels, which is 9 points on the same scale.
    EXPECT_EQ(desc.logfont.lfHeight, -12);
    EXPECT_EQ(desc.flags, 2u);
    EXPECT_EQ(desc.logfont.lfPitchAndFamily, 0x22);

    LocalizedDialogRecord voices;
    // With true the named member is itself the list, not an object holding a table. The ID 2.9 is
    // cut to 2.
    ReadLocalizedDialogRecordFrom(&document, voices, "voice_name", "product", true);
    EXPECT_EQ(voices.table[1], L"Aria");
    EXPECT_EQ(voices.table[2], L"Bram");
}

TEST(MenuLocalisation, ByCommandPositionAndSubMenu)
{
    std::wstring folder = scratch_folder(L"menu_localisation");
    json document = english_document();
    // A positive ID names a command. Here -1 reaches the popup at position 1, and its array is
    // applied inside that sub-menu, where null stands for the popup's own title. The text "7" is
    // no ID, so that item keeps its name, and the last 0 has no partner.
    document["menu"] = {{"151", {IDM_EXIT, "Quit", -1, {IDM_RESTORE, "Deep", nullptr, "Popup"}, "7", "skipped", 0}}};
    write_document(folder, L"lang_en-US.bin", document);
    use_language_folder(folder);

    HMENU menu = CreateMenu();
    AppendMenuW(menu, MF_STRING, IDM_EXIT, L"Exit");
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, IDM_RESTORE, L"Inner");
    AppendMenuW(menu, MF_POPUP, UINT_PTR(sub), L"Sub");
    AppendMenuW(menu, MF_STRING, 7, L"Seven");
    EXPECT_EQ(LocalizeMenu(menu, "151"), menu);
    wchar_t text[64];
    GetMenuStringW(menu, IDM_EXIT, text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"Quit");
    GetMenuStringW(sub, IDM_RESTORE, text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"Deep");
    // The popup's title is read by position, since it was added with a menu handle in place of a
    // command ID.
    GetMenuStringW(menu, 1, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"Popup");
    GetMenuStringW(menu, 7, text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"Seven");
    EXPECT_NE(read_log(folder).find("Error: Odd amount of data in 151 for menu."), std::string::npos)
        << read_log(folder);
    // This also destroys the attached sub-menu, so sub needs no call of its own.
    DestroyMenu(menu);
    restore_language_state();
}

TEST(MenuLocalisation, ARootThatIsNoObjectIsLoggedOnce)
{
    std::wstring folder = scratch_folder(L"menu_bad_root");
    write_document(folder, L"lang_en-US.bin", english_document());
    use_language_folder(folder);
    // The array is valid CBOR, so it passes the parser and fails only at the check of the root.
    write_document(folder, L"lang_en-US.bin", json::array({1, 2}));  // after the choice: the main document breaks
    HMENU menu = CreateMenu();
    AppendMenuW(menu, MF_STRING, IDM_EXIT, L"Exit");
    LocalizeMenu(menu, "151");
    LocalizeMenu(menu, "151");
    std::string log = read_log(folder);
    size_t first = log.find("Error: lang_en-US.bin: Root was not a JSON object.");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("Error: lang_en-US.bin: Root was not a JSON object.", first + 1), std::string::npos);
    DestroyMenu(menu);
    restore_language_state();
}

TEST(FontDescriptions, ChoicesAndVariants)
{
    FontFaceChoice empty = ChooseFontFace({});
    EXPECT_EQ(empty.face, L"");
    EXPECT_EQ(empty.weight, 400);
    FontFaceList one = {{"No Such Face 123", 500, 1.25f}};
    FontFaceChoice only = ChooseFontFace(one);
    EXPECT_EQ(only.face, L"No Such Face 123");
    EXPECT_EQ(only.weight, 500);
    // With none of these faces installed the last entry is taken, as with the list of one above.
    FontFaceList missing = {{"No Such Face A", 400, 1.0f}, {"No Such Face B", 400, 1.0f}, {"Last Resort", 300, 1.0f}};
    EXPECT_EQ(ChooseFontFace(missing).face, L"Last Resort");

    FontFaceChoice heavy{L"A", 700, 1.0f};
    FontFaceChoice light{L"B", 0, 2.0f};
    // Going by their weights, variants 0 and 1 follow the first choice and 2 and 3 the second,
    // with the odd ones 300 heavier: 0 becomes 300, while 700 is held at 900 instead of reaching
    // 1000.
    D3DFontDescSet set = BuildFontDescSet(128, 0x30, 0, heavy, light);
    EXPECT_EQ(set.variants[0].logfont.lfWeight, 700);
    EXPECT_EQ(set.variants[1].logfont.lfWeight, 900);
    EXPECT_EQ(set.variants[2].logfont.lfWeight, 0);
    EXPECT_EQ(set.variants[3].logfont.lfWeight, 300);
    EXPECT_EQ(set.variants[0].logfont.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_EQ(set.variants[3].logfont.lfQuality, NONANTIALIASED_QUALITY);
    EXPECT_STREQ(set.variants[2].logfont.lfFaceName, L"B");
    EXPECT_FLOAT_EQ(set.variants[2].scale, 2.0f);
    EXPECT_EQ(set.variants[0].logfont.lfCharSet, 128);

    // lfFaceName has room for 31 characters and the terminator, so a name of 40 is left out
    // entirely instead of being cut to a different name.
    FontFaceChoice too_long{std::wstring(40, L'x'), 400, 1.0f};
    EXPECT_STREQ(BuildFontDescSet(0, 0, 0, too_long, too_long).variants[0].logfont.lfFaceName, L"");

    const D3DFontDesc* arial = GetArialFontDesc();
    EXPECT_STREQ(arial->logfont.lfFaceName, L"Arial");
    EXPECT_EQ(arial->flags, 1u);
    EXPECT_EQ(arial->logfont.lfCharSet, 0);
    EXPECT_NE(GetMessageFontDesc(), nullptr);
    EXPECT_NE(GetMonostepFaceNames(), nullptr);
}
