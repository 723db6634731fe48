// A progress bar on the terminal for a whole run: reading the picture, shading it (the module's progress
// procedure) and writing it; for a batch, over its pictures. Silent when stderr is not a terminal.
#pragma once

#include <cstdint>
#include <string>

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
// Turns the bar off without touching the terminal: in a process forked from the one that draws it.
void LeaveProgressBar();

// Where a batch stands: pictures finished (shaded or failed) of those to shade, the failures among them,
// the pictures skipped (not among those to shade), the part of the work done (0..1, pictures under way
// counted by how far they got), pictures finished a second and seconds left (negative: not known yet).
struct BatchProgress {
    int finished = 0, total = 0, failed = 0, skipped = 0;
    double fraction = 0, rate = 0, secondsLeft = -1;
};
// Turns the batch's bar on when stderr is a terminal.
void EnableBatchProgressBar();
// Draws the batch's bar; drawn again only when what it shows changed.
void ShowBatchProgress(const BatchProgress& progress);
// "0:42", "12:05", "1:02:09".
std::string ClockText(double seconds);
