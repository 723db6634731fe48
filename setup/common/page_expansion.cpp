#include "setup/common/page_expansion.h"

#include <algorithm>

namespace setup {

namespace {

constexpr std::string_view kStartMarker = "%<CONDITION ";
constexpr std::string_view kEndMarker = "%CONDITION>%";
constexpr std::string_view kCrLf = "\r\n";
// Passes beyond the markers and variables of the text itself: room for values that name other
// variables, while a value that names itself still ends.
constexpr std::size_t kExtraPasses = 64;

std::size_t Occurrences(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    if (what.empty()) return 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos;
         at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The length of a CR LF at `at`, 0 when there is none.
std::size_t LineEndAt(const std::string& text, std::size_t at) {
    return std::string_view(text).substr(std::min(at, text.size())).starts_with(kCrLf) ? 2 : 0;
}

// Processes the first conditional block; true when the text changed.
bool ProcessCondition(std::string& text, const ConditionTest& condition) {
    const std::size_t start = text.find(kStartMarker);
    const std::size_t end = text.find(kEndMarker);
    if (start == std::string::npos || end == std::string::npos || end < start) return false;
    const std::size_t nameStart = start + kStartMarker.size();
    const std::size_t percent = text.find('%', nameStart);
    // The name must close before the end marker, or the two markers would overlap.
    if (percent == std::string::npos || percent >= end) return false;
    const std::string_view name = std::string_view(text).substr(nameStart, percent - nameStart);
    if (name.empty() || name.size() > kMaxConditionName) return false;
    const bool holds = name.front() == '!' ? !condition(name.substr(1)) : condition(name);
    const std::size_t endLength = kEndMarker.size() + LineEndAt(text, end + kEndMarker.size());
    if (holds) {
        text.erase(end, endLength);
        text.erase(start, percent + 1 + LineEndAt(text, percent + 1) - start);
    } else {
        text.erase(start, end + endLength - start);
    }
    return true;
}

}  // namespace

std::string ExpandPageText(std::string_view text, const ConditionTest& condition,
                           const std::vector<TextVariable>& variables) {
    std::string work(text);
    std::size_t passes = Occurrences(text, kStartMarker) + kExtraPasses;
    for (const TextVariable& v : variables)
        passes += Occurrences(text, v.name);
    bool full = false;
    for (std::size_t pass = 0; pass < passes && !full; ++pass) {
        bool changed = ProcessCondition(work, condition);
        for (const TextVariable& v : variables) {
            const std::size_t at = v.name.empty() ? std::string::npos : work.find(v.name);
            if (at == std::string::npos) continue;
            if (v.value.size() > v.name.size() &&
                work.size() - v.name.size() + v.value.size() > kMaxExpandedText) {
                full = true;  // the text stays as far as it was expanded
                break;
            }
            work.replace(at, v.name.size(), v.value);
            changed = true;
        }
        if (!changed) break;
    }
    if (std::string_view(work).ends_with(kCrLf)) work.resize(work.size() - 2);
    return work;
}

}  // namespace setup
