// The save files' script functions (_LoadGameData, _LoadGameFile, _RedefinitionMemoryVar,
// _SaveMenu, _LoadMenu), added to every new Lua state once installed at start-up.
#pragma once

void InstallSaveBindings();
