// How many threads the image-file library may use.
#pragma once

namespace rastra {

// The environment variable that sets it for every program of the family.
constexpr const char* kThreadsVariable = "SHEENOVA_THREADS";

// SHEENOVA_THREADS when it holds a whole number from 1 to 256, otherwise the machine's cores (at
// least 1). One thread keeps every writer on its single-threaded path.
int ThreadCount();

}  // namespace rastra
