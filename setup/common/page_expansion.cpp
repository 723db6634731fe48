#include "setup/common/page_expansion.h"

#include <algorithm>
#include <vector>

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

// Finds the first occurrence of one pattern in a text that keeps changing, without reading the whole
// text again after every change: the text before a change stays as it was, so a search resumes from
// the earliest place the change could have touched, and a pattern the text does not hold can only
// appear across a change, so only the change's surroundings are searched for it.
class Tracker {
  public:
    explicit Tracker(std::string_view pattern) : pattern_(pattern) {}

    std::size_t Find(const std::string& text) {
        if (absent_ || pattern_.empty()) return std::string::npos;
        const std::size_t at = text.find(pattern_, from_);
        if (at == std::string::npos)
            absent_ = true;
        else
            from_ = at;
        return at;
    }

    // `text` changed at `at`: what stood there was removed and `inserted` bytes stand there now.
    void Changed(const std::string& text, std::size_t at, std::size_t inserted) {
        if (pattern_.empty()) return;
        const std::size_t reach = pattern_.size() - 1;  // how far before the change a match may start
        const std::size_t first = at > reach ? at - reach : 0;
        if (!absent_) {
            from_ = std::min(from_, first);
            return;
        }
        const std::size_t last = std::min(text.size(), at + inserted + reach);
        const std::size_t found = std::string_view(text).substr(0, last).find(pattern_, first);
        if (found != std::string::npos) {
            absent_ = false;
            from_ = found;
        }
    }

  private:
    std::string_view pattern_;
    std::size_t from_ = 0;  // no match starts before this
    bool absent_ = false;   // the text holds no match
};

// The trackers of the two markers and of every variable, told of every change together.
struct Trackers {
    Tracker start{kStartMarker};
    Tracker end{kEndMarker};
    std::vector<Tracker> variables;

    void Changed(const std::string& text, std::size_t at, std::size_t inserted) {
        start.Changed(text, at, inserted);
        end.Changed(text, at, inserted);
        for (Tracker& v : variables)
            v.Changed(text, at, inserted);
    }
};

// Processes the first conditional block; true when the text changed.
bool ProcessCondition(std::string& text, const ConditionTest& condition, Trackers& trackers) {
    const std::size_t start = trackers.start.Find(text);
    const std::size_t end = trackers.end.Find(text);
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
        trackers.Changed(text, end, 0);
        text.erase(start, percent + 1 + LineEndAt(text, percent + 1) - start);
    } else {
        text.erase(start, end + endLength - start);
    }
    trackers.Changed(text, start, 0);
    return true;
}

}  // namespace

std::string ExpandPageText(std::string_view text, const ConditionTest& condition,
                           const std::vector<TextVariable>& variables) {
    std::string work(text);
    std::size_t passes = Occurrences(text, kStartMarker) + kExtraPasses;
    Trackers trackers;
    for (const TextVariable& v : variables) {
        passes += Occurrences(text, v.name);
        trackers.variables.emplace_back(v.name);
    }
    bool full = false;
    for (std::size_t pass = 0; pass < passes && !full; ++pass) {
        bool changed = ProcessCondition(work, condition, trackers);
        for (std::size_t i = 0; i < variables.size(); ++i) {
            const TextVariable& v = variables[i];
            const std::size_t at = trackers.variables[i].Find(work);
            if (at == std::string::npos) continue;
            if (v.value.size() > v.name.size() &&
                work.size() - v.name.size() + v.value.size() > kMaxExpandedText) {
                full = true;  // the text stays as far as it was expanded
                break;
            }
            work.replace(at, v.name.size(), v.value);
            trackers.Changed(work, at, v.value.size());
            changed = true;
        }
        if (!changed) break;
    }
    if (std::string_view(work).ends_with(kCrLf)) work.resize(work.size() - 2);
    return work;
}

}  // namespace setup
