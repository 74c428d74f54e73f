/*
 * Checks how product texts, the support address, the web site list and padded captions are derived
 * from a JSON language document and its fallbacks. Nearly all the cases hand their input straight
 * to the function under test, so no language file is involved. The exception is the product field
 * test, which writes a language file into a scratch folder and switches to it, because
 * GetProductField works on the current language. version_sources supplies the values that stand
 * behind a missing document, and brand is the callback that yields the text put in for %s.
 */
#include "locale/language/product_texts.h"
#include "locale/resource_ids.h"
#include "tests/locale/language_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

const wchar_t* brand() { return L"Brand"; }

ProductSources version_sources()
{
    ProductSources sources;
    sources.version_product_name = L"Version Product";
    sources.version_file_description = L"Version Description";
    sources.version_company_name = L"Version Company";
    sources.base_name = L"marovel_4";
    return sources;
}

} // namespace

TEST(SupportAddress, CandidatesAndTheirTags)
{
    // Candidates are tried in order, as a bare string or as an array of an address and an optional
    // tag list. Tag 6 passes a@x over in favour of b@x, tag 3 leaves nothing to choose, and tags 1
    // and 2 let the address through. Elements without a text, such as 5 and [7], are stepped over
    // rather than ending the search.
    struct Case {
        json support;
        const wchar_t* expected;
    } cases[] = {
        {json::array({json::array({"a@x", json::array({6})}), "b@x"}), L"b@x"},
        {json::array({json::array({"a@x", json::array({1, 2})})}), L"a@x"},
        {json::array({json::array({"a@x", json::array({3})})}), L""},
        {json::array({json::array({"a@x"})}), L"a@x"},
        {json::array({5, json::array({7}), "c@x"}), L"c@x"},
        {json("not a list"), L""},
    };
    for (const Case& c : cases) {
        json document = {{"address", {{"support", c.support}}}};
        EXPECT_EQ(SupportAddressFrom(&document), c.expected) << c.support.dump();
    }
    EXPECT_EQ(SupportAddressFrom(nullptr), L"");
}

TEST(FormatTags, SubstituteOneTextAndNothingElse)
{
    std::wstring text = L"%s site";
    // A tag that is listed twice still substitutes once.
    ApplyFormatTag(text, {8, 8}, 8, brand);
    EXPECT_EQ(text, L"Brand site");
    text = L"%s and %s, %d%%";
    // The first %s takes the text, the second %s and the %d stay literal, and %% collapses to a
    // single percent sign.
    ApplyFormatTag(text, {9, 8}, 8, brand);
    EXPECT_EQ(text, L"Brand and %s, %d%");
    text = L"%s untouched";
    ApplyFormatTag(text, {1}, 8, brand);
    EXPECT_EQ(text, L"%s untouched");
    // The length limit holds even where there is no %s to replace: 40000 characters come back as
    // 32767.
    text = std::wstring(40000, L'x');
    ApplyFormatTag(text, {8}, 8, brand);
    EXPECT_EQ(text.size(), 32767u);
}

TEST(ProductTexts, FromTheDocumentAndTheVersionBlock)
{
    json document = {{"product", {{"title", "Game"}, {"edition", ""}, {"brand", "Maker"}}}};
    ProductSources sources = version_sources();
    // The sources keep a pointer, so the document must outlive them, and the edits made to it
    // below reach the next build without being assigned again.
    sources.document = &document;
    ProductTexts texts = BuildProductTexts(sources);
    EXPECT_EQ(texts.title, L"Game");
    EXPECT_EQ(texts.info, L"Game");
    EXPECT_EQ(texts.expansion, L"Game Expansion");
    EXPECT_EQ(texts.brand, L"Maker");

    document["product"]["edition"] = "Trial";
    // A given append text replaces the whole expansion title; without it the title plus "
    // Expansion" is used, as above.
    document["product"]["append"] = "Game Plus";
    texts = BuildProductTexts(sources);
    EXPECT_EQ(texts.info, L"Game Trial");
    EXPECT_EQ(texts.expansion, L"Game Plus");

    ProductSources no_document = version_sources();
    // Without a document the info text comes from the version description, and this text is added
    // after one space.
    no_document.localized_148 = L"(148)";
    texts = BuildProductTexts(no_document);
    EXPECT_EQ(texts.title, L"Version Product");
    EXPECT_EQ(texts.info, L"Version Description (148)");
    EXPECT_EQ(texts.brand, L"Version Company");

    // With neither document nor version values, title and info both fall back to the base name,
    // and the brand to a fixed text.
    ProductSources bare;
    bare.base_name = L"marovel_4";
    texts = BuildProductTexts(bare);
    EXPECT_EQ(texts.title, L"marovel_4");
    EXPECT_EQ(texts.info, L"marovel_4");
    EXPECT_EQ(texts.brand, L"QuillaneWorks");
}

TEST(ProductTexts, VersionInfoOfATestProgramWithoutVersionBlock)
{
    ProgramVersionInfo info = GetProgramVersionInfo();
    EXPECT_EQ(info.copyright, L"");
    EXPECT_EQ(info.major, 0);
    EXPECT_EQ(GetVersionString(L"LegalCopyright"), L"");
}

TEST(WebSiteList, TagsCommandsAndNumbering)
{
    json website = json::array({json::array({"Excluded", "http://e/", json::array({6})}),
                                json::array({"Home", "http://h/", json::array({1})}),
                                json::array({"NoAddress", ""}),
                                json::array({"Short"}),
                                json::array({"Fixed4", "http://f/", 4})});
    // Home, Fixed4 and fifteen of these sixteen fill the 17 places, so Plain15 is left out and
    // Plain14 ends the list at index 16.
    for (int i = 0; i < 16; ++i)
        website.push_back(json::array({"Plain" + std::to_string(i), "http://p/"}));
    json document = {{"address", {{"website", website}}}};
    std::vector<WebsiteEntry> list = BuildWebSiteList(&document);
    ASSERT_EQ(list.size(), 17u);
    EXPECT_EQ(list[0].caption, "Home");
    EXPECT_EQ(list[0].command, IDM_WEBSITE_1);
    // A bare number as third element picks the command: Fixed4 gets the fourth command although it
    // stands second in the list.
    EXPECT_EQ(list[1].command, IDM_WEBSITE_4);
    EXPECT_EQ(list[2].command, IDM_WEBSITE_FIRST_EXTRA);
    EXPECT_EQ(list[16].command, IDM_WEBSITE_LAST);
    EXPECT_EQ(list[16].caption, "Plain14");
    // The result points into the list that was passed in, so it is valid only as long as that list
    // is unchanged.
    EXPECT_EQ(FindWebsiteEntry(list, 4), &list[1]);
    EXPECT_EQ(FindWebsiteEntry(list, 9), nullptr);
    EXPECT_TRUE(BuildWebSiteList(nullptr).empty());
}

TEST(Alignment, PaddingBySide)
{
    // Two spaces are added in all: in front for a positive side, behind for a negative one, and
    // one at each end for zero. Blank text is returned without padding, and null becomes an empty
    // text.
    EXPECT_STREQ(PadTextForAlignment(L"OK", 1), L"  OK");
    EXPECT_STREQ(PadTextForAlignment(L"OK", -1), L"OK  ");
    EXPECT_STREQ(PadTextForAlignment(L"OK", 0), L" OK ");
    EXPECT_STREQ(PadTextForAlignment(L"   ", 1), L"   ");
    EXPECT_STREQ(PadTextForAlignment(L"   ", -1), L"   ");
    EXPECT_STREQ(PadTextForAlignment(L"   ", 0), L"   ");
    EXPECT_STREQ(PadTextForAlignment(nullptr, 0), L"");
}


// A member of the current language's "product" section as text; empty for a missing member or one
// that is not a text.
TEST(ProductTexts, FieldOfTheProductSection)
{
    const std::wstring folder = marovel::test::scratch_folder(L"product_field");
    json document = marovel::test::english_document();
    document["product"]["edition"] = "Trial";
    // A number is not turned into text here, unlike in the numbered text tables, where 12 reads as
    // "12".
    document["product"]["number"] = 5;
    marovel::test::write_document(folder, L"lang_en-US.bin", document);
    marovel::test::use_language_folder(folder);
    EXPECT_EQ(GetProductField("edition"), L"Trial");
    EXPECT_EQ(GetProductField("number"), L"");
    EXPECT_EQ(GetProductField("missing"), L"");
}
