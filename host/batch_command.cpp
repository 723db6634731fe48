/*
 * Shades a list of pictures in forked worker processes, each working on one picture at a time.
 * ApplyBatch builds the style once, plans the list into BatchItems, sets aside outputs that are
 * already there and splits the threads between pictures. It then installs signal handlers and
 * hands out "J" messages over one socket pair per worker. The workers answer with progress,
 * diagnostics and a result line, which the parent turns into the batch bar, warnings told once
 * each and a summary. A stopping signal only sets g_signal and wakes the parent's poll through
 * g_wake; the parent then ends the workers, restores the signals and raises the same signal on
 * itself.
 */
#include "host/batch_command.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/apply_command.h"
#include "host/batch_plan.h"
#include "host/diagnostics.h"
#include "host/picture_files.h"
#include "host/progress_bar.h"
#include "platform/paths.h"
#include "platform/thread_count.h"

namespace {

using Clock = std::chrono::steady_clock;

// The order matches the `previous` array in ApplyBatch, which saves and restores the actions by
// index.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The first stopping signal, and the pipe that wakes the waiting loop for it.
volatile sig_atomic_t g_signal = 0;
// A self-pipe: the handler writes a byte so that poll returns at once. It is non-blocking, so the
// handler never waits on it.
int g_wake[2] = {-1, -1};

// Only the first signal is kept. errno is saved around write so that the interrupted code sees it
// unchanged, and a failed write is ignored, since a full pipe already wakes poll.
void OnSignal(int signal) {
    if (g_signal == 0) g_signal = signal;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_wake[1], &byte, 1);
    errno = saved;
}

// What the batch's processes share: the pictures, and all that shading one takes.
struct Batch {
    // Each process holds the same copy from the fork, so an index in a message names the same
    // picture on both sides.
    std::vector<BatchItem> items;
    ShadeSetup setup;
    bool strict = false;
};

// Messages are datagrams of one socket pair per worker, in text:
//   to a worker:   "J index threads"                       shade picture `index` on `threads` threads
//   from a worker: "P index permille"                      how far the picture got
//                  "D index line"                          a note or warning about it
//                  "R index status decode render encode error"   it is done (status 0) or failed
constexpr std::size_t kMessageBytes = 65536;

// Retries only when a signal interrupts. MSG_NOSIGNAL turns a closed peer into a false return
// instead of SIGPIPE.
bool Send(int socket, const std::string& message) {
    for (;;) {
        if (send(socket, message.data(), message.size(), MSG_NOSIGNAL) >= 0) return true;
        if (errno != EINTR) return false;
    }
}

// ---- The worker's side.

int g_workerSocket = -1;
int g_workerItem = -1;
// Reset to -1 for each picture, so that its first report always goes out.
int g_workerPermille = -1;

// The module's progress procedure in a worker: reading is the first tenth of a picture, shading the next
// half, writing the rest.
void WorkerProgress(int32_t done, int32_t total) {
    // Maps the module's count into 100 to 600 permille: 3 done of 10 gives 100 + 0.3 × 500 = 250.
    // A total of zero or less gives 100.
    const double fraction = total > 0 ? std::clamp(double(done) / total, 0.0, 1.0) : 0;
    const int permille = 100 + int(fraction * 500);
    // A report goes out only after a rise of 10 permille, and MSG_DONTWAIT drops it rather than
    // let a full socket hold up shading.
    if (permille < g_workerPermille + 10) return;
    g_workerPermille = permille;
    const std::string message = "P " + std::to_string(g_workerItem) + " " + std::to_string(permille);
    send(g_workerSocket, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Shades the pictures the parent sends until it closes the socket; never returns.
[[noreturn]] void WorkerMain(int socket, const Batch& batch) {
    g_workerSocket = socket;
    // ApplyBatch leaves progressBar false, so ShadePicture hands WorkerProgress to the module
    // instead of drawing a terminal bar.
    ShadeSetup setup = batch.setup;
    setup.progress = WorkerProgress;
    std::vector<char> buffer(kMessageBytes);
    for (;;) {
        // One byte is kept for the terminator. A zero read means the parent closed the socket, and
        // the worker exits with 0.
        const ssize_t got = recv(socket, buffer.data(), buffer.size() - 1, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) _exit(0);
        buffer[std::size_t(got)] = '\0';
        int index = -1, threads = 1;
        // A job that does not parse or names no picture ends the worker with status 3, which the
        // parent reports through EndText.
        if (std::sscanf(buffer.data(), "J %d %d", &index, &threads) != 2 || index < 0 ||
            std::size_t(index) >= batch.items.size())
            _exit(3);
        const BatchItem& item = batch.items[std::size_t(index)];
        // Nothing else runs in this process between pictures, so the environment may change here.
        setenv(platform::kThreadsVariable, std::to_string(threads).c_str(), 1);
        g_workerItem = index;
        g_workerPermille = -1;

        Diagnostics diagnostics(batch.strict);
        // Lines are kept rather than printed, so they can be sent to the parent below.
        diagnostics.Print(false);
        std::string error;
        PictureTimes times;
        int status = kExitFailed;
        try {
            // The output is checked again just before its picture, since time has passed since the
            // plan; a target that cannot be written fails without reading the input.
            if (const std::string why = WhyNotWritable(item.output); !why.empty())
                error = "cannot write " + item.output + ": " + why;
            else
                status =
                    ShadePicture(setup, item.input, item.selection, item.output, diagnostics, error, times);
        } catch (...) {
            status = kExitFailed;
            error = "out of memory";
        }
        // A picture --strict stopped fails for the errors it made of warnings, told on its failure line.
        const bool stopped = status != kExitDone && diagnostics.Status() != kExitDone;
        if (stopped) error.clear();
        const std::string prefix = std::to_string(index) + " ";
        for (const std::string& line : diagnostics.Lines()) {
            if (stopped && line.starts_with("error: "))
                error += (error.empty() ? "" : "; ") + line.substr(7);
            else
                Send(socket, "D " + prefix + line.substr(0, kMessageBytes / 2));
        }
        char numbers[128];
        // The numbers end with a space, which lets the parent find where the error text begins.
        std::snprintf(numbers, sizeof numbers, "%d %.6f %.6f %.6f ", status, times.decode, times.render,
                      times.encode);
        // A result line that cannot be sent means the parent is gone, so the worker exits.
        if (!Send(socket, "R " + prefix + numbers + error.substr(0, kMessageBytes / 2))) _exit(0);
    }
}

// ---- The parent's side.

struct Worker {
    pid_t pid = -1;
    int socket = -1;
    int item = -1;  // the picture it shades, or -1 while it waits
    // True while the picture on this worker has every thread of the batch.
    bool alone = false;
    double fraction = 0;  // of its picture
};

// Starts a worker process; false with errno when none can be made.
bool StartWorker(Worker& worker, const std::vector<Worker>& workers, const Batch& batch) {
    int pair[2];
    // SOCK_SEQPACKET keeps message boundaries, so each recv returns one whole message.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair) != 0) return false;
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    // Taken before fork so that the child can tell whether the parent ended before the death
    // signal was set; such a child exits at once.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        const int saved = errno;
        close(pair[0]);
        close(pair[1]);
        errno = saved;
        return false;
    }
    if (pid == 0) {
        // The worker ends with the parent, and stops on a signal as a single run would (removing the
        // temporary file of a picture it is writing).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(0);
        for (int signal : kSignals) {
            struct sigaction current {};
            // Only signals whose handler is OnSignal go back to the default; signals the batch
            // left ignored stay ignored.
            if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != OnSignal) continue;
            struct sigaction plain {};
            plain.sa_handler = SIG_DFL;
            sigemptyset(&plain.sa_mask);
            sigaction(signal, &plain, nullptr);
        }
        LeaveProgressBar();
        // The child closes the parent's end, the wake pipe and every other worker's socket, so
        // that no other child keeps a worker's socket open when the parent closes it, and that
        // worker's recv returns 0.
        close(pair[0]);
        close(g_wake[0]);
        close(g_wake[1]);
        for (const Worker& other : workers)
            if (other.socket >= 0) close(other.socket);
        WorkerMain(pair[1], batch);
    }
    close(pair[1]);
    worker.pid = pid;
    worker.socket = pair[0];
    worker.item = -1;
    return true;
}

// Why a worker ended, for the picture it was shading.
std::string EndText(int status) {
    // A worker killed by a signal is told by its number and name; otherwise its exit status is
    // given.
    if (WIFSIGNALED(status))
        return "the process shading it ended on signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    return "the process shading it ended with status " + std::to_string(WEXITSTATUS(status));
}

// Makes the output folder (and the folders above it) when missing; the reason it cannot be written in.
std::string PrepareFolder(const std::string& folder) {
    std::string path;
    // Walks each prefix that ends before a slash, then the whole path: "out/a/b" checks "out",
    // "out/a" and "out/a/b", making each one that is missing. The search starts past the first
    // character, so a leading slash never gives an empty prefix.
    for (std::size_t at = 0; at != std::string::npos;) {
        const std::size_t slash = folder.find('/', at + 1);
        path = folder.substr(0, slash);
        at = slash;
        struct stat st;
        if (path.empty() || stat(path.c_str(), &st) == 0) {
            if (!path.empty() && !S_ISDIR(st.st_mode)) return path + " is not a folder";
            continue;
        }
        // EEXIST is accepted in case the folder appeared between stat and mkdir.
        if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
            return "the folder " + path + " cannot be made (" + std::strerror(errno) + ")";
    }
    // Writing files in a folder needs both write and search permission.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return errno == EROFS ? "the folder " + folder + " is on a read-only disk"
                              : "no permission to write in the folder " + folder;
    return "";
}

// The warnings and notes of a batch: the first of a kind is printed, later ones (the same text for
// another picture) only counted, and told at the end.
class BatchDiagnostics {
  public:
    void Add(const BatchItem& item, const std::string& line) {
        std::string kind = line;
        // Every occurrence of the output and input names becomes "{}", so that "warning: a.png …"
        // and "warning: b.png …" are one kind. The search resumes two characters on, past the
        // inserted "{}".
        for (const std::string* name : {&item.output, &item.input})
            for (std::size_t at = kind.find(*name); !name->empty() && at != std::string::npos;
                 at = kind.find(*name, at + 2))
                kind.replace(at, name->size(), "{}");
        // The first picture of a kind is printed in full over the bar; later ones only add to its
        // count.
        auto [entry, fresh] = kinds_.try_emplace(kind, Kind{item.input, 0});
        if (!fresh) {
            ++entry->second.repeats;
            return;
        }
        order_.push_back(kind);
        InterruptProgressBar();
        std::fprintf(stderr, "shaderhost: %s\n", line.c_str());
    }
    void Finish() {
        // Kinds are told in the order they were first seen, as "note" when they start with "note:"
        // and as "warning" otherwise.
        for (const std::string& kind : order_)
            if (const Kind& k = kinds_[kind]; k.repeats > 0)
                std::fprintf(stderr, "shaderhost: %d more picture%s got the same %s as %s\n", k.repeats,
                             k.repeats == 1 ? "" : "s", kind.starts_with("note:") ? "note" : "warning",
                             k.first.c_str());
    }

  private:
    struct Kind {
        std::string first;
        int repeats = 0;
    };
    std::map<std::string, Kind> kinds_;
    std::vector<std::string> order_;
};

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

int CountFrom(const std::string& text, int fallback) {
    // Empty text gives the fallback; anything else is read by atoi.
    return text.empty() ? fallback : std::atoi(text.c_str());
}

}  // namespace

int ApplyBatch(const CommandLine& line, const PluginModule& module, const std::string& programFolder,
               const std::string& moduleFolder, std::string& error) {
    const Clock::time_point begin = Clock::now();
    Batch batch;
    ShadeSetup& setup = batch.setup;
    if (!line.background.empty() && !ParseColour(line.background, setup.background, error)) return kExitUsage;
    Diagnostics diagnostics(line.strict);
    // The style is built once here, and each worker gets it through the fork.
    if (int status = BuildRunStyle(line, moduleFolder, programFolder, setup.style, diagnostics, error);
        status != kExitDone)
        return status;
    if (diagnostics.Status() != kExitDone) {
        error = "--strict: stopped before shading for the errors above; nothing is written";
        return diagnostics.Status();
    }
    setup.programFolder = programFolder;
    setup.moduleFolder = moduleFolder;
    setup.entryPoint = module.EntryPoint();
    setup.expand = line.expand;
    setup.haveBackground = !line.background.empty();
    batch.strict = line.strict;

    // The list: the names given, then those of --from.
    BatchRequest request;
    request.inputs = line.inputs;
    if (!line.from.empty()) {
        // "-" reads the names from standard input, which is never closed; a named file is opened
        // with O_CLOEXEC so that workers do not inherit it.
        const bool standardInput = line.from == "-";
        struct stat st;
        if (!standardInput && stat(line.from.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            error = "cannot read the names from " + line.from + ": it is a folder";
            return kExitFailed;
        }
        const int fd = standardInput ? STDIN_FILENO : open(line.from.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = "cannot read the names from " + line.from + ": " +
                    (errno == ENOENT ? std::string("no such file") : std::strerror(errno));
            return kExitFailed;
        }
        const bool read =
            ReadNameList(fd, line.nul, standardInput ? "standard input" : line.from, request.inputs, error);
        if (!standardInput) close(fd);
        if (!read) return kExitFailed;
    }
    request.outputFolder = line.outputFolder;
    request.namePattern = line.name;
    request.selectionPattern = line.selection;
    request.shardIndex = line.shardIndex;
    request.shardCount = line.shardCount;
    // A plan that cannot be made is a usage error.
    if (!PlanBatch(request, batch.items, error)) return kExitUsage;
    std::vector<BatchItem>& items = batch.items;
    const std::string shardText =
        line.shard.empty() ? ""
                           : "shard " + line.shard + " (" + Plural(int(items.size()), "picture", "pictures") +
                                 " of " + std::to_string(request.inputs.size()) + "): ";

    std::vector<int> toShade;
    int skipped = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // An output that is already there is skipped unless --overwrite is given, and it counts in
        // the summary's skipped.
        if (items[i].exists && !line.overwrite)
            ++skipped;
        else
            toShade.push_back(int(i));
    }

    // A dry run lists every item, skipped or not, and returns before any folder is made or any
    // file is written.
    if (line.dryRun) {
        for (const BatchItem& item : items) {
            const bool skip = item.exists && !line.overwrite;
            std::printf("%s %s%s%s -> %s%s\n", skip ? "skip " : "shade", item.input.c_str(),
                        item.selection.empty() ? "" : " with the selection ", item.selection.c_str(),
                        item.output.c_str(),
                        skip          ? " (it is there; --overwrite shades it again)"
                        : item.exists ? " (replaced)"
                                      : "");
        }
        std::printf("%s%s would be shaded, %s (dry run: nothing is written)\n", shardText.c_str(),
                    Plural(int(toShade.size()), "picture", "pictures").c_str(),
                    (std::to_string(skipped) + " skipped").c_str());
        return kExitDone;
    }
    // Nothing to shade is not a failure: the exit is 0, with the first of three reasons that fits.
    if (toShade.empty()) {
        std::fprintf(stderr, "shaderhost: %snothing to shade: %s\n", shardText.c_str(),
                     request.inputs.empty() ? "the list names no pictures"
                     : items.empty()        ? "no picture falls to this shard"
                                     : "every output is there already (--overwrite shades them again)");
        return kExitDone;
    }
    // The output folder is made only now, after the dry run and the empty case have returned.
    if (const std::string why = PrepareFolder(line.outputFolder); !why.empty()) {
        error = "cannot write in " + line.outputFolder + ": " + why;
        return kExitFailed;
    }

    // The image library stays loaded for the batch, so that the workers find it mapped.
    const std::string library = platform::JoinPath(programFolder.empty() ? "." : programFolder, "Rastra.dl");
    // This may fail and give null; the batch still runs, and only a library that was loaded is
    // closed later.
    void* rastra = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);

    // The split: `threads` is what the whole batch may use. A picture of kAlonePixels or more runs alone
    // on all of them (its render, reading and writing split in bands); smaller ones run `jobs` at a time,
    // sharing the threads.
    const int threads = CountFrom(line.threads, platform::ThreadCount());
    // Without --jobs, as many pictures run at once as there are threads, but never more than there
    // are pictures: with 8 threads and 3 pictures, jobs is 3 and each picture gets 8 / 3 = 2
    // threads.
    const int jobs = std::min<int>(CountFrom(line.jobs, threads), int(toShade.size()));
    const int sharedThreads = std::max(1, threads / jobs);
    std::vector<double> weight(items.size(), 1);
    std::vector<bool> alone(items.size(), false);
    double totalWeight = 0;
    for (int index : toShade) {
        BatchItem& item = items[std::size_t(index)];
        int width = 0, height = 0;
        if (PictureSize(programFolder, item.input, width, height)) item.pixels = int64_t(width) * height;
        // With a single job nothing runs beside a picture, so none is marked alone.
        alone[std::size_t(index)] = jobs > 1 && item.pixels >= kAlonePixels;
        // Each weight is at least 65,536 pixels, so that small or unsized pictures still move the
        // bar; totalWeight covers only the pictures to shade.
        weight[std::size_t(index)] = double(std::max<int64_t>(item.pixels, 1 << 16));
        totalWeight += weight[std::size_t(index)];
    }
    // The pictures that run alone first, then the rest side by side, each group in the list's order.
    std::stable_partition(toShade.begin(), toShade.end(),
                          [&](int index) { return alone[std::size_t(index)]; });

    // The wake pipe must exist before the handlers that write to it are set.
    if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("cannot start the batch: ") + std::strerror(errno);
        if (rastra) dlclose(rastra);
        return kExitFailed;
    }
    // A signal the batch was started to ignore (nohup, a background job) stays ignored.
    struct sigaction previous[3];
    for (int i = 0; i < 3; ++i) {
        struct sigaction handler {};
        handler.sa_handler = OnSignal;
        sigemptyset(&handler.sa_mask);
        sigaction(kSignals[i], &handler, &previous[i]);
        if (previous[i].sa_handler == SIG_IGN) sigaction(kSignals[i], &previous[i], nullptr);
    }

    EnableBatchProgressBar();
    BatchDiagnostics told;
    std::vector<Worker> workers;
    // Reserving jobs slots keeps emplace_back below from moving the workers, so the `idle` pointer
    // and the references the lambdas take stay valid.
    workers.reserve(std::size_t(jobs));
    std::size_t next = 0;
    int shaded = 0, failed = 0;
    double doneWeight = 0;
    PictureTimes sum;
    std::string startFailure;
    const Clock::time_point shadingStart = Clock::now();

    // Counts a picture as shaded or failed, printing failures over the bar; the worker stays alive
    // and free for the next job.
    const auto finish = [&](Worker& worker, int status, const std::string& why) {
        const BatchItem& item = items[std::size_t(worker.item)];
        if (status == kExitDone) {
            ++shaded;
        } else {
            ++failed;
            InterruptProgressBar();
            std::fprintf(stderr, "shaderhost: failed: %s: %s\n", item.input.c_str(), why.c_str());
        }
        doneWeight += weight[std::size_t(worker.item)];
        worker.item = -1;
        worker.alone = false;
        worker.fraction = 0;
    };
    // Reaps a worker whose socket closed or could not be written to. A picture it held fails with
    // the reason it ended, unless the batch is stopping, in which case it counts as not shaded.
    // The slot, with pid -1, can be started again.
    const auto ended = [&](Worker& worker) {
        int status = 0;
        close(worker.socket);
        while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (worker.item >= 0 && g_signal == 0) finish(worker, kExitFailed, EndText(status));
        worker.pid = -1;
        worker.socket = -1;
        worker.item = -1;
    };
    // The bar's fraction is the finished weight plus each running picture's weight times its last
    // progress.
    const auto draw = [&] {
        double done = doneWeight;
        for (const Worker& worker : workers)
            if (worker.item >= 0) done += weight[std::size_t(worker.item)] * worker.fraction;
        const double elapsed = std::chrono::duration<double>(Clock::now() - shadingStart).count();
        BatchProgress progress;
        progress.finished = shaded + failed;
        progress.total = int(toShade.size());
        progress.failed = failed;
        progress.skipped = skipped;
        progress.fraction = done / totalWeight;
        progress.rate = elapsed > 0 ? progress.finished / elapsed : 0;
        // The time left is estimated only after a second and some progress: 10 s for a quarter of
        // the weight gives 10 × 3 / 1 = 30 s more.
        if (done > 0 && elapsed >= 1) progress.secondsLeft = elapsed * (totalWeight - done) / done;
        ShowBatchProgress(progress);
    };

    std::vector<char> buffer(kMessageBytes);
    while (g_signal == 0) {
        // Hands out pictures while the split allows: one that runs alone waits for the others to end,
        // and nothing starts beside it.
        for (; next < toShade.size() && startFailure.empty(); ++next) {
            const int index = toShade[next];
            int busy = 0;
            bool aloneRunning = false;
            Worker* idle = nullptr;
            for (Worker& worker : workers) {
                if (worker.item >= 0) {
                    ++busy;
                    aloneRunning = aloneRunning || worker.alone;
                } else if (worker.pid > 0 && !idle) {
                    idle = &worker;
                }
            }
            // A break leaves the picture at `next` for a later pass of the outer loop, after poll.
            if (aloneRunning || busy >= jobs || (alone[std::size_t(index)] && busy > 0)) break;
            if (!idle) {
                for (Worker& worker : workers)
                    if (worker.pid < 0) idle = &worker;
                if (!idle && workers.size() < std::size_t(jobs)) idle = &workers.emplace_back();
                if (!idle) break;
                // When a start fails, the picture waits for a later pass; the batch stops with
                // startFailure only when no worker is busy and none is alive.
                if (!StartWorker(*idle, workers, batch)) {
                    // Fewer workers do the rest; with none, the batch cannot go on.
                    if (busy == 0 && std::none_of(workers.begin(), workers.end(),
                                                  [](const Worker& w) { return w.pid > 0; }))
                        startFailure =
                            std::string("cannot start a process to shade in: ") + std::strerror(errno);
                    break;
                }
            }
            idle->item = index;
            idle->alone = alone[std::size_t(index)];
            const int pictureThreads = idle->alone ? threads : sharedThreads;
            if (!Send(idle->socket, "J " + std::to_string(index) + " " + std::to_string(pictureThreads))) {
                // A job that cannot be sent fails its picture and ends the worker; continue moves
                // past it, so that picture is not tried again.
                ended(*idle);
                continue;
            }
        }
        const bool busy =
            std::any_of(workers.begin(), workers.end(), [](const Worker& w) { return w.item >= 0; });
        // Leaves the loop when nothing is running and either every picture has been handed out or
        // no worker can start.
        if (!busy && (next >= toShade.size() || !startFailure.empty())) break;
        draw();

        std::vector<pollfd> waits{{g_wake[0], POLLIN, 0}};
        for (const Worker& worker : workers)
            if (worker.socket >= 0) waits.push_back({worker.socket, POLLIN, 0});
        // The 250 ms limit redraws the bar and checks g_signal even when no message comes; the
        // wake pipe only cuts the wait short.
        if (poll(waits.data(), waits.size(), 250) < 0 && errno != EINTR) break;
        for (const pollfd& wait : waits) {
            if (wait.revents == 0 || wait.fd == g_wake[0]) continue;
            const auto worker = std::find_if(workers.begin(), workers.end(),
                                             [&](const Worker& w) { return w.socket == wait.fd; });
            // The read is non-blocking, so a socket that has nothing to read is passed over; a
            // zero read or any other error means the worker ended.
            const ssize_t got = recv(worker->socket, buffer.data(), buffer.size() - 1, MSG_DONTWAIT);
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (got <= 0) {
                ended(*worker);
                continue;
            }
            buffer[std::size_t(got)] = '\0';
            const char kind = buffer[0];
            char* rest = buffer.data() + 2;
            const long index = std::strtol(rest, &rest, 10);
            // A message must name the worker's current picture and have a space after the index;
            // any other message is dropped.
            if (index != worker->item || *rest != ' ') continue;
            ++rest;
            const BatchItem& item = items[std::size_t(index)];
            if (kind == 'P') {
                worker->fraction = std::atoi(rest) / 1000.0;
            } else if (kind == 'D') {
                told.Add(item, rest);
            } else if (kind == 'R') {
                int status = kExitFailed;
                PictureTimes times;
                int used = 0;
                // %n gives where the error text begins. If the line does not parse, status stays
                // failed and the whole rest of the line is the reason.
                std::sscanf(rest, "%d %lf %lf %lf %n", &status, &times.decode, &times.render, &times.encode,
                            &used);
                sum.decode += times.decode;
                sum.render += times.render;
                sum.encode += times.encode;
                finish(*worker, status, rest + used);
            }
        }
    }
    if (g_signal == 0) draw();

    // The workers end: told by their sockets closing, or, when the batch was stopped, by the signal.
    for (Worker& worker : workers) {
        if (worker.pid < 0) continue;
        if (g_signal != 0) kill(worker.pid, SIGTERM);
        close(worker.socket);
        int status = 0;
        while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    EndProgressBar();
    if (rastra) dlclose(rastra);
    // The old signal actions are back before the raise below, so the raise meets the action the
    // batch started with.
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &previous[i], nullptr);
    close(g_wake[0]);
    close(g_wake[1]);
    told.Finish();

    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    // The pictures neither shaded nor failed, left over by a signal or by workers that could not
    // start.
    const int left = int(toShade.size()) - shaded - failed;
    std::string summary = shardText + std::to_string(shaded) + " shaded";
    if (skipped > 0) summary += ", " + std::to_string(skipped) + " skipped (there already)";
    if (failed > 0) summary += ", " + std::to_string(failed) + " failed";
    if (left > 0) summary += ", " + std::to_string(left) + " not shaded";
    char rate[96];
    std::snprintf(rate, sizeof rate, "; %s, %.1f pictures a second", ClockText(elapsed).c_str(),
                  elapsed > 0 ? shaded / elapsed : 0.0);
    summary += rate;
    if (line.timings) {
        char text[160];
        std::snprintf(text, sizeof text, "; decode %.3f s, render %.3f s, encode %.3f s over the pictures",
                      sum.decode, sum.render, sum.encode);
        summary += text;
    }
    if (g_signal != 0) {
        std::fprintf(stderr,
                     "shaderhost: stopped by %s: %s; no half-written file is left, and the same command goes "
                     "on where this one stopped\n",
                     strsignal(g_signal), summary.c_str());
        // Ends as the signal asks, so that the shell sees why.
        std::fflush(nullptr);
        // Raising the signal again lets the shell see that the run ended on it; kExitFailed is
        // returned only if the old action does not end the process.
        raise(g_signal);
        return kExitFailed;
    }
    std::fprintf(stderr, "shaderhost: %s\n", summary.c_str());
    if (!startFailure.empty()) {
        error = startFailure;
        return kExitFailed;
    }
    // Any failed picture or picture left over makes the batch fail; skipped pictures do not.
    return failed > 0 || left > 0 ? kExitFailed : kExitDone;
}
