// A progress bar on the terminal for a whole run: reading the picture, shading it (the module's progress
// procedure) and writing it. Silent when stderr is not a terminal.
#pragma once

#include <cstdint>

enum class RunPhase { Reading, Shading, Writing };

// Turns the bar on when stderr is a terminal; the weights are the parts of the bar the three phases
// take (the image library tells no progress inside a file, so reading and writing move the bar when
// they end).
void EnableProgressBar(int readingWeight, int shadingWeight, int writingWeight);
// The phase now running: the bar moves to its start and shows its name.
void BeginPhase(RunPhase phase);
// The current phase is done: the bar moves to its end.
void EndPhase();
// The module's progress procedure: `done` of `total` of the shading; 0 of 0 starts it.
void ShowProgress(int32_t done, int32_t total);
// Clears the bar's line so that a message can be printed; the next step draws it again.
void InterruptProgressBar();
// Clears the bar's line and turns the bar off.
void EndProgressBar();
