// A sweep over a grid whose cells depend on cells computed before them: each cell of row n reads only
// cells before it in its own row and cells of row n - 1 at most `lead` cells ahead of it (the distance
// sweeps, lead 0; chamfer sweeps that read the row before one cell ahead, lead 1). On several threads
// the rows go in bands of 16 and the cells, sheared by `lead` per row, in blocks; a band of a block
// starts once the block before it and its own band before are done, so every cell reads exactly what it
// reads when the rows go one after the other.
#pragma once

#include <functional>

#include "engine/progress_monitor.h"
#include "engine/worker_pool.h"

// cellsOfRow(n, k0, k1) computes cells k0 .. k1 - 1 of row n (rows 0 .. rows - 1, cells 0 .. cells - 1,
// in the sweep's order). One monitor step per row; false when cancelled. On one thread the rows go in
// order, each whole, with its step after it.
bool RunWavefront(WorkerPool& workers, ProgressMonitor& monitor, int rows, int cells, int lead,
                  const std::function<void(int n, int k0, int k1)>& cellsOfRow);
