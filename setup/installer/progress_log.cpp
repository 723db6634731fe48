// The progress log and the two installation logs the removal program reads back.
#include <cstdarg>
#include <cstdio>

#include "platform/profile_file.h"
#include "setup/common/progress_text.h"
#include "setup/installer/installer_session.h"

namespace setup {

void InstallerSession::Log(bool step, bool ok, const char* format, ...) {
    char message[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::string line;
    if (!ok) {
        line += strings.String(kStrErrorMark);
        ++errorCount;
    }
    if (step) {
        if (stepCount == 0) line += "\r\n";
        line += ">";
    }
    line += message;
    line += "\r\n";
    AppendProgressLine(progressLog, line, strings.String(kStrErrorMark), kProgressLogSize);
    if (view.progressText) view.progressText(progressLog);
    if (step) {
        ++stepCount;
        if (view.progressBar) view.progressBar(stepTotal > 0 ? stepCount * 100 / stepTotal : 0);
    }
    if (view.pump) view.pump();
}

void InstallerSession::Record(const char* list, const std::string& text, bool portalLog) {
    const std::string path = portalLog ? PortalLogPath() : TitleLogPath();
    const platform::ProfileDocument log = platform::CachedProfile(path);
    const int count = log.GetInt(list, "NumberOfItem", 0);
    for (int n = 1; n <= count; ++n)
        if (log.GetString(list, "Item" + std::to_string(n), "") == text) return;
    const std::string item = "Item" + std::to_string(count + 1);
    // The item goes first: a pass broken off between the two writes never counts an item it lacks.
    if (WriteLog(list, item.c_str(), platform::Quoted(text), portalLog))
        WriteLog(list, "NumberOfItem", std::to_string(count + 1), portalLog);
}

bool InstallerSession::WriteLog(const char* section, const char* key, const std::string& value,
                                bool portalLog) {
    const std::string path = portalLog ? PortalLogPath() : TitleLogPath();
    if (platform::WriteProfileString(section, key, value.c_str(), path)) return true;
    // What a log lacks, the removal program cannot undo: the run has failed.
    Log(false, false, "Log Write Failed [%s] %s: %s", section, key, path.c_str());
    return false;
}

}  // namespace setup
