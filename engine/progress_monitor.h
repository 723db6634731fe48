// Progress and cancel for the long loops of a render.
#pragma once

// Where progress goes: the editor's window, the host's progress procedure, or a test.
class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    // Posts `messageId` with the value as first parameter and 0 as second.
    virtual void Post(int messageId, int value) = 0;
    // Removes, translates and dispatches a waiting message and up to `more` further ones, if any wait.
    virtual void PumpMessages(int more) = 0;
};

class ProgressMonitor {
  public:
    // Without a sink no progress is posted and no cancel is noticed.
    void SetProgress(ProgressSink* sink, int messageId, const volatile int* cancelFlag) {
        sink_ = sink;
        messageId_ = messageId;
        cancel_ = cancelFlag;
    }
    bool Active() const { return sink_ != nullptr; }

    void Begin(int start, int end, int steps) {
        start_ = start;
        end_ = end;
        last_ = start - 1;
        steps_ = steps < 1 ? 1 : steps;
        index_ = 0;
    }

    // 1 = continue, 0 = cancel.
    int Step();

    // What a stage calls after each unit of work: false when it must return the cancel result.
    bool Continue() { return !sink_ || Step() != 0; }

  private:
    ProgressSink* sink_ = nullptr;
    int messageId_ = 0;
    const volatile int* cancel_ = nullptr;
    int start_ = 0, end_ = 100, last_ = -1;
    int steps_ = 1, index_ = 0;
};
