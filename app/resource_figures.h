// The test drivers' question about what the running program holds: the registered message
// "marovel_4 resource figures" makes the game write one log line with its private bytes, the
// bytes its heaps hand out, its open handles, its live textures and its live effects, so a driver
// that plays many battles in one program sees whether they grow (and whether grown private bytes
// are held, or only kept committed by a heap after they were freed). Only a run started with
// "--test-start" answers it. Main thread only.
#pragma once

constexpr wchar_t kResourceFiguresMessage[] = L"marovel_4 resource figures";

// Writes the line "Resource figures: private bytes N; heap bytes in use N; handles N; textures N;
// effects N; models N; mesh draws N; longest frame N ms; heap blocks in use N; the run-time heap's
// bytes in use N; its blocks in use N" to the debug log and answers 1. The longest frame is the
// longest while the message loop stayed away since the last figures. The heaps' figures sum every
// heap of the process; the run-time heap's are those of the heap the game's new and malloc use.
int LogResourceFigures();
