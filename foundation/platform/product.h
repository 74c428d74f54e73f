// The names the game is known by: the maker and product keys of its registry key and per-user
// folders, and the product code that names its log file.
#pragma once

namespace product {

inline constexpr const wchar_t* kMakerKey = L"QuillaneWorks";
inline constexpr const wchar_t* kProductKey = L"marovel_4_trial";
inline constexpr const wchar_t* kProductCode = L"marovel_4";

} // namespace product
