// The progress log the setup and removal programs show and print: it holds what its box can hold, and
// when it is full its oldest plain lines give way, so that the end (the closing error count) and every
// error line stay.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace setup {

// Appends `line` (ending in "\r\n") to `log`. When the log reaches `limit` bytes, its oldest lines that
// do not start with `errorMark` are dropped until it holds three quarters of the limit (so that this is
// rare); when error lines alone fill it, the oldest of them go too.
void AppendProgressLine(std::string& log, const std::string& line, std::string_view errorMark,
                        std::size_t limit);

}  // namespace setup
