/*
 * Runs a range of items in bands, either on the calling thread or on worker threads started at
 * first use. Run publishes a Job in job_ under mutex_ and bumps generation_, so each waiting
 * worker joins it once. Workers take bands in TakeBands and run the body without the lock, while
 * the caller sleeps on done_ and steps the monitor in proportion to the finished items. Close then
 * waits until no worker is in a band or in the job scope, and only after that is a stored band
 * exception rethrown.
 */
#include "engine/worker_pool.h"

#include <algorithm>
#include <system_error>

#include "engine/progress_monitor.h"

namespace {

// Small bands keep the threads evenly loaded and the progress steps frequent; a band of 32 rows of a
// large picture is still long against handing it out.
// How often, at most, a job wakes the calling thread to step the monitor as bands finish.
constexpr int64_t kWakeUps = 64;

// Gives about 16 bands per thread, kept within 1 .. 32 items: 1000 items on 4 threads give 15, 10
// items give 1 and 100000 items give 32.
int BandSize(int64_t items, int threads) {
    return static_cast<int>(std::clamp<int64_t>(items / (int64_t(threads) * 16), 1, 32));
}

}  // namespace

WorkerPool::WorkerPool(int threads) : threads_(std::max(threads, 1)) {}

// quit_ is set under the lock so a worker that is about to wait cannot miss it.
WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void WorkerPool::Start() {
    if (!workers_.empty()) return;
    try {
        for (int i = 0; i < threads_; ++i)
            workers_.emplace_back(&WorkerPool::WorkerLoop, this);
    } catch (const std::system_error&) {
        // Fewer workers than asked for still finish every job; none at all runs it here.
    }
}

bool WorkerPool::Run(int begin, int end, ProgressMonitor& monitor, int64_t steps,
                     const std::function<void(int, int)>& body, int band) {
    const int64_t items = int64_t(end) - begin;
    if (items <= 0) return true;
    // A Run begun while a job is busy, from inside a monitor call, cannot reuse job_, so it runs
    // here.
    if (threads_ <= 1 || busy_ || items == 1) return RunHere(begin, end, monitor, steps, body);
    Start();
    if (workers_.empty()) return RunHere(begin, end, monitor, steps, body);

    std::unique_lock<std::mutex> lock(mutex_);
    busy_ = true;
    job_ = Job{};
    job_.body = &body;
    job_.next = begin;
    job_.end = end;
    job_.band = band > 0 ? band : BandSize(items, threads_);
    job_.items = items;
    // With 6400 items the caller is woken at most once every 100 finished items.
    job_.wakeEvery = std::max<int64_t>(1, items / kWakeUps);
    job_.open = true;
    ++generation_;
    wake_.notify_all();

    int64_t stepped = 0;
    bool cancelled = false;
    try {
        for (;;) {
            // With 200 steps and 100 items, 50 finished items make 100 steps due.
            const int64_t due = steps * job_.finished / items;
            if (!job_.stop && stepped < due) {
                // Posting and pumping happen without the lock, while the workers go on.
                lock.unlock();
                bool go = true;
                for (; go && stepped < due; ++stepped)
                    go = monitor.Continue();
                lock.lock();
                if (!go) {
                    cancelled = true;
                    job_.stop = true;
                }
                continue;
            }
            if (job_.finished == items || (job_.stop && job_.inBands == 0)) break;
            done_.wait(lock);
        }
    } catch (...) {
        // monitor.Continue may throw while the lock is released, so the lock is taken back before
        // Close waits.
        if (!lock.owns_lock()) lock.lock();
        Close(lock);
        throw;
    }
    Close(lock);
    if (job_.failure) std::rethrow_exception(job_.failure);
    return !cancelled;
}

bool WorkerPool::RunHere(int begin, int end, ProgressMonitor& monitor, int64_t steps,
                         const std::function<void(int, int)>& body) {
    const int64_t items = int64_t(end) - begin;
    int64_t stepped = 0;
    for (int i = begin; i < end; ++i) {
        body(i, i + 1);
        for (const int64_t due = steps * (i - begin + 1) / items; stepped < due; ++stepped)
            if (!monitor.Continue()) return false;
    }
    return true;
}

void WorkerPool::Close(std::unique_lock<std::mutex>& lock) {
    job_.stop = true;
    // open is cleared only after this wait, and a worker that wakes after that never joins this
    // job, since its wait needs open.
    done_.wait(lock, [this] { return job_.inBands == 0 && job_.joined == 0; });
    job_.open = false;
    busy_ = false;
}

void WorkerPool::WorkerLoop() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // A worker sleeps until quit or until there is a job whose generation it has not yet
        // joined, so it never joins the same job twice.
        wake_.wait(lock, [&] { return quit_ || (job_.open && generation_ != seen); });
        if (quit_) return;
        seen = generation_;
        ++job_.joined;
        const JobScope scope = scope_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            if (scope)
                scope(&WorkerPool::TakeBands, this);
            else
                TakeBands(this);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure) {
            // Only the first failure is kept, and stop keeps the other workers from taking more
            // bands.
            if (!job_.failure) job_.failure = failure;
            job_.stop = true;
        }
        --job_.joined;
        done_.notify_all();
    }
}

void WorkerPool::TakeBands(void* context) {
    WorkerPool& pool = *static_cast<WorkerPool*>(context);
    Job& job = pool.job_;
    std::unique_lock<std::mutex> lock(pool.mutex_);
    while (!job.stop && job.next < job.end) {
        const int first = job.next, last = std::min(job.end, first + job.band);
        job.next = last;
        ++job.inBands;
        const std::function<void(int, int)>& body = *job.body;
        lock.unlock();
        std::exception_ptr failure;
        try {
            body(first, last);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        --job.inBands;
        const int64_t before = job.finished;
        // Items of a band that threw count as finished too, so finished still reaches items.
        job.finished += last - first;
        if (failure) {
            if (!job.failure) job.failure = failure;
            job.stop = true;
        }
        // The calling thread steps the monitor in bursts: waking it after every band of a fine-grained
        // job would cost more than the band.
        if (job.stop || job.finished == job.items || before / job.wakeEvery != job.finished / job.wakeEvery)
            pool.done_.notify_all();
    }
}
