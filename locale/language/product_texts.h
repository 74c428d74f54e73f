// The product's names, brand, version and copyright, the support address and the web-site list:
// from the "product" and "address" sections of the current language's main document, with the
// program file's version block and a compiled-in brand as fallbacks. Each is built on first use
// and kept for the run. Also the window-text setter that pads a text to a control's alignment.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct HWND__;

struct WebsiteEntry {
    std::string caption;  // UTF-8
    std::string address;  // UTF-8
    std::vector<std::int32_t> tags;
    std::int32_t command = 0;
};

struct ProgramVersionInfo {
    std::wstring copyright;
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t release = 0;
};

// The support mail address; empty when the document offers none.
const std::wstring& GetSupportAddress();
// The address chosen from a document's "address" section.
std::wstring SupportAddressFrom(const nlohmann::json* document);

// Replaces the text by the text used as a format with the provider's text for its "%s", when the
// tag is in the list. Only "%s" (once) and "%%" are format marks; anything else is kept as it is,
// so a stray "%d" in language data prints as "%d". The result is cut at 32767 characters.
void ApplyFormatTag(std::wstring& text, const std::vector<std::int32_t>& tags, std::int32_t tag,
                    const std::function<const wchar_t*()>& provider);

const std::wstring& GetProductTitle();
const std::wstring& GetProductInfo();
const std::wstring& GetProductExpansion();
const std::wstring& GetProductBrand();
std::wstring GetProductField(const char* name);
// A string of the program file's version block; empty when missing.
std::wstring GetVersionString(const wchar_t* name);
ProgramVersionInfo GetProgramVersionInfo();

// The argument providers of format tags 8, 9 and 10.
const wchar_t* ProductBrandArgument();
const wchar_t* ProductTitleArgument();
const wchar_t* ProductExpansionArgument();

// The inputs of the product texts, for building them without the program's globals.
struct ProductSources {
    const nlohmann::json* document = nullptr;
    std::wstring version_product_name;
    std::wstring version_file_description;
    std::wstring version_company_name;
    std::wstring base_name;
    std::wstring localized_148;
};
struct ProductTexts {
    std::wstring title, info, expansion, brand;
};
ProductTexts BuildProductTexts(const ProductSources& sources);

const std::vector<WebsiteEntry>& GetWebSiteList();
std::vector<WebsiteEntry> BuildWebSiteList(const nlohmann::json* document);
const WebsiteEntry* FindWebsiteEntry(const std::vector<WebsiteEntry>& list, std::int32_t tag);
std::wstring WebsiteEntryCaption(const WebsiteEntry& entry);
std::wstring WebsiteEntryAddress(const WebsiteEntry& entry);

// s >= 1 right, s <= -1 left, 0 centre. The text lives in a per-thread buffer until the next call
// on the thread.
const wchar_t* PadTextForAlignment(const wchar_t* text, int side);
void SetLocalizedWindowText(HWND__* window, const wchar_t* text);
