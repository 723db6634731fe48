// What the module does for each selector of the entry point. Each takes the call globals of the current
// call and answers through its result code.
#pragma once

#include "filter/application.h"
#include "filter/call_globals.h"

// The module's one application object, created on first use and kept until the module is unloaded.
Application& ModuleApplication();

void DoAbout();
void DoParameters(CallGlobals& globals);
// Tells the host how many rows to deliver a strip at a time and how much memory that takes.
void DoPrepare(CallGlobals& globals);
// Runs the filter: the style from the descriptor or the parameter block, the host's pixels in, the
// rendered result out.
void DoStart(CallGlobals& globals, Application& app);
void DoContinue();
void DoFinish(CallGlobals& globals);
