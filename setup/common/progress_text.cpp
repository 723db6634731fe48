/*
 * Keeps a progress log bounded. Each call appends a line, and once the log reaches the limit it is
 * split into lines ending in "\r\n". Lines are then marked for dropping, oldest first, until the
 * size falls to three quarters of the limit, and the kept lines are joined again.
 */
#include "setup/common/progress_text.h"

#include <vector>

namespace setup {

void AppendProgressLine(std::string& log, const std::string& line, std::string_view errorMark,
                        std::size_t limit) {
    log += line;
    if (log.size() < limit) return;
    std::vector<std::string_view> lines;
    const std::string_view text = log;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find("\r\n", from);
        // A last piece without "\r\n" becomes a line of its own, ending at the text's end.
        end = end == std::string_view::npos ? text.size() : end + 2;
        lines.push_back(text.substr(from, end - from));
        from = end;
    }
    // For example, a limit of 1000 gives a target of 750. The division comes first, so small
    // limits round down (a limit of 3 gives 0).
    const std::size_t target = limit / 4 * 3;
    std::size_t size = text.size();
    std::vector<bool> drop(lines.size(), false);
    // The newest line always stays.
    for (std::size_t i = 0; i + 1 < lines.size() && size > target; ++i)
        if (!lines[i].starts_with(errorMark)) {
            drop[i] = true;
            size -= lines[i].size();
        }
    // This second pass runs only when plain lines alone could not reach the target. It drops error
    // lines oldest first and still spares the last line.
    for (std::size_t i = 0; i + 1 < lines.size() && size > target; ++i)
        if (!drop[i]) {
            drop[i] = true;
            size -= lines[i].size();
        }
    std::string kept;
    kept.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!drop[i]) kept += lines[i];
    // The views in `lines` point into `log`, so `kept` is built in full before it replaces the
    // log.
    log = std::move(kept);
}

}  // namespace setup
