// Where the removal program may delete. Its logs are files anyone may have edited, so every path taken
// from them must lie inside a folder the installation writes into (the install folder, the menus and
// desktops, the per-user data folders); a path that leaves them, also through a linked folder on the
// way, is refused. Deleting never follows a link: a link goes as a link.
#pragma once

#include <string>
#include <vector>

namespace setup {

class RemovalScope {
  public:
    // Adds a folder whose contents may be deleted (not the folder itself).
    void Allow(const std::string& folder);
    // True when `path` is absolute, has no "." or ".." parts, and lies below one of the allowed
    // folders with every folder on the way a real folder inside it (no link leads out).
    bool Allows(const std::string& path) const;

  private:
    std::vector<std::string> folders_;   // as given
    std::vector<std::string> resolved_;  // the same, links resolved (as given when missing)
};

// Deletes a file, or a link in place of anything; a folder is left alone. True when it went.
bool DeleteEntry(const std::string& path);
// Removes an empty folder, or a link standing in its place. True when it went.
bool RemoveEmptyFolder(const std::string& path);

}  // namespace setup
