// Paths of the repository and the build folder as the Windows program under test sees them.
// Wine maps the Linux root to drive Z:, so "/work/x" is "Z:\work\x".
#pragma once
#include <string>

#include <windows.h>

namespace marovel::test {

// A path below the repository root, given with forward slashes ("tests/foundation/data/a.pak").
std::wstring source_path(const std::wstring& relative);
// The bytes of a file (empty when it cannot be read).
std::string read_file_bytes(const std::wstring& path);
// A path below the build folder ("app/marovel_4.exe").
std::wstring build_path(const std::wstring& relative);
// The game program the tests start: MAROVEL_GAME_EXE when set (the shipped 32-bit program of the
// package), else the build's "app/marovel_4.exe".
std::wstring game_program_path();
// The data folder the game plays over: MAROVEL_GAME_DATA when set (the package's own folder), else
// the build's folder `data` ("demo", "release_data").
std::wstring game_data_path(const std::wstring& data);
// The built game program loaded as a data file, for its dialog templates and other resources;
// null when it has not been built.
HMODULE program_resources();
// A fresh empty folder for one test's files, in a folder of the test program's own below the
// build folder's "test-scratch" (or below MAROVEL_TEST_SCRATCH when set); removed on the next call
// with the same name. A second run of the same program at once has folders of its own.
std::wstring scratch_folder(const std::wstring& name);

} // namespace marovel::test
