// shaderhost apply -o OUTDIR: many pictures in one run. The module is loaded once, by this process;
// the pictures are shaded by worker processes forked from it after the module and the style are ready
// (the module keeps one run's state in its own globals, so two pictures at once need two processes),
// which share the machine's threads: small pictures side by side on a thread each, a large one alone on
// all of them. Each output is written as the single run writes it, atomically; outputs that are there
// are skipped unless --overwrite, so a batch run again goes on where it stopped.
#pragma once

#include <string>

#include "host/command_line.h"
#include "host/plugin_module.h"

// Pictures of at least this many pixels are shaded alone on every thread (bands inside the render);
// smaller ones side by side, one a job.
constexpr long long kAlonePixels = 4LL << 20;

// Runs the batch `line` names with the loaded `module`. The exit status: 0 every picture shaded or
// skipped, 1 any picture failed (each told on its own line) or the batch could not start, 2 a list the
// batch refuses (two pictures to one name, an output that is an input, a format that is not written)
// before anything is shaded; `error` holds the reason of a batch that could not start. Interrupted by
// SIGINT, SIGTERM or SIGHUP, the workers stop, no half-written file stays, and the program ends as the
// signal asks.
int ApplyBatch(const CommandLine& line, const PluginModule& module, const std::string& programFolder,
               const std::string& moduleFolder, std::string& error);
