// The test drivers' question about what the running program holds: the registered message
// "marovel_4 resource figures" makes the game write one log line with its private bytes, its open
// handles, its live textures and its live effects, so a driver that plays many battles in one
// program sees whether they grow. Only a run started with "--test-start" answers it. Main thread
// only.
#pragma once

constexpr wchar_t kResourceFiguresMessage[] = L"marovel_4 resource figures";

// Writes the line "Resource figures: private bytes N; handles N; textures N; effects N" to the
// debug log and answers 1.
int LogResourceFigures();
