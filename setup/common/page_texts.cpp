#include "setup/common/page_texts.h"

#include <fstream>

#include "platform/paths.h"
#include "setup/common/text_limits.h"

namespace setup {

namespace {

constexpr std::string_view kCrLf = "\r\n";
// At most this many CR LF pairs are cut from the end of a body, after its last line end.
constexpr int kMaxTrailingLineEnds = 10;

std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// The body with its leading CR LF and trailing line ends cut and one CR LF appended. The block's last
// line end comes first (a CR whose LF was dropped before the next block, or a CR LF at the end of the
// file), then up to kMaxTrailingLineEnds CR LF pairs. Text after the last line end stays.
std::string TrimmedBody(std::string_view body) {
    if (body.starts_with(kCrLf)) body.remove_prefix(2);
    if (body.ends_with(kCrLf))
        body.remove_suffix(2);
    else if (body.ends_with('\r'))
        body.remove_suffix(1);
    for (int i = 0; i < kMaxTrailingLineEnds && body.ends_with(kCrLf); ++i)
        body.remove_suffix(2);
    std::string out(body);
    out += kCrLf;
    return out;
}

}  // namespace

bool PageTexts::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string text(kMaxFile, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(std::size_t(in.gcount()));
    Parse(text);
    return true;
}

void PageTexts::Parse(std::string_view raw) {
    const std::string text = WithCrLf(raw.substr(0, kMaxFile));
    std::size_t open = text.find("[[[");
    while (open != std::string::npos) {
        const std::size_t close = text.find("]]]", open + 3);
        if (close == std::string::npos) break;
        const std::string_view name = std::string_view(text).substr(open + 3, close - open - 3);
        const std::size_t start = close + 3;
        const std::size_t next = text.find("[[[", start);
        std::size_t end = next == std::string::npos ? text.size() : next;
        if (next != std::string::npos && end > start) --end;  // the character before "[[[" is dropped
        std::string_view block = std::string_view(text).substr(start, end - start);

        bool hasHeading = false;
        std::string_view heading;
        const std::size_t headingOpen = block.find("<<<");
        const std::size_t headingClose =
            headingOpen == std::string_view::npos ? headingOpen : block.find(">>>", headingOpen + 3);
        if (headingClose != std::string_view::npos) {
            hasHeading = true;
            heading = block.substr(headingOpen + 3, headingClose - headingOpen - 3);
            block = block.substr(headingClose + 3);
        }
        for (PageText& page : pages_) {
            if (!platform::SamePathIgnoringCase(page.key, name)) continue;
            page.body = CutText(TrimmedBody(block), kBodyBuffer);
            if (hasHeading) page.heading = CutText(heading, kHeadingBuffer);
        }
        open = next;
    }
}

const PageText* PageTexts::Find(std::string_view key) const {
    for (const PageText& page : pages_)
        if (platform::SamePathIgnoringCase(page.key, key)) return &page;
    return nullptr;
}

}  // namespace setup
