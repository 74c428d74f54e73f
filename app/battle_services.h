// What the battle's view reaches in the shell and the script engine: script variables, the
// background music, the dungeon record's music number and the player's "BtlSkipEnable". Installed
// once at start-up.
#pragma once

void InstallBattleViewServices();

// The camp's race figure: the race's unit picture, drawn by the running camp (else the battle's
// view). Installed once at start-up.
void InstallCampFigureMaker();
