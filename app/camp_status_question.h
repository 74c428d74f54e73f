// The answer to the test drivers' question about the camp's status panel, kCampStatusMessage of
// app/main_window.h: the game writes the panel's head line ("Lv 4  HP 165/532") to the log as
// "camp status: ..." and answers 1; 0 when no camp runs or it shows no status panel. A driver
// checks the numbers a player reads there without reading pixels. Only a run started with
// "--test-start" asks it. Main thread only.
#pragma once

int LogCampStatus();
