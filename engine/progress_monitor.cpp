/*
 * Advances the step index up to the step count, posts the scaled value only when it changes, pumps
 * waiting messages, then reports cancel.
 */
#include "engine/progress_monitor.h"

#include <cstdint>

int ProgressMonitor::Step() {
    if (index_ < steps_) ++index_;
    int value = start_ + static_cast<int>(int64_t(end_ - start_) * index_ / steps_);
    if (value != last_) {
        last_ = value;
        sink_->Post(messageId_, value);
    }
    sink_->PumpMessages(10);
    return (cancel_ && *cancel_) ? 0 : 1;
}
