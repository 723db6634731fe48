// How many threads the family's programs and libraries may use for one piece of work.
#pragma once

namespace platform {

// The environment variable that sets it for every program of the family.
constexpr const char* kThreadsVariable = "SHEENOVA_THREADS";

// SHEENOVA_THREADS when it holds a whole number from 1 to 256, otherwise the machine's cores (at
// least 1). One thread keeps every stage and writer on its single-threaded path.
int ThreadCount();

// The environment variable that lays files out as a run on that many threads would, whatever threads
// do the work: a program that runs several pictures at once, each on fewer threads than a single run
// would take (shaderhost's batches), sets it so that each file comes out byte for byte as the single
// run writes it.
constexpr const char* kLayoutThreadsVariable = "SHEENOVA_LAYOUT_THREADS";

// The thread count whose layout the writers follow (today no file depends on it: PNG files are the same
// for every thread count): SHEENOVA_LAYOUT_THREADS when it holds a whole number from 1 to 256, otherwise
// ThreadCount().
int LayoutThreadCount();

}  // namespace platform
