// The engine's progress, passed on to the host's progress procedure so that a host can show it during a
// run without the dialog. The host offers no way to cancel, so nothing is pumped.
#pragma once

#include "engine/progress_monitor.h"
#include "filter/plugin_api.h"

class HostProgress : public ProgressSink {
  public:
    explicit HostProgress(PiProgressProc proc) : proc_(proc) {}
    // `value` is a percentage: the host hears it as value of 100.
    void Post(int /*messageId*/, int value) override {
        if (proc_) proc_(value, 100);
    }
    void PumpMessages(int /*more*/) override {}

  private:
    PiProgressProc proc_;
};
