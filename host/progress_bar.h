// A progress bar on the terminal for the module's progress procedure; silent when stderr is not a
// terminal.
#pragma once

#include <cstdint>

// Turns the bar on when stderr is a terminal.
void EnableProgressBar();
// The module's progress procedure: `done` of `total`; 0 of 0 starts the bar.
void ShowProgress(int32_t done, int32_t total);
// Clears the bar's line.
void EndProgressBar();
