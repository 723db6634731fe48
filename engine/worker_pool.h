// Worker threads for the stages whose rows (or columns) are computed independently of each other. A
// job's items are split into bands that the workers take in turn; the thread that runs the job does no
// band itself but keeps the stage's progress and cancel contract: it steps the monitor (posting and
// pumping) as bands finish, and stops handing out bands once the monitor says cancel. A job returns
// only when no worker touches its data any more.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ProgressMonitor;

class WorkerPool {
  public:
    // Runs around everything a worker does for one job, on the worker: the module makes its allocation
    // rules hold there as on the calling thread.
    using JobScope = void (*)(void (*work)(void* context), void* context);

    // `threads` workers, started at the first job that uses them; one (or fewer) runs every job on the
    // calling thread, item by item, as a plain loop would.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int Threads() const { return threads_; }
    void SetJobScope(JobScope scope) { scope_ = scope; }

    // Calls body(first, last) for bands of the items [begin, end) and makes `steps` calls of
    // monitor.Continue() spread over them in proportion to the finished items (one per item when steps
    // equals the item count; none for 0). Bands hold `band` items (0: a size fitted to the job) and are
    // handed out in the order of their items, so a band may wait for an earlier one. False when the
    // monitor said cancel: bands not yet begun are skipped. A band that throws stops the job, and its
    // exception is thrown here once the job is over.
    bool Run(int begin, int end, ProgressMonitor& monitor, int64_t steps,
             const std::function<void(int, int)>& body, int band = 0);

  private:
    struct Job {
        const std::function<void(int, int)>* body = nullptr;
        int next = 0, end = 0, band = 1;
        int64_t finished = 0;  // items done
        int64_t items = 0;
        int64_t wakeEvery = 1;  // items between wake-ups of the calling thread
        int inBands = 0;        // workers inside a band
        int joined = 0;         // workers inside the job scope
        bool open = false;      // workers may still join
        bool stop = false;
        std::exception_ptr failure;
    };

    bool RunHere(int begin, int end, ProgressMonitor& monitor, int64_t steps,
                 const std::function<void(int, int)>& body);
    void Start();
    void WorkerLoop();
    static void TakeBands(void* pool);
    // Stops the job and waits until no worker is inside it; the lock is held.
    void Close(std::unique_lock<std::mutex>& lock);

    const int threads_;
    JobScope scope_ = nullptr;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;  // workers: a job or the end
    std::condition_variable done_;  // the job's thread: bands finished
    uint64_t generation_ = 0;
    bool quit_ = false;
    bool busy_ = false;  // a job runs; a job started from inside it (a pumped message) runs here
    Job job_;
};
