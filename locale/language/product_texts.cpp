#include "locale/language/product_texts.h"

#include <windows.h>

#include <memory>
#include <mutex>

#include "foundation/platform/program_facts.h"
#include "locale/dialogs/localize_dialog.h"
#include "locale/language/json_access.h"
#include "locale/language/localization_document.h"
#include "locale/language/localize_info.h"
#include "locale/language/localized_texts.h"
#include "locale/resource_ids.h"

namespace {

constexpr const wchar_t* kBrand = L"QuillaneWorks";
constexpr size_t kFormatLimit = 32767;

std::wstring query_version_string_for(const void* block, unsigned language, unsigned code_page,
                                      const wchar_t* name)
{
    wchar_t key[256];
    _snwprintf(key, 255, L"\\StringFileInfo\\%04x%04x\\%ls", language, code_page, name);
    key[255] = 0;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block, key, &value, &length) || !value || length == 0)
        return {};
    return std::wstring(static_cast<const wchar_t*>(value));
}

std::wstring query_version_string(const void* block, const wchar_t* name)
{
    static const std::vector<std::pair<unsigned, unsigned>> pairs = {
        {localize_info_instance().langid, 1200}, {0, 1200}};
    for (const auto& [language, code_page] : pairs) {
        std::wstring text = query_version_string_for(block, language, code_page, name);
        if (!text.empty())
            return text;
    }
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueW(block, L"\\VarFileInfo\\Translation", &value, &length) && value) {
        const WORD* words = static_cast<const WORD*>(value);
        for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2) {
            std::wstring text = query_version_string_for(block, words[i], words[i + 1], name);
            if (!text.empty())
                return text;
        }
    }
    return {};
}

const std::vector<std::uint8_t>& version_block()
{
    static const std::vector<std::uint8_t> block = [] {
        std::vector<std::uint8_t> bytes;
        std::wstring path = BuildModulePath();
        DWORD handle = 0;
        DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
        if (size == 0)
            return bytes;
        bytes.resize(size);
        if (!GetFileVersionInfoW(path.c_str(), 0, size, bytes.data()))
            bytes.clear();
        return bytes;
    }();
    return block;
}

const ProductTexts& product_texts()
{
    static const ProductTexts texts = [] {
        ProductSources sources;
        sources.document = GetLocalizationDocument();
        sources.version_product_name = GetVersionString(L"ProductName");
        sources.version_file_description = GetVersionString(L"FileDescription");
        sources.version_company_name = GetVersionString(L"CompanyName");
        sources.base_name = GetProgramBaseName();
        if (const wchar_t* text = get_localized_text(LocalizedTextSystem, 148))
            sources.localized_148 = text;
        return BuildProductTexts(sources);
    }();
    return texts;
}

int count_leading_spaces(const std::wstring& text)
{
    int n = 0;
    while (n < int(text.size()) && text[size_t(n)] == L' ')
        ++n;
    return n;
}

} // namespace

std::wstring SupportAddressFrom(const nlohmann::json* document)
{
    if (!document)
        return {};
    const json* support = json_member(json_member_or_empty(*document, "address"), "support");
    if (!support || !support->is_array())
        return {};
    for (const json& candidate : *support) {
        const json* taken = nullptr;
        if (candidate.is_string()) {
            taken = &candidate;
        } else if (candidate.is_array() && !candidate.empty() && candidate[0].is_string()) {
            if (candidate.size() == 1) {
                taken = &candidate[0];
            } else {
                std::vector<std::int32_t> tags = json_array_to_ints(candidate[1]);
                bool excluded = false;
                for (std::int32_t tag : tags)
                    excluded = excluded || tag == 6 || tag == 3;
                if (!excluded)
                    taken = &candidate[0];
            }
        }
        if (taken) {
            std::wstring text;
            Utf8ToWideChecked(taken->get_ref<const std::string&>(), text);
            return text;
        }
    }
    return {};
}

const std::wstring& GetSupportAddress()
{
    static const std::wstring address = SupportAddressFrom(GetLocalizationDocument());
    return address;
}

void ApplyFormatTag(std::wstring& text, const std::vector<std::int32_t>& tags, std::int32_t tag,
                    const std::function<const wchar_t*()>& provider)
{
    bool found = false;
    for (std::int32_t t : tags)
        found = found || t == tag;
    if (!found)
        return;
    const wchar_t* argument = provider ? provider() : nullptr;
    if (!argument)
        argument = L"";
    std::wstring out;
    bool substituted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%' && i + 1 < text.size()) {
            if (text[i + 1] == L'%') {
                out.push_back(L'%');
                ++i;
                continue;
            }
            if (text[i + 1] == L's' && !substituted) {
                out += argument;
                substituted = true;
                ++i;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    if (out.size() > kFormatLimit)
        out.resize(kFormatLimit);
    text = std::move(out);
}

std::wstring GetProductField(const char* name)
{
    const json* document = GetLocalizationDocument();
    if (!document)
        return {};
    const json* product = json_member(*document, "product");
    if (!product || !product->is_object())
        return {};
    return json_member_wstring(*product, name).value_or(L"");
}

std::wstring GetVersionString(const wchar_t* name)
{
    const std::vector<std::uint8_t>& block = version_block();
    if (block.empty() || !name)
        return {};
    return query_version_string(block.data(), name);
}

ProgramVersionInfo GetProgramVersionInfo()
{
    ProgramVersionInfo info;
    info.copyright = GetVersionString(L"LegalCopyright");
    if (const VS_FIXEDFILEINFO* fixed = GetFileVersionFixedInfo()) {
        info.major = LOBYTE(HIWORD(fixed->dwProductVersionMS));
        info.minor = LOBYTE(LOWORD(fixed->dwProductVersionMS));
        info.release = HIWORD(fixed->dwProductVersionLS);
    }
    return info;
}

ProductTexts BuildProductTexts(const ProductSources& sources)
{
    ProductTexts texts;
    const json* product = sources.document ? json_member(*sources.document, "product") : nullptr;
    if (product && !product->is_object())
        product = nullptr;
    auto field = [&](const char* name) -> std::optional<std::wstring> {
        if (!product)
            return std::nullopt;
        return json_member_wstring(*product, name);
    };
    if (auto title = field("title"))
        texts.title = *title;
    else if (!sources.version_product_name.empty())
        texts.title = sources.version_product_name;
    else
        texts.title = sources.base_name;

    if (product) {
        std::wstring edition = field("edition").value_or(L"");
        texts.info = edition.empty() ? texts.title : texts.title + L" " + edition;
    } else {
        texts.info = sources.version_file_description.empty() ? sources.base_name : sources.version_file_description;
        if (!sources.localized_148.empty())
            texts.info += L" " + sources.localized_148;
    }

    if (auto append = field("append"))
        texts.expansion = *append;
    else
        texts.expansion = texts.title + L" Expansion";

    if (auto brand = field("brand"))
        texts.brand = *brand;
    else if (!sources.version_company_name.empty())
        texts.brand = sources.version_company_name;
    else
        texts.brand = kBrand;
    return texts;
}

const std::wstring& GetProductTitle() { return product_texts().title; }
const std::wstring& GetProductInfo() { return product_texts().info; }
const std::wstring& GetProductExpansion() { return product_texts().expansion; }
const std::wstring& GetProductBrand() { return product_texts().brand; }
const wchar_t* ProductBrandArgument() { return GetProductBrand().c_str(); }
const wchar_t* ProductTitleArgument() { return GetProductTitle().c_str(); }
const wchar_t* ProductExpansionArgument() { return GetProductExpansion().c_str(); }

std::vector<WebsiteEntry> BuildWebSiteList(const nlohmann::json* document)
{
    std::vector<WebsiteEntry> list;
    const json* website = document ? json_member(json_member_or_empty(*document, "address"), "website") : nullptr;
    if (!website || !website->is_array())
        return list;
    for (const json& item : *website) {
        if (!item.is_array() || item.size() < 2)
            continue;
        WebsiteEntry entry;
        if (item.size() >= 3) {
            entry.tags = json_array_to_ints(item[2]);
            bool excluded = false;
            for (std::int32_t tag : entry.tags)
                excluded = excluded || tag == 6 || tag == 3;
            if (excluded)
                continue;
        }
        if (item[0].is_string())
            json_assign_string(entry.caption, item[0]);
        if (item[1].is_string())
            json_assign_string(entry.address, item[1]);
        if (entry.caption.empty() || entry.address.empty())
            continue;
        list.push_back(std::move(entry));
    }
    auto assign = [&](std::int32_t tag, std::int32_t command) {
        for (WebsiteEntry& entry : list) {
            for (std::int32_t t : entry.tags) {
                if (t == tag) {
                    entry.command = command;
                    return;
                }
            }
        }
    };
    assign(1, IDM_WEBSITE_1);
    assign(2, IDM_WEBSITE_2);
    assign(4, IDM_WEBSITE_4);
    std::int32_t next = IDM_WEBSITE_FIRST_EXTRA;
    std::vector<WebsiteEntry> numbered;
    for (WebsiteEntry& entry : list) {
        if (entry.command == 0) {
            if (next > IDM_WEBSITE_LAST)
                continue;
            entry.command = next++;
        }
        numbered.push_back(std::move(entry));
    }
    return numbered;
}

const std::vector<WebsiteEntry>& GetWebSiteList()
{
    static const std::vector<WebsiteEntry> list = BuildWebSiteList(GetLocalizationDocument());
    return list;
}

const WebsiteEntry* FindWebsiteEntry(const std::vector<WebsiteEntry>& list, std::int32_t tag)
{
    for (const WebsiteEntry& entry : list) {
        for (std::int32_t t : entry.tags) {
            if (t == tag)
                return &entry;
        }
    }
    return nullptr;
}

std::wstring WebsiteEntryCaption(const WebsiteEntry& entry)
{
    std::wstring caption = Utf8ToWideString(entry.caption);
    ApplyFormatTag(caption, entry.tags, 8, ProductBrandArgument);
    ApplyFormatTag(caption, entry.tags, 9, ProductTitleArgument);
    ApplyFormatTag(caption, entry.tags, 10, ProductExpansionArgument);
    return caption;
}

std::wstring WebsiteEntryAddress(const WebsiteEntry& entry)
{
    return Utf8ToWideString(entry.address);
}

const wchar_t* PadTextForAlignment(const wchar_t* text, int side)
{
    thread_local std::wstring buffer;
    if (!text || !*text) {
        buffer.clear();
        return buffer.c_str();
    }
    std::wstring source(text);
    int n = int(source.size());
    int lead = count_leading_spaces(source);
    int trail = CountTrailingSpaces(source.c_str(), int(source.size()));
    if (side >= 1) {
        buffer = lead < n ? std::wstring(size_t(n), L' ') + source : source;
    } else if (side <= -1) {
        buffer = trail >= n ? source : source + std::wstring(size_t(n - trail), L' ');
    } else {
        int h = (n + 1) / 2;
        buffer = std::min(lead, trail) >= h ? source
                                            : std::wstring(size_t(h), L' ') + source + std::wstring(size_t(h), L' ');
    }
    return buffer.c_str();
}

void SetLocalizedWindowText(HWND window, const wchar_t* text)
{
    LONG style = GetWindowLongW(window, GWL_STYLE);
    std::optional<int> side;
    if (style & WS_CHILD) {
        wchar_t class_name[64] = {};
        if (!RealGetWindowClassW(window, class_name, 64))
            GetClassNameW(window, class_name, 64);
        if (lstrcmpiW(class_name, L"Button") == 0) {
            int type = style & 0xF;
            auto push_side = [&]() -> int {
                if (style & 0x100)
                    return -1;
                if (style & 0x200)
                    return 1;
                return 0;
            };
            if (type == 0 || type == 1 || (type >= 12 && type <= 15))
                side = push_side();
            else if (type == 2 || type == 3)
                side = (style & BS_PUSHLIKE) ? push_side() : ((style & 0x300) ? 0 : -1);
            else if (type == 4 || type == 5 || type == 6 || type == 9)
                side = (style & 0x300) ? 0 : -1;
        } else if (lstrcmpiW(class_name, L"ListBox") == 0 || lstrcmpiW(class_name, L"ComboBox") == 0) {
            side = -1;
        }
    } else if ((style & WS_CAPTION) == WS_CAPTION) {
        side = -1;
    }
    if (!side) {
        SetWindowTextW(window, text);
        return;
    }
    SetWindowTextW(window, PadTextForAlignment(text, *side));
}
