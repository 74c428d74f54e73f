// floortool compare: golden pictures against pictures of this run.
#pragma once

#include <string>
#include <vector>

namespace floortool {

// Pairs of (golden, actual) PNG files: each pair matches when 99 % of the pixels lie within 8 in
// every channel. A pair that differs gets "<actual>.diff.png" (differing pixels red). 0 when all
// match, 1 otherwise.
int compare(const std::vector<std::wstring>& files);

} // namespace floortool
