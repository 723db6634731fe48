// The string table of a setup program: its own texts by id, or, when the program's "Local" resource
// library is found, that library's texts instead (a translation ships as such a library).
//
// A Local library is a shared object exporting
//     extern "C" const char* LocalString(int id);
// which answers a text in UTF-8, or null for an id it does not have. It is looked for beside the running
// program first, then on the system's library search path.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>

namespace setup {

class StringTable {
  public:
    StringTable() = default;
    explicit StringTable(std::map<int, const char*> own) : own_(std::move(own)) {}

    // Loads `libraryName` (say "InstallerLocal.so"); true when it loaded and exports LocalString. A
    // library loaded before is let go first.
    bool LoadLocal(const std::string& programFolder, const std::string& libraryName);
    bool LocalLoaded() const { return local_ != nullptr; }

    // The text of `id`; empty when the table in use has none.
    std::string String(int id) const;

  private:
    using LocalStringFn = const char* (*)(int);

    std::map<int, const char*> own_;
    std::shared_ptr<void> library_;  // copies share the loaded library
    LocalStringFn local_ = nullptr;
};

// `text` with its "%d" and "%s" marks replaced in order by `values`; any other text stays as it is, so a
// text from a Local library is never read as a format.
std::string FillMarks(const std::string& text, std::initializer_list<std::string> values);

}  // namespace setup
