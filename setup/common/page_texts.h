// The page text files ("Installer.txt", "UnInstaller.txt"): the heading and body of each wizard page.
//
// A block starts with "[[[NAME]]]" and runs to the character before the next "[[[" (that character,
// the LF of the line end before it, is dropped) or to the end of the file. Text between "<<<" and a
// following ">>>" is the page's heading and the body starts behind ">>>"; without them the block is the
// body and the page keeps its heading. The body loses one leading CR LF and its trailing line ends and
// gets one CR LF. Names match page keys without regard to case; other blocks are ignored; a later
// block replaces the body of an earlier one, and its heading when it has one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

struct PageText {
    std::string key;
    std::string heading;
    std::string body;
};

class PageTexts {
  public:
    static constexpr std::size_t kMaxFile = 65536;
    static constexpr std::size_t kHeadingBuffer = 256;
    static constexpr std::size_t kBodyBuffer = 8192;

    // The pages, with their default headings and empty bodies.
    explicit PageTexts(std::vector<PageText> pages) : pages_(std::move(pages)) {}

    // Reads at most kMaxFile bytes of the file; false (and nothing changed) when it cannot be read.
    bool Load(const std::string& path);
    // Takes the blocks of a file's text. Line ends of a lone LF are read as CR LF.
    void Parse(std::string_view text);

    // The page of `key` (without regard to case), or nullptr.
    const PageText* Find(std::string_view key) const;
    const std::vector<PageText>& Pages() const { return pages_; }

  private:
    std::vector<PageText> pages_;
};

}  // namespace setup
