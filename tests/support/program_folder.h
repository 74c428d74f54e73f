// Tests reach their fixture files the way the game reaches its data: the program folder points
// at a fixture folder, whose "script\" subfolder then holds the scripts ("tests/script/fixtures",
// the built demo). The folder tables must be registered, as at start-up (RegisterDataFolders).
// An empty folder returns to the program's own folder.
#pragma once

#include <string>

#include "foundation/files/files_local.h"

namespace marovel::test {

inline void use_program_folder(const std::wstring& folder) { files_local::set_program_folder_override(folder); }

} // namespace marovel::test
