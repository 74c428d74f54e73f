// Paths of the repository and the build folder as the Windows program under test sees them.
// Wine maps the Linux root to drive Z:, so "/work/x" is "Z:\work\x".
#pragma once
#include <string>

namespace marovel::test {

// A path below the repository root, given with forward slashes ("tests/foundation/data/a.pak").
std::wstring source_path(const std::wstring& relative);
// A fresh empty folder below the build folder for one test's files; removed on the next call
// with the same name.
std::wstring scratch_folder(const std::wstring& name);

} // namespace marovel::test
