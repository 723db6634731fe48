// How many threads the family's programs and libraries may use for one piece of work.
#pragma once

namespace platform {

// The environment variable that sets it for every program of the family.
constexpr const char* kThreadsVariable = "SHEENOVA_THREADS";

// SHEENOVA_THREADS when it holds a whole number from 1 to 256, otherwise the machine's cores (at
// least 1). One thread keeps every stage and writer on its single-threaded path.
int ThreadCount();

}  // namespace platform
